/*
 * Assembles Metal sources and reflection for camera-texture passes (depth with normals, their
 * display, object and camera motion) and for vertex-lit, cross-faded and halo or flare drawing.
 * Most forms describe their constants to PassesGlobals, join its struct text with their functions,
 * and pass the result to PassesForm; each then adds its own buffers and textures, which PassesForm
 * leaves empty. The display and camera motion forms share one quad vertex function. The cross-fade
 * form instead edits the finished text of MetalLitBaseForm, so it depends on that text's exact
 * wording.
 */
#include "Tools/DataBuilder/MetalPassesShaderTexts.h"

#include "Tools/DataBuilder/MetalShaderTextParts.h"
#include "Tools/DataBuilder/MetalShaderTexts.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"

#include <string>
#include <utility>
#include <vector>

using namespace MetalTextParts;
using namespace ShaderDescriptionParts;

namespace
{
    // A constant buffer's values in order: matrices, float4 vectors and floats (a float takes
    // the first of a 16-byte slot, as the reflection gives scalars). Its struct text and reflection.
    enum class PassesValue { kMatrix, kVector, kScalar };
    // Writes the struct text and the reflection in the same loop with one running offset, so the
    // two keep the same order. Each value starts at a multiple of 16, which lets the kinds be
    // mixed freely: a matrix followed by a scalar gives offsets 0 and 64 and a size of 80.
    MslGlobals PassesGlobals(const char* name, const std::vector<std::pair<PassesValue, std::string>>& values)
    {
        MslGlobals globals;
        globals.text = std::string("struct ") + name + " { ";
        globals.buffer.m_Name = name;
        int32_t offset = 0;
        for (const auto& [kind, value] : values)
        {
            if (kind == PassesValue::kMatrix)
            {
                globals.text += "float4x4 " + value + "; ";
                globals.buffer.m_MatrixParams.push_back(Matrix(value.c_str(), offset));
                offset += 64;
                continue;
            }
            // A scalar is padded with an array of three floats, which stays 4-byte aligned and
            // ends the slot at 16 bytes. A float3 pad would be aligned to 16 and push the
            // following members off their reflected offsets.
            globals.text += kind == PassesValue::kVector ? "float4 " + value + "; " : "float " + value + "; float " + value + "_pad[3]; ";
            VectorParameter vector = Vector(value.c_str(), offset);
            vector.m_Dim = kind == PassesValue::kVector ? 4 : 1;
            globals.buffer.m_VectorParams.push_back(vector);
            offset += 16;
        }
        globals.text += "};\n";
        globals.buffer.m_Size = offset;
        return globals;
    }
    constexpr PassesValue kPassesMatrix = PassesValue::kMatrix, kPassesVector = PassesValue::kVector, kPassesScalar = PassesValue::kScalar;

    // Fills in the source, the entries and the vertex channels; the channels have to cover the
    // attributes that the text's Mtl_VertexIn declares.
    ShaderMetalVariantDescription PassesForm(const std::string& text, const char* vertexEntry, const char* fragmentEntry, std::initializer_list<int32_t> channels)
    {
        ShaderMetalVariantDescription metal;
        metal.source = core::string(text.c_str(), kMemShader);
        metal.vertex.entry = vertexEntry;
        metal.fragment.entry = fragmentEntry;
        for (const int32_t channel : channels)
            AddMslChannel(metal.vertex, channel);
        return metal;
    }

    // The camera quad of the effect and the camera motion: trelm_MatrixVP alone, the uv as given.
    const char* const kPassesQuadVertex =
        "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float2 TEXCOORD0 [[attribute(4)]]; };\n"
        "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float2 TEXCOORD0 [[user(TEXCOORD0)]]; };\n"
        "vertex Mtl_VertexOut trelm_camera_quad_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
        "{\n    Mtl_VertexOut output;\n"
        "    output.mtl_Position = g.trelm_MatrixVP * float4(input.POSITION0.xyz, 1.0);\n"
        "    output.TEXCOORD0 = input.TEXCOORD0;\n    return output;\n}\n";
}

// Draws an object's view-space normal and linear depth packed into four channels.
// MetalShowDepthNormalsMotionForm unpacks the normal with the inverse of the mapping used here.
ShaderMetalVariantDescription MetalDepthNormalsForm()
{
    const MslGlobals vertex = PassesGlobals("VGlobals", { { kPassesMatrix, "trelm_ObjectToWorld" }, { kPassesMatrix, "trelm_MatrixVP" },
                                                         { kPassesMatrix, "trelm_MatrixV" }, { kPassesVector, "_ProjectionParams" } });
    // View space looks down negative z, hence the minus before the depth. The normal is projected
    // to n.xy / (n.z + 1) and squeezed to 0..1, so one facing the camera gives (0.5, 0.5). Depth
    // is split for 8-bit channels: 0.5 gives y = fract(127.5) = 0.5 and x = 0.5 - 0.5 / 255 = 127
    // / 255, exact in 8 bits, and x + y / 255 restores 0.5.
    const std::string text = kMslPrologue + vertex.text +
        "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float3 NORMAL0 [[attribute(1)]]; };\n"
        "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float4 NORMALDEPTH [[user(NORMALDEPTH)]]; };\n"
        "vertex Mtl_VertexOut trelm_depth_normals_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
        "{\n    Mtl_VertexOut output;\n"
        "    float4 world = g.trelm_ObjectToWorld * float4(input.POSITION0.xyz, 1.0);\n"
        "    output.mtl_Position = g.trelm_MatrixVP * world;\n"
        "    float3 normal = (g.trelm_ObjectToWorld * float4(input.NORMAL0, 0.0)).xyz;\n"
        "    output.NORMALDEPTH = float4((g.trelm_MatrixV * float4(normal, 0.0)).xyz, -(g.trelm_MatrixV * world).z * g._ProjectionParams.w);\n"
        "    return output;\n}\n"
        "fragment float4 trelm_depth_normals_frag(Mtl_VertexOut input [[stage_in]])\n"
        "{\n    float3 n = normalize(input.NORMALDEPTH.xyz);\n"
        "    float2 normal = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;\n"
        "    float2 depth = fract(float2(1.0, 255.0) * input.NORMALDEPTH.w);\n"
        "    depth.x -= depth.y / 255.0;\n"
        "    return float4(normal, depth);\n}\n";
    // Channel 1 is the normal. The fragment function works from interpolated values alone, so no
    // fragment buffer is added.
    ShaderMetalVariantDescription metal = PassesForm(text, "trelm_depth_normals_vert", "trelm_depth_normals_frag", { kChannelVertex, 1 });
    metal.vertex.constantBuffers.push_back(vertex.buffer);
    return metal;
}

// One fragment function shows three camera textures, chosen at run time by _Show, so all three are
// declared and bound whichever is displayed.
ShaderMetalVariantDescription MetalShowDepthNormalsMotionForm()
{
    const MslGlobals vertex = PassesGlobals("VGlobals", { { kPassesMatrix, "trelm_MatrixVP" } });
    const MslGlobals fragment = PassesGlobals("FGlobals", { { kPassesVector, "_ZBufferParams" }, { kPassesScalar, "_Show" } });
    // The limits of 0.5 and 1.5 let _Show work as an integer held in a float: 0 shows linear
    // depth, 1 normals, 2 motion. For normals, g equals n.z + 1, so g * e and g - 1 give back the
    // normal; a stored (0.5, 0.5) decodes to (0, 0, 1). Motion is enlarged eight times around 0.5,
    // so no motion is mid-grey and 0.0625 reaches 1.
    const std::string text = kMslPrologue + vertex.text + fragment.text + kPassesQuadVertex +
        "fragment float4 trelm_show_depth_normals_motion_frag(Mtl_VertexOut input [[stage_in]], constant FGlobals& f [[buffer(0)]],\n"
        "    depth2d<float> _CameraDepthTexture [[texture(0)]], sampler sampler_CameraDepthTexture [[sampler(0)]],\n"
        "    texture2d<float> _CameraDepthNormalsTexture [[texture(1)]], sampler sampler_CameraDepthNormalsTexture [[sampler(1)]],\n"
        "    texture2d<float> _CameraMotionVectorsTexture [[texture(2)]], sampler sampler_CameraMotionVectorsTexture [[sampler(2)]])\n"
        "{\n"
        "    if (f._Show < 0.5)\n"
        // Metal's window depth is the clip depth, reversed; the device's "_ZBufferParams" say so.
        "        return float4(float3(1.0 / (f._ZBufferParams.x * _CameraDepthTexture.sample(sampler_CameraDepthTexture, input.TEXCOORD0) + f._ZBufferParams.y)), 1.0);\n"
        "    if (f._Show < 1.5)\n"
        "    {\n"
        "        float2 e = (_CameraDepthNormalsTexture.sample(sampler_CameraDepthNormalsTexture, input.TEXCOORD0).xy * 2.0 - 1.0) * 1.7777;\n"
        "        float g = 2.0 / (1.0 + dot(e, e));\n"
        "        return float4(float3(g * e, g - 1.0) * 0.5 + 0.5, 1.0);\n"
        "    }\n"
        "    return float4(0.5 + 8.0 * _CameraMotionVectorsTexture.sample(sampler_CameraMotionVectorsTexture, input.TEXCOORD0).rg, 0.0, 1.0);\n"
        "}\n";
    ShaderMetalVariantDescription metal =
        PassesForm(text, "trelm_camera_quad_vert", "trelm_show_depth_normals_motion_frag", { kChannelVertex, kChannelTexCoord0 });
    metal.vertex.constantBuffers.push_back(vertex.buffer);
    metal.fragment.constantBuffers.push_back(fragment.buffer);
    // The slots count up in the order of the names and must match texture numbers 0 to 2 in the
    // text.
    int32_t slot = 0;
    for (const char* texture : { "_CameraDepthTexture", "_CameraDepthNormalsTexture", "_CameraMotionVectorsTexture" })
        metal.fragment.textures.push_back(MslTexture(texture, slot++));
    return metal;
}

// Gives a moving object's screen motion by placing each vertex with this frame's and the previous
// frame's matrices. The same object-space position feeds both, so the motion is that of the object
// and camera, not of a deforming mesh.
ShaderMetalVariantDescription MetalObjectMotionForm()
{
    // Five matrices fill 320 bytes; the bias scalar comes at 320 and the size is 336.
    const MslGlobals vertex =
        PassesGlobals("VGlobals", { { kPassesMatrix, "trelm_ObjectToWorld" }, { kPassesMatrix, "trelm_MatrixVP" }, { kPassesMatrix, "_PreviousM" },
                                                             { kPassesMatrix, "_NonJitteredVP" }, { kPassesMatrix, "_PreviousVP" }, { kPassesScalar, "_MotionVectorDepthBias" } });
    const MslGlobals fragment = PassesGlobals("FGlobals", { { kPassesScalar, "_ForceNoMotion" } });
    // Rasterizing uses trelm_MatrixVP while motion is measured with _NonJitteredVP, so a jittered
    // projection does not count as movement. The depth bias is scaled by w to survive the
    // perspective division. Both clip positions are passed on undivided and divided per pixel,
    // because the quotients would not interpolate correctly. The factor 0.5 turns a -1..1
    // difference into uv units: a shift of 0.2 becomes 0.1.
    const std::string text = kMslPrologue + vertex.text + fragment.text +
        "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; };\n"
        "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float4 CURRENT [[user(CURRENT)]]; float4 PREVIOUS [[user(PREVIOUS)]]; };\n"
        "vertex Mtl_VertexOut trelm_object_motion_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
        "{\n    Mtl_VertexOut output;\n"
        "    float4 world = g.trelm_ObjectToWorld * float4(input.POSITION0.xyz, 1.0);\n"
        "    output.mtl_Position = g.trelm_MatrixVP * world;\n"
        "    output.mtl_Position.z += g._MotionVectorDepthBias * output.mtl_Position.w;\n"
        "    output.CURRENT = g._NonJitteredVP * world;\n"
        "    output.PREVIOUS = g._PreviousVP * (g._PreviousM * float4(input.POSITION0.xyz, 1.0));\n"
        "    return output;\n}\n"
        "fragment float4 trelm_object_motion_frag(Mtl_VertexOut input [[stage_in]], constant FGlobals& f [[buffer(0)]])\n"
        "{\n"
        "    float2 motion = f._ForceNoMotion > 0.5 ? float2(0.0) : (input.CURRENT.xy / input.CURRENT.w - input.PREVIOUS.xy / input.PREVIOUS.w) * 0.5;\n"
        "    return float4(motion, 0.0, 1.0);\n}\n";
    ShaderMetalVariantDescription metal = PassesForm(text, "trelm_object_motion_vert", "trelm_object_motion_frag", { kChannelVertex });
    metal.vertex.constantBuffers.push_back(vertex.buffer);
    metal.fragment.constantBuffers.push_back(fragment.buffer);
    return metal;
}

// Finds motion due to the camera alone: the depth gives the pixel's world point, which the
// previous view-projection then places again. With equal matrices the two places coincide and the
// motion is zero. writeDepth also outputs the depth that was read.
ShaderMetalVariantDescription MetalCameraMotionForm(bool writeDepth)
{
    const MslGlobals vertex = PassesGlobals("VGlobals", { { kPassesMatrix, "trelm_MatrixVP" } });
    const MslGlobals fragment = PassesGlobals("FGlobals", { { kPassesMatrix, "_NonJitteredVP" }, { kPassesMatrix, "_PreviousVP" } });
    const char* entry = writeDepth ? "trelm_camera_motion_depth_frag" : "trelm_camera_motion_frag";
    std::string text = kMslPrologue + vertex.text + fragment.text + kPassesQuadVertex;
    // This chooses the return type, and the ending appended further down must make the same choice
    // or the function would not compile.
    text += writeDepth ? "struct Mtl_FragmentOut { float4 color [[color(0)]]; float depth [[depth(any)]]; };\nfragment Mtl_FragmentOut " : "fragment float4 ";
    text += entry;
    // The clip position is rebuilt from the uv and depth with w = 1, so the unprojected point
    // carries a scale in its own w; dividing by world.w removes it before _PreviousVP is applied.
    // The previous position needs its own division before the two can be compared. Halving gives
    // uv units, as in the object motion form.
    text += "(Mtl_VertexOut input [[stage_in]], constant FGlobals& f [[buffer(0)]],\n"
            "    depth2d<float> _CameraDepthTexture [[texture(0)]], sampler sampler_CameraDepthTexture [[sampler(0)]])\n"
            "{\n"
            "    float depth = _CameraDepthTexture.sample(sampler_CameraDepthTexture, input.TEXCOORD0);\n"
            // Metal's window depth is the device projection's clip depth itself.
            "    float4 clip = float4(input.TEXCOORD0 * 2.0 - 1.0, depth, 1.0);\n"
            "    float4 world = inverse(f._NonJitteredVP) * clip;\n"
            "    float4 previous = f._PreviousVP * (world / world.w);\n"
            "    float4 motion = float4((clip.xy - previous.xy / previous.w) * 0.5, 0.0, 1.0);\n";
    // The depth goes out exactly as sampled, so a target with depth writes on receives the
    // camera's own depth.
    text += writeDepth ? "    Mtl_FragmentOut output;\n    output.color = motion;\n    output.depth = depth;\n    return output;\n}\n" : "    return motion;\n}\n";
    ShaderMetalVariantDescription metal = PassesForm(text, "trelm_camera_quad_vert", entry, { kChannelVertex, kChannelTexCoord0 });
    metal.vertex.constantBuffers.push_back(vertex.buffer);
    metal.fragment.constantBuffers.push_back(fragment.buffer);
    metal.fragment.textures.push_back(MslTexture("_CameraDepthTexture", 0));
    return metal;
}

// Lights each vertex with eight view-space lights plus ambient and lets the fragment function
// multiply the interpolated sum by the albedo.
ShaderMetalVariantDescription MetalLitVertexLitForm()
{
    // _MainTex_ST where Lit/Diffuse's other vertex functions have it.
    std::vector<std::pair<PassesValue, std::string>> values { { kPassesMatrix, "trelm_ObjectToWorld" }, { kPassesMatrix, "trelm_MatrixVP" },
                                                              { kPassesVector, "_MainTex_ST" }, { kPassesMatrix, "trelm_MatrixV" },
                                                              { kPassesVector, "glstate_lightmodel_ambient" } };
    // Each light's four vectors lie together, 64 bytes per light. The values before them end at
    // 224, so light i begins at 224 + 64 * i, light 3 at 416, and the buffer ends at 736.
    for (int i = 0; i < 8; ++i)
        for (const char* prefix : { "trelm_LightColor", "trelm_LightPosition", "trelm_LightAtten", "trelm_SpotDirection" })
            values.emplace_back(kPassesVector, prefix + std::to_string(i));
    const MslGlobals vertex = PassesGlobals("VGlobals", values);
    const MslGlobals fragment = PassesGlobals("FGlobals", { { kPassesVector, "_Color" } });
    // ViewLight works in view space, so position and normal go through trelm_MatrixV first.
    // Attenuation z weighs squared distance: 4 with z = 0.25 gives 1 / 2. Beyond w, a squared
    // range, a light with a position is cut to zero, while a directional one (position w = 0) is
    // not. x and y shape the cone: with 0.5 and 4, rho = 0.6 gives 0.4 and rho = 0.75 gives 1. The
    // floor of 1e-6 avoids an infinite rsqrt at the light itself.
    std::string text = kMslPrologue + vertex.text + fragment.text +
        "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float3 NORMAL0 [[attribute(1)]]; float2 TEXCOORD0 [[attribute(4)]]; };\n"
        "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float3 WORLD0 [[user(WORLD0)]]; float3 NORMAL0 [[user(NORMAL0)]];"
        " float2 TEXCOORD0 [[user(TEXCOORD0)]]; float3 COLOR0 [[user(COLOR0)]]; };\n"
        "float3 ViewLight(float3 position, float3 normal, float4 lightPosition, float4 color, float4 attenuation, float4 spotDirection)\n"
        "{\n"
        "    float3 toLight = lightPosition.xyz - position * lightPosition.w;\n"
        "    float lengthSq = dot(toLight, toLight);\n"
        "    float3 direction = toLight * rsqrt(max(lengthSq, 1e-6));\n"
        "    float a = 1.0 / (1.0 + lengthSq * attenuation.z);\n"
        "    if (lightPosition.w != 0.0 && lengthSq > attenuation.w)\n"
        "        a = 0.0;\n"
        "    float rho = max(dot(direction, spotDirection.xyz), 0.0);\n"
        "    a *= saturate((rho - attenuation.x) * attenuation.y);\n"
        "    return color.rgb * (max(dot(normal, direction), 0.0) * a);\n"
        "}\n"
        "vertex Mtl_VertexOut trelm_lit_vertex_lit_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
        "{\n    Mtl_VertexOut output;\n"
        "    float4 world = g.trelm_ObjectToWorld * float4(input.POSITION0.xyz, 1.0);\n"
        "    output.mtl_Position = g.trelm_MatrixVP * world;\n"
        "    output.WORLD0 = world.xyz;\n"
        "    output.NORMAL0 = (g.trelm_ObjectToWorld * float4(input.NORMAL0, 0.0)).xyz;\n"
        "    output.TEXCOORD0 = input.TEXCOORD0 * g._MainTex_ST.xy + g._MainTex_ST.zw;\n"
        "    float3 position = (g.trelm_MatrixV * world).xyz;\n"
        "    float3 normal = normalize((g.trelm_MatrixV * float4(output.NORMAL0, 0.0)).xyz);\n"
        "    float3 color = g.glstate_lightmodel_ambient.rgb * 2.0;\n";
    // The lights are separately named members, not an array, so the loop writes out eight calls.
    // The shader has no light count, so a slot adds nothing only when its values make it zero, as
    // a black colour does.
    for (int i = 0; i < 8; ++i)
    {
        const std::string n = std::to_string(i);
        text += "    color += ViewLight(position, normal, g.trelm_LightPosition" + n + ", g.trelm_LightColor" + n + ", g.trelm_LightAtten" + n +
            ", g.trelm_SpotDirection" + n + ");\n";
    }
    text += "    output.COLOR0 = color;\n    return output;\n}\n"
            "fragment half4 trelm_lit_vertex_lit_frag(Mtl_VertexOut input [[stage_in]]" + MslFragmentParameters(true, { "_MainTex" }) + ")\n"
            "{\n    float4 albedo = float4(_MainTex.sample(sampler_MainTex, input.TEXCOORD0)) * f._Color;\n"
            "    return half4(float4(albedo.rgb * input.COLOR0, albedo.a));\n}\n";
    ShaderMetalVariantDescription metal = PassesForm(text, "trelm_lit_vertex_lit_vert", "trelm_lit_vertex_lit_frag", { kChannelVertex, 1, kChannelTexCoord0 });
    metal.vertex.constantBuffers.push_back(vertex.buffer);
    metal.fragment.constantBuffers.push_back(fragment.buffer);
    metal.fragment.textures.push_back(MslTexture("_MainTex", 0));
    return metal;
}

// Takes the finished base form and adds a dithered discard, keeping its lighting identical. Text
// and reflection are changed side by side: a new entry name, two more FGlobals members and the
// test at the head of the fragment function.
ShaderMetalVariantDescription MetalLitCrossFadeForm(bool vertexLights)
{
    ShaderMetalVariantDescription metal = MetalLitBaseForm(vertexLights);
    std::string text = metal.source.c_str();
    const std::string base = metal.fragment.entry.c_str();
    // Drops the five characters of "_frag" before adding the new ending: trelm_lit_base_frag
    // becomes trelm_lit_base_cross_fade_frag.
    const std::string entry = base.substr(0, base.size() - 5) + "_cross_fade_frag";
    // Searching with the parenthesis finds the function itself, while the length replaced leaves
    // the parenthesis in place. The name has to be found, as replace throws on a position past the
    // end.
    text.replace(text.find(base + "("), base.size(), entry);
    // Starting from the struct's name skips the closings of earlier structs; the new members go in
    // just before its brace, after the existing ones.
    const size_t globals = text.find("};\n", text.find("struct FGlobals"));
    text.insert(globals, "float4 trelm_LODFade; float4 _ScreenParams; ");
    // A 4 x 4 ordered pattern keeps a fade f below one half where it lies below f, above one
    // half where it lies at or above 1 - f: the two levels of a cross-fade share the pixels.
    const std::string surface = "{\n    float3 n = normalize(input.NORMAL0);\n";
    // The search starts at the renamed function so the insertion lands there, right after the
    // normal. Thresholds run from 1/32 to 31/32. A fade of 0.25 keeps the four cells with t below
    // 0.25, and 0.75 keeps the other twelve, so such a pair covers each pixel once. The row is
    // counted from the bottom through _ScreenParams.y, and "& 3" repeats the pattern every four
    // pixels.
    text.insert(text.find(surface, text.find(entry)) + surface.size(),
                "    const int pattern[16] = { 0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5 };\n"
                "    int2 cell = int2(input.mtl_Position.x, f._ScreenParams.y - input.mtl_Position.y) & 3;\n"
                "    float t = (float(pattern[cell.y * 4 + cell.x]) + 0.5) / 16.0;\n"
                "    float fade = f.trelm_LODFade.x;\n"
                "    if (fade < 0.5 ? t >= fade : t < 1.0 - fade)\n"
                "        discard_fragment();\n");
    metal.source = core::string(text.c_str(), kMemShader);
    metal.fragment.entry = core::string(entry.c_str(), kMemShader);
    // Buffer 0 is the base form's FGlobals, changed in place through the reference.
    ConstantBuffer& fragment = metal.fragment.constantBuffers[0];
    // Both offsets are taken from the old size, so the size must grow last: from 160, the members
    // land at 160 and 176 and the buffer ends at 192. Their order is that of the inserted text.
    fragment.m_VectorParams.push_back(Vector("trelm_LODFade", fragment.m_Size));
    fragment.m_VectorParams.push_back(Vector("_ScreenParams", fragment.m_Size + 16));
    fragment.m_Size += 32;
    return metal;
}

// Builds a quad tinted by its vertex colour for either a halo or a flare; the flag changes the
// texture, the entry name and how the sample is used.
ShaderMetalVariantDescription MetalHaloForm(bool flare)
{
    const char* texture = flare ? "_FlareTexture" : "_HaloFalloff";
    const char* entry = flare ? "trelm_flare_frag" : "trelm_halo_frag";
    // The empty list leaves VGlobals with the two matrices that place the vertex.
    const MslGlobals vertex = MakeMslGlobals("VGlobals", true, {});
    // The halo takes the texture's alpha alone and multiplies all four colour channels by it,
    // while the flare multiplies channel by channel. The fragment function reads no constants,
    // hence false for its parameters.
    const std::string text = kMslPrologue + vertex.text +
        "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float4 COLOR0 [[attribute(3)]]; float2 TEXCOORD0 [[attribute(4)]]; };\n"
        "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float4 COLOR0 [[user(COLOR0)]]; float2 TEXCOORD0 [[user(TEXCOORD0)]]; };\n"
        "vertex Mtl_VertexOut trelm_color_uv_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
        "{\n    Mtl_VertexOut output;\n" + kMslPlace +
        "    output.COLOR0 = input.COLOR0;\n    output.TEXCOORD0 = input.TEXCOORD0;\n    return output;\n}\n"
        "fragment half4 " + entry + "(Mtl_VertexOut input [[stage_in]]" + MslFragmentParameters(false, { texture }) + ")\n"
        "{\n    return half4(input.COLOR0) * " + texture + ".sample(sampler" + texture + ", input.TEXCOORD0)" + (flare ? "" : ".a") + ";\n}\n";
    // The colour channel feeds attribute 3, between the position and the uv.
    ShaderMetalVariantDescription metal = PassesForm(text, "trelm_color_uv_vert", entry, { kChannelVertex, kChannelColor, kChannelTexCoord0 });
    metal.vertex.constantBuffers.push_back(vertex.buffer);
    metal.fragment.textures.push_back(MslTexture(texture, 0));
    return metal;
}
