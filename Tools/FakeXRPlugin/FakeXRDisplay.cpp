#include "Tools/FakeXRPlugin/FakeXRDisplay.h"

#include "Modules/XR/Subsystems/Display/XRDisplayInterface.h"
#include "Modules/XR/Tracing/XRTrace.h"
#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Runtime/PluginInterface/PluginInterface.h"

#include <GLES3/gl3.h>

#include <atomic>
#include <cstring>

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
    uint32_t s_Textures[2] = {};
    // The plug-in's own eye textures, when a GL context was current at its start (0: none, the
    // engine allocates them).
    GLuint s_NativeTextures[2] = {};
    std::atomic<uint32_t> s_Submits{0};
    std::atomic<int> s_FailingCall{kNone};

    void Trace(const char* what)
    {
        if (s_Trace != nullptr)
            s_Trace->Trace(3, "FakeXR %s %s\n", what, kDescriptorId);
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
    GLuint MakeNativeTexture()
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        if (name == 0)
            return 0;
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kEyeWidth, kEyeHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, GLuint(bound));
        return name;
    }

    int32_t GraphicsStart(XRSubsystemHandle handle, void*, XRRenderingCaps* caps)
    {
        Trace("GraphicsStart");
        memset(caps, 0, sizeof(*caps));
        XRTextureDesc desc = {};
        desc.colorFormat = 0;
        desc.depthFormat = 0;
        desc.width = kEyeWidth;
        desc.height = kEyeHeight;
        for (int eye = 0; eye < 2; ++eye)
        {
            s_NativeTextures[eye] = MakeNativeTexture();
            desc.nativeColor = s_NativeTextures[eye];
            if (s_Display->CreateTexture(handle, &desc, &s_Textures[eye]) != 0)
                return 1;
        }
        return Result(kStart);
    }

    int32_t SubmitFrame(XRSubsystemHandle, void*)
    {
        ++s_Submits;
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

    int32_t PopulateNextFrame(XRSubsystemHandle, void*, const XRFrameHints*, XRNextFrame* frame)
    {
        memset(frame, 0, sizeof(*frame));
        frame->renderPassCount = 2;
        for (int eye = 0; eye < 2; ++eye)
        {
            XRRenderPass& pass = frame->renderPasses[eye];
            pass.textureId = s_Textures[eye];
            pass.cullingPassIndex = 0;
            pass.renderParamsCount = 1;
            XRRenderParams& params = pass.renderParams[0];
            params.pose.position[0] = (eye == 0 ? -0.5f : 0.5f) * kEyeSeparation;
            params.pose.rotation[3] = 1.0f;
            params.projection = EyeProjection();
            params.viewport[2] = params.viewport[3] = 1.0f;
        }
        XRCullingPass& culling = frame->cullingPasses[0];
        culling.pose.rotation[3] = 1.0f;
        culling.projection = EyeProjection();
        culling.separation = kEyeSeparation;
        return Result(kPopulate);
    }

    int32_t GraphicsStop(XRSubsystemHandle handle, void*)
    {
        Trace("GraphicsStop");
        // The engine lets go of its render textures around them; the textures are ours to delete.
        for (int eye = 0; eye < 2; ++eye)
        {
            if (s_Textures[eye] != 0)
                s_Display->DestroyTexture(handle, s_Textures[eye]);
            s_Textures[eye] = 0;
            if (s_NativeTextures[eye] != 0)
                glDeleteTextures(1, &s_NativeTextures[eye]);
            s_NativeTextures[eye] = 0;
        }
        return Result(kStop);
    }

    int32_t Initialize(XRSubsystemHandle handle, void*)
    {
        Trace("Initialize");
        const XRDisplayProvider display = {nullptr, &UpdateDisplayState, nullptr};
        const XRDisplayGraphicsProvider graphics = {nullptr, &GraphicsStart, &SubmitFrame, &PopulateNextFrame, &GraphicsStop};
        if (s_Display->RegisterDisplayProvider(handle, &display) != 0)
            return 1;
        return s_Display->RegisterGraphicsProvider(handle, &graphics);
    }
    int32_t Start(XRSubsystemHandle, void*)
    {
        Trace("Start");
        return 0;
    }
    void Stop(XRSubsystemHandle, void*) { Trace("Stop"); }
    void Shutdown(XRSubsystemHandle, void*) { Trace("Shutdown"); }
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
    const XRLifecycleProvider lifecycle = {nullptr, &Initialize, &Start, &Stop, &Shutdown};
    // Quiet unless the manifest lists the descriptor (a bundle without it refuses the id).
    if (s_Display->RegisterLifecycleProvider("FakeXR", kDescriptorId, &lifecycle) == 0 && s_Trace != nullptr)
        s_Trace->Trace(3, "FakeXR registered %s: 0\n", kDescriptorId);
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
