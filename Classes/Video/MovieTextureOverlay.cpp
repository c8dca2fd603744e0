/*
 * Plays a movie into a texture and draws its current frame over the middle of each rendered frame.
 * The first mainDisplayInited starts the load, the player's ready report leads to PlayerReady, and
 * from then on onFrameResolved asks for a texture and draws it when there is one. The program and
 * vertex buffer are made at the first such draw and kept until the destructor. Draw runs between
 * the engine's own GL calls, so it saves the state it changes and restores it.
 */
#include "Classes/Video/MovieTextureOverlay.h"

#include "Classes/Trelm/DisplaySurface.h"
#include "Classes/Video/VideoPlayer.h"
#include "Classes/iPhoneGLES.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSRunLoop.h"

#include <GLES3/gl3.h>

#include <cstdio>

// Hears the player for the overlay (a delegate is an object of its own: the overlay is a render
// plug-in).
class MovieTextureOverlayPlayerDelegate : public VideoPlayerDelegate
{
public:
    // The pointer becomes null through Detach, after which a late ready report does nothing.
    explicit MovieTextureOverlayPlayerDelegate(MovieTextureOverlay* overlay) : m_Overlay(overlay) {}
    void onPlayerReady() override
    {
        if (m_Overlay != nullptr)
            m_Overlay->PlayerReady();
    }
    void onPlayerDidFinishPlayingVideo() override {}
    void onPlayerError(NSError*) override {} // the player printed it
    void Detach() { m_Overlay = nullptr; }

private:
    MovieTextureOverlay* m_Overlay; // not retained: the overlay detaches before it goes
};

namespace
{
    // The texture coordinate comes from the position, so the quad needs one attribute. The top
    // left corner (-1, 1) gives uv (0, 0) and the bottom right corner (1, -1) gives (1, 1).
    const char kVertexShader[] =
        "attribute vec2 position;\n"
        "varying vec2 uv;\n"
        "void main() { uv = vec2(position.x * 0.5 + 0.5, 0.5 - position.y * 0.5); gl_Position = vec4(position, 0.0, 1.0); }\n";
    // The pixel buffer's first row is the image's top: uv.y runs downwards.
    const char kFragmentShader[] =
        "precision mediump float;\n"
        "uniform sampler2D frame;\n"
        "varying vec2 uv;\n"
        "void main() { gl_FragColor = texture2D(frame, uv); }\n";

    // Returns 0 when the source does not compile, with the failed shader already deleted.
    GLuint Compile(GLenum kind, const char* source)
    {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint compiled = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (compiled == 0)
        {
            glDeleteShader(shader);
            return 0;
        }
        return shader;
    }

    // GL_MAJOR_VERSION is unknown to an ES 2 context, which raises an error and leaves major at 0.
    // The loop empties the error queue so that a later check does not blame another call; errors
    // raised earlier are dropped too.
    bool IsES3()
    {
        GLint major = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        while (glGetError() != GL_NO_ERROR)
        {
        }
        return major >= 3;
    }
}

MovieTextureOverlay::MovieTextureOverlay(std::string path) : m_Path(std::move(path))
{
}

MovieTextureOverlay::~MovieTextureOverlay()
{
    // Detaching comes first, so a report sent while the player is being released cannot reach a
    // half-destroyed overlay.
    if (m_PlayerDelegate != nullptr)
        m_PlayerDelegate->Detach();
    NSReleaseAndClear(m_Player);
    NSReleaseAndClear(m_PlayerDelegate);
    // A name of 0 means no draw got far enough to make the object. Deleting the others needs the
    // GL context to be current.
    if (m_Program != 0)
        glDeleteProgram(m_Program);
    if (m_Buffer != 0)
        glDeleteBuffers(1, &m_Buffer);
}

bool MovieTextureOverlay::respondsToSelector(std::string_view selector) const
{
    // Adds one name to those the base class answers for, so that a caller who asks first also
    // delivers onFrameResolved.
    return selector == "onFrameResolved" || RenderPluginDelegate::respondsToSelector(selector);
}

void MovieTextureOverlay::mainDisplayInited(TrelmDisplaySurfaceBase* surface)
{
    // The base call precedes the early return, so it runs at every display start, while the player
    // is made once.
    RenderPluginDelegate::mainDisplayInited(surface);
    if (m_Player != nullptr)
        return;
    m_PlayerDelegate = new MovieTextureOverlayPlayerDelegate(this);
    m_Player = new VideoPlayer();
    m_Player->setDelegate(m_PlayerDelegate);
    NSURL* url = NSURL::fileURLWithPath(m_Path);
    // A failed load is printed and m_Player stays set, so the next display start does not try
    // again.
    if (!m_Player->loadVideo(url))
        std::printf("--movie-texture: %s is no movie\n", m_Path.c_str());
    url->release();
}

// The seek time counts in units of 1/600 second: a clock reading of 2.5 becomes 1500/600. Nothing
// is sought when the player cannot play to a texture.
void MovieTextureOverlay::PlayerReady()
{
    if (!m_Player->playToTexture())
        return;
    // The clip runs on the engine's clock from its start, whenever the load came back.
    m_Player->seekToTimestamp(CMTimeMakeWithSeconds(NSRunLoop::mainRunLoop().now(), 600));
}

void MovieTextureOverlay::onFrameResolved()
{
    if (m_Player == nullptr)
        return;
    const intptr_t texture = m_Player->curFrameTexture();
    // The texture is tested first, so no shader is built before there is a frame to show.
    if (texture != 0 && MakeProgram())
        Draw(GLuint(texture));
}

bool MovieTextureOverlay::MakeProgram()
{
    // Success and failure are both remembered. Without the failure flag a driver that rejects the
    // shaders would compile them and print the message again on every frame.
    if (m_Program != 0 || m_ProgramFailed)
        return m_Program != 0;
    const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    GLint linked = 0;
    if (vertex != 0 && fragment != 0)
    {
        m_Program = glCreateProgram();
        glAttachShader(m_Program, vertex);
        glAttachShader(m_Program, fragment);
        // A location takes effect at the next link, so it is bound before glLinkProgram. Draw
        // relies on the attribute being number 0.
        glBindAttribLocation(m_Program, 0, "position");
        glLinkProgram(m_Program);
        glGetProgramiv(m_Program, GL_LINK_STATUS, &linked);
    }
    // A shader attached to a program lives on until the program goes, and deleting the name 0 is
    // ignored, so both calls suit every outcome above.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    // linked also stays 0 when a shader did not compile; m_Program is then 0 and there is no
    // program to delete.
    if (linked == 0)
    {
        if (m_Program != 0)
            glDeleteProgram(m_Program);
        m_Program = 0;
        m_ProgramFailed = true;
        std::printf("--movie-texture: the quad's shaders do not build on this driver\n");
        return false;
    }
    // Four x, y pairs in strip order: bottom left, bottom right, top left, top right, which make
    // two triangles.
    const GLfloat corners[] = { -1, -1, 1, -1, -1, 1, 1, 1 };
    GLint previousBuffer = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
    glGenBuffers(1, &m_Buffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(previousBuffer));
    return true;
}

void MovieTextureOverlay::Draw(unsigned texture)
{
    // Into what the frame was rendered: the target texture's framebuffer, which is then copied
    // to the screen's, or the screen's own.
    const TrelmDisplaySurfaceGLES* surface = static_cast<const TrelmDisplaySurfaceGLES*>(mainDisplaySurface);
    if (surface == nullptr)
        return;
    // Read before any rebinding, so the engine's draw framebuffer can be put back at the end.
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    if (surface->targetFB != 0)
        TrelmGLESBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface->targetFB);
    // Every state touched is put back: the graphics device caches what it set.
    GLint program = 0, activeTexture = 0, texture0 = 0, arrayBuffer = 0, vertexArray = 0, viewport[4] = {};
    GLboolean colorMask[4] = {};
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    // The texture binding belongs to the active unit, so unit 0 is selected before its binding is
    // read, and the old unit number is read before that.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture0);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    // Any of these left on could clip, hide or blend the quad. The array of saved flags and both
    // loops rely on there being five entries.
    const GLenum capabilities[] = { GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_SCISSOR_TEST, GL_STENCIL_TEST };
    GLboolean enabled[5] = {};
    for (int i = 0; i < 5; ++i)
    {
        enabled[i] = glIsEnabled(capabilities[i]);
        glDisable(capabilities[i]);
    }
    // The attribute's state lives in a vertex array object of ES 3; under ES 2 it is global.
    const bool es3 = IsES3();
    GLuint ownArray = 0;
    GLint attribEnabled = 0, attribSize = 4, attribType = GL_FLOAT, attribNormalized = 0, attribStride = 0, attribBuffer = 0;
    void* attribPointer = nullptr;
    // Under ES 3 a temporary vertex array takes the attribute setup and the engine's own array
    // stays untouched. Under ES 2 the settings of attribute 0 are read one by one, as that is the
    // one attribute changed here.
    if (es3)
    {
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        glGenVertexArrays(1, &ownArray);
        glBindVertexArray(ownArray);
    }
    else
    {
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &attribEnabled);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &attribSize);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_TYPE, &attribType);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &attribNormalized);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &attribStride);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &attribBuffer);
        glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &attribPointer);
    }

    // The middle half of the frame.
    const GLsizei width = GLsizei(surface->targetW), height = GLsizei(surface->targetH);
    // The quad fills the viewport, so the viewport alone sets its place: a 960 by 640 target gives
    // a 480 by 320 picture at (240, 160).
    glViewport(width / 4, height / 4, width / 2, height / 2);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(m_Program);
    glUniform1i(glGetUniformLocation(m_Program, "frame"), 0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
    glEnableVertexAttribArray(0);
    // The null pointer is an offset of 0 into the buffer bound just above, and a stride of 0 means
    // tightly packed pairs.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    if (es3)
    {
        glBindVertexArray(GLuint(vertexArray));
        glDeleteVertexArrays(1, &ownArray);
    }
    else
    {
        // glVertexAttribPointer records the buffer bound at that moment, so the attribute's old
        // buffer is bound first. The general array buffer binding is restored after both branches.
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(attribBuffer));
        glVertexAttribPointer(0, attribSize, GLenum(attribType), GLboolean(attribNormalized), attribStride, attribPointer);
        if (attribEnabled == 0)
            glDisableVertexAttribArray(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    // Unit 0 is still active here; switching units first would put its texture back on the wrong
    // one.
    glBindTexture(GL_TEXTURE_2D, GLuint(texture0));
    glActiveTexture(GLenum(activeTexture));
    glUseProgram(GLuint(program));
    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // All five are off at this point, so switching on those that were on restores the set.
    for (int i = 0; i < 5; ++i)
        if (enabled[i])
            glEnable(capabilities[i]);
    if (surface->targetFB != 0)
        TrelmGLESBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(framebuffer));
}
