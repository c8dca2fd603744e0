/*
 * Supplies the pieces from which Metal lit shaders and their descriptions are put together. One
 * function makes a globals struct and its matching buffer layout, others write the fragment
 * parameter list and the lit vertex function, and the last joins them into a complete form. Text
 * and description are made from the same lists and flags, so a change to one side has to be
 * carried to the other. The vertex flags in particular must be the same for the entry name, the
 * function text and the list of globals.
 */
#include "Tools/DataBuilder/MetalShaderTextParts.h"

#include "Tools/DataBuilder/ShaderDescriptionParts.h"

using namespace ShaderDescriptionParts;

namespace MetalTextParts
{
    // Text and layout grow in step, one vector at a time, so the order of the names fixes the
    // offsets. Placed with only "_MainTex_ST", that vector lands at 128 and the size is 144. Names
    // must differ, as they become members of one struct.
    MslGlobals MakeMslGlobals(const char* name, bool placed, const std::vector<std::string>& vectors)
    {
        MslGlobals globals;
        globals.text = std::string("struct ") + name + " { ";
        globals.buffer.m_Name = name;
        int32_t offset = 0;
        if (placed)
        {
            globals.text += "float4x4 trelm_ObjectToWorld; float4x4 trelm_MatrixVP; ";
            globals.buffer.m_MatrixParams.push_back(Matrix("trelm_ObjectToWorld", 0));
            globals.buffer.m_MatrixParams.push_back(Matrix("trelm_MatrixVP", 64));
            offset = 128;
        }
        for (const std::string& vector : vectors)
        {
            globals.text += "float4 " + vector + "; ";
            globals.buffer.m_VectorParams.push_back(Vector(vector.c_str(), offset));
            // A Metal float4 takes 16 bytes and is aligned to 16, so the running offset matches
            // the struct with no padding.
            offset += 16;
        }
        globals.text += "};\n";
        globals.buffer.m_Size = offset;
        return globals;
    }

    TextureParameter MslTexture(const char* name, int32_t slot)
    {
        TextureParameter texture = Texture2DParameter(name, slot);
        texture.m_SamplerIndex = slot;
        return texture;
    }

    // Each piece begins with a comma because the list follows the stage input. With no globals and
    // no textures the result is empty. A sampler is named "sampler" plus the texture's name, which
    // is how fragment bodies must refer to it.
    std::string MslFragmentParameters(bool globals, const std::vector<std::string>& textures)
    {
        std::string text = globals ? ", constant FGlobals& f [[buffer(0)]]" : "";
        for (size_t i = 0; i < textures.size(); ++i)
            text += ",\n    texture2d<half> " + textures[i] + " [[texture(" + std::to_string(i) + ")]], sampler sampler" + textures[i] + " [[sampler(" +
                    std::to_string(i) + ")]]";
        return text;
    }

    // The two flags give four distinct names; both set gives
    // "trelm_lit_vertex_lights_screen_shadow_vert".
    std::string MslLitVertexEntry(bool vertexLights, bool screenShadow)
    {
        return std::string(vertexLights ? "trelm_lit_vertex_lights" : "trelm_lit") + (screenShadow ? "_screen_shadow_vert" : "_vert");
    }

    std::string MslLitVertex(bool vertexLights, bool screenShadow)
    {
        std::string text = "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float3 NORMAL0 [[attribute(1)]]; float2 TEXCOORD0 [[attribute(4)]]; };\n"
                           "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float3 WORLD0 [[user(WORLD0)]]; float3 NORMAL0 [[user(NORMAL0)]];"
                           " float2 TEXCOORD0 [[user(TEXCOORD0)]];";
        // These optional outputs are declared under the same flags that write them further down; a
        // mismatch would leave a member undeclared or unset.
        text += vertexLights ? " float3 VERTEXLIGHT0 [[user(VERTEXLIGHT0)]];" : "";
        text += screenShadow ? " float4 SCREEN0 [[user(SCREEN0)]]; };\n" : " };\n";
        text += "vertex Mtl_VertexOut " + MslLitVertexEntry(vertexLights, screenShadow) +
                "(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
                "{\n    Mtl_VertexOut output;\n"
                "    float4 world = g.trelm_ObjectToWorld * float4(input.POSITION0.xyz, 1.0);\n"
                "    output.mtl_Position = g.trelm_MatrixVP * world;\n"
                "    output.WORLD0 = world.xyz;\n"
                "    output.NORMAL0 = (g.trelm_ObjectToWorld * float4(input.NORMAL0, 0.0)).xyz;\n"
                "    output.TEXCOORD0 = input.TEXCOORD0 * g._MainTex_ST.xy + g._MainTex_ST.zw;\n";
        // Handles four lights at once, one in each component. The floor on the squared length
        // keeps rsqrt finite when a vertex sits on a light. A light 2 units straight along the
        // normal with attenuation 0.25 gives 1 / (1 + 4 * 0.25) = 0.5 of its colour.
        if (vertexLights)
            text += "    float3 normal = normalize(output.NORMAL0);\n"
                    "    float4 toX = g.trelm_4LightPosX0 - world.x;\n"
                    "    float4 toY = g.trelm_4LightPosY0 - world.y;\n"
                    "    float4 toZ = g.trelm_4LightPosZ0 - world.z;\n"
                    "    float4 lengthSq = max(toX * toX + toY * toY + toZ * toZ, float4(1e-6));\n"
                    "    float4 ndotl = max(float4(0.0), (toX * normal.x + toY * normal.y + toZ * normal.z) * rsqrt(lengthSq));\n"
                    "    float4 diffuse = ndotl / (1.0 + lengthSq * g.trelm_4LightAtten0);\n"
                    "    output.VERTEXLIGHT0 = g.trelm_LightColor0.rgb * diffuse.x + g.trelm_LightColor1.rgb * diffuse.y\n"
                    "        + g.trelm_LightColor2.rgb * diffuse.z + g.trelm_LightColor3.rgb * diffuse.w;\n";
        // The clip position is passed a second time because the fragment stage receives the
        // [[position]] member in window coordinates.
        if (screenShadow)
            text += "    output.SCREEN0 = output.mtl_Position;\n";
        return text + "    return output;\n}\n";
    }

    // The fixed opening of the fragment function reads "_Color" and samples "_MainTex", so the
    // globals and the texture list must contain them. The body is placed after n and albedo are
    // declared, may use both, and has to return a half4 itself.
    ShaderMetalVariantDescription BuildLitForm(bool vertexLights, const char* fragmentEntry, MslGlobals fragment, const std::vector<std::string>& textures,
                                              const std::string& fragmentBody, bool screenShadow)
    {
        std::vector<std::string> vertexValues { "_MainTex_ST" };
        // These are the names the vertex light code reads. They follow "_MainTex_ST", from 144 for
        // the X positions to 256 for the last colour, which makes the buffer 272 bytes.
        if (vertexLights)
            vertexValues.insert(vertexValues.end(), { "trelm_4LightPosX0", "trelm_4LightPosY0", "trelm_4LightPosZ0", "trelm_4LightAtten0", "trelm_LightColor0",
                                                      "trelm_LightColor1", "trelm_LightColor2", "trelm_LightColor3" });
        const MslGlobals vertex = MakeMslGlobals("VGlobals", true, vertexValues);
        const std::string text = kMslPrologue + vertex.text + fragment.text + MslLitVertex(vertexLights, screenShadow) + "fragment half4 " + fragmentEntry +
            "(Mtl_VertexOut input [[stage_in]]" + MslFragmentParameters(true, textures) + ")\n"
            "{\n    float3 n = normalize(input.NORMAL0);\n"
            "    float4 albedo = float4(_MainTex.sample(sampler_MainTex, input.TEXCOORD0)) * f._Color;\n" + fragmentBody + "}\n";
        ShaderMetalVariantDescription metal;
        metal.source = core::string(text.c_str(), kMemShader);
        metal.vertex.entry = core::string(MslLitVertexEntry(vertexLights, screenShadow).c_str(), kMemShader);
        metal.fragment.entry = fragmentEntry;
        AddMslChannel(metal.vertex, kChannelVertex);
        AddMslChannel(metal.vertex, 1); // the normal
        AddMslChannel(metal.vertex, kChannelTexCoord0);
        metal.vertex.constantBuffers.push_back(vertex.buffer);
        metal.fragment.constantBuffers.push_back(fragment.buffer);
        // The position in the list is the slot, as in the parameter text, so reordering the
        // textures moves both together.
        for (size_t i = 0; i < textures.size(); ++i)
            metal.fragment.textures.push_back(MslTexture(textures[i].c_str(), int32_t(i)));
        return metal;
    }
}
