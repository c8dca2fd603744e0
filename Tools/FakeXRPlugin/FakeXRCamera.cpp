// FakeCamera: every frame two textures ("_TextureY" and "_TextureCbCr") named by fixed native
// handles (the plug-in draws nothing), an average brightness of 0.5, a timestamp counting frames,
// identity matrices.
#include "Modules/XR/Subsystems/Camera/XRCameraInterface.h"
#include "Tools/FakeXRPlugin/FakeXRKindSupport.h"
#include "Tools/FakeXRPlugin/FakeXRKinds.h"

#include <atomic>
#include <cstring>

namespace
{
    const char* const kCameraId = "FakeCamera";
    const XRCameraInterface* s_Camera = nullptr;
    const XRTraceInterface* s_CameraTrace = nullptr;
    // Row i holds the width and height of texture i. The numbers are atomic so that the exported
    // setter can write them while GetFrame reads them on another thread.
    std::atomic<uint32_t> s_Sizes[2][2] = {{{64}, {48}}, {{32}, {24}}};
    int64_t s_Frames = 0;

    void Identity(float (&matrix)[16])
    {
        memset(matrix, 0, sizeof(matrix));
        // Indices 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix, whether it is read by rows
        // or by columns.
        matrix[0] = matrix[5] = matrix[10] = matrix[15] = 1;
    }

    int32_t GetFrame(XRSubsystemHandle, void*, const XRCameraParams*, XRCameraFrame* frame)
    {
        // Incremented before it is stored, so the first frame after Initialize has timestamp 1.
        frame->timestamp = ++s_Frames;
        frame->averageBrightness = 0.5f;
        Identity(frame->projectionMatrix);
        Identity(frame->displayMatrix);
        // These flags match the four fields set above; the two must change together.
        frame->properties = kXRCameraFrameTimestamp | kXRCameraFrameAverageBrightness | kXRCameraFrameProjectionMatrix | kXRCameraFrameDisplayMatrix;
        const char* const names[2] = {"_TextureY", "_TextureCbCr"};
        for (int i = 0; i < 2; ++i)
        {
            XRCameraTextureDesc& desc = frame->textures[i];
            // Gives 0xCA0 for the first texture and 0xCA1 for the second, the same on each frame.
            desc.nativeTexture = 0xCA0 + uint64_t(i);
            desc.width = s_Sizes[i][0];
            desc.height = s_Sizes[i][1];
            desc.format = 8; // 8-bit RGBA
            strncpy(desc.propertyName, names[i], sizeof(desc.propertyName) - 1);
        }
        frame->textureCount = 2;
        return 0;
    }

    void Third(XRSubsystemHandle, void*) {}

    // Restarts the timestamps and returns the registration's result as its own. Sizes set through
    // the side channel are not reset here, so they carry over into the next initialization.
    int32_t Initialize(XRSubsystemHandle handle, void*)
    {
        FakeXRKind::Trace(s_CameraTrace, kCameraId, "Initialize");
        s_Frames = 0;
        const XRCameraProvider provider = {nullptr, &GetFrame, nullptr, &Third};
        return s_Camera->RegisterCameraProvider(handle, &provider);
    }
    int32_t Start(XRSubsystemHandle, void*)
    {
        FakeXRKind::Trace(s_CameraTrace, kCameraId, "Start");
        return 0;
    }
    void Stop(XRSubsystemHandle, void*) { FakeXRKind::Trace(s_CameraTrace, kCameraId, "Stop"); }
    void Shutdown(XRSubsystemHandle, void*) { FakeXRKind::Trace(s_CameraTrace, kCameraId, "Shutdown"); }
}

namespace FakeXRCamera
{
void Load(const PluginInterfaceRegistryTable* registry, const XRTraceInterface* trace)
{
    // Load sets both pointers before it registers the lifecycle, because Initialize calls through
    // s_Camera without checking it. When the interface is not found, nothing is registered.
    s_CameraTrace = trace;
    s_Camera = FakeXRKind::Find<XRCameraInterface>(registry, kXRCameraInterfaceGUID);
    if (s_Camera != nullptr)
        FakeXRKind::Register(*s_Camera, trace, kCameraId, XRLifecycleProvider{nullptr, &Initialize, &Start, &Stop, &Shutdown});
}
}

// The side channel of the tests: texture 0 or 1 takes this size from the next frame.
FAKE_XR_EXPORT void FakeXRCamera_SetTextureSize(uint32_t index, uint32_t width, uint32_t height)
{
    // An index of 2 or more is ignored without any report.
    if (index < 2)
    {
        s_Sizes[index][0] = width;
        s_Sizes[index][1] = height;
    }
}
