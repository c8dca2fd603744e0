// The base device's construction and destruction, and the slot defaults that are one line.
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/GfxDevice/GfxDeviceShaderHooks.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DrawBatchRecord.h"
#include "Runtime/GfxDevice/DrawImmediate.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/GfxDevice/DynamicVBOHooks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxResourceID.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/GfxDevice"

namespace
{
    // The devices that exist, linked through the devices themselves so that there is no limit
    // to run into; made and destroyed on the main thread. Each gets a serial of its own, so
    // that a device made where a destroyed one was is not taken for it.
    GfxDevice* s_FirstLiveDevice = nullptr;
    // Incremented before use, so the first device gets serial 1 and 0 belongs to no device.
    uint64_t s_NextLiveSerial = 0;

    // The message is passed as an argument of a "%s" format, so a percent sign in it is printed
    // and not read as a conversion.
    void LogNotSupported(const char* message)
    {
        TRELM_ERROR("%s", message);
    }
}

// The constructing thread becomes the owner. The device is linked into the live list as the last
// step, so IsAlive does not find it until its buffer list and immediate mode have been set up.
GfxDevice::GfxDevice(MemLabelId label)
    : m_MemLabel(label)
    , m_RenderJobFences(label)
    , m_FrameCallbacks(label)
    , m_SecondArray(label)
    , m_DeviceTextureIDs(label)
    , m_SubPassActions(label)
    , m_OwnerThread(std::this_thread::get_id())
{
    char name[] = "_TrelmFBInput0";
    for (int i = 0; i < 8; ++i)
    {
        // sizeof counts the terminating zero: the array has 15 bytes, so index 13 is the digit.
        // The loop looks up the names ending in 0 to 7 and keeps their indices.
        name[sizeof(name) - 2] = static_cast<char>('0' + i);
        FastPropertyName property;
        property.Init(name);
        m_FBInputIDs[i] = property.index;
    }
    // The sentinel of the buffer list points at itself.
    m_BufferList = TRELM_NEW(GfxBuffer, label)(GfxBufferDesc());
    // An empty list is a sentinel linked to itself, so a neighbour pointer inside the ring is not
    // null. The destructor makes the same check for a failed allocation.
    if (m_BufferList != nullptr)
        m_BufferList->m_Prev = m_BufferList->m_Next = m_BufferList;
    CreateImmediateMode();
    m_LiveSerial = ++s_NextLiveSerial;
    m_NextLive = s_FirstLiveDevice;
    s_FirstLiveDevice = this;
}

// Compares addresses first and reads the serial from the listed device, so the pointer passed in
// may already dangle. For example, if the device with serial 4 is destroyed and one with serial 7
// is made at its address, asking for serial 4 returns false. Callers copy m_LiveSerial to a local
// before running code that could destroy the device.
bool GfxDevice::IsAlive(const GfxDevice* device, uint64_t serial)
{
    if (device == nullptr)
        return false;
    for (const GfxDevice* live = s_FirstLiveDevice; live != nullptr; live = live->m_NextLive)
        if (live == device)
            return live->m_LiveSerial == serial;
    return false;
}

// Unlinks the device before anything is torn down, so IsAlive already answers false while the
// immediate mode, the dynamic VBO hook and the texture IDs are being dealt with.
GfxDevice::~GfxDevice()
{
    // Walks the addresses of the links instead of the devices, so removing the first device and
    // removing one further along are the same assignment.
    for (GfxDevice** link = &s_FirstLiveDevice; *link != nullptr; link = &(*link)->m_NextLive)
        if (*link == this)
        {
            *link = m_NextLive;
            break;
        }
    DestroyImmediateMode();
    // A back end that never released its dynamic buffers leaves them to the process; the object
    // itself goes with the device.
    if (DynamicVBO* vbo = m_DynamicVBO.exchange(nullptr))
        if (GetDynamicVBOHooks().destroy != nullptr)
            GetDynamicVBOHooks().destroy(*this, vbo);
    // Frees the IDs that AllocateDeviceTextureID collected. The leading :: picks the global
    // function; the plain name would find the member.
    for (TextureID texture : m_DeviceTextureIDs)
        ::FreeTextureIDValue(texture);
    m_DeviceTextureIDs.clear();
    // Buffers still linked belong to the back end, which deleted them or leaks them; the list
    // forgets them so that none points at the freed sentinel.
    if (m_BufferList != nullptr)
    {
        // The next pointer is read before the links are cleared, since clearing them would end the
        // walk at the first buffer.
        for (GfxBuffer* buffer = m_BufferList->m_Next; buffer != m_BufferList;)
        {
            GfxBuffer* next = buffer->m_Next;
            buffer->m_Prev = buffer->m_Next = nullptr;
            buffer = next;
        }
        // Freed with the label the constructor allocated it with.
        TRELM_DELETE(m_BufferList, m_MemLabel);
    }
}

void GfxDevice::InitializeStereo(ISinglePassStereoImpl* implementation)
{
    m_Stereo.Setup(implementation, this);
}

void GfxDevice::SetStereoMode(int mode)
{
    // A request for the current mode stops here. The new mode is not stored in this function:
    // m_StereoMode is written by StoreStereoMode.
    if (mode != m_StereoMode)
        m_Stereo.SetStereoMode(mode);
}

void GfxDevice::StoreStereoMode(int mode)
{
    m_StereoMode = mode;
    // The mode feeds the built-in state, so it has to be marked dirty along with the change.
    m_Builtin.builtinDirty = true;
}

void GfxDevice::SetStereoState(int value)
{
    m_Builtin.singlePassStereo = value;
    m_Builtin.builtinDirty = true;
}

void GfxDevice::SetStereoExtensionMode(int mode)
{
    SetStereoMode(mode);
}

// The owner is the constructing thread until AcquireThreadOwnership moves it.
bool GfxDevice::IsOwnerThread() const
{
    return m_OwnerThread == std::this_thread::get_id();
}

// ---------------------------------------------------------------- [state]
void GfxDevice::InvalidateState()
{
    // Puts the tracked state back to known values and marks the device state dirty, so that
    // nothing relies on what was set before.
    m_Builtin.userBackface = false;
    m_Builtin.invalidatedValue = -1;
    m_Builtin.deviceStateDirty = true;
    // The immediate mode is checked because it is a separate object that may not exist.
    if (m_ImmediateMode != nullptr)
        m_ImmediateMode->ResetVertex();
}

// State is invalidated on both sides of plug-in code: before it, so that the plug-in's work starts
// from a reset state, and after it, because the plug-in may have changed the native device without
// this object noticing.
void GfxDevice::BeginPluginRendering() { InvalidateState(); }
void GfxDevice::EndPluginRendering() { InvalidateState(); }
int GfxDevice::GetNativeRendererValue() { return 0; }
// The value goes into the graphics caps, not into this device, so whoever reads the caps sees it.
void GfxDevice::SetCapsValue(int value) { GetGraphicsCaps().deviceValue = value; }
void GfxDevice::SetMaxFramesInFlight(int count) { m_MaxFramesInFlight = count; }
void GfxDevice::SetPluginFlag() {}
// One job matches the base ExecuteRenderJobs, which runs its items one after another on the
// calling thread.
int GfxDevice::GetRenderJobCount() { return 1; }
int GfxDevice::GetMinRenderJobSize() { return 128; }
void GfxDevice::SetRecordedDeviceValue(int value) { m_RecordedDeviceValue = value; }

// ---------------------------------------------------------------- [viewport]
RectInt GfxDevice::GetViewportCopy() { return GetViewport(); }

// ---------------------------------------------------------------- [shaders]
void GfxDevice::SetSamplers(ShaderType, int, const void*) {}
// Sharing makes no difference here: the sheet takes the same path as SetShaderProperties.
void GfxDevice::SetShaderPropertiesShared(const ShaderPropertySheet& sheet) { SetShaderProperties(sheet); }
// GPU programs are made by the program factory of the back ends; the base makes none.
void GfxDevice::UpdateConstantBuffer(ConstantBufferID, const void*, size_t) {}
void GfxDevice::ResizeConstantBuffers(const uint64_t*, const uint64_t*, int, int) {}

// ---------------------------------------------------------------- [buffers]
void GfxDevice::CallObjectSlotTwo(GfxDevice* object, int a, int b)
{
    // Forwards once to the other device with a null object, so the base version ends the chain
    // there. A null object does nothing.
    if (object != nullptr)
        object->CallObjectSlotTwo(nullptr, a, b);
}
// The whole buffer is requested as offset 0 and size 0, so a BeginBufferWrite override has to
// accept a size of zero.
void* GfxDevice::BeginBufferWriteAll(GfxBuffer* buffer) { return BeginBufferWrite(buffer, 0, 0); }
// Nothing is drawn, but the batch's items are handed over with the call and still have to be
// freed. An override takes on the same duty.
void GfxDevice::DrawBuffersWithState(const DrawBatchRecord& batch) { FreeDrawBatchItems(batch.items); }
VertexDeclaration* GfxDevice::GetVertexDeclaration(const VertexChannelsInfo&) { return nullptr; }
void GfxDevice::DrawBuffers(GfxBuffer*, int, const VertexStreamSource*, int, const DrawBuffersRange*, int, VertexDeclaration*) {}
void GfxDevice::DrawBuffersIndirect(GfxBuffer*, const VertexStreamSource*, int, VertexDeclaration*, int, int, uint32_t) {}
// GPU skinning and blend shapes go through the shader library's hooks (ShaderRegistration.cpp);
// without them they do nothing. Dynamic batching is the render loop's (BatchRendering.cpp); the
// dynamic VBO and geometry jobs: GfxDeviceGeometry.cpp.
void GfxDevice::SkinOnGPU(const void* vertices, const void* skin, GfxBuffer* bones, GfxBuffer* output, int vertexCount, int boneKind, uint32_t flags)
{
    // The vertex and skin arguments arrive as untyped const pointers but are cast to GfxBuffer for
    // the hook, so callers must pass buffers here, not raw data.
    if (auto skinOnGPU = GetGfxDeviceShaderHooks().skinOnGPU)
        skinOnGPU(*this, static_cast<GfxBuffer*>(const_cast<void*>(vertices)), static_cast<GfxBuffer*>(const_cast<void*>(skin)), bones, output, vertexCount,
            boneKind, flags);
}

void GfxDevice::ApplyBlendShapesOnGPU(GfxBuffer* vertices, GfxBuffer* blendShapes, int firstVertex, int vertexCount, uint32_t flags, float weight)
{
    // The hook pointer is fetched once and tested, so a missing hook makes the call a no-op.
    if (auto apply = GetGfxDeviceShaderHooks().applyBlendShapesOnGPU)
        apply(*this, vertices, blendShapes, firstVertex, vertexCount, flags, weight);
}

void GfxDevice::SyncRenderJobs()
{
    // Waits from the newest fence to the oldest. The index counts down from size and is used as i
    // - 1, which keeps the unsigned counter from wrapping below zero and handles an empty list.
    for (size_t i = m_RenderJobFences.size(); i > 0; --i)
        SyncFence(m_RenderJobFences[i - 1]);
    // Cleared after the last wait, so a fence is not dropped before its job has finished.
    m_RenderJobFences.clear();
}

// The fence stays in the list until SyncRenderJobs waits for it, which FinishFrameJobs does at the
// frame's sync point.
void GfxDevice::AddRenderJobFence(const JobFence& fence)
{
    m_RenderJobFences.push_back(fence);
}

void GfxDevice::IncrementPassCount() { ++m_Stats.passes; }
int GfxDevice::OpenDeviceScope() { return 0; }
void GfxDevice::CloseDeviceScope(int) {}
// The value returned by opening is what closing receives, so overrides of the two must agree on
// its meaning.
void GfxDevice::OpenAndCloseDeviceScope() { CloseDeviceScope(OpenDeviceScope()); }
void GfxDevice::ReservedHookH(void*) {}
void GfxDevice::ReservedHookI(void*, void*) {}
void GfxDevice::ReservedHookJ(const void*, int, int, int, int, int, int, int) {}

// ---------------------------------------------------------------- [surfaces]
void GfxDevice::ResolveDepthIntoTexture(RenderSurfaceBase*, RenderSurfaceBase*) {}
void GfxDevice::ClearActiveSurfaceUsage() {}
void GfxDevice::ClearSurfaceUsage(RenderSurfaceBase*) {}
void GfxDevice::SetFrameTimingParameters(const void*) {}
void GfxDevice::ConfigureColorSurface(RenderSurfaceBase*, bool) {}
void GfxDevice::ConfigureDepthSurface(RenderSurfaceBase*, bool) {}
void GfxDevice::ApplyColorSurfaceTextureSettings(RenderSurfaceBase*, int, int, bool, float) {}
void GfxDevice::ApplyDepthSurfaceTextureSettings(RenderSurfaceBase*, bool, int, int, bool, float) {}
void GfxDevice::SetSurfaceScale(RenderSurfaceBase*, float, float) {}
void GfxDevice::AttachRenderSurfaceTexture(RenderSurfaceBase*, TextureID) {}
void GfxDevice::DiscardContents(RenderSurfaceBase*, uint32_t) {}
TextureID GfxDevice::AllocateTextureIDValue() { return ::AllocateTextureIDValue(); }
void GfxDevice::AssignSurfaceTextureIDIfNeeded(RenderSurfaceBase*) {}
// Without the leading :: this would call itself without end.
void GfxDevice::FreeTextureIDValue(TextureID texture) { ::FreeTextureIDValue(texture); }
// Registering sets the map entry for an ID that already exists, and unregistering sets it to null.
// Giving back the ID itself is a separate call, FreeTextureIDValue.
void GfxDevice::RegisterNativeTexture(TextureID texture, void* native, int) { GfxResourceIDMap::SetResource(texture, native); }
void GfxDevice::UnregisterNativeTexture(TextureID texture) { GfxResourceIDMap::SetResource(texture, nullptr); }
// False tells the caller that asynchronous creation is not available; the upload record functions
// below accordingly produce nothing.
bool GfxDevice::CanCreateTextureAsync(TextureID, int, bool*) { return false; }
void* GfxDevice::CreateTextureUploadRecord(TextureID, int, const void*, int, int, int, int, int) { return nullptr; }
bool GfxDevice::CreateTextureForUploadRecord(const void*, void** out)
{
    // The output is cleared even though the call fails, so a caller that ignores the result sees
    // null instead of an uninitialized pointer.
    if (out != nullptr)
        *out = nullptr;
    return false;
}
void GfxDevice::FillTextureUpload(void*) {}
void GfxDevice::FreeTextureUploadHandle(void**) {}
void GfxDevice::FinishTextureUpload(void*) {}
void GfxDevice::UploadTexture2DArray(TextureID, const void*, size_t, int, int, int, int, int, uint32_t) {}
void GfxDevice::UploadTextureCubeArray(TextureID, const void*, size_t, int, int, int, int, uint32_t) {}
void GfxDevice::GenerateMips(RenderSurfaceBase*) {}
void GfxDevice::CopyTexture(TextureID, TextureID) {}
void GfxDevice::CopyTextureElement(const int32_t (&)[8]) {}
void GfxDevice::CopyTextureRegion(const int32_t (&)[17]) {}
TextureSupportPair GfxDevice::QueryTextureSupport(TextureID, int, int, int, int) { return TextureSupportPair{ 1, 1 }; }
void GfxDevice::UpdateTextureExternal(TextureID, int, int, int, const void*, size_t, int) {}

// The ID belongs to the device: it is remembered here and freed by the destructor, so callers must
// not free it themselves.
TextureID GfxDevice::AllocateDeviceTextureID()
{
    const TextureID texture = AllocateTextureIDValue();
    m_DeviceTextureIDs.push_back(texture);
    return texture;
}

// ---------------------------------------------------------------- [frame]
void GfxDevice::FlushPendingWork() {}
void GfxDevice::RunWithDevice(GfxDeviceCallback callback)
{
    if (callback != nullptr)
        callback(this, 1);
}
void GfxDevice::PresentFrameAndNext(int) { PresentFrame(); }
bool GfxDevice::IsReadyToRender() { return true; }
bool GfxDevice::IsValidState() { return true; }
void GfxDevice::FlushGPU() {}
// This and the next two functions form one consistent default: the fence value is 0, counts as
// passed and needs no waiting. A device with real fences has to override them together, because
// FinishFrameJobs stores the inserted value for a later wait.
uint32_t GfxDevice::InsertCPUFence() { return 0; }
bool GfxDevice::HasCPUFencePassed(uint32_t) { return true; }
void GfxDevice::WaitOnCPUFence(uint32_t) {}

// The base keeps who drives the device; the back ends decide what taking it means.
void GfxDevice::AcquireThreadOwnership()
{
    // One previous owner is remembered, so acquire and release have to come in pairs without
    // nesting. If A owns the device and B acquires it twice, the previous owner becomes B and a
    // release no longer returns it to A.
    m_PreviousOwnerThread = m_OwnerThread;
    m_OwnerThread = std::this_thread::get_id();
}

void GfxDevice::ReleaseThreadOwnership()
{
    m_OwnerThread = m_PreviousOwnerThread;
}

// ---------------------------------------------------------------- [immediate]
// Immediate mode: DrawImmediate.cpp.
// The eyes a single-pass stereo draw goes to (bit 0 left, bit 1 right): the single-pass state.
void GfxDevice::SetStereoTargetEye(int eyeMask) { SetSinglePassStereo(eyeMask); }
void GfxDevice::ResetDeviceContext(int) {}

// ---------------------------------------------------------------- [stats]
void GfxDevice::SynchronizeStats() {}
void GfxDevice::PushDebugGroup(const void*) {}
void GfxDevice::PopDebugGroup(const void*) {}
void GfxDevice::BeginShadowRendering() {}
void GfxDevice::EndShadowRendering() {}
int GfxDevice::ReservedHookC() { return 0; }
void GfxDevice::ReservedHookD() {}
void GfxDevice::ReservedHookE() {}
void GfxDevice::ReservedHookF() {}
int GfxDevice::ReservedHookG() { return 0; }
void GfxDevice::SetTextureName(TextureID, const char*) {}
void GfxDevice::SetRenderSurfaceName(RenderSurfaceBase*, const char*) {}
void GfxDevice::SetBufferName(GfxBuffer*, const char*) {}
void GfxDevice::SetGpuProgramName(GpuProgram*, const char*) {}
void GfxDevice::AsyncUploadTimeSlicedUpdate(int timeSliceMs, const AsyncUploadSettings& settings)
{
    // Without an upload manager there is nothing to advance and the call returns at once.
    if (AsyncUploadManager* manager = GetAsyncUploadManager())
        manager->TimeSlicedUpdate(this, timeSliceMs, &settings);
}

namespace
{
// Atomic because the handler may be set on one thread while another sends an event.
std::atomic<GfxVREventHandler> s_VREventHandler{nullptr};
}

void SetGfxVREventHandler(GfxVREventHandler handler)
{
    s_VREventHandler.store(handler);
}

void GfxDevice::SendVREvent(int32_t event, uint64_t data)
{
    // Loaded once into a local, so a handler cleared between the test and the call cannot turn
    // into a null call.
    if (GfxVREventHandler handler = s_VREventHandler.load())
        handler(event, data);
}

void GfxDevice::WaitForAsyncUpload(const AsyncUploadHandle& handle, const AsyncUploadSettings& settings)
{
    // Tells the manager whether the caller is the graphics thread owner, because a thread that
    // drives the device itself cannot simply wait for another one to do the upload.
    if (AsyncUploadManager* manager = GetAsyncUploadManager())
        manager->WaitForFence(this, handle, &settings, IsGfxThreadOwner());
}

void GfxDevice::SetStencilReference(int) {}

// ---------------------------------------------------------------- [native]
void* GfxDevice::GetNativeGfxDevice() { return nullptr; }
void* GfxDevice::GetNativeTexturePointer(TextureID) { return nullptr; }
void* GfxDevice::GetNativeBufferPointer(GfxBuffer*) { return nullptr; }
void GfxDevice::InsertCustomMarkerCallback(GfxPluginCallback callback, int event, void* data)
{
    if (callback != nullptr)
        callback(event, data);
}
void GfxDevice::InsertCustomMarker(GfxPluginCallback callback, const void* parameters)
{
    // The parameters travel as the callback's data pointer. Constness is cast away to fit the
    // signature, so the callback should treat them as read-only. The null check is in
    // InsertCustomMarkerCallback.
    InsertCustomMarkerCallback(callback, 6, const_cast<void*>(parameters));
}
void GfxDevice::IssuePluginCustomTextureUpdate(GfxPluginCallback, const void*)
{
    LogNotSupported("IssuePluginCustomTextureUpdate is not supported by this GfxDevice");
}
// No native plug-ins are loaded in this build: there are no graphics callbacks to notify.
void GfxDevice::NotifyPluginGfxCallbacks(int) {}
void GfxDevice::IssuePluginCustomBlit(GfxPluginCallback callback, void* userData)
{
    // Copied to the stack before the callback runs: if the callback destroys the device, reading
    // the member afterwards would touch freed memory.
    const uint64_t serial = m_LiveSerial;
    BeginPluginRendering();
    // A null callback skips the blit, but the begin and end calls still run as a pair.
    if (callback != nullptr)
        callback(0, userData);
    // If the device is gone there is no state left to invalidate, and a member call on it would be
    // invalid.
    if (IsAlive(this, serial))
        EndPluginRendering();
}
int GfxDevice::CreateResourceID() { return ::CreateResourceID(); }
void GfxDevice::ReleaseResourceID(int) {}

// ---------------------------------------------------------------- [compute]
int32_t GfxDevice::CreateComputeBufferID()
{
    // One counter for the whole process, so IDs are unique across devices and not just within one.
    static std::atomic<int32_t> s_Next{0};
    // fetch_add returns the old value, so the first ID is 1 and 0 stays free. Relaxed order is
    // enough, since uniqueness is all that is asked of the counter.
    return s_Next.fetch_add(1, std::memory_order_relaxed) + 1;
}

void GfxDevice::SetComputeBufferData(GfxBuffer*, const void*, size_t, size_t) {}
void GfxDevice::GetComputeBufferData(GfxBuffer*, void*, size_t, size_t) {}
void GfxDevice::SetComputeBufferCounterValue(GfxBuffer*, int) {}
void GfxDevice::CopyComputeBufferCount(GfxBuffer*, GfxBuffer*, uint32_t) {}
// The destination keeps its contents: the call logs an error and copies nothing.
void GfxDevice::CopyBuffer(GfxBuffer*, GfxBuffer*)
{
    LogNotSupported("CopyBuffer is not supported by this GfxDevice");
}
// Allocated with the device's label, which DeleteAsyncReadbackData uses again, so the data should
// go back to the device that made it.
GfxAsyncReadbackData* GfxDevice::CreateAsyncReadbackData()
{
    return TRELM_NEW(GfxAsyncReadbackData, m_MemLabel)();
}
void GfxDevice::DeleteAsyncReadbackData(GfxAsyncReadbackData* data)
{
    TRELM_DELETE(data, m_MemLabel);
}
void GfxDevice::RequestAsyncReadbackBuffer(GfxAsyncReadbackData* data, const AsyncReadbackDesc&)
{
    if (data == nullptr)
        return;
    LogNotSupported("This GfxDevice does not support asynchronous readback");
    // The request is marked as failed at once, so code that checks the status does not wait for
    // data that will not arrive.
    data->status = GfxAsyncReadbackData::kStatusFailed;
}
void GfxDevice::UpdateAsyncReadbackData(GfxAsyncReadbackData*, bool) {}
void GfxDevice::SetRandomWriteTargetTexture(int, TextureID) {}
void GfxDevice::SetRandomWriteTargetBuffer(int, GfxBuffer*) {}
void GfxDevice::ClearRandomWriteTargets() {}
bool GfxDevice::HasRandomWriteTargets() { return false; }
ComputeProgramHandle GfxDevice::CreateComputeProgram(const uint8_t*, size_t, const char*) { return ComputeProgramHandle(); }
void GfxDevice::DestroyComputeProgram(ComputeProgramHandle&) {}
void GfxDevice::BindComputeProgramResources(ComputeProgramHandle, const void*, bool) {}
void GfxDevice::CreateComputeConstBuffers(int, const uint32_t*, ConstantBufferID*) {}
void GfxDevice::DestroyComputeConstBuffers(int, ConstantBufferID*) {}
void GfxDevice::SetComputeUniform(ComputeProgramHandle, const void*, size_t, const void*) {}
void GfxDevice::UpdateComputeConstantBuffers(int, const ConstantBufferID*, uint32_t, size_t, const uint8_t*, const uint32_t*, const uint32_t*, const int*) {}
void GfxDevice::UpdateComputeResources(const void*) {}
void GfxDevice::SetComputeProgram(ComputeProgramHandle*) {}
void GfxDevice::DispatchComputeProgram(ComputeProgramHandle&, int, int, int) {}
void GfxDevice::DispatchComputeProgramIndirect(ComputeProgramHandle&, GfxBuffer*, uint32_t) {}
void GfxDevice::SetComputeHint(int) {}

// ---------------------------------------------------------------- [null-geo]
void GfxDevice::DrawNullGeometry(int, int, int) {}
void GfxDevice::DrawNullGeometryIndirect(int, int, uint32_t) {}
void GfxDevice::DrawIndexedNullGeometry(int, GfxBuffer*, int, int, int) {}
void GfxDevice::DrawIndexedNullGeometryIndirect(int, GfxBuffer*, int, uint32_t) {}
void GfxDevice::VRBeginEye(int) {}
void GfxDevice::VREndEye(int) {}
void GfxDevice::SetStereoActiveEye(int eye)
{
    if (eye != m_Builtin.activeStereoEye)
        m_Builtin.activeStereoEye = eye;
}
// Nothing in this build reads a VR window value from the device.
void GfxDevice::GetVRWindowValue(int, int) {}
bool GfxDevice::SupportsFeatureA() { return true; }
int GfxDevice::GetDeviceStateKey() { return 0; }
int GfxDevice::QueryValueA() { return 0; }
bool GfxDevice::RefreshBackBufferSurfaces(int) { return false; }
// Nothing sends the device texture-streaming commands: these do nothing.
void GfxDevice::StreamTextureCommand(int, void*) {}
void GfxDevice::UploadTextureStreamingData(int, int, void*) {}

// ---------------------------------------------------------------- [built-in]
void GfxDevice::SetThreadOwnerID(std::thread::id) {}
// Runs the items in order on the calling thread, so they have finished when the call returns,
// unless an item destroys the device.
void GfxDevice::ExecuteRenderJobs(int count, GfxRenderJobCallback callback, void** items, void* userData, JobFence* fence)
{
    // The wait comes before the callback check, so the fence has been synced even when there is
    // nothing to run.
    if (fence != nullptr)
        SyncFence(*fence);
    if (callback == nullptr)
        return;
    // Kept on the stack, because m_LiveSerial cannot be read once a callback has destroyed the
    // device.
    const uint64_t serial = m_LiveSerial;
    for (int i = 0; i < count; ++i)
    {
        callback(items[i], userData);
        // The remaining items are skipped once the device is gone, and no member is touched after
        // that.
        if (!IsAlive(this, serial))
            return;
    }
}
GfxJobsSyncPoint GfxDevice::GetDefaultGfxJobsSyncPoint() { return kGfxJobsSyncEndOfFrame; }
RenderSurfaceBase* GfxDevice::CreateSurfaceWrapper() { return nullptr; }
// The base has no wrapper objects: the wrapper is the real surface itself under a second pointer.
void GfxDevice::InitSurfaceWrapper(RenderSurfaceBase*& wrapper, RenderSurfaceBase* real, int) { wrapper = real; }
// Clears the caller's pointer without deleting anything, because after InitSurfaceWrapper it
// refers to the real surface, which belongs to someone else.
void GfxDevice::ReleaseSurfaceWrapper(RenderSurfaceBase*& wrapper) { wrapper = nullptr; }
void GfxDevice::InsertGPUFence(GPUFence*) {}
void GfxDevice::WaitOnGPUFence(GPUFence*) {}

namespace
{
    // Fences are released through a function set from outside, so dropping a reference needs no
    // device at hand.
    std::atomic<void (*)(GPUFence*)> s_GPUFenceRelease{nullptr};
}

void SetGPUFenceReleaseFunction(void (*release)(GPUFence* fence))
{
    s_GPUFenceRelease.store(release);
}

void DropGPUFenceReference(GPUFence* fence)
{
    // fetch_sub returns the count before the decrement: 1 means this was the last reference, while
    // 2 means one is left. The acquire-release order makes writes by the other holders visible
    // before the fence is released.
    if (fence == nullptr || fence->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The function is looked up when the last reference drops, so it has to be set by then for the
    // fence to be freed.
    if (void (*release)(GPUFence*) = s_GPUFenceRelease.load())
        release(fence);
}
void GfxDevice::RunFrameCallbacks()
{
    // By index: a callback may register another one, or destroy the device.
    const uint64_t serial = m_LiveSerial;
    // The size is read again on each pass, so a callback registered during the loop still runs in
    // the same frame.
    for (size_t i = 0; i < m_FrameCallbacks.size(); ++i)
    {
        // Copied out of the array first, since a registration inside the callback may reallocate
        // the array.
        GfxFrameCallback callback = m_FrameCallbacks[i];
        // Each callback is called twice in a row, with 0 and then with 1, before the next one gets
        // its turn.
        callback(this, 0);
        // Checked after both calls, because either can destroy the device and with it the array
        // being walked.
        if (!IsAlive(this, serial))
            return;
        callback(this, 1);
        if (!IsAlive(this, serial))
            return;
    }
}
void GfxDevice::RegisterFrameCallback(GfxFrameCallback callback)
{
    // Null is refused here, which is why RunFrameCallbacks calls the entries without testing them.
    // Duplicates are kept, so a callback registered twice runs twice a frame.
    if (callback != nullptr)
        m_FrameCallbacks.push_back(callback);
}
bool GfxDevice::HasGPUFencePassed(uint32_t) { return true; }
void GfxDevice::ProcessPendingWork() {}

// ---------------------------------------------------------------- [player]
void GfxDevice::UpdateConstantBuffer(const ConstantBufferDesc&, const void*, size_t) {}
void GfxDevice::PairStereoConstantBuffers(const char*, const char*, const char*, int) {}
bool GfxDevice::HandleInvalidState() { return false; }
void GfxDevice::SetActiveColorSpaceLinear(bool linear) { m_LinearColorSpace = linear; }
int GfxDevice::GetPresentTiming() { return 1; }
void GfxDevice::SetBackBufferDisplay(int, const RectInt&) {}
void GfxDevice::SetStereoEye(int) {}
void GfxDevice::SignalFrameEnd() {}
void GfxDevice::FinishFrameBookkeeping() {}
void GfxDevice::BeginProfileEvent(const char*) {}
void GfxDevice::EndProfileEvent() {}
void GfxDevice::SwitchToQueue(int) {}
void GfxDevice::ReleaseGPUFence(uint64_t) {}

// ---------------------------------------------------------------- [helpers]
void GfxDevice::FinishFrameJobs(GfxJobsSyncPoint point)
{
    // Work is done at the configured sync point and skipped at the others. kGfxJobsSyncAlways
    // passes whichever point is configured.
    if (point != m_GfxJobsSyncPoint && point != kGfxJobsSyncAlways)
        return;
    // Taken before the frame callbacks, which may destroy the device.
    const uint64_t serial = m_LiveSerial;
    // Render jobs are waited for first, then geometry jobs, so the frame callbacks run with the
    // frame's jobs finished.
    SyncRenderJobs();
    // Taking the count also restarts the slot numbers. With slots 0 and 1 allocated it passes 2,
    // both are ended, and the next frame starts again at 0.
    CompleteGeometryJobs(static_cast<int>(GetGeometryJobTasks().TakeJobCount()));
    RunFrameCallbacks();
    // The fence is inserted after the jobs and callbacks, so it covers the work they gave the
    // device. The next frame's first slot allocation on the main thread waits for it.
    if (IsAlive(this, serial))
        GetGeometryJobTasks().SetFrameFence(InsertCPUFence());
}

bool GfxDevice::ShouldDrawForEye(int eye, uint32_t mask, bool swap) const
{
    // The mask matters just while the active stereo eye is 1; with another value the draw goes
    // ahead without looking at the mask.
    if (m_Builtin.activeStereoEye != 1)
        return true;
    // Eye 0 is tested against bit 0 and any other eye against bit 1.
    uint32_t bit = eye == 0 ? 1u : 2u;
    // XOR with 3 exchanges the two bits, 1 to 2 and 2 to 1. With mask 2, eye 0 is skipped normally
    // but drawn when swapped.
    if (swap)
        bit ^= 3u;
    return (mask & bit) != 0;
}

void GfxDevice::ReloadShaders(uint32_t flags)
{
    // Only bit 1 of the flags leads to the error; other values are ignored silently.
    if ((flags & 2) != 0)
        LogNotSupported("Cannot reload shaders on this platform");
}

GfxThreadableDevice::GfxThreadableDevice(MemLabelId label) : GfxDevice(label)
{
    // The array elements are default-constructed first, so each is replaced by an empty stream
    // that allocates under the device's label.
    for (dynamic_array<uint8_t>& stream : m_PreparedValueStreams)
        stream = dynamic_array<uint8_t>(label);
}

// Logs an error and sets nothing: a threadable device takes its shaders through
// SetShadersThreadable, which gets its programs and data as plain arrays.
void GfxThreadableDevice::SetShadersMainThread(const void*, const ShaderPropertySheet*, const ShaderPropertySheet*)
{
    TRELM_ERROR_AT_LINE(1154, 0, "Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

void GfxThreadableDevice::OnDeviceCreated(bool) {}
void GfxThreadableDevice::SetShadersThreadable(GpuProgram* const*, const void* const*, const void* const*) {}
// By default the threaded write is the ordinary one, so a back end whose BeginBufferWrite may not
// be called from other threads has to override this together with EndBufferWriteThreaded.
void* GfxThreadableDevice::BeginBufferWriteThreaded(GfxBuffer* buffer, size_t offset, size_t size) { return BeginBufferWrite(buffer, offset, size); }
void GfxThreadableDevice::EndBufferWriteThreaded(GfxBuffer* buffer, size_t size) { EndBufferWrite(buffer, size); }
