#pragma once
// XRTextureManager: the render textures a display plug-in renders into, by the ids it uses in
// its frames. Requests come from any thread through two lock-free rings (creations of 60 bytes
// in 1,024, destructions of 8 in 128): a request that does not fit answers false and is not
// queued (a creation then has no id; a texture whose destruction did not fit stays). The main
// thread carries the requests out after the GPU wait, creations in request order before the
// frame's destructions. A plug-in's own native textures are handed to the graphics device while
// the render textures' surfaces are made, through the VR device's eye-surface slot overridden in
// the shim. Main thread, except the two Request calls.
//
//   idle ..... nothing queued: no shim override, no frame callback
//   hooked ... a request came since: ProcessRequests runs after each GPU wait until one finds
//              nothing to do. A request from another thread asks for the hook, which the main
//              thread installs at its next HookIfRequested.

#include "Modules/XR/Subsystems/Display/XRDisplayInterface.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class MultiWriterSingleReaderAtomicCircularBuffer;
class RenderTexture;
struct RenderSurfaceBase;

class XRTextureManager
{
public:
    XRTextureManager();
    // Destroys what is left (DestroyAll first when a device is there).
    ~XRTextureManager();
    XRTextureManager(const XRTextureManager&) = delete;
    XRTextureManager& operator=(const XRTextureManager&) = delete;

    // Any thread. The new id (from 1, never reused), or 0 when the ring is full.
    uint32_t RequestCreateTexture(const XRTextureDesc& desc);
    // Any thread. False when the ring is full (the texture stays).
    bool RequestDestroyTexture(uint32_t id);

    bool QueryTextureDesc(uint32_t id, XRTextureDesc* out) const;
    RenderTexture* GetTexture(uint32_t id) const;

    // Installs the hook a request from another thread asked for.
    void HookIfRequested();
    void ProcessRequests();
    // Every queued request dropped and every texture destroyed, between two GPU fences.
    void DestroyAll();
    bool IsHooked() const { return m_Hooked; }
    size_t GetTextureCount() const { return m_Records.size(); }

private:
    // The texture by instance ID: the engine's shut-down may destroy it first.
    struct Record
    {
        int32_t textureInstanceId = 0;
        XRTextureDesc desc{};
        RenderSurfaceBase* sharedColorSurface = nullptr;
        RenderSurfaceBase* sharedDepthSurface = nullptr;
        bool usesNativeColor = false;
        bool usesNativeDepth = false;
    };
    struct CreateRequest
    {
        uint32_t id;
        uint8_t padding[4];
        XRTextureDesc desc;
    };
    static_assert(sizeof(CreateRequest) == 56, "a creation request is 56 bytes");

    void Hook();
    void Unhook();
    void SetupRenderTextureFromXRRequest(uint32_t id, const XRTextureDesc& desc, Record& record);
    void DestroyRecord(uint32_t id);
    static RenderTexture* Live(const Record& record);
    static void ProcessRequestsCallback(const void* manager);
    static int32_t ProvideNativeSurface(void* manager, int32_t a, const RenderSurfaceBase* surface, bool* outNative, int32_t b);
    static bool AcquireEyeSurface(void* manager, int32_t a, const RenderSurfaceBase* surface);

    MultiWriterSingleReaderAtomicCircularBuffer* m_CreateQueue;
    MultiWriterSingleReaderAtomicCircularBuffer* m_DestroyQueue;
    core::hash_map<int, Record*> m_Records;
    // Native textures waiting for the surface that takes them: first in, first out.
    dynamic_array<void*> m_PendingNative;
    bool m_Hooked = false;
    std::atomic<bool> m_HookRequested{false};
};
