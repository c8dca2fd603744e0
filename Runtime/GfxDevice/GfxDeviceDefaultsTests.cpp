/*
 * Runs the base device through a recording back end and checks its default behaviour, then its
 * conduct when devices die or are replaced during a pass. The first test takes one device through
 * a single frame, mostly with null, zero or empty arguments, and compares selected results, the
 * frame counts and the exact list of logged messages. The others cover the frame-callback and job
 * passes, the record of live devices, the sync point of frame-end work and the texture identifiers
 * a device owns. The callbacks capture nothing and report through static variables, which the
 * tests reset before use.
 */
#include "Runtime/GfxDevice/AsyncReadbackDesc.h"
#include "Runtime/GfxDevice/DrawBatchRecord.h"
#include "Runtime/GfxDevice/DynamicBufferChunk.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxResourceID.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Color.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace
{
    // Static because the plugin callback has no other way to report back; the test sets it to zero
    // just before the calls it counts.
    int s_PluginEvents = 0;
    void CountPluginEvent(int, void*) { ++s_PluginEvents; }
    void Nothing(GfxDevice*, int) {}
}

// A back end that replaces none of the optional operations still runs a frame: every
// non-abstract base operation is called once between BeginFrame and PresentFrame.
TEST(GfxDeviceDefaultsTests, EveryBaseOperationHasAHarmlessDefault)
{
    // The device is a local declared first, so it outlives the log capture and the other locals,
    // and the buffers and surface made from it are released by hand at the end of the test.
    RecordingGfxDevice device;
    Matrix4x4f identity;
    identity.SetIdentity();
    Vector4f vectors[2] = { Vector4f(1, 2, 3, 4), Vector4f(5, 6, 7, 8) };
    GfxBufferDesc desc;
    desc.size = 64;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    RenderSurfaceBase* surface = device.CreateRenderSurfaceColor(20, 8, 8, 1, 1, 2, 0, 0);
    ComputeProgramHandle program;
    JobFence fence;
    // Any value but -1 would do: -1 means no job, and EndGeometryJob would return before it had
    // anything to reset.
    int geometryFence = 7;
    const int32_t eight[8] = {};
    const int32_t seventeen[17] = {};
    float factor = 1, units = 1;
    RenderSurfaceBase* colors[8] = {};
    RenderSurfaceBase* depth = nullptr;
    RenderSurfaceBase* wrapper = nullptr;
    void* handle = nullptr;
    bool flag = true;
    // Starts out non-null so that the null expected after CreateTextureForUploadRecord shows that
    // the call wrote it.
    void* uploadOut = &flag;
    // Captures from before BeginFrame to the end of the frame. The list is compared as a whole, so
    // an unexpected message from one of the calls below fails the test just as a missing one does.
    TestLogCapture log;

    device.BeginFrame();
    device.InvalidateState();
    device.BeginPluginRendering();
    device.EndPluginRendering();
    EXPECT_EQ(0, device.GetNativeRendererValue());
    device.SetCapsValue(3);
    device.SetMaxFramesInFlight(3);
    EXPECT_EQ(3, device.GetMaxFramesInFlight());
    device.SetInvertProjectionMatrix(true);
    device.SetPluginFlag();
    // The defaults describe a back end without parallel rendering: one render job, and a minimum
    // job size of 128.
    EXPECT_EQ(1, device.GetRenderJobCount());
    EXPECT_EQ(128, device.GetMinRenderJobSize());
    device.SetRecordedDeviceValue(5);
    device.SetWorldMatrixAndType(identity, 0);
    device.SetWorldMatrix(identity);
    device.SetViewMatrix(identity);
    device.SetProjectionMatrix(identity);
    device.UpdateViewProjectionMatrix();
    device.UpdateStereoMatrices(0);
    device.SetStereoMatrix(0, 1, identity);
    device.GetStereoMatrix(0, 1);
    device.SetStereoEyeVector(0, vectors[0]);
    device.SetStereoEyeVectors(vectors, 0);
    device.SetStereoTarget(0, 0, 0, 0);
    device.SetSinglePassStereo(0);
    device.PushStereoMatrices();
    device.PopStereoMatrices();
    device.GetWorldViewMatrix();
    device.GetWorldMatrix();
    device.GetViewMatrix();
    device.GetProjectionMatrix();
    device.GetDeviceProjectionMatrix();
    device.GetViewportCopy();
    device.SetSamplers(0, 0, nullptr);
    GpuProgramCreation creation;
    EXPECT_EQ(nullptr, device.CreateGpuProgram(1, nullptr, 0, creation));
    device.DeleteGpuProgram(nullptr);
    // The device takes the program over: it is allocated for this call and the test keeps no
    // pointer to delete.
    device.DeleteGpuProgram(TRELM_NEW(GpuProgram, kMemShader)());
    device.UpdateConstantBuffer(ConstantBufferID(1), nullptr, 0);
    device.ResizeConstantBuffers(nullptr, nullptr, 0, 1);
    void* blocks[1] = {};
    const size_t sizes[1] = { 48 };
    const uint64_t keys[1] = { 9 };
    // Allocation fills in the block pointers and submission takes them back. The one block of 48
    // bytes has to start on a 16-byte boundary, and its pointer has to be null after the
    // submission so that the caller can't go on writing to it.
    device.AllocateConstantBufferData(blocks, sizes, 1);
    // An assertion that ends the test, since the block is handed on to the submission below.
    ASSERT_NE(nullptr, blocks[0]);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(blocks[0]) % 16);
    device.SubmitConstantBufferData(&fence, blocks, keys, sizes, 1);
    EXPECT_EQ(nullptr, blocks[0]);
    // A non-null pointer is all that is needed here. The base version overwrites it with null
    // without reading what it points to, then makes an ordinary dynamic buffer of 32 bytes, which
    // the test deletes at its end.
    DynamicVBOScratchMemory* deviceData = reinterpret_cast<DynamicVBOScratchMemory*>(&desc);
    GfxBuffer* dynamic = device.CreateDynamicVBOBuffer(deviceData, 32, kGfxBufferTargetVertex, 2);
    EXPECT_EQ(nullptr, deviceData);
    device.CallObjectSlotTwo(nullptr, 1, 2);
    EXPECT_NE(nullptr, device.BeginBufferWriteAll(buffer));
    device.UpdateBufferRanges(buffer, nullptr, 0, 0, 8, 0);
    DrawBatchRecord batch;
    batch.items = AllocateDrawBatchItems(2);
    device.DrawBuffersWithState(batch);
    EXPECT_EQ(nullptr, device.GetVertexDeclaration(*reinterpret_cast<const VertexChannelsInfo*>(&desc)));
    device.GetDynamicBuffer(0, 1);
    device.DrawBuffersIndirect(nullptr, nullptr, 0, nullptr, 0, 0, 0);
    device.GetDynamicBufferForTopology(1, 4, 16);
    // With -1 there is no job to end, and with null vertices the draw returns before it looks at
    // the streams or ranges.
    int noJob = -1;
    device.DrawBuffersAfterGeometryJob(noJob, nullptr, 0, nullptr, 2, nullptr, 0, nullptr);
    device.ScheduleGeometryJobs(nullptr, nullptr, 0);
    device.ScheduleDynamicGeometryJob(0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr);
    // The 7 set above is ended as a job and the variable comes back as -1, so a second call with
    // it would do nothing.
    device.EndGeometryJob(geometryFence);
    EXPECT_EQ(-1, geometryFence);
    device.SyncRenderJobs();
    // A count of zero leaves the loop over the job slots without a pass.
    device.CompleteGeometryJobs(0);
    // A stride of zero keeps the batch from opening, so the mesh and end calls that follow return
    // at once, before they use a hook or touch the statistics.
    device.BeginDynamicBatch(0, 0, 0, nullptr, 0, 0, 0);
    device.DynamicBatchMesh(identity, nullptr, 0, 0, nullptr, 0, 0, 0, 0);
    device.EndDynamicBatch(0);
    device.IncrementPassCount();
    device.ReleaseSharedMeshData(nullptr);
    device.ReleaseSharedArrayData(TRELM_NEW(GfxSharedObject, kMemGfxDevice)());
    device.ReleaseSharedPropertySheet(nullptr);
    EXPECT_EQ(0, device.OpenDeviceScope());
    device.CloseDeviceScope(0);
    device.OpenAndCloseDeviceScope();
    device.ReservedHookH(nullptr);
    device.ReservedHookI(nullptr, nullptr);
    device.ReservedHookJ(nullptr, 0, 0, 0, 0, 0, 0, 0);
    device.SkinOnGPU(nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
    device.ApplyBlendShapesOnGPU(nullptr, nullptr, 0, 0, 0, 1.0f);
    device.UpdateSkinBuffer(nullptr, nullptr);
    device.ResolveDepthIntoTexture(nullptr, nullptr);
    device.ClearActiveSurfaceUsage();
    device.ClearSurfaceUsage(surface);
    // No render target has been set in this frame, so the count, the width and the height are all
    // zero and the target is not taken for the back buffer.
    EXPECT_EQ(0, device.GetActiveRenderSurfaces(colors, &depth));
    EXPECT_EQ(0, device.GetActiveRenderTargetWidth());
    EXPECT_EQ(0, device.GetActiveRenderTargetHeight());
    EXPECT_FALSE(device.IsActiveRenderTargetBackBuffer());
    device.SetBackBufferSurfaces(nullptr, nullptr);
    device.SetFrameTimingParameters(nullptr);
    device.ConfigureColorSurface(surface, true);
    device.ConfigureDepthSurface(surface, true);
    device.ApplyColorSurfaceTextureSettings(surface, 0, 0, false, 0.0f);
    device.ApplyDepthSurfaceTextureSettings(surface, false, 0, 0, false, 0.0f);
    device.SetSurfaceScale(surface, 1.0f, 1.0f);
    device.AttachRenderSurfaceTexture(surface, 0);
    device.DiscardContents(surface, 0);
    const TextureID texture = device.AllocateTextureIDValue();
    EXPECT_GE(texture, 11u);
    device.AssignSurfaceTextureIDIfNeeded(surface);
    device.RegisterNativeTexture(texture, &flag, 0);
    device.UnregisterNativeTexture(texture);
    device.FreeTextureIDValue(texture);
    // The base device has no asynchronous texture creation: the query says no, the record is null
    // and so is the upload pointer. The fill, free and finish calls that follow therefore have to
    // accept null, as a caller may pass on what it was given.
    EXPECT_FALSE(device.CanCreateTextureAsync(texture, 2, &flag));
    EXPECT_EQ(nullptr, device.CreateTextureUploadRecord(texture, 2, nullptr, 1, 1, 0, 1, 0));
    EXPECT_FALSE(device.CreateTextureForUploadRecord(nullptr, &uploadOut));
    EXPECT_EQ(nullptr, uploadOut);
    device.FillTextureUpload(nullptr);
    device.FreeTextureUploadHandle(&handle);
    device.FinishTextureUpload(nullptr);
    device.UploadTexture2DArray(texture, nullptr, 0, 1, 1, 1, 0, 1, 0);
    device.UploadTextureCubeArray(texture, nullptr, 0, 1, 1, 0, 1, 0);
    device.GenerateMips(surface);
    device.CopyTexture(texture, texture);
    device.CopyTextureElement(eight);
    device.CopyTextureRegion(seventeen);
    const TextureSupportPair support = device.QueryTextureSupport(texture, 0, 0, 0, 0);
    EXPECT_EQ(1, support.first);
    EXPECT_EQ(1, support.second);
    device.UpdateTextureExternal(texture, 0, 0, 0, nullptr, 0, 0);
    device.FlushPendingWork();
    device.RunWithDevice(&Nothing);
    EXPECT_TRUE(device.IsReadyToRender());
    EXPECT_TRUE(device.IsValidState());
    device.FlushGPU();
    // Fence 0 means that there is nothing to wait for. The insert returns it, the query reports it
    // as passed and the wait has to return. AllocateGeometryJobIndex relies on the same meaning
    // when it skips a frame fence of 0.
    EXPECT_EQ(0u, device.InsertCPUFence());
    EXPECT_TRUE(device.HasCPUFencePassed(0));
    device.WaitOnCPUFence(0);
    device.ImmediateVertex(0, 0, 0);
    device.ImmediateNormal(0, 0, 0);
    device.ImmediateColor(1, 1, 1, 1);
    device.ImmediateTexCoordAll(0, 0, 0);
    device.ImmediateTexCoord(0, 0, 0, 0);
    device.ImmediateBegin(0, 0);
    device.ImmediateEnd();
    device.SetStereoTargetEye(0);
    device.ResetDeviceContext(0);
    device.ResetFrameStats();
    device.BeginFrameStats();
    device.EndFrameStats();
    device.SaveDrawStats();
    device.RestoreDrawStats();
    device.SynchronizeStats();
    device.SetGlobalDepthBias(0.5f, 1.0f);
    device.GetGlobalDepthBias(factor, units);
    device.PushDebugGroup(nullptr);
    device.PopDebugGroup(nullptr);
    device.BeginShadowRendering();
    device.EndShadowRendering();
    EXPECT_EQ(0, device.ReservedHookC());
    device.ReservedHookD();
    device.ReservedHookE();
    device.ReservedHookF();
    EXPECT_EQ(0, device.ReservedHookG());
    device.SetTextureName(texture, "t");
    device.SetRenderSurfaceName(surface, "s");
    device.SetBufferName(buffer, "b");
    device.SetGpuProgramName(nullptr, "p");
    EXPECT_EQ(nullptr, device.GetNativeGfxDevice());
    EXPECT_EQ(nullptr, device.GetNativeTexturePointer(texture));
    EXPECT_EQ(nullptr, device.GetNativeBufferPointer(buffer));
    // Three of the calls below reach the callback: the two custom markers and the custom blit. The
    // notification adds nothing to the count, and the texture update leaves the first of the
    // expected log messages instead.
    s_PluginEvents = 0;
    device.InsertCustomMarkerCallback(&CountPluginEvent, 1, nullptr);
    device.InsertCustomMarker(&CountPluginEvent, nullptr);
    device.IssuePluginCustomTextureUpdate(&CountPluginEvent, nullptr);
    device.NotifyPluginGfxCallbacks(0);
    device.IssuePluginCustomBlit(&CountPluginEvent, nullptr);
    EXPECT_EQ(3, s_PluginEvents); // the texture update is not supported: no call
    // Identifiers are handed out in sequence, so the second is one more than the first.
    const int resource = device.CreateResourceID();
    EXPECT_EQ(resource + 1, device.CreateResourceID());
    device.ReleaseResourceID(resource);
    device.SetComputeBufferData(buffer, nullptr, 0, 0);
    device.GetComputeBufferData(buffer, nullptr, 0, 0);
    device.SetComputeBufferCounterValue(buffer, 0);
    device.CopyComputeBufferCount(buffer, buffer, 0);
    device.CopyBuffer(buffer, buffer);
    GfxAsyncReadbackData* readback = device.CreateAsyncReadbackData();
    // Ends the test on null, because the status is read through this pointer next.
    ASSERT_NE(nullptr, readback);
    EXPECT_EQ(GfxAsyncReadbackData::kStatusFailed, readback->status);
    // A new record already reads as failed, so it is set to in progress by hand; otherwise the
    // check after the request would hold even if the request had left the status alone.
    readback->status = GfxAsyncReadbackData::kStatusInProgress;
    const AsyncReadbackDesc readbackDesc;
    device.RequestAsyncReadbackBuffer(readback, readbackDesc);
    EXPECT_EQ(GfxAsyncReadbackData::kStatusFailed, readback->status);
    // A null record must be accepted too. The expected log holds the readback message once,
    // although the request is made twice.
    device.RequestAsyncReadbackBuffer(nullptr, readbackDesc);
    device.UpdateAsyncReadbackData(readback, false);
    device.DeleteAsyncReadbackData(readback);
    device.SetRandomWriteTargetTexture(0, texture);
    device.SetRandomWriteTargetBuffer(0, buffer);
    device.ClearRandomWriteTargets();
    EXPECT_FALSE(device.HasRandomWriteTargets());
    // The base device makes an empty program handle, whose object is null, and the calls below
    // have to accept it for binding, dispatch and destruction.
    program = device.CreateComputeProgram(nullptr, 0, "kernel");
    EXPECT_EQ(nullptr, program.object);
    device.BindComputeProgramResources(program, nullptr, false);
    device.CreateComputeConstBuffers(0, nullptr, nullptr);
    device.DestroyComputeConstBuffers(0, nullptr);
    device.SetComputeUniform(program, nullptr, 0, nullptr);
    device.UpdateComputeConstantBuffers(0, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr);
    device.UpdateComputeResources(nullptr);
    device.SetComputeProgram(&program);
    device.DispatchComputeProgram(program, 1, 1, 1);
    device.DispatchComputeProgramIndirect(program, buffer, 0);
    device.DestroyComputeProgram(program);
    device.SetComputeHint(0);
    device.DrawNullGeometry(0, 3, 1);
    device.DrawNullGeometryIndirect(0, 0, 0);
    device.DrawIndexedNullGeometry(0, nullptr, 0, 1, 0);
    device.DrawIndexedNullGeometryIndirect(0, nullptr, 0, 0);
    device.VRBeginEye(0);
    device.VREndEye(0);
    device.SetStereoActiveEye(0);
    device.GetVRWindowValue(0, 0);
    EXPECT_TRUE(device.SupportsFeatureA());
    EXPECT_EQ(0, device.GetDeviceStateKey());
    EXPECT_EQ(0, device.QueryValueA());
    EXPECT_FALSE(device.RefreshBackBufferSurfaces(0));
    device.StreamTextureCommand(0, nullptr);
    device.UploadTextureStreamingData(0, 0, nullptr);
    // The state makes a round trip through a copy, and then the device serves as its own source,
    // so copying from itself has to work as well.
    GfxBuiltinState state;
    device.SaveBuiltinState(state);
    device.RestoreBuiltinState(state);
    device.CopyBuiltinStateFrom(device);
    device.SetThreadOwnerID(std::this_thread::get_id());
    // No items, no job function and no data: an empty job list must not call the null function.
    device.ExecuteRenderJobs(0, nullptr, nullptr, nullptr, &fence);
    EXPECT_EQ(kGfxJobsSyncEndOfFrame, device.GetDefaultGfxJobsSyncPoint());
    // The base device makes no wrapper object. Initialising points the wrapper at the surface
    // itself, and releasing it sets that pointer to null but must leave the surface alone, because
    // the test still releases the surface at its end.
    EXPECT_EQ(nullptr, device.CreateSurfaceWrapper());
    device.InitSurfaceWrapper(wrapper, surface, 0);
    EXPECT_EQ(surface, wrapper);
    device.ReleaseSurfaceWrapper(wrapper);
    EXPECT_EQ(nullptr, wrapper);
    device.InsertGPUFence(nullptr);
    device.WaitOnGPUFence(nullptr);
    device.RunFrameCallbacks();
    EXPECT_TRUE(device.HasGPUFencePassed(0));
    device.ProcessPendingWork();
    device.BeginRenderPass(RenderPassSetup());
    device.NextSubPass();
    device.EndRenderPass();
    device.OnDeviceCreated(false);
    device.SetShadersThreadable(nullptr, nullptr, nullptr);
    // The qualified name turns off virtual dispatch, so this runs the version of the named base
    // class even if the recording device overrides it.
    EXPECT_NE(nullptr, device.GfxThreadableDevice::BeginBufferWriteThreaded(buffer, 0, 8));
    device.EndBufferWriteThreaded(buffer, 8);
    device.EndFrame();
    device.PresentFrameAndNext(0);

    // One BeginFrame and one PresentFrameAndNext were issued, so each counter stands at exactly
    // one: none of the operations in between may begin or present a frame of its own.
    EXPECT_EQ(1, device.GetFramesBegun());
    EXPECT_EQ(1, device.GetFramesPresented());
    // The order is that of the calls: plugin texture update, buffer copy, readback request.
    EXPECT_EQ((std::vector<std::string>{ "IssuePluginCustomTextureUpdate is not supported by this GfxDevice",
                  "CopyBuffer is not supported by this GfxDevice", "This GfxDevice does not support asynchronous readback" }),
        log.Messages());
    // What the device created has to go while the device still exists, that is before it leaves
    // scope below.
    device.DeleteBuffer(dynamic);
    device.DeleteBuffer(buffer);
    device.ReleaseRenderSurfaceData(&surface);
}

// A pass gives a callback phase 0 and then phase 1 before it turns to the next one. The second
// callback deletes the device in its phase 0, so its own phase 1 and the callback behind it must
// not run: the pass has to notice the deletion before it touches the device again.
TEST(GfxDeviceDefaultsTests, AFrameCallbackMayRegisterAnotherOrDestroyTheDevice)
{
    // Static so that the lambdas can use it without a capture; cleared because it would keep its
    // contents if the test were repeated in the same process.
    static std::vector<std::string> s_Seen;
    s_Seen.clear();
    // Allocated on the heap because a callback deletes it, with the same memory label. The test
    // has no delete of its own, and the pointer must not be used once the pass has returned.
    RecordingGfxDevice* device = TRELM_NEW(RecordingGfxDevice, kMemGfxDevice)();
    device->RegisterFrameCallback([](GfxDevice* d, int phase) {
        s_Seen.push_back("first " + std::to_string(phase));
        if (phase == 1 && d->GetFrameCallbackCount() == 2)
            d->RegisterFrameCallback([](GfxDevice*, int p) { s_Seen.push_back("late " + std::to_string(p)); });
    });
    device->RegisterFrameCallback([](GfxDevice* d, int phase) {
        s_Seen.push_back("destroyer " + std::to_string(phase));
        // The cast back to the concrete type lets the delete work on the type that was allocated.
        RecordingGfxDevice* recording = static_cast<RecordingGfxDevice*>(d);
        TRELM_DELETE(recording, kMemGfxDevice);
    });
    device->RegisterFrameCallback([](GfxDevice*, int) { s_Seen.push_back("never"); });
    device->RunFrameCallbacks();
    // The callback registered during the pass runs in it; nothing runs after the destruction.
    EXPECT_EQ((std::vector<std::string>{ "first 0", "first 1", "destroyer 0" }), s_Seen);
}

// A callback that destroys the device and makes another at the same address (here in place,
// as an allocator reusing the block would): the pass stops, it does not go on with the newcomer.
TEST(GfxDeviceDefaultsTests, ADeviceMadeWhereTheDestroyedOneWasEndsTheCallbackPass)
{
    static std::vector<std::string> s_Seen;
    // The device that currently lives in the storage; each replacement updates it.
    static RecordingGfxDevice* s_Newcomer;
    s_Seen.clear();
    // Raw static bytes with the size and alignment of a device. Each device built here has the
    // same address as the one before, so a pass that compared addresses alone would take the
    // newcomer for its own device.
    alignas(RecordingGfxDevice) static unsigned char s_Storage[sizeof(RecordingGfxDevice)];
    // Ends the old device with an explicit destructor call and builds the next one in the same
    // bytes. The newcomer gets a callback of its own, which would leave its mark in the list if
    // the running pass went on with it.
    auto replaceInPlace = [](GfxDevice* d) {
        static_cast<RecordingGfxDevice*>(d)->~RecordingGfxDevice();
        s_Newcomer = new (s_Storage) RecordingGfxDevice();
        s_Newcomer->RegisterFrameCallback([](GfxDevice*, int p) { s_Seen.push_back("newcomer " + std::to_string(p)); });
    };
    // A static pointer, because lambdas without captures can't reach the local lambda but can read
    // a static variable.
    static void (*s_Replace)(GfxDevice*) = replaceInPlace;

    RecordingGfxDevice* device = new (s_Storage) RecordingGfxDevice();
    device->RegisterFrameCallback([](GfxDevice* d, int phase) {
        s_Seen.push_back("replacer " + std::to_string(phase));
        if (phase == 0)
            s_Replace(d);
    });
    device->RunFrameCallbacks();
    // Neither phase 1 of the replacer nor the newcomer's callback may appear.
    EXPECT_EQ((std::vector<std::string>{ "replacer 0" }), s_Seen);

    // The same rule for a list of render jobs. Two items are passed and the first job replaces the
    // device, so the second must not run; the items themselves are null because the job ignores
    // them.
    s_Seen.clear();
    void* items[2] = { nullptr, nullptr };
    s_Newcomer->ExecuteRenderJobs(2, [](void*, void*) {
        s_Seen.push_back("job");
        s_Replace(s_Newcomer);
    }, items, nullptr, nullptr);
    EXPECT_EQ((std::vector<std::string>{ "job" }), s_Seen);
    // The last device standing in the storage. It was built in place, so its destructor is called
    // by hand and there is no memory to free.
    s_Newcomer->~RecordingGfxDevice();
}

// Every device that exists is known alive, however many there are (a fixed list once forgot
// those past its end, whose callback passes then stopped after their first callback), and a
// destroyed one is not, wherever it stood in the list.
TEST(GfxDeviceDefaultsTests, EveryLiveDeviceIsKnownHoweverManyExist)
{
    static int s_Calls;
    s_Calls = 0;
    std::vector<RecordingGfxDevice*> devices;
    for (int i = 0; i < 40; ++i)
        devices.push_back(new RecordingGfxDevice());
    for (RecordingGfxDevice* device : devices)
        EXPECT_TRUE(GfxDevice::IsAlive(device, device->GetLiveSerial()));
    // The newest device is the one to try, as it is the furthest from the start of any list kept
    // in order of creation.
    RecordingGfxDevice& last = *devices.back();
    last.RegisterFrameCallback([](GfxDevice*, int) { ++s_Calls; });
    last.RegisterFrameCallback([](GfxDevice*, int) { ++s_Calls; });
    last.RunFrameCallbacks();
    EXPECT_EQ(4, s_Calls); // two callbacks, two phases each

    // Read before the deletion, as a destroyed device can't be asked for its serial. IsAlive takes
    // the address and the serial together, so a later device at the same address is not mistaken
    // for this one.
    const uint64_t middleSerial = devices[20]->GetLiveSerial();
    const GfxDevice* middle = devices[20];
    // One from the middle, the first and the last, so that removal is exercised at both ends and
    // in between.
    for (size_t i : { size_t(20), size_t(0), devices.size() - 1 })
    {
        delete devices[i];
        // Marks the entry as gone for the loop below, which checks and deletes the 37 devices that
        // remain.
        devices[i] = nullptr;
    }
    EXPECT_FALSE(GfxDevice::IsAlive(middle, middleSerial));
    for (RecordingGfxDevice* device : devices)
        if (device != nullptr)
        {
            // Earlier survivors are already deleted when the later ones are checked, so each
            // removal must leave the remaining entries intact.
            EXPECT_TRUE(GfxDevice::IsAlive(device, device->GetLiveSerial()));
            delete device;
        }
}

TEST(GfxDeviceDefaultsTests, AFrameEndWorkRunsOnlyAtTheDevicesSyncPoint)
{
    static int s_Runs;
    s_Runs = 0;
    RecordingGfxDevice device;
    // Adds the phase number, so a full pass adds 0 + 1 = 1 and the sum counts complete passes.
    device.RegisterFrameCallback([](GfxDevice*, int phase) { s_Runs += phase; });
    device.SetGfxJobsSyncPoint(kGfxJobsSyncAfterScriptLateUpdate);
    // Another point than the one set on the device: no pass, and the sum stays 0.
    device.FinishFrameJobs(kGfxJobsSyncAfterScriptUpdate);
    EXPECT_EQ(0, s_Runs);
    device.FinishFrameJobs(kGfxJobsSyncAfterScriptLateUpdate);
    EXPECT_EQ(1, s_Runs);
    // This value matches whatever point the device has set. The callback is still registered after
    // the first pass, so the sum goes from 1 to 2.
    device.FinishFrameJobs(kGfxJobsSyncAlways);
    EXPECT_EQ(2, s_Runs);
}

TEST(GfxDeviceDefaultsTests, DeviceTextureIdentifiersAreFreedWithTheDevice)
{
    // The allocator is shared by the whole process. Starting from an empty one makes the first
    // identifier handle 0, the number the expected message names.
    CleanupTextureIDAllocator();
    TextureID first = 0;
    {
        // The inner scope destroys the device, and with it the identifiers it allocated, before
        // the log capture starts.
        RecordingGfxDevice device;
        first = device.AllocateDeviceTextureID();
        device.AllocateDeviceTextureID();
    }
    // The device freed it: freeing it once more is a double free the allocator reports.
    TestLogCapture log;
    FreeTextureIDValue(first);
    // Ends the test unless there is exactly one message, since the next line reads the first
    // entry.
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("HandleManager::Free: handle 0 is not allocated", log.Messages()[0]);
    // Leaves an empty allocator to whatever runs next in the process.
    CleanupTextureIDAllocator();
}
