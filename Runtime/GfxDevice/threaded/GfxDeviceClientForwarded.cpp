// The operations whose commands the client does not write (yet): each runs on the real device,
// directly when the main thread may drive it, else inside an ownership hand-over, which lets the
// worker finish every earlier command first.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/threaded/GfxClientRenderSurface.h"

int GfxDeviceClient::GetNativeRendererValue() { ForwardScope forward(*this); return m_RealDevice->GetNativeRendererValue(); }
GfxBuffer* GfxDeviceClient::CreateDynamicVBOBuffer(DynamicVBOScratchMemory*& deviceData, uint32_t size, uint32_t target, int mode) { ForwardScope forward(*this); return m_RealDevice->CreateDynamicVBOBuffer(deviceData, size, target, mode); }
void GfxDeviceClient::CallObjectSlotTwo(GfxDevice* object, int a, int b) { ForwardScope forward(*this); return m_RealDevice->CallObjectSlotTwo(object, a, b); }
void* GfxDeviceClient::BeginBufferWriteAll(GfxBuffer* buffer) { ForwardScope forward(*this); return m_RealDevice->BeginBufferWriteAll(buffer); }
VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelsInfo& channels) { ForwardScope forward(*this); return m_RealDevice->GetVertexDeclaration(channels); }
GfxBuffer* GfxDeviceClient::GetDynamicBuffer(int index, int vertexCount, int* stride) { ForwardScope forward(*this); return m_RealDevice->GetDynamicBuffer(index, vertexCount, stride); }
void GfxDeviceClient::SyncRenderJobs() { ForwardScope forward(*this); return m_RealDevice->SyncRenderJobs(); }
int GfxDeviceClient::OpenDeviceScope() { ForwardScope forward(*this); return m_RealDevice->OpenDeviceScope(); }
void GfxDeviceClient::OpenAndCloseDeviceScope() { ForwardScope forward(*this); return m_RealDevice->OpenAndCloseDeviceScope(); }
void GfxDeviceClient::SkinOnGPU(const void* sourceVertices, const void* sourceSkin, GfxBuffer* bones, GfxBuffer* output, int vertexCount, int boneKind, uint32_t flags) { ForwardScope forward(*this); return m_RealDevice->SkinOnGPU(sourceVertices, sourceSkin, bones, output, vertexCount, boneKind, flags); }
void GfxDeviceClient::ApplyBlendShapesOnGPU(GfxBuffer* vertices, GfxBuffer* blendShapes, int firstVertex, int vertexCount, uint32_t flags, float weight) { ForwardScope forward(*this); return m_RealDevice->ApplyBlendShapesOnGPU(vertices, blendShapes, firstVertex, vertexCount, flags, weight); }
TextureID GfxDeviceClient::AllocateTextureIDValue() { ForwardScope forward(*this); return m_RealDevice->AllocateTextureIDValue(); }
void GfxDeviceClient::AssignSurfaceTextureIDIfNeeded(RenderSurfaceBase* surface) { ForwardScope forward(*this); return m_RealDevice->AssignSurfaceTextureIDIfNeeded(surface); }
void GfxDeviceClient::FreeTextureIDValue(TextureID texture) { ForwardScope forward(*this); return m_RealDevice->FreeTextureIDValue(texture); }
bool GfxDeviceClient::CanCreateTextureAsync(TextureID texture, int dimension, bool* flag) { ForwardScope forward(*this); return m_RealDevice->CanCreateTextureAsync(texture, dimension, flag); }
void* GfxDeviceClient::CreateTextureUploadRecord(TextureID texture, int dimension, const void* data, int width, int height, int format, int mipCount, int colorSpace) { ForwardScope forward(*this); return m_RealDevice->CreateTextureUploadRecord(texture, dimension, data, width, height, format, mipCount, colorSpace); }
bool GfxDeviceClient::CreateTextureForUploadRecord(const void* desc, void** out) { ForwardScope forward(*this); return m_RealDevice->CreateTextureForUploadRecord(desc, out); }
void GfxDeviceClient::FillTextureUpload(void* record) { ForwardScope forward(*this); return m_RealDevice->FillTextureUpload(record); }
void GfxDeviceClient::FreeTextureUploadHandle(void** handle) { ForwardScope forward(*this); return m_RealDevice->FreeTextureUploadHandle(handle); }
void GfxDeviceClient::FinishTextureUpload(void* record) { ForwardScope forward(*this); return m_RealDevice->FinishTextureUpload(record); }
void GfxDeviceClient::SetStereoTargetEye(int eye) { ForwardScope forward(*this); return m_RealDevice->SetStereoTargetEye(eye); }
void GfxDeviceClient::BeginShadowRendering() { ForwardScope forward(*this); return m_RealDevice->BeginShadowRendering(); }
void GfxDeviceClient::EndShadowRendering() { ForwardScope forward(*this); return m_RealDevice->EndShadowRendering(); }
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
void GfxDeviceClient::SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) { ForwardScope forward(*this); return m_RealDevice->SetComputeBufferData(buffer, data, size, offset); }
void GfxDeviceClient::GetComputeBufferData(GfxBuffer* buffer, void* data, size_t size, size_t offset) { ForwardScope forward(*this); return m_RealDevice->GetComputeBufferData(buffer, data, size, offset); }
void GfxDeviceClient::SetComputeBufferCounterValue(GfxBuffer* buffer, int value) { ForwardScope forward(*this); return m_RealDevice->SetComputeBufferCounterValue(buffer, value); }
void GfxDeviceClient::CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t offset) { ForwardScope forward(*this); return m_RealDevice->CopyComputeBufferCount(source, destination, offset); }
void GfxDeviceClient::CopyBuffer(GfxBuffer* source, GfxBuffer* destination) { ForwardScope forward(*this); return m_RealDevice->CopyBuffer(source, destination); }
void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID texture) { m_RandomWriteTargets = true; ForwardScope forward(*this); return m_RealDevice->SetRandomWriteTargetTexture(index, texture); }
void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, GfxBuffer* buffer) { m_RandomWriteTargets = true; ForwardScope forward(*this); return m_RealDevice->SetRandomWriteTargetBuffer(index, buffer); }
void GfxDeviceClient::ClearRandomWriteTargets() { m_RandomWriteTargets = false; ForwardScope forward(*this); return m_RealDevice->ClearRandomWriteTargets(); }
ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t size, const char* name) { ForwardScope forward(*this); return m_RealDevice->CreateComputeProgram(code, size, name); }
void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& program) { ForwardScope forward(*this); return m_RealDevice->DestroyComputeProgram(program); }
void GfxDeviceClient::BindComputeProgramResources(ComputeProgramHandle program, const void* resources, bool resolved) { ForwardScope forward(*this); return m_RealDevice->BindComputeProgramResources(program, resources, resolved); }
void GfxDeviceClient::CreateComputeConstBuffers(int count, const uint32_t* sizes, ConstantBufferID* handles) { ForwardScope forward(*this); return m_RealDevice->CreateComputeConstBuffers(count, sizes, handles); }
void GfxDeviceClient::DestroyComputeConstBuffers(int count, ConstantBufferID* handles) { ForwardScope forward(*this); return m_RealDevice->DestroyComputeConstBuffers(count, handles); }
void GfxDeviceClient::SetComputeUniform(ComputeProgramHandle program, const void* uniform, size_t size, const void* data) { ForwardScope forward(*this); return m_RealDevice->SetComputeUniform(program, uniform, size, data); }
void GfxDeviceClient::UpdateComputeConstantBuffers(int count, const ConstantBufferID* handles, uint32_t dirtyMask, size_t size, const uint8_t* data, const uint32_t* valuesA, const uint32_t* valuesB, const int* bindings) { ForwardScope forward(*this); return m_RealDevice->UpdateComputeConstantBuffers(count, handles, dirtyMask, size, data, valuesA, valuesB, bindings); }
void GfxDeviceClient::UpdateComputeResources(const void* resources) { ForwardScope forward(*this); return m_RealDevice->UpdateComputeResources(resources); }
void GfxDeviceClient::SetComputeProgram(ComputeProgramHandle* program) { ForwardScope forward(*this); return m_RealDevice->SetComputeProgram(program); }
void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle& program, int x, int y, int z) { ForwardScope forward(*this); return m_RealDevice->DispatchComputeProgram(program, x, y, z); }
void GfxDeviceClient::DispatchComputeProgramIndirect(ComputeProgramHandle& program, GfxBuffer* buffer, uint32_t offset) { ForwardScope forward(*this); return m_RealDevice->DispatchComputeProgramIndirect(program, buffer, offset); }
void GfxDeviceClient::SetComputeHint(int value) { ForwardScope forward(*this); return m_RealDevice->SetComputeHint(value); }
void GfxDeviceClient::DrawNullGeometry(int topology, int vertexCount, int instanceCount) { ForwardScope forward(*this); return m_RealDevice->DrawNullGeometry(topology, vertexCount, instanceCount); }
void GfxDeviceClient::DrawNullGeometryIndirect(int topology, int argumentBuffer, uint32_t argumentOffset) { ForwardScope forward(*this); return m_RealDevice->DrawNullGeometryIndirect(topology, argumentBuffer, argumentOffset); }
void GfxDeviceClient::DrawIndexedNullGeometry(int topology, GfxBuffer* indices, int indexCount, int instanceCount, int firstIndex) { ForwardScope forward(*this); return m_RealDevice->DrawIndexedNullGeometry(topology, indices, indexCount, instanceCount, firstIndex); }
void GfxDeviceClient::DrawIndexedNullGeometryIndirect(int topology, GfxBuffer* indices, int argumentBuffer, uint32_t argumentOffset) { ForwardScope forward(*this); return m_RealDevice->DrawIndexedNullGeometryIndirect(topology, indices, argumentBuffer, argumentOffset); }
bool GfxDeviceClient::SupportsFeatureA() { ForwardScope forward(*this); return m_RealDevice->SupportsFeatureA(); }
int GfxDeviceClient::QueryValueA() { ForwardScope forward(*this); return m_RealDevice->QueryValueA(); }
void GfxDeviceClient::ExecuteRenderJobs(int count, GfxRenderJobCallback callback, void** items, void* userData, JobFence* fence) { ForwardScope forward(*this); return m_RealDevice->ExecuteRenderJobs(count, callback, items, userData, fence); }
GfxJobsSyncPoint GfxDeviceClient::GetDefaultGfxJobsSyncPoint() { ForwardScope forward(*this); return m_RealDevice->GetDefaultGfxJobsSyncPoint(); }
void GfxDeviceClient::ProcessPendingWork() { ForwardScope forward(*this); return m_RealDevice->ProcessPendingWork(); }
void GfxDeviceClient::AsyncUploadTimeSlicedUpdate(int timeSliceMs, const AsyncUploadSettings& settings) { ForwardScope forward(*this); return m_RealDevice->AsyncUploadTimeSlicedUpdate(timeSliceMs, settings); }
void GfxDeviceClient::WaitForAsyncUpload(const AsyncUploadHandle& handle, const AsyncUploadSettings& settings) { ForwardScope forward(*this); return m_RealDevice->WaitForAsyncUpload(handle, settings); }
void GfxDeviceClient::SetStencilReference(int stencilRef) { ForwardScope forward(*this); return m_RealDevice->SetStencilReference(stencilRef); }
void GfxDeviceClient::UpdateConstantBuffer(const ConstantBufferDesc& buffer, const void* data, size_t size) { ForwardScope forward(*this); return m_RealDevice->UpdateConstantBuffer(buffer, data, size); }
void GfxDeviceClient::PairStereoConstantBuffers(const char* left, const char* right, const char* target, int size) { ForwardScope forward(*this); return m_RealDevice->PairStereoConstantBuffers(left, right, target, size); }
bool GfxDeviceClient::HandleInvalidState() { ForwardScope forward(*this); return m_RealDevice->HandleInvalidState(); }
void GfxDeviceClient::SetActiveColorSpaceLinear(bool linear) { ForwardScope forward(*this); return m_RealDevice->SetActiveColorSpaceLinear(linear); }
int GfxDeviceClient::GetPresentTiming() { ForwardScope forward(*this); return m_RealDevice->GetPresentTiming(); }
void GfxDeviceClient::SetBackBufferDisplay(int displayIndex, const RectInt& rect) { ForwardScope forward(*this); return m_RealDevice->SetBackBufferDisplay(displayIndex, rect); }
void GfxDeviceClient::SetStereoEye(int eye) { ForwardScope forward(*this); return m_RealDevice->SetStereoEye(eye); }
void GfxDeviceClient::SignalFrameEnd() { ForwardScope forward(*this); return m_RealDevice->SignalFrameEnd(); }
void GfxDeviceClient::FinishFrameBookkeeping() { ForwardScope forward(*this); return m_RealDevice->FinishFrameBookkeeping(); }
void GfxDeviceClient::BeginProfileEvent(const char* name) { ForwardScope forward(*this); return m_RealDevice->BeginProfileEvent(name); }
void GfxDeviceClient::EndProfileEvent() { ForwardScope forward(*this); return m_RealDevice->EndProfileEvent(); }
