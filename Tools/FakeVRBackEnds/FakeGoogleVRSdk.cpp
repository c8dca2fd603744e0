// libgvr.so: a stand-in for the Google VR SDK in the demo bundle's "Frameworks", which the
// built-in "cardboard" device loads when no integration class is linked (PluginIntegrations.h):
// its exported loadPluginWithName fills the device's SDK table (Modules/VR/Daydream/GoogleVRSdk.h).
// A viewer of its own: the head still at the origin (no neck), the eyes 0.2 apart, each eye's
// field of view wider outwards (left eye 45 degrees left and 40 right, the right eye the other
// way, 45 up and down), a 1280 x 720 render target (640 x 720 an eye), no lens distortion, and a
// swap chain of GL textures of its own, one an eye, cleared to its "no picture" blue when made;
// binding a frame's buffer binds its framebuffer on the current context, whose colour texture
// the engine's eye texture then renders into. Its compositor draws each submitted frame's
// buffers side by side over the framebuffer the engine has bound at the time (its viewport), a
// white divider between them, as a viewer's SDK draws the lenses' image and the viewer's centre
// line. It prints its swap chain when made and, at the end, how many frames were submitted.
#include "Modules/VR/Daydream/GoogleVRSdk.h"

#include <GLES3/gl3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#define FAKE_GVR_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
    constexpr float kHalfEyeDistance = 0.1f;
    constexpr int32_t kRenderWidth = 1280, kRenderHeight = 720;
    constexpr int kMaxBuffers = 2;
    constexpr float kNoPicture[3] = {0.25f, 0.25f, 0.5f};

    struct Chain
    {
        int32_t bufferCount = 0;
        int32_t width = 0, height = 0;
        GLuint textures[kMaxBuffers] = {};
        GLuint framebuffers[kMaxBuffers] = {};
        // The frame handed out; its id counts the frames acquired.
        int32_t frameId = 0;
        bool acquired = false;
    };

    int s_Context = 0;

    GoogleVRSdk::Context CreateContext() { return &s_Context; }
    void DestroyContext(GoogleVRSdk::Context) {}
    const char* GetViewerVendor(GoogleVRSdk::Context) { return "Trelm"; }
    const char* GetViewerModel(GoogleVRSdk::Context) { return "Fake Viewer"; }
    // The head does not move: any time will do, and a fixed one keeps runs alike.
    int64_t GetTimeNow() { return 0; }

    void Identity(float* matrix)
    {
        memset(matrix, 0, 16 * sizeof(float));
        for (int i = 0; i < 4; ++i)
            matrix[i * 5] = 1.0f;
    }

    void GetHeadPose(GoogleVRSdk::Context, int64_t, float* matrix) { Identity(matrix); }
    void ApplyNeckModel(GoogleVRSdk::Context, const float* head, float, float* out) { memcpy(out, head, 16 * sizeof(float)); }

    // From the head's frame to the eye's: the left eye stands kHalfEyeDistance to the left.
    void GetEyeFromHead(GoogleVRSdk::Context, int32_t eye, float* matrix)
    {
        Identity(matrix);
        matrix[12] = eye == 0 ? kHalfEyeDistance : -kHalfEyeDistance;
    }

    void GetEyeFieldOfView(GoogleVRSdk::Context, int32_t eye, float* angles)
    {
        const float outward = 45.0f, inward = 40.0f;
        angles[0] = eye == 0 ? outward : inward;
        angles[1] = eye == 0 ? inward : outward;
        angles[2] = 45.0f;
        angles[3] = 45.0f;
    }

    void GetEyeViewport(GoogleVRSdk::Context, int32_t eye, float* rect)
    {
        rect[0] = eye == 0 ? 0.0f : 0.5f;
        rect[1] = 0.0f;
        rect[2] = 0.5f;
        rect[3] = 1.0f;
    }

    void GetRecommendedRenderTargetSize(GoogleVRSdk::Context, int32_t* width, int32_t* height)
    {
        *width = kRenderWidth;
        *height = kRenderHeight;
    }

    bool IsMultiviewSupported(GoogleVRSdk::Context) { return false; }
    void Recenter(GoogleVRSdk::Context) {}
    void Distort(GoogleVRSdk::Context, int32_t, const float* uv, float* out)
    {
        out[0] = uv[0];
        out[1] = uv[1];
    }
    void InitializeGL(GoogleVRSdk::Context) {}
    bool EnableMultiview(GoogleVRSdk::Context, bool) { return false; }

    // GL's own bindings around the SDK's work are put back: the engine's stay true.
    struct SavedBindings
    {
        GLint texture = 0, drawFramebuffer = 0, readFramebuffer = 0, scissor[4] = {}, program = 0;
        GLfloat clearColour[4] = {};
        GLboolean scissorTest = GL_FALSE;
        SavedBindings()
        {
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
            glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
            glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
            glGetIntegerv(GL_SCISSOR_BOX, scissor);
            glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
            scissorTest = glIsEnabled(GL_SCISSOR_TEST);
            glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        }
        ~SavedBindings()
        {
            glUseProgram(GLuint(program));
            glBindTexture(GL_TEXTURE_2D, GLuint(texture));
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
            glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
            glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
            glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
            if (scissorTest)
                glEnable(GL_SCISSOR_TEST);
            else
                glDisable(GL_SCISSOR_TEST);
        }
    };

    // The compositor's program: a quad over the viewport showing a texture; 0 when it cannot be
    // made (nothing is then drawn but the divider).
    GLuint CompileShader(GLenum kind, const char* text)
    {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint compiled = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (compiled != GL_TRUE)
        {
            glDeleteShader(shader);
            return 0;
        }
        return shader;
    }

    GLuint CompositorProgram()
    {
        static GLuint s_Program = 0;
        static bool s_Tried = false;
        if (s_Tried)
            return s_Program;
        s_Tried = true;
        const char* const vertex = "#version 300 es\n"
                                   "out vec2 uv;\n"
                                   "void main() { vec2 p = vec2(gl_VertexID & 1, gl_VertexID >> 1); uv = p; gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0); }\n";
        const char* const fragment = "#version 300 es\n"
                                     "precision mediump float;\n"
                                     "uniform sampler2D image;\n"
                                     "in vec2 uv;\n"
                                     "out vec4 colour;\n"
                                     "void main() { colour = texture(image, uv); }\n";
        const GLuint v = CompileShader(GL_VERTEX_SHADER, vertex), f = CompileShader(GL_FRAGMENT_SHADER, fragment);
        if (v != 0 && f != 0)
        {
            const GLuint program = glCreateProgram();
            glAttachShader(program, v);
            glAttachShader(program, f);
            glLinkProgram(program);
            GLint linked = GL_FALSE;
            glGetProgramiv(program, GL_LINK_STATUS, &linked);
            if (linked == GL_TRUE)
                s_Program = program;
            else
                glDeleteProgram(program);
        }
        if (v != 0)
            glDeleteShader(v);
        if (f != 0)
            glDeleteShader(f);
        return s_Program;
    }

    // The frames submitted, printed when the process ends.
    struct SubmitCount
    {
        int frames = 0;
        ~SubmitCount() { std::printf("FakeGVR: %d frames submitted\n", frames); }
    };
    SubmitCount s_Submitted;

    GoogleVRSdk::SwapChain CreateSwapChain(GoogleVRSdk::Context, int32_t bufferCount, int32_t width, int32_t height, int32_t, int32_t, int32_t, int32_t)
    {
        if (bufferCount < 1 || bufferCount > kMaxBuffers || width <= 0 || height <= 0)
            return nullptr;
        Chain* chain = new Chain;
        chain->bufferCount = bufferCount;
        chain->width = width;
        chain->height = height;
        SavedBindings saved;
        glGenTextures(bufferCount, chain->textures);
        glGenFramebuffers(bufferCount, chain->framebuffers);
        for (int32_t i = 0; i < bufferCount; ++i)
        {
            glBindTexture(GL_TEXTURE_2D, chain->textures[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, chain->framebuffers[i]);
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, chain->textures[i], 0);
            glDisable(GL_SCISSOR_TEST);
            glClearColor(kNoPicture[0], kNoPicture[1], kNoPicture[2], 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        std::printf("FakeGVR: swap chain of %d buffers %dx%d\n", int(bufferCount), int(width), int(height));
        return chain;
    }

    void DestroySwapChain(GoogleVRSdk::SwapChain handle)
    {
        Chain* chain = static_cast<Chain*>(handle);
        if (chain == nullptr)
            return;
        glDeleteFramebuffers(chain->bufferCount, chain->framebuffers);
        glDeleteTextures(chain->bufferCount, chain->textures);
        delete chain;
    }

    GoogleVRSdk::Frame AcquireFrame(GoogleVRSdk::SwapChain handle)
    {
        Chain* chain = static_cast<Chain*>(handle);
        if (chain == nullptr || chain->acquired)
            return nullptr;
        chain->acquired = true;
        ++chain->frameId;
        return chain;
    }

    void SubmitFrame(GoogleVRSdk::Frame frame, const float*)
    {
        Chain* chain = static_cast<Chain*>(frame);
        if (chain == nullptr || !chain->acquired)
            return;
        chain->acquired = false;
        ++s_Submitted.frames;
        SavedBindings saved;
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        const GLint x = viewport[0], y = viewport[1], width = viewport[2], height = viewport[3];
        const GLuint program = CompositorProgram();
        if (program != 0)
        {
            glUseProgram(program);
            glActiveTexture(GL_TEXTURE0);
            glUniform1i(glGetUniformLocation(program, "image"), 0);
            glBindVertexArray(0);
            for (GLenum capability : {GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_STENCIL_TEST, GL_SCISSOR_TEST})
                glDisable(capability);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            for (int eye = 0; eye < 2; ++eye)
            {
                glBindTexture(GL_TEXTURE_2D, chain->textures[chain->bufferCount == 1 ? 0 : eye]);
                glViewport(x + eye * width / 2, y, width / 2, height);
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            }
            glViewport(x, y, width, height);
        }
        glEnable(GL_SCISSOR_TEST);
        glScissor(x + width / 2 - 1, y, 2, height);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    int32_t GetFrameBufferId(GoogleVRSdk::Frame frame)
    {
        const Chain* chain = static_cast<const Chain*>(frame);
        return chain != nullptr ? chain->frameId % 2 : 0;
    }

    void BindFrameBuffer(GoogleVRSdk::Frame frame, int32_t buffer)
    {
        const Chain* chain = static_cast<const Chain*>(frame);
        if (chain != nullptr && buffer >= 0 && buffer < chain->bufferCount)
            glBindFramebuffer(GL_FRAMEBUFFER, chain->framebuffers[buffer]);
    }

    uint32_t GetFrameFramebufferObject(GoogleVRSdk::Frame frame, int32_t buffer)
    {
        const Chain* chain = static_cast<const Chain*>(frame);
        return chain != nullptr && buffer >= 0 && buffer < chain->bufferCount ? chain->framebuffers[buffer] : 0;
    }

    void PauseTracking(GoogleVRSdk::Context) {}
    void ResumeTracking(GoogleVRSdk::Context) {}
}

FAKE_GVR_EXPORT bool loadPluginWithName(void* table, const char* name)
{
    if (table == nullptr || name == nullptr || strcmp(name, "gvr") != 0)
        return false;
    GoogleVRSdk* sdk = static_cast<GoogleVRSdk*>(table);
    sdk->createContext = &CreateContext;
    sdk->destroyContext = &DestroyContext;
    sdk->getViewerVendor = &GetViewerVendor;
    sdk->getViewerModel = &GetViewerModel;
    sdk->getTimeNow = &GetTimeNow;
    sdk->getHeadPose = &GetHeadPose;
    sdk->applyNeckModel = &ApplyNeckModel;
    sdk->getEyeFromHead = &GetEyeFromHead;
    sdk->getEyeFieldOfView = &GetEyeFieldOfView;
    sdk->getEyeViewport = &GetEyeViewport;
    sdk->getRecommendedRenderTargetSize = &GetRecommendedRenderTargetSize;
    sdk->isMultiviewSupported = &IsMultiviewSupported;
    sdk->recenter = &Recenter;
    sdk->distort = &Distort;
    sdk->initializeGL = &InitializeGL;
    sdk->enableMultiview = &EnableMultiview;
    sdk->createSwapChain = &CreateSwapChain;
    sdk->destroySwapChain = &DestroySwapChain;
    sdk->acquireFrame = &AcquireFrame;
    sdk->submitFrame = &SubmitFrame;
    sdk->getFrameBufferId = &GetFrameBufferId;
    sdk->bindFrameBuffer = &BindFrameBuffer;
    sdk->getFrameFramebufferObject = &GetFrameFramebufferObject;
    sdk->pauseTracking = &PauseTracking;
    sdk->resumeTracking = &ResumeTracking;
    return true;
}
