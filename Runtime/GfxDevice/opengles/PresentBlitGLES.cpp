/*
 * Draws a registered texture over the whole bound framebuffer for presenting, optionally encoding
 * linear colour as sRGB. The GL objects live in a record the caller owns: the ensure step compiles
 * a program for the context's shading language and makes the quad's buffers once, and the release
 * step deletes them and zeroes the record. A caller ensures the program, sets the neutral state,
 * clears, then draws. Binding changes in the draw go through the device, whose cache also supplies
 * the program and buffers put back afterwards.
 */
#include "Runtime/GfxDevice/opengles/PresentBlitGLES.h"

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Logging/LogAssert.h"

#include <GLES3/gl3.h>

#include <cstring>
#include <string>

namespace
{
    // Shared by both language versions, since only the declarations in front differ. The corners
    // span -1 to 1, so vertex * 0.5 + 0.5 turns (-1, -1) into (0, 0) and (1, 1) into (1, 1) before
    // offset and scale apply.
    const char* const kBlitVertexBody =
        "uniform vec4 uvOffsetAndScale;\n"
        "void main()\n"
        "{\n"
        "    uv = uvOffsetAndScale.xy + (vertex * 0.5 + 0.5) * uvOffsetAndScale.zw;\n"
        "    gl_Position = vec4(vertex, 0.0, 1.0);\n"
        "}\n";

    // step gives 0 below 0.0031308 and 1 from there on, so mix picks a branch per channel without
    // an if: 0.002 takes the linear part and becomes 0.02584, 0.25 takes the power curve and
    // becomes about 0.537.
    const char* const kLinearToSRGB =
        "vec3 LinearToSRGB(vec3 c)\n"
        "{\n"
        "    vec3 low = c * 12.92;\n"
        "    vec3 high = 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055;\n"
        "    return mix(low, high, step(vec3(0.0031308), c));\n"
        "}\n";

    bool IsES3Context()
    {
        // Null when no context is current. The prefix is ten characters long, so index 10 is the
        // first digit of the major version; a desktop string starts with its number and counts as
        // not ES 3.
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        // "OpenGL ES 3.2 Mesa ..."
        return version != nullptr && std::strncmp(version, "OpenGL ES ", 10) == 0 && version[10] >= '3';
    }

    std::string VertexSource(bool es3)
    {
        std::string source = es3 ? "#version 300 es\nin vec2 vertex;\nout vec2 uv;\n" : "#version 100\nattribute vec2 vertex;\nvarying vec2 uv;\n";
        return source + kBlitVertexBody;
    }

    std::string FragmentSource(bool es3, bool linearToSRGB)
    {
        // The two defines let the ES 2 source use the names fragColor and texture, so the body
        // below is written once.
        std::string source = es3 ? "#version 300 es\nprecision mediump float;\nin vec2 uv;\nout vec4 fragColor;\n"
                                 : "#version 100\nprecision mediump float;\nvarying vec2 uv;\n#define fragColor gl_FragColor\n#define texture texture2D\n";
        source += "uniform sampler2D tex;\n";
        if (linearToSRGB)
            source += kLinearToSRGB;
        source += "void main()\n{\n    vec4 c = texture(tex, uv);\n";
        source += linearToSRGB ? "    fragColor = vec4(LinearToSRGB(c.rgb), c.a);\n}\n" : "    fragColor = c;\n}\n";
        return source;
    }

    GLuint CompileShader(GLenum type, const std::string& source)
    {
        GLuint shader = glCreateShader(type);
        const char* text = source.c_str();
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint compiled = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (compiled)
            return shader;
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
        DebugStringToFileFormat("Runtime/GfxDevice/opengles/PresentBlitGLES", __LINE__, LogMode::kError, 0, "Present blit shader failed to compile: %s", log);
        glDeleteShader(shader);
        return 0;
    }
}

bool GLESPresentBlitEnsure(GLESPresentBlit& blit, uint32_t, bool linearToSRGB)
{
    if (blit.program != 0 && blit.linearToSRGB == linearToSRGB)
        return true;
    // Another colour space needs the other conversion: a program built for the old one would
    // present wrong colours from now on.
    if (blit.program != 0)
    {
        glDeleteProgram(blit.program);
        blit.program = 0;
        blit.texLocation = blit.uvOffsetAndScaleLocation = 0;
    }
    const bool es3 = IsES3Context();
    GLuint vertex = CompileShader(GL_VERTEX_SHADER, VertexSource(es3));
    GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, FragmentSource(es3, linearToSRGB));
    if (vertex == 0 || fragment == 0)
    {
        // One of the two may have compiled; glDeleteShader ignores 0.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Takes effect only at the link, so it must come before it; the draw feeds its corners to
    // attribute 0.
    glBindAttribLocation(program, 0, "vertex");
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        DebugStringToFile("Present blit program failed to link", "Runtime/GfxDevice/opengles/PresentBlitGLES", __LINE__, LogMode::kError);
        glDeleteProgram(program);
        return false;
    }
    // The record changes only after a good link: on failure program stays 0, the draw does nothing
    // and the next call tries again.
    blit.program = program;
    blit.linearToSRGB = linearToSRGB;
    blit.texLocation = glGetUniformLocation(program, "tex");
    blit.uvOffsetAndScaleLocation = glGetUniformLocation(program, "uvOffsetAndScale");
    if (blit.vertexBuffer != 0)
        return true;

    const GLfloat corners[] = { -1.f, -1.f, 1.f, -1.f, -1.f, 1.f, 1.f, 1.f };
    const GLushort indices[] = { 0, 1, 2, 2, 1, 3 };
    // Read from GL, which is affordable in a step done once, and put back below so that the
    // device's cache still matches GL.
    GLint previousArray = 0, previousElements = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousArray);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &previousElements);
    glGenBuffers(1, &blit.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, blit.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glGenBuffers(1, &blit.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, blit.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(previousArray));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLuint(previousElements));
    return true;
}

void GLESPresentBlitRelease(GLESPresentBlit& blit)
{
    if (blit.program != 0)
        glDeleteProgram(blit.program);
    if (blit.vertexBuffer != 0)
        glDeleteBuffers(1, &blit.vertexBuffer);
    if (blit.indexBuffer != 0)
        glDeleteBuffers(1, &blit.indexBuffer);
    if (blit.texture != 0)
        glDeleteTextures(1, &blit.texture);
    // With the names zeroed a second release deletes nothing, and the next ensure builds program
    // and buffers anew.
    blit = GLESPresentBlit();
}

void ApplyStateGLES(GfxDeviceGLES& device, bool invalidate)
{
    if (invalidate)
        device.InvalidateState();
    // Through the device's state objects, so that its record stays what GL holds.
    device.SetBlendState(device.CreateBlendState(GfxBlendState()));
    device.SetDepthState(device.CreateDepthState(GfxDepthState{false, kCompareDisabled}));
    device.SetStencilState(device.CreateStencilState(GfxStencilState()), 0);
    GfxRasterState raster;
    raster.cullMode = 0;
    device.SetRasterState(device.CreateRasterState(raster));
    device.DisableScissor();
}

void ClearGLES(GfxDeviceGLES& device)
{
    const float transparent[4] = {0.f, 0.f, 0.f, 0.f};
    ClearWithState(device.GetApi(), device.GetState(), true, false, false, transparent, 0, 1, 1.0f);
}

void DrawPresentBlitGLES(const GLESPresentBlit& blit, GfxDeviceGLES& device, uint32_t textureID)
{
    const TextureGLES* texture = device.GetTextureIdMap().GetResource(textureID);
    if (blit.program == 0 || texture == nullptr)
        return;
    // The bindings put back come from the device's cache: reading them from GL every frame
    // would stall the pipeline.
    const uint32_t previousProgram = device.GetUsedProgram();
    const uint32_t previousArray = device.GetBoundBuffer(GL_ARRAY_BUFFER);
    const uint32_t previousElements = device.GetBoundBuffer(GL_ELEMENT_ARRAY_BUFFER);
    device.UseProgram(blit.program);
    device.BindTexture2D(0, texture->name);
    glUniform1i(blit.texLocation, 0);
    glUniform4f(blit.uvOffsetAndScaleLocation, 0.f, 0.f, 1.f, 1.f);
    device.BindBuffer(GL_ARRAY_BUFFER, blit.vertexBuffer);
    device.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, blit.indexBuffer);
    glEnableVertexAttribArray(0);
    // Records the buffer bound at this moment, so the vertex buffer has to be bound first; the
    // null pointer is offset 0 into it and stride 0 means tightly packed pairs.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    glDisableVertexAttribArray(0);
    device.BindBuffer(GL_ARRAY_BUFFER, previousArray);
    device.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, previousElements);
    device.UseProgram(previousProgram);
}
