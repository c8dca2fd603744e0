/*
 * Draws a texture over the current viewport with a program assembled from text templates. Create
 * picks the sRGB strategy, builds the sources for the context level and makes the GL objects and
 * render states that the draws share. Blit and BlitRegion both reduce to BlitWithTransform, which
 * does nothing until Create has made a program. Drawing goes partly through the device's state and
 * partly straight to the API, so the element buffer and sampler bound here are unbound again
 * before returning. Release resets the object so that Create can run afresh.
 */
#include "Runtime/GfxDevice/opengles/TextureBlitterGLES.h"

#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <GLES3/gl3.h>

#include <cstdio>

namespace TextureBlitter
{
    // DECLARE_FRAG_COLOR stays undefined here, so the fragment template's #ifdef leaves out the
    // output declaration; gl_FragColor is built into this shading language version.
    const char* const kDefinesES2 =
        "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT varying\n#define FRAG_COLOR gl_FragColor\n"
        "#define SAMPLE_TEXTURE_2D texture2D\n";
    const char* const kDefines =
        "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n#define DECLARE_FRAG_COLOR out vec4 fragColor\n"
        "#define FRAG_COLOR fragColor\n#define SAMPLE_TEXTURE_2D texture\n";
    // The two slots take the version line and the defines. Each vertex packs its clip position in
    // xy and its texture coordinate in zw.
    const char* const kVertexFormat =
        "%s\n%s\nprecision highp float;\nATTRIBUTE_IN vec4 vertex;\nuniform vec4 uvOffsetAndScale;\nVARYING_OUT vec2 texCoord;\nvoid main()\n{\n"
        "    gl_Position = vec4(vertex.xy, 0.0, 1.0);\n    texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n}\n";
    // The slots take, in order, the version line, the defines, an optional helper function and the
    // output expression. The helper has to come before main, which calls it.
    const char* const kFragmentFormat =
        "%s\n%s\nprecision mediump float;\nVARYING_IN vec2 texCoord;\n#ifdef DECLARE_FRAG_COLOR\n    DECLARE_FRAG_COLOR;\n#endif\n"
        "uniform sampler2D tex;\n%svoid main()\n{\n    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n    FRAG_COLOR = %s;\n}\n";
    // step picks the branch per channel: 0.002 lies below the threshold and becomes 0.002 * 12.92
    // = 0.026, while 0.5 takes the power curve and becomes about 0.735.
    const char* const kLinearToSRGB =
        "vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * 1.055 - vec3(0.055), step(vec3(0.003130), c));\n}\n";
    // First index: 1 when the program converts to sRGB. Second index: 0 for opaque, 1 to keep
    // alpha. Alpha itself is never converted.
    const char* const kOutputs[2][2] = {
        { "vec4(c.rgb, 1.0)", "c" },
        { "vec4(LinearToSRGB(c.rgb), 1.0)", "vec4(LinearToSRGB(c.rgb), c.a)" },
    };

    // One triangle over the whole target: its texture coordinates reach 2 at the far corners,
    // so the visible square samples [0, 1].
    const float kVertices[12] = { -1.f, 3.f, 0.f, 2.f, -1.f, -1.f, 0.f, 0.f, 3.f, -1.f, 2.f, 0.f };
    const uint16_t kIndices[3] = { 0, 1, 2 };
    constexpr int kSourceSize = 1024;

    // The range tests rely on the context levels being ordered. A level outside both ranges gets
    // an empty line, which for ES 2.0 selects the language's default version.
    const char* VersionLine(uint32_t level)
    {
        if (level >= kContextLevelGL32 && level <= kContextLevelGL45)
            return "#version 150";
        if (level >= kContextLevelES30 && level <= kContextLevelES32)
            return "#version 300 es";
        return "";
    }
}

void TextureBlitterGLES::BuildSources(uint32_t level, int variant, bool srgbConversion, char* vertex, int vertexSize, char* fragment, int fragmentSize)
{
    using namespace TextureBlitter;
    // Only ES 2.0 uses the old keywords. The version line is the first slot of both templates
    // because GLSL allows nothing but white space and comments before #version.
    const char* defines = level == kContextLevelES20 ? kDefinesES2 : kDefines;
    std::snprintf(vertex, size_t(vertexSize), kVertexFormat, VersionLine(level), defines);
    std::snprintf(fragment, size_t(fragmentSize), kFragmentFormat, VersionLine(level), defines, srgbConversion ? kLinearToSRGB : "",
        kOutputs[srgbConversion ? 1 : 0][variant == kVariantOpaque ? 0 : 1]);
}

bool TextureBlitterGLES::Create(GfxDeviceGLES& device, int variant, bool srgb)
{
    using namespace TextureBlitter;
    // The arguments are ignored once a program exists; changing the variant or the sRGB mode takes
    // a Release first.
    if (m_Program != 0)
        return true;
    ApiGLES& api = device.GetApi();
    const GraphicsCaps& caps = GetGraphicsCaps();
    // With decode control the sampler skips sRGB decoding, so the plain program copies the
    // stored bytes; without it the program converts.
    const bool samplerSkipsDecode = srgb && caps.gles.hasSRGBDecode;
    const bool convert = srgb && !caps.gles.hasSRGBDecode;
    if (samplerSkipsDecode)
        m_Sampler = api.CreateSampler(GL_TEXTURE_2D, 1, 1, 1, 1, 0, false);

    char vertexSource[kSourceSize];
    char fragmentSource[kSourceSize];
    BuildSources(caps.gles.level, variant, convert, vertexSource, kSourceSize, fragmentSource, kSourceSize);
    GLuint vertex = api.CreateShader(0, vertexSource);
    GLuint fragment = api.CreateShader(4, fragmentSource);
    m_Program = api.CreateProgram(vertex, 0, 0, 0, fragment);
    if (m_Program != 0)
    {
        // An attribute binding takes effect only at the next link, so it has to precede
        // LinkProgram. BlitWithTransform feeds the vertices to this location 0.
        api.glBindAttribLocation(m_Program, 0, "vertex");
        api.LinkProgram(m_Program);
    }
    api.DeleteShader(vertex);
    api.DeleteShader(fragment);
    if (m_Program != 0)
    {
        m_TexLocation = api.glGetUniformLocation(m_Program, "tex");
        m_UVOffsetAndScaleLocation = api.glGetUniformLocation(m_Program, "uvOffsetAndScale");
        m_VertexBuffer = api.CreateBuffer(kBufferTargetArray, sizeof(kVertices), kVertices, GL_STATIC_DRAW);
        m_IndexBuffer = api.CreateBuffer(kBufferTargetElementArray, sizeof(kIndices), kIndices, GL_STATIC_DRAW);
    }

    // The depth test passes everywhere and writes nothing, so existing depth can neither reject
    // the triangle nor be changed by it.
    GfxDepthState depth;
    depth.depthWrite = false;
    depth.depthFunc = kCompareAlways;
    m_DepthState = device.CreateDepthState(depth);
    m_StencilState = device.CreateStencilState(GfxStencilState());
    m_BlendState = device.CreateBlendState(GfxBlendState());
    GfxRasterState raster;
    // Without culling, the triangle is drawn whatever winding counts as front-facing.
    raster.cullMode = CullMode::Off;
    m_RasterState = device.CreateRasterState(raster);
    return m_Program != 0;
}

// The GL objects are deleted, while the render state pointers are merely dropped. With the program
// name back at 0, later blits return at once.
void TextureBlitterGLES::Release(GfxDeviceGLES& device)
{
    ApiGLES& api = device.GetApi();
    if (m_Program != 0)
        api.DeleteProgram(m_Program);
    if (m_VertexBuffer != 0)
        api.DeleteBuffer(m_VertexBuffer);
    if (m_IndexBuffer != 0)
        api.DeleteBuffer(m_IndexBuffer);
    if (m_Sampler != 0)
        api.DeleteSampler(m_Sampler);
    *this = TextureBlitterGLES();
}

void TextureBlitterGLES::Blit(GfxDeviceGLES& device, uint32_t textureID)
{
    const float identity[4] = { 0.f, 0.f, 1.f, 1.f };
    BlitWithTransform(device, textureID, identity);
}

void TextureBlitterGLES::BlitWithTransform(GfxDeviceGLES& device, uint32_t textureID, const float uvOffsetAndScale[4])
{
    if (m_Program == 0)
        return;
    ApiGLES& api = device.GetApi();
    // glUniform calls act on the current program, so this has to come before the uniforms are set
    // below.
    device.GetState().SetProgram(m_Program, false, 0, 0);
    // Four floats per vertex make the stride of 16 bytes.
    api.SetVertexAttrib(0, m_VertexBuffer, 0, 4, 16, 0);
    api.BindElementArrayBuffer(m_IndexBuffer);
    // Logs an identifier past the map's range and gives nothing.
    const TextureGLES* texture = device.GetTextureIdMap().GetResource(textureID);
    // This also covers an entry that has no GL name yet. The index buffer is already bound, so
    // this exit has to unbind it too.
    if (texture == nullptr)
    {
        api.BindElementArrayBuffer(0);
        return;
    }
    device.GetState().SetTexture(0, texture->name, texture->target, 0xFFFFFFFFu);
    // A bound sampler object overrides the texture's own parameters on unit 0. It is unbound after
    // the draw so that later users of the unit are not affected.
    if (m_Sampler != 0)
        api.BindSampler(0, m_Sampler);
    api.glUniform1i(m_TexLocation, 0);
    api.glUniform4fv(m_UVOffsetAndScaleLocation, 1, uvOffsetAndScale);
    device.SetBlendState(m_BlendState);
    device.SetDepthState(m_DepthState);
    device.SetStencilState(m_StencilState, 0);
    device.SetRasterState(m_RasterState);
    api.DrawElements(0, 0, 3, 0, 1, 2);
    api.BindElementArrayBuffer(0);
    if (m_Sampler != 0)
        api.BindSampler(0, 0);
}

void TextureBlitterGLES::BlitRegion(GfxDeviceGLES& device, int textureWidth, int textureHeight, uint32_t textureID, int srcX, int srcY, int srcWidth,
    int srcHeight, const RectInt& destination)
{
    // Both sizes must be non-zero, since they divide. For a 512 x 256 texture, the source
    // rectangle at (128, 64) sized 256 x 64 gives offset (0.25, 0.25) and scale (0.5, 0.25).
    const float width = float(textureWidth);
    const float height = float(textureHeight);
    const float transform[4] = { float(srcX) / width, float(srcY) / height, float(srcWidth) / width, float(srcHeight) / height };
    // The old state is read before SetViewport and DisableScissor replace it. An active scissor
    // could otherwise clip the destination rectangle.
    const bool scissorWasEnabled = device.IsScissorEnabled();
    const RectInt scissor = device.GetScissorRect();
    const RectInt viewport = device.GetViewport();
    device.SetViewport(destination);
    device.DisableScissor();
    BlitWithTransform(device, textureID, transform);
    device.SetViewport(viewport);
    if (scissorWasEnabled)
        device.SetScissorRect(scissor);
}
