#include "Tools/FakeXRPlugin/FakeXRDisplay.h"

#include "Modules/XR/Subsystems/Display/XRDisplayInterface.h"
#include "Modules/XR/Tracing/XRTrace.h"
#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Runtime/PluginInterface/PluginInterface.h"

#include <GLES3/gl3.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#define FAKE_XR_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
    using namespace FakeXRDisplay;

    enum Call : int
    {
        kNone = 0,
        kUpdate,
        kStart,
        kSubmit,
        kPopulate,
        kStop,
    };

    const XRDisplaySubsystemInterface* s_Display = nullptr;
    const XRTraceInterface* s_Trace = nullptr;

    // A display's own state; the provider's user data. The single-pass display draws both eyes
    // into one texture twice the eye width, left half the left eye.
    struct Display
    {
        const char* id;
        bool singlePass;
        uint32_t textures[2];
        // The plug-in's own eye textures, when a GL context was current at its start (0: none,
        // the engine allocates them).
        GLuint nativeTextures[2];
        // The frame's layout last traced: 0 none yet, else its render pass count.
        int tracedPasses;
        // The eye images' hashes last traced.
        uint32_t tracedHashes[2];
    };
    Display s_Displays[] = {
        {kDescriptorId, false, {}, {}, 0, {}},
        {kSinglePassDescriptorId, true, {}, {}, 0, {}},
    };
    Display& Of(void* userData) { return *static_cast<Display*>(userData); }
    int TextureCount(const Display& display) { return display.singlePass ? 1 : 2; }
    int TextureWidth(const Display& display) { return display.singlePass ? 2 * kEyeWidth : kEyeWidth; }
    std::atomic<uint32_t> s_Submits{0};
    std::atomic<int> s_FailingCall{kNone};

    void Trace(const char* what, const Display& display)
    {
        if (s_Trace != nullptr)
            s_Trace->Trace(3, "FakeXR %s %s\n", what, display.id);
    }

    // 1 when the tests asked this call to fail (once).
    int32_t Result(Call call)
    {
        int expected = call;
        return s_FailingCall.compare_exchange_strong(expected, kNone) ? 1 : 0;
    }

    int32_t UpdateDisplayState(XRSubsystemHandle, void*, uint8_t* focusLost)
    {
        *focusLost = 0;
        return Result(kUpdate);
    }

    // An RGBA8 eye texture of the current context, made as a compositor makes its own; 0 without
    // a context. The binding of the active unit is put back: the engine's state stays true.
    GLuint MakeNativeTexture(int width)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        if (name == 0)
            return 0;
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, kEyeHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, GLuint(bound));
        return name;
    }

    int32_t GraphicsStart(XRSubsystemHandle handle, void* userData, XRRenderingCaps* caps)
    {
        Display& display = Of(userData);
        Trace("GraphicsStart", display);
        memset(caps, 0, sizeof(*caps));
        XRTextureDesc desc = {};
        desc.colorFormat = 0;
        desc.depthFormat = 0;
        desc.width = uint32_t(TextureWidth(display));
        desc.height = kEyeHeight;
        for (int i = 0; i < TextureCount(display); ++i)
        {
            display.nativeTextures[i] = MakeNativeTexture(TextureWidth(display));
            desc.nativeColor = display.nativeTextures[i];
            if (s_Display->CreateTexture(handle, &desc, &display.textures[i]) != 0)
                return 1;
        }
        return Result(kStart);
    }

    // FNV-1a over an eye's columns [x, x + kEyeWidth) of RGBA rows width pixels long.
    uint32_t HashEye(const std::vector<uint8_t>& pixels, int width, int x)
    {
        uint32_t hash = 2166136261u;
        for (int row = 0; row < kEyeHeight; ++row)
        {
            const uint8_t* at = pixels.data() + (size_t(row) * size_t(width) + size_t(x)) * 4;
            for (size_t i = 0; i < size_t(kEyeWidth) * 4; ++i)
                hash = (hash ^ at[i]) * 16777619u;
        }
        return hash;
    }

    // The submitted eye images read back from our own textures, each eye's hash traced when it
    // changes ("FakeXR FakeHMD Display: eyes 0x… 0x…"): a run's eye images, the single-pass
    // display's halves beside the other's textures. The engine's bindings are put back.
    void TraceEyeImages(Display& display)
    {
        if (display.nativeTextures[0] == 0 || s_Trace == nullptr)
            return;
        GLint readFramebuffer = 0, packBuffer = 0, rowLength = 0, alignment = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
        glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        const int width = TextureWidth(display);
        std::vector<uint8_t> pixels(size_t(width) * kEyeHeight * 4);
        uint32_t hashes[2] = {};
        for (int i = 0; i < TextureCount(display); ++i)
        {
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, display.nativeTextures[i], 0);
            glReadPixels(0, 0, width, kEyeHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            if (display.singlePass)
                for (int eye = 0; eye < 2; ++eye)
                    hashes[eye] = HashEye(pixels, width, eye * kEyeWidth);
            else
                hashes[i] = HashEye(pixels, width, 0);
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
        glDeleteFramebuffers(1, &framebuffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer));
        glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
        glPixelStorei(GL_PACK_ALIGNMENT, alignment);
        if (hashes[0] == display.tracedHashes[0] && hashes[1] == display.tracedHashes[1])
            return;
        s_Trace->Trace(3, "FakeXR %s: eyes 0x%08x 0x%08x\n", display.id, unsigned(hashes[0]), unsigned(hashes[1]));
        display.tracedHashes[0] = hashes[0];
        display.tracedHashes[1] = hashes[1];
    }

    int32_t SubmitFrame(XRSubsystemHandle, void* userData)
    {
        ++s_Submits;
        TraceEyeImages(Of(userData));
        return Result(kSubmit);
    }

    XRProjection EyeProjection()
    {
        // 90 degrees high; as wide as the texture's aspect makes it.
        const float halfWidth = float(kEyeWidth) / float(kEyeHeight);
        XRProjection projection = {};
        projection.kind = XRProjection::kSlopes;
        projection.slopes[0] = -halfWidth;
        projection.slopes[1] = halfWidth;
        projection.slopes[2] = 1.0f;
        projection.slopes[3] = -1.0f;
        return projection;
    }

    XRRenderParams EyeParams(int eye)
    {
        XRRenderParams params = {};
        params.pose.position[0] = (eye == 0 ? -0.5f : 0.5f) * kEyeSeparation;
        params.pose.rotation[3] = 1.0f;
        params.projection = EyeProjection();
        params.viewport[2] = params.viewport[3] = 1.0f;
        return params;
    }

    // Two render passes, one an eye; the single-pass display, while the engine allows it, one
    // pass of both eyes side by side in its texture (and else two passes, each into its half).
    int32_t PopulateNextFrame(XRSubsystemHandle, void* userData, const XRFrameHints* hints, XRNextFrame* frame)
    {
        Display& display = Of(userData);
        memset(frame, 0, sizeof(*frame));
        const bool together = display.singlePass && hints != nullptr && hints->singlePassAllowed != 0;
        frame->renderPassCount = together ? 1 : 2;
        for (int eye = 0; eye < 2; ++eye)
        {
            XRRenderPass& pass = frame->renderPasses[together ? 0 : eye];
            pass.textureId = display.textures[display.singlePass ? 0 : eye];
            pass.cullingPassIndex = 0;
            XRRenderParams& params = pass.renderParams[together ? eye : 0];
            params = EyeParams(eye);
            if (display.singlePass)
            {
                params.viewport[0] = 0.5f * float(eye);
                params.viewport[2] = 0.5f;
            }
            pass.renderParamsCount = together ? 2 : 1;
        }
        if (display.tracedPasses != frame->renderPassCount && s_Trace != nullptr)
            s_Trace->Trace(3, "FakeXR %s: %d render pass%s\n", display.id, frame->renderPassCount, frame->renderPassCount == 1 ? "" : "es");
        display.tracedPasses = frame->renderPassCount;
        XRCullingPass& culling = frame->cullingPasses[0];
        culling.pose.rotation[3] = 1.0f;
        culling.projection = EyeProjection();
        culling.separation = kEyeSeparation;
        return Result(kPopulate);
    }

    int32_t GraphicsStop(XRSubsystemHandle handle, void* userData)
    {
        Display& display = Of(userData);
        Trace("GraphicsStop", display);
        // The engine lets go of its render textures around them; the textures are ours to delete.
        for (int i = 0; i < 2; ++i)
        {
            if (display.textures[i] != 0)
                s_Display->DestroyTexture(handle, display.textures[i]);
            display.textures[i] = 0;
            if (display.nativeTextures[i] != 0)
                glDeleteTextures(1, &display.nativeTextures[i]);
            display.nativeTextures[i] = 0;
        }
        display.tracedPasses = 0;
        display.tracedHashes[0] = display.tracedHashes[1] = 0;
        return Result(kStop);
    }

    int32_t Initialize(XRSubsystemHandle handle, void* userData)
    {
        Trace("Initialize", Of(userData));
        const XRDisplayProvider display = {userData, &UpdateDisplayState, nullptr};
        const XRDisplayGraphicsProvider graphics = {userData, &GraphicsStart, &SubmitFrame, &PopulateNextFrame, &GraphicsStop};
        if (s_Display->RegisterDisplayProvider(handle, &display) != 0)
            return 1;
        return s_Display->RegisterGraphicsProvider(handle, &graphics);
    }
    int32_t Start(XRSubsystemHandle, void* userData)
    {
        Trace("Start", Of(userData));
        return 0;
    }
    void Stop(XRSubsystemHandle, void* userData) { Trace("Stop", Of(userData)); }
    void Shutdown(XRSubsystemHandle, void* userData) { Trace("Shutdown", Of(userData)); }
}

namespace FakeXRDisplay
{
void Load(const PluginInterfaceRegistryTable* registry, const XRTraceInterface* trace)
{
    s_Trace = trace;
    s_Display = registry != nullptr ? static_cast<const XRDisplaySubsystemInterface*>(
                                          registry->LookUpInterfaceByHalves(kXRDisplayInterfaceGUID.high, kXRDisplayInterfaceGUID.low))
                                    : nullptr;
    if (s_Display == nullptr)
        return;
    // Quiet unless the manifest lists the descriptor (a bundle without it refuses the id).
    for (Display& display : s_Displays)
    {
        const XRLifecycleProvider lifecycle = {&display, &Initialize, &Start, &Stop, &Shutdown};
        if (s_Display->RegisterLifecycleProvider("FakeXR", display.id, &lifecycle) == 0 && s_Trace != nullptr)
            s_Trace->Trace(3, "FakeXR registered %s: 0\n", display.id);
    }
}
}

// The side channel of the tests: the frames submitted so far, and one call ("update", "start",
// "submit", "populate", "stop") that answers 1 the next time it runs; false for another name.
FAKE_XR_EXPORT uint32_t FakeXRDisplay_SubmitCount()
{
    return s_Submits.load();
}

FAKE_XR_EXPORT bool FakeXRDisplay_FailNext(const char* call)
{
    static const char* const kNames[] = {"", "update", "start", "submit", "populate", "stop"};
    for (int i = 1; i < int(sizeof(kNames) / sizeof(kNames[0])); ++i)
        if (call != nullptr && strcmp(call, kNames[i]) == 0)
        {
            s_FailingCall = i;
            return true;
        }
    return false;
}
