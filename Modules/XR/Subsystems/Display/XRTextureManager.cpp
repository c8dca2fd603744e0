/*
 * Turns texture requests queued from any thread into render textures on the main thread. A request
 * is copied into a ring and answered at once; its texture appears when ProcessRequests runs after
 * a GPU wait, sets up each RenderTexture, creates the surfaces, writes native pointers back into
 * the records and then carries out the destructions. A plug-in's own textures travel through
 * m_PendingNative, filled during setup and drained by ProvideNativeSurface while Create runs, so
 * setup, shim update and Create must keep that order.
 */
#include "Modules/XR/Subsystems/Display/XRTextureManager.h"

#include "Modules/XR/VRDeviceShim.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/MultiWriterSingleReaderAtomicCircularBuffer.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#define TRELM_LOG_SOURCE "Modules/XR/Subsystems/Display/XRTextureManager"

namespace XRTextureManagerDetail
{
    // Slot numbers in the VR device shim. Each must stay paired with the VRDeviceShimFunction
    // named beside it in Hook, and Unhook resets the same two.
    constexpr int kSubmitEyeSurfaceEntry = 8;
    constexpr int kAcquireEyeSurfaceEntry = 9;
    constexpr int kHideFlags = 61;
    constexpr int kFormatDepthOnly = 142;

    // Shared by all managers in the process, so an id from one is not handed out by another. The
    // first id is 1, which leaves 0 to mean that there is none.
    std::atomic<uint32_t> s_NextId{0};

    // Indexes the tables without a check, so callers must pass a format of at most 2. Format 0
    // gives 8, or 4 when sRGB; format 2 gives 69 either way.
    int ColorGraphicsFormat(uint32_t format, bool sRGB)
    {
        static const int kLinear[] = {8, 59, 69};
        static const int kSRGB[] = {4, 57, 69};
        return sRGB ? kSRGB[format] : kLinear[format];
    }

    // Depth setting of a depth format other than Reference; an unknown value keeps 24-bit.
    int DepthSetting(uint32_t format)
    {
        switch (format)
        {
            case kXRDepthFormat16: return kRTDepth16;
            case kXRDepthFormatNone: return kRTDepthNone;
            default: return kRTDepth24Stencil;
        }
    }

    // Gives 1, meaning no multisampling, unless the quality level asks for at least 2 samples, the
    // rendering path is neither 2 nor 3, and the device can multisample the kind of texture
    // wanted. Array textures have a capability of their own. Missing settings count as 0.
    int AntiAliasingSamples(bool array)
    {
        const QualitySettings* quality = GetQualitySettingsPtr();
        const int samples = quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
        if (samples < 2)
            return 1;
        const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
        const int path = graphics != nullptr ? graphics->GetCurrentTierSettings().renderingPath : 0;
        if (path == 2 || path == 3)
            return 1;
        const GraphicsCaps& caps = GetGraphicsCaps();
        const bool multisampled = array ? caps.hasMultisample2DArray : caps.maxMultisampleCount > 1;
        return multisampled ? samples : 1;
    }

    // Null when there is no surface, no texture behind it or no device; ProcessRequests then
    // stores 0 in the description.
    void* NativePointer(const RenderSurfaceBase* surface)
    {
        return surface != nullptr && surface->textureID != 0 && IsGfxDeviceValid() ? GetGfxDevice().GetNativeTexturePointer(surface->textureID) : nullptr;
    }

    bool IsGLES()
    {
        return IsGfxDeviceValid() && IsGfxRendererGLES(GetGfxDevice().GetRenderer());
    }
}

namespace TextureDetail = XRTextureManagerDetail;

XRTextureManager::XRTextureManager()
    : m_CreateQueue(TRELM_NEW(MultiWriterSingleReaderAtomicCircularBuffer, kMemVR)(1024))
    , m_DestroyQueue(TRELM_NEW(MultiWriterSingleReaderAtomicCircularBuffer, kMemVR)(128))
    , m_Records(kMemVR, 64)
    , m_PendingNative(kMemVR)
{
}

XRTextureManager::~XRTextureManager()
{
    if (IsGfxDeviceValid())
        DestroyAll();
    else
    {
        // Without a device there is nothing to fence, so the textures are destroyed directly. Live
        // skips those already destroyed elsewhere, but their records still have to be freed.
        for (auto entry : m_Records)
        {
            if (RenderTexture* texture = Live(*entry.value()))
                Object::DestroyObject(texture);
            TRELM_DELETE(entry.value(), kMemVR);
        }
        m_Records.clear();
        Unhook();
    }
    TRELM_DELETE(m_CreateQueue, kMemVR);
    TRELM_DELETE(m_DestroyQueue, kMemVR);
}

uint32_t XRTextureManager::RequestCreateTexture(const XRTextureDesc& desc)
{
    printf_console("%s\n", "RequestCreateTexture");
    // Runs before the ring is tried, so even a call that is then refused on the main thread
    // installs a hook another thread asked for.
    HookIfRequested();
    void* record = m_CreateQueue->Reserve(sizeof(CreateRequest));
    if (record == nullptr)
        return 0;
    CreateRequest request{};
    // Taken only once a slot is reserved, so a refused request uses up no id. Two threads may
    // reserve in one order and take ids in the other, so ids need not follow queue order.
    request.id = TextureDetail::s_NextId.fetch_add(1, std::memory_order_acq_rel) + 1;
    request.desc = desc;
    m_CreateQueue->Commit(record, &request, 0, sizeof(request));
    // The shim and the frame hooks are touched on the main thread only; other threads leave a
    // flag. It is raised after the commit, so whoever sees it also finds the request in the ring.
    if (!IsMainThread())
        m_HookRequested.store(true, std::memory_order_release);
    else
        Hook();
    return request.id;
}

bool XRTextureManager::RequestDestroyTexture(uint32_t id)
{
    printf_console("%s\n", "RequestDestroyTexture");
    HookIfRequested();
    void* record = m_DestroyQueue->Reserve(sizeof(id));
    if (record == nullptr)
        return false;
    m_DestroyQueue->Commit(record, &id, 0, sizeof(id));
    if (!IsMainThread())
        m_HookRequested.store(true, std::memory_order_release);
    else
        Hook();
    return true;
}

bool XRTextureManager::QueryTextureDesc(uint32_t id, XRTextureDesc* out) const
{
    // Records are keyed by int, so larger ids are turned away before the cast. The answer comes
    // from the record alone: false until the request has been processed, but still true if the
    // RenderTexture was destroyed elsewhere, when GetTexture gives null.
    const Record* record = id <= uint32_t(INT_MAX) ? m_Records.lookup(int(id)) : nullptr;
    if (record == nullptr)
        return false;
    *out = record->desc;
    return true;
}

RenderTexture* XRTextureManager::GetTexture(uint32_t id) const
{
    const Record* record = id != 0 && id <= uint32_t(INT_MAX) ? m_Records.lookup(int(id)) : nullptr;
    return record != nullptr ? Live(*record) : nullptr;
}

RenderTexture* XRTextureManager::Live(const Record& record)
{
    // Looked up by instance ID each time, because a kept pointer would dangle once something else
    // destroyed the object.
    return record.textureInstanceId != 0 ? dynamic_cast<RenderTexture*>(Object::IDToPointer(record.textureInstanceId)) : nullptr;
}

void XRTextureManager::HookIfRequested()
{
    // The thread test comes first so that another thread cannot clear the flag without installing
    // the hook.
    if (IsMainThread() && m_HookRequested.exchange(false, std::memory_order_acq_rel))
        Hook();
}

void XRTextureManager::Hook()
{
    if (m_Hooked)
        return;
    IVRDeviceShim& shim = IVRDeviceShim::Get();
    shim.SetEntry(TextureDetail::kSubmitEyeSurfaceEntry, MakeVRDeviceShimEntry<VRDeviceShimFunction::SubmitEyeSurface>(&ProvideNativeSurface, this));
    shim.SetEntry(TextureDetail::kAcquireEyeSurfaceEntry, MakeVRDeviceShimEntry<VRDeviceShimFunction::AcquireEyeSurface>(&AcquireEyeSurface, this));
    XRFrameHooks::Get().onAfterGPUWait.Register(&ProcessRequestsCallback, this);
    m_Hooked = true;
}

void XRTextureManager::Unhook()
{
    if (!m_Hooked)
        return;
    m_Hooked = false;
    // GetIfCreated, because Unhook also runs during shut-down, when Get could bring a destroyed
    // singleton back.
    if (XRFrameHooks* hooks = XRFrameHooks::GetIfCreated())
        hooks->onAfterGPUWait.Unregister(&ProcessRequestsCallback, this);
    if (IVRDeviceShim* shim = IVRDeviceShim::GetIfCreated())
    {
        shim->ResetEntry(TextureDetail::kAcquireEyeSurfaceEntry);
        shim->ResetEntry(TextureDetail::kSubmitEyeSurfaceEntry);
    }
}

void XRTextureManager::ProcessRequestsCallback(const void* manager)
{
    static_cast<XRTextureManager*>(const_cast<void*>(manager))->ProcessRequests();
}

// A surface being made asks the VR device for a native texture through the eye-surface slot,
// with the address of a native pointer in the flag's place.
int32_t XRTextureManager::ProvideNativeSurface(void* manager, int32_t, const RenderSurfaceBase*, bool* outNative, int32_t)
{
    // Setup inserts at the front and this takes from the back, so the oldest pointer leaves first.
    // An empty list gives null and the result 0.
    dynamic_array<void*>& pending = static_cast<XRTextureManager*>(manager)->m_PendingNative;
    void* native = nullptr;
    if (!pending.empty())
    {
        native = pending.back();
        pending.pop_back();
    }
    // Writes a whole pointer through the bool address, so the caller must pass the address of a
    // pointer variable.
    if (outNative != nullptr)
        *reinterpret_cast<void**>(outNative) = native;
    printf_console("%s %p\n", "IVRDeviceCallback_CreateEyeTextureResources", native);
    return native != nullptr ? 1 : 0;
}

bool XRTextureManager::AcquireEyeSurface(void*, int32_t, const RenderSurfaceBase*)
{
    return true;
}

void XRTextureManager::ProcessRequests()
{
    // The flag is taken before the rings are examined. A request that arrives after the check
    // below raises the flag again, so the next HookIfRequested restores the hook and the request
    // is not lost.
    HookIfRequested();
    if (m_Hooked && m_CreateQueue->PeekLength() == 0 && m_DestroyQueue->PeekLength() == 0)
    {
        // Reached through the frame callback, this unregisters that callback from inside its own
        // call. Update follows so that the device drops the reset entries.
        Unhook();
        IVRDeviceShim::Get().Update();
        return;
    }
    dynamic_array<uint32_t> created(kMemTempAlloc);
    CreateRequest request;
    while (m_CreateQueue->PeekLength() == sizeof(request) && m_CreateQueue->Read(&request))
    {
        Record* record = TRELM_NEW(Record, kMemVR)();
        // Inserted before setup and before the next request is read, so a later request in the
        // same batch can find this texture by id.
        m_Records.insert(int(request.id), record);
        SetupRenderTextureFromXRRequest(request.id, request.desc, *record);
        created.push_back(request.id);
    }
    // The shim overrides are in place before the surfaces ask for native textures.
    if (!created.empty())
        IVRDeviceShim::Get().Update();
    for (uint32_t id : created)
    {
        Record& record = *m_Records.lookup(int(id));
        printf_console("RenderTexture->Create\n");
        if (RenderTexture* texture = Live(record))
            texture->Create(record.sharedColorSurface, record.sharedDepthSurface, false);
    }
    // Pointers no surface collected are dropped here, or the next batch's surfaces would receive
    // them.
    m_PendingNative.clear();
    for (uint32_t id : created)
    {
        Record& record = *m_Records.lookup(int(id));
        const RenderTexture* texture = Live(record);
        if (texture == nullptr)
            continue;
        // Only a zero field is filled in. A plug-in's own pointer stays, and so does the id that a
        // reference format keeps in the same field.
        if (record.desc.colorFormat != kXRColorFormatNone && record.desc.nativeColor == 0)
            record.desc.nativeColor = uint64_t(uintptr_t(TextureDetail::NativePointer(texture->GetColorSurface())));
        if (record.desc.depthFormat != kXRDepthFormatNone && record.desc.nativeDepth == 0)
            record.desc.nativeDepth = uint64_t(uintptr_t(TextureDetail::NativePointer(texture->GetDepthSurface())));
    }
    uint32_t id = 0;
    while (m_DestroyQueue->PeekLength() == sizeof(id) && m_DestroyQueue->Read(&id))
        DestroyRecord(id);
}

void XRTextureManager::DestroyRecord(uint32_t id)
{
    if (id == 0 || id > uint32_t(INT_MAX))
        return;
    auto found = m_Records.find(int(id));
    // An unknown id, or a second destruction of the same one, ends here without effect.
    if (found == m_Records.end())
        return;
    Record* record = found.value();
    m_Records.erase(found);
    if (RenderTexture* texture = Live(*record))
        Object::DestroyObject(texture);
    TRELM_DELETE(record, kMemVR);
}

void XRTextureManager::SetupRenderTextureFromXRRequest(uint32_t id, const XRTextureDesc& desc, Record& record)
{
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->SetHideFlags(TextureDetail::kHideFlags);
    record = Record{};
    record.textureInstanceId = texture->GetInstanceID();
    record.desc = desc;

    const bool array = desc.textureArrayLength > 0;
    RenderTextureDesc rt;
    // Clamped because a width above INT_MAX would turn negative in the signed field.
    rt.width = int32_t(std::min(desc.width, uint32_t(INT_MAX)));
    rt.height = int32_t(std::min(desc.height, uint32_t(INT_MAX)));
    if ((desc.flags & kXRTextureFlagAntiAliased) != 0)
        rt.antiAliasing = TextureDetail::AntiAliasingSamples(array);
    rt.Set(kRTFlagMipMap, false);
    rt.Set(kRTFlagEyeTexture, true);
    rt.vrUsage = 1;
    if (array)
    {
        rt.dimension = kRTDimension2DArray;
        // The plug-in's slice count sizes the texture: no more than the device makes.
        const uint32_t slices = uint32_t(std::max(GetGraphicsCaps().maxTextureArraySlices, 1));
        if (desc.textureArrayLength > slices)
            TRELM_WARNING("XR: texture %u asks for %u array slices; the device makes at most %u.", id, desc.textureArrayLength, slices);
        rt.volumeDepth = int32_t(std::min(desc.textureArrayLength, slices));
        rt.vrUsage = 2;
    }
    rt.Set(kRTFlagAllowVerticalFlip, false);

    const bool sRGB = (desc.flags & kXRTextureFlagSRGB) != 0;
    if (desc.colorFormat == kXRColorFormatReference)
    {
        if (RenderTexture* other = GetTexture(uint32_t(desc.nativeColor)))
        {
            // In a reference format the native field holds a texture id, not a pointer. The
            // owner's whole description replaces the one built so far, size and samples included;
            // an unknown id leaves it as it is.
            rt = other->GetDesc();
            record.sharedColorSurface = other->GetColorSurface();
        }
    }
    else if (desc.colorFormat <= 2)
        rt.colorFormat = TextureDetail::ColorGraphicsFormat(desc.colorFormat, sRGB);

    if (desc.depthFormat == kXRDepthFormatReference)
    {
        if (RenderTexture* other = GetTexture(uint32_t(desc.nativeDepth)))
        {
            rt = other->GetDesc();
            record.sharedDepthSurface = other->GetDepthSurface();
        }
    }
    else
    {
        if (desc.colorFormat == kXRColorFormatNone)
            rt.colorFormat = TextureDetail::kFormatDepthOnly;
        rt.depthFormat = TextureDetail::DepthSetting(desc.depthFormat);
    }
    texture->SetRenderTextureDesc(rt);
    texture->SetSRGBReadWrite(sRGB && desc.colorFormat <= 2);

    // Formats above 2 are left out because a reference's nativeColor is an id, which must not
    // reach the device as a pointer.
    record.usesNativeColor = desc.nativeColor != 0 && desc.colorFormat <= 2;
    // The OpenGL ES device makes its own depth surfaces.
    record.usesNativeDepth = desc.nativeDepth != 0 && (desc.depthFormat == kXRDepthFormat24 || desc.depthFormat == kXRDepthFormat16) && !TextureDetail::IsGLES();
    // Colour goes in before depth, so it also comes out first. A request with colour 0xA000 and
    // depth 0xAD00 followed by one with colour 0xB000 leaves B000, AD00, A000 in the list, and the
    // back is taken first. Each flag set below matches one pointer queued here.
    if (record.usesNativeColor)
        m_PendingNative.insert(m_PendingNative.begin(), reinterpret_cast<void*>(uintptr_t(desc.nativeColor)));
    if (record.usesNativeDepth)
        m_PendingNative.insert(m_PendingNative.begin(), reinterpret_cast<void*>(uintptr_t(desc.nativeDepth)));
    texture->SetAllocateWithVRDevice(record.usesNativeColor, record.usesNativeDepth);

    printf_console("%s (id: %d col: %p d: %p)\n", "SetupRenderTextureFromXRRequest", int(id), reinterpret_cast<void*>(uintptr_t(desc.nativeColor)),
                   reinterpret_cast<void*>(uintptr_t(desc.nativeDepth)));
    char name[32];
    snprintf(name, sizeof(name), "XR Texture [%d]", int(id));
    texture->SetName(name);
}

void XRTextureManager::DestroyAll()
{
    const bool device = IsGfxDeviceValid();
    if (device)
        GetGfxDevice().WaitOnCPUFence(GetGfxDevice().InsertCPUFence());
    // Sized for the larger of the two records, since both rings are drained into it. Ids already
    // given out for dropped creations will not get a texture.
    uint8_t scratch[sizeof(CreateRequest)];
    while (m_CreateQueue->Read(scratch))
    {
    }
    while (m_DestroyQueue->Read(scratch))
    {
    }
    m_HookRequested.store(false, std::memory_order_release);
    // Destroyed at once: the destruction ring holds only 15 ids.
    dynamic_array<uint32_t> ids(kMemTempAlloc);
    // The ids are copied first because DestroyRecord erases from the map this loop walks.
    for (auto entry : m_Records)
        ids.push_back(uint32_t(entry.key()));
    for (uint32_t id : ids)
        DestroyRecord(id);
    m_PendingNative.clear();
    if (IVRDeviceShim* shim = IVRDeviceShim::GetIfCreated())
        shim->Update();
    if (device)
        GetGfxDevice().WaitOnCPUFence(GetGfxDevice().InsertCPUFence());
    Unhook();
}
