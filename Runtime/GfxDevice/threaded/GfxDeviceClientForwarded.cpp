// The operations whose commands the client does not write (yet): each runs on the real device,
// directly when the main thread may drive it, else inside an ownership hand-over, which lets the
// worker finish every earlier command first (none for the few the device answers from any
// thread). Of these, the frame's end comes once a frame and GetDynamicBuffer can: a draw of a
// mesh without a channel its shader reads.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/threaded/GfxClientRenderSurface.h"

int GfxDeviceClient::GetNativeRendererValue() { ForwardScope forward(*this); return m_RealDevice->GetNativeRendererValue(); }
GfxBuffer* GfxDeviceClient::CreateDynamicVBOBuffer(DynamicVBOScratchMemory*& deviceData, uint32_t size, uint32_t target, int mode) { ForwardScope forward(*this); return m_RealDevice->CreateDynamicVBOBuffer(deviceData, size, target, mode); }
void GfxDeviceClient::CallObjectSlotTwo(GfxDevice* object, int a, int b) { ForwardScope forward(*this); return m_RealDevice->CallObjectSlotTwo(object, a, b); }
void* GfxDeviceClient::BeginBufferWriteAll(GfxBuffer* buffer) { ForwardScope forward(*this); return m_RealDevice->BeginBufferWriteAll(buffer); }
// The declaration caches of the back ends take lookups from any thread: no hand-over.
VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    return m_RealDevice != nullptr ? m_RealDevice->GetVertexDeclaration(channels) : nullptr;
}
GfxBuffer* GfxDeviceClient::GetDynamicBuffer(int index, int vertexCount, int* stride) { ForwardScope forward(*this); return m_RealDevice->GetDynamicBuffer(index, vertexCount, stride); }
void GfxDeviceClient::SyncRenderJobs() { ForwardScope forward(*this); return m_RealDevice->SyncRenderJobs(); }
int GfxDeviceClient::OpenDeviceScope() { ForwardScope forward(*this); return m_RealDevice->OpenDeviceScope(); }
void GfxDeviceClient::OpenAndCloseDeviceScope() { ForwardScope forward(*this); return m_RealDevice->OpenAndCloseDeviceScope(); }
TextureID GfxDeviceClient::AllocateTextureIDValue() { ForwardScope forward(*this); return m_RealDevice->AllocateTextureIDValue(); }
void GfxDeviceClient::AssignSurfaceTextureIDIfNeeded(RenderSurfaceBase* surface) { ForwardScope forward(*this); return m_RealDevice->AssignSurfaceTextureIDIfNeeded(surface); }
void GfxDeviceClient::FreeTextureIDValue(TextureID texture) { ForwardScope forward(*this); return m_RealDevice->FreeTextureIDValue(texture); }
bool GfxDeviceClient::CanCreateTextureAsync(TextureID texture, int dimension, bool* flag) { ForwardScope forward(*this); return m_RealDevice->CanCreateTextureAsync(texture, dimension, flag); }
void* GfxDeviceClient::CreateTextureUploadRecord(TextureID texture, int dimension, const void* data, int width, int height, int format, int mipCount, int colorSpace) { ForwardScope forward(*this); return m_RealDevice->CreateTextureUploadRecord(texture, dimension, data, width, height, format, mipCount, colorSpace); }
bool GfxDeviceClient::CreateTextureForUploadRecord(const void* desc, void** out) { ForwardScope forward(*this); return m_RealDevice->CreateTextureForUploadRecord(desc, out); }
void GfxDeviceClient::FillTextureUpload(void* record) { ForwardScope forward(*this); return m_RealDevice->FillTextureUpload(record); }
void GfxDeviceClient::FreeTextureUploadHandle(void** handle) { ForwardScope forward(*this); return m_RealDevice->FreeTextureUploadHandle(handle); }
void GfxDeviceClient::FinishTextureUpload(void* record) { ForwardScope forward(*this); return m_RealDevice->FinishTextureUpload(record); }
int GfxDeviceClient::ReservedHookC() { ForwardScope forward(*this); return m_RealDevice->ReservedHookC(); }
void GfxDeviceClient::ReservedHookD() { ForwardScope forward(*this); return m_RealDevice->ReservedHookD(); }
void GfxDeviceClient::ReservedHookE() { ForwardScope forward(*this); return m_RealDevice->ReservedHookE(); }
void GfxDeviceClient::ReservedHookF() { ForwardScope forward(*this); return m_RealDevice->ReservedHookF(); }
int GfxDeviceClient::ReservedHookG() { ForwardScope forward(*this); return m_RealDevice->ReservedHookG(); }
void* GfxDeviceClient::GetNativeGfxDevice() { ForwardScope forward(*this); return m_RealDevice->GetNativeGfxDevice(); }
void* GfxDeviceClient::GetNativeTexturePointer(TextureID texture) { ForwardScope forward(*this); return m_RealDevice->GetNativeTexturePointer(texture); }
void* GfxDeviceClient::GetNativeBufferPointer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    ForwardScope forward(*this);
    return m_RealDevice->GetNativeBufferPointer(buffer);
}
int GfxDeviceClient::CreateResourceID() { ForwardScope forward(*this); return m_RealDevice->CreateResourceID(); }
void GfxDeviceClient::ReleaseResourceID(int id) { ForwardScope forward(*this); return m_RealDevice->ReleaseResourceID(id); }
bool GfxDeviceClient::SupportsFeatureA() { ForwardScope forward(*this); return m_RealDevice->SupportsFeatureA(); }
int GfxDeviceClient::QueryValueA() { ForwardScope forward(*this); return m_RealDevice->QueryValueA(); }
void GfxDeviceClient::ExecuteRenderJobs(int count, GfxRenderJobCallback callback, void** items, void* userData, JobFence* fence) { ForwardScope forward(*this); return m_RealDevice->ExecuteRenderJobs(count, callback, items, userData, fence); }
GfxJobsSyncPoint GfxDeviceClient::GetDefaultGfxJobsSyncPoint() { ForwardScope forward(*this); return m_RealDevice->GetDefaultGfxJobsSyncPoint(); }
void GfxDeviceClient::ProcessPendingWork() { ForwardScope forward(*this); return m_RealDevice->ProcessPendingWork(); }
void GfxDeviceClient::WaitForAsyncUpload(const AsyncUploadHandle& handle, const AsyncUploadSettings& settings) { ForwardScope forward(*this); return m_RealDevice->WaitForAsyncUpload(handle, settings); }
void GfxDeviceClient::PairStereoConstantBuffers(const char* left, const char* right, const char* target, int size) { ForwardScope forward(*this); return m_RealDevice->PairStereoConstantBuffers(left, right, target, size); }
bool GfxDeviceClient::HandleInvalidState() { ForwardScope forward(*this); return m_RealDevice->HandleInvalidState(); }
// Fixed when the device was made: no hand-over.
int GfxDeviceClient::GetPresentTiming() { return m_RealDevice != nullptr ? m_RealDevice->GetPresentTiming() : GfxDevice::GetPresentTiming(); }
// The frame's end stays a hand-over: the main thread starts the next frame only after the render
// thread has carried out this one (as a command, the Metal menus' first frame lost its text).
void GfxDeviceClient::SignalFrameEnd() { ForwardScope forward(*this); return m_RealDevice->SignalFrameEnd(); }
void GfxDeviceClient::SetStereoEye(int eye) { ForwardScope forward(*this); return m_RealDevice->SetStereoEye(eye); }
