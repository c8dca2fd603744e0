/*
 * Drives the client's shader calls against a recording back end and checks them in two ways: by
 * the log of calls that arrives there, and by how far the stream's write offset moves. The fixture
 * installs hooks with stage entries and value streams made up by the tests, so a pass can be set
 * without a compiled shader. Commands carry raw pointers to programs, parameters and sheets that
 * often live on the test's stack, so such tests sync with the worker before returning. The program
 * queue is exercised first with a worker run by hand, then from several loading threads.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceShaderHooks.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramValueStream.h"
#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestSupport.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace
{
    // The client reads only the kind of a program when it sets the active stages, so a program
    // without code is enough here.
    struct TestProgram : GpuProgram
    {
        explicit TestProgram(int32_t kind) { SetKind(kind); }
    };

    // What the shader area hands the device per stage, in the tests' own form.
    struct TestStage
    {
        GpuProgram* program;
        GpuProgramParameters* parameters;
    };

    // The value stream of a stage: its capacity's first bytes, numbered from the first value.
    void PrepareTestValues(const GpuProgramParameters& params, const ShaderPropertySheet&, const ShaderPropertySheet&, dynamic_array<uint8_t>& stream, GfxDisplayListPatches*)
    {
        stream.clear();
        // Half of the declared size, so that shipping the declared size instead of the prepared
        // one would break the byte counts. A declared size of 32 would give 16 bytes, numbered 1
        // to 16.
        const uint32_t size = params.GetValueStreamSize() / 2;
        for (uint32_t i = 0; i < size; ++i)
            stream.push_back(uint8_t(i + 1));
    }

    // The shader area's hooks, with stage entries and value streams of the tests' own.
    void InstallTestShaderHooks()
    {
        // Starts from the regular set, so the property sheet hooks stay as they are and only the
        // stage and value hooks are replaced.
        GfxDeviceShaderHooks hooks = MakeGfxDeviceShaderHooks();
        hooks.stageProgram = [](const void* entry, GpuProgram*& program, GpuProgramParameters*& parameters) {
            const TestStage* stage = static_cast<const TestStage*>(entry);
            program = stage->program;
            parameters = stage->parameters;
        };
        hooks.prepareValues = &PrepareTestValues;
        SetGfxDeviceShaderHooks(hooks);
    }

    void MakeParameters(GpuProgramParameters& params)
    {
        params.AddVectorParam("_Tint", 0, 0, kGpuValueFloat, 4, -1, -1, nullptr);
        params.AddVectorParam("_Other", 16, 0, kGpuValueFloat, 4, -1, -1, nullptr);
        params.Finalize();
    }

    // The recording device as a Metal one: it makes the code-less programs of type 23.
    GfxDevice* MakeMetalRecordingDevice() { return TRELM_NEW(RecordingGfxDevice, kMemGfxDevice)(GfxDeviceRenderer::kMetal); }
    constexpr int kCodelessMetalProgram = 23;
}

struct ClientShaderTests : ThreadedDeviceFixture
{
    void SetUp() override { InstallTestShaderHooks(); }
    void TearDown() override
    {
        // The device goes first, while the hooks are still installed. They are global, so they are
        // reset afterwards to keep the test stages out of the next test.
        ThreadedDeviceFixture::TearDown();
        SetGfxDeviceShaderHooks({});
    }
    // The difference of two readings is a byte count only while the ring does not wrap between
    // them. It needs a client, and Client() is null in direct mode.
    uint32_t WriteOffset() { return Client()->GetCurrentStream()->GetWriteOffset(); }
};

// ---------------------------------------------------------------- comparison
TEST_F(ClientShaderTests, DirectClientAndRenderThreadGiveTheSameDeviceCalls)
{
    TestWatchdog watchdog("ClientShaderTests: the worker never answered");
    GpuProgramParameters params;
    MakeParameters(params);
    TestProgram vertex(0), fragment(0), glsl(kGpuProgramKindGLSL);
    // Indexed by the mode itself, which relies on the three modes having the values 0 to 2.
    std::vector<std::string> logs[3];
    for (GfxThreadingMode mode : {kGfxThreadingModeDirect, kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        MakeDevice(mode);
        const GpuTextureBinding bindings[2] = {{0, 0, 2, 11}, {1, 1, 2, 12}};
        device->SetTextures(1, 2, bindings);
        const uint64_t samplers[3] = {1, 2, 3};
        device->SetSamplers(2, 3, samplers);
        TextureSamplerParams settings = {};
        settings.dimension = 2;
        device->SetTextureParams(TextureID(11), &settings);
        // Two stages, then a kind-6 program (the passes reach the direct device prepared).
        if (Client() != nullptr)
        {
            TestStage twoStages[2] = {{&vertex, &params}, {&fragment, &params}};
            const void* entries[6] = {nullptr, &twoStages[0], &twoStages[1], nullptr, nullptr, nullptr};
            // Without sheets the client prepares no values, which matches the null streams given
            // to the direct device in the other branch.
            device->SetShadersMainThread(entries, nullptr, nullptr);
            TestStage one = {&glsl, &params};
            const void* glslEntries[6] = {nullptr, &one, nullptr, nullptr, nullptr, nullptr};
            device->SetShadersMainThread(glslEntries, nullptr, nullptr);
        }
        else
        {
            GpuProgram* programs[6] = {nullptr, &vertex, &fragment};
            const void* blocks[6] = {nullptr, &params, &params};
            static_cast<GfxThreadableDevice*>(device)->SetShadersThreadable(programs, blocks, nullptr);
            GpuProgram* glslPrograms[6] = {nullptr, &glsl};
            const void* glslBlocks[6] = {nullptr, &params};
            static_cast<GfxThreadableDevice*>(device)->SetShadersThreadable(glslPrograms, glslBlocks, nullptr);
        }
        const uint8_t constants[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        device->UpdateConstantBuffer(ConstantBufferID(7), constants, sizeof(constants));
        // The threaded client ships size 0 for null data whatever the 16 says, and the logs are
        // still expected to agree.
        device->UpdateConstantBuffer(ConstantBufferID(8), nullptr, 16);
        void* blocks[2] = {};
        const size_t sizes[2] = {16, 32};
        device->AllocateConstantBufferData(blocks, sizes, 2);
        // The blocks must be filled before they are submitted: from then on the threaded client
        // has given them to the worker.
        memset(blocks[0], 1, 16);
        memset(blocks[1], 2, 32);
        // The upper 32 bits hold the block's size and the lower ones the numbers used as buffer
        // ids above: (16 << 32) | 7 is 68719476743.
        const uint64_t keys[2] = {(uint64_t(16) << 32) | 7, (uint64_t(32) << 32) | 8};
        JobFence fence;
        device->SubmitConstantBufferData(&fence, blocks, keys, sizes, 2);
        ShaderPropertySheet sheet(kMemDefault);
        sheet.SetFloat(5, 0, 2.5f);
        device->SetShaderProperties(sheet);
        // In threaded mode the command holds a reference to this stack sheet, so the sync below
        // has to come before the end of the loop body.
        device->SetShaderPropertiesShared(sheet);
        device->SetViewport(RectInt{0, 0, 2, 2});
        logs[mode] = SyncedCalls();
        // Each mode starts with a new device. TearDown also resets the hooks, so they are
        // installed again for the next round and for the fixture's own TearDown at the end.
        TearDown();
        InstallTestShaderHooks();
    }
    // Three empty logs would compare equal and prove nothing.
    ASSERT_FALSE(logs[0].empty());
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(logs[0], logs[2]);
}

// ---------------------------------------------------------------- client cases
TEST_F(ClientShaderTests, StagesOfAKindSixProgramAreActiveAndValueStreamsTravelWithTheirSize)
{
    MakeDevice(kGfxThreadingModeThreaded);
    GpuProgramParameters params;
    MakeParameters(params);
    TestProgram glsl(kGpuProgramKindGLSL);
    TestStage stage = {&glsl, &params};
    // The program sits at entry 0 only. Its own flag is set there, and its kind adds stages 1 and
    // 2, which gives the three active stages checked below.
    const void* entries[6] = {&stage, nullptr, nullptr, nullptr, nullptr, nullptr};
    const uint32_t start = WriteOffset();
    // The id takes 4 bytes and the block after it is 8-aligned. From offset 16 the id ends at 20,
    // so 4 bytes are skipped; from offset 20 it ends at 24 and none are.
    const uint32_t padding = (start + 4) % 8 == 0 ? 0 : 4;
    ShaderPropertySheet sheet(kMemDefault);
    // Values are prepared only when both sheets are given. An empty sheet will do, since the test
    // hook does not read it.
    device->SetShadersMainThread(entries, &sheet, &sheet);
    const uint32_t prepared = params.GetValueStreamSize() / 2; // what the test's values take
    // The block is six program pointers and six parameter pointers, 12 * 8 = 96 bytes. Only a
    // stage with a program adds a size field, so there is one here.
    EXPECT_EQ(4 + padding + 96 + 4 + GfxCommandStream::RoundUp4(prepared), WriteOffset() - start) << "id, padding, block, size, values";
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(s <= 2, device->IsShaderActive(s)) << s;

    const void* none[6] = {};
    const uint32_t empty = WriteOffset();
    const uint32_t emptyPadding = (empty + 4) % 8 == 0 ? 0 : 4;
    // The flags are cleared at the start of each call, so the three stages set before must be gone
    // afterwards.
    device->SetShadersMainThread(none, nullptr, nullptr);
    EXPECT_EQ(4 + emptyPadding + 96, WriteOffset() - empty) << "only the 96-byte block after the id";
    EXPECT_FALSE(device->IsShaderActive(0));
    // Both commands must be consumed before the program and parameters on this stack are
    // destroyed.
    SyncedCalls();
}

TEST_F(ClientShaderTests, ConstantBufferCommands)
{
    TestWatchdog watchdog("ClientShaderTests: a fence or an upload never finished");
    MakeDevice(kGfxThreadingModeThreaded);
    // Null data ships size 0 and no data block.
    device->DisableScissor();
    // Moves the offset to 4 past a multiple of 8, so the next id ends on an 8-byte boundary and no
    // padding enters the count. From 40 a second call leads to 44; the id then fills 44 to 48 and
    // the block 48 to 64.
    if (WriteOffset() % 8 == 0)
        device->DisableScissor();
    const uint32_t start = WriteOffset();
    device->UpdateConstantBuffer(ConstantBufferID(3), nullptr, 64);
    EXPECT_EQ(4u + 16u, WriteOffset() - start) << "id and the 8-aligned 16-byte block";

    // A count of 0 still carries the fence, which the worker waits for.
    JobFence fence;
    // The arrays may be null because the client returns before reading them when the count is 0.
    // The fence has moved into the command by then, which leaves the caller's one null.
    device->SubmitConstantBufferData(&fence, nullptr, nullptr, nullptr, 0);
    EXPECT_TRUE(fence.IsNull());
    SyncedCalls();

    // Job-filled blocks are made under the job label and freed by the worker.
    void* blocks[1] = {};
    const size_t sizes[1] = {48};
    device->AllocateConstantBufferData(blocks, sizes, 1);
    ASSERT_NE(nullptr, blocks[0]);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(blocks[0]) % 16);
    const uint64_t keys[1] = {(uint64_t(48) << 32) | 5};
    device->SubmitConstantBufferData(&fence, blocks, keys, sizes, 1);
    // The client clears the caller's pointers once the command holds them, so the caller can
    // neither free nor refill a block the worker now owns.
    EXPECT_EQ(nullptr, blocks[0]);
    SyncedCalls();
}

TEST_F(ClientShaderTests, SharedReleasesTravelEvenWhileTheMainThreadHoldsTheDevice)
{
    TestWatchdog watchdog("ClientShaderTests: a release never arrived");
    MakeDevice(kGfxThreadingModeThreaded);
    GfxSharedObject* object = TRELM_NEW(GfxSharedObject, kMemGfxDevice)();
    // Two references for the two releases below: the first must leave the object alive, the second
    // ends it.
    object->refCount = 2;
    device->AcquireThreadOwnership();
    const uint32_t start = WriteOffset();
    device->ReleaseSharedMeshData(object);
    EXPECT_LT(start, WriteOffset()) << "written although the main thread holds the device";
    // Writing the command does not change the count; the reference is dropped when the worker runs
    // it.
    EXPECT_EQ(2, object->refCount);
    device->ReleaseThreadOwnership();
    device->ReleaseSharedPropertySheet(object); // the last reference: the worker frees it
    SyncedCalls();
}

// ---------------------------------------------------------------- program queue
TEST_F(ClientShaderTests, TwoRequestsBeforeTheWakeUpAreServedByIt)
{
    // No render thread is started: the test writes the stream and calls Run itself, so the order
    // of requests and wake-ups is fixed.
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 4096);
    RecordingGfxDevice real(GfxDeviceRenderer::kMetal);
    GfxDeviceWorker worker(&stream);
    worker.SetRealDevice(&real);
    GfxDeviceClientTestAccess::SetOwnsDevice(worker, true);
    GpuProgramCreation first, second;
    GpuProgram* made[2] = {};
    // The queue keeps the address of the result slot, so made must outlive the request.
    GfxCreateGpuProgramQueue::Request* a = worker.GetProgramQueue().Enqueue(kCodelessMetalProgram, nullptr, 0, first, &made[0]);
    GfxCreateGpuProgramQueue::Request* b = worker.GetProgramQueue().Enqueue(kCodelessMetalProgram, nullptr, 0, second, &made[1]);
    GfxCommandStream::WriteValue<uint32_t>(stream, kGfxCmd_CreateGpuProgram);
    GfxCommandStream::WriteValue<uint32_t>(stream, kGfxCmd_CreateGpuProgram);
    stream.Submit();
    // One wake-up empties the whole queue, so both programs exist although the second command is
    // still unread.
    EXPECT_FALSE(worker.Run(stream));
    ASSERT_NE(nullptr, made[0]);
    ASSERT_NE(nullptr, made[1]);
    EXPECT_NE(made[0], made[1]);
    EXPECT_TRUE(worker.GetProgramQueue().IsEmpty());
    EXPECT_FALSE(worker.Run(stream)) << "the second wake-up finds nothing";
    // The requester frees a request, and only after it was served.
    GfxCreateGpuProgramQueue::Free(a);
    GfxCreateGpuProgramQueue::Free(b);
    real.DeleteGpuProgram(made[0]);
    real.DeleteGpuProgram(made[1]);
    worker.SetRealDevice(nullptr);
}

TEST_F(ClientShaderTests, TheThreadHoldingTheDeviceMakesProgramsWithoutACommand)
{
    // The null renderer is built through this hook, so the client gets a Metal recording device
    // behind it.
    SetGfxNullDeviceHooks({&MakeMetalRecordingDevice});
    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    device = CreateGfxDevice(GfxDeviceRenderer::kNull, 0);
    ASSERT_NE(nullptr, device);
    SetGfxDevice(device);
    // With the device held by this thread, creation and deletion go straight to the real device.
    // The unchanged write offset below proves that no wake-up was written either.
    device->AcquireThreadOwnership();
    const uint32_t start = WriteOffset();
    GpuProgramCreation creation;
    GpuProgram* program = device->CreateGpuProgram(kCodelessMetalProgram, nullptr, 0, creation);
    EXPECT_NE(nullptr, program);
    device->DeleteGpuProgram(program);
    EXPECT_EQ(start, WriteOffset());
    device->ReleaseThreadOwnership();
}

// Loading threads make and delete programs while the main thread writes commands: each request
// is served once, on the render thread, and the stream keeps its single writer.
TEST_F(ClientShaderTests, LoadingThreadsMakeProgramsWhileTheMainThreadWritesCommands)
{
    TestWatchdog watchdog("ClientShaderTests: a program request was never served");
    SetGfxNullDeviceHooks({&MakeMetalRecordingDevice});
    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    device = CreateGfxDevice(GfxDeviceRenderer::kNull, 0);
    ASSERT_NE(nullptr, device);
    SetGfxDevice(device);
    // MakeDevice was not used here, so the fixture's pointer to the recording device has to be set
    // by hand.
    recording = dynamic_cast<RecordingGfxDevice*>(GetBackendDevice());
    constexpr int kThreads = 8;
    constexpr int kProgramsPerThread = 40;
    constexpr int kViewports = 3000;
    // Each loader appends to its own vector, so no lock is needed; the vectors are read only after
    // the join.
    std::vector<GpuProgram*> made[kThreads];
    std::vector<std::thread> loaders;
    for (int t = 0; t < kThreads; ++t)
        loaders.emplace_back([t, &made, this] {
            for (int i = 0; i < kProgramsPerThread; ++i)
            {
                GpuProgramCreation creation;
                GpuProgram* program = device->CreateGpuProgram(kCodelessMetalProgram, nullptr, 0, creation);
                made[t].push_back(program);
                // Odd ones are deleted at once. The loader is not the writer thread, so the
                // deletion goes through the queue instead of the stream. Of 8 * 40 = 320 programs,
                // 160 stay alive.
                if (i % 2 == 1)
                    device->DeleteGpuProgram(program);
            }
        });
    // The width numbers the commands, so the last call in the log shows which one arrived last.
    for (int i = 0; i < kViewports; ++i)
        device->SetViewport(RectInt{0, 0, i, 1});
    for (std::thread& loader : loaders)
        loader.join();
    std::set<GpuProgram*> live;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kProgramsPerThread; ++i)
        {
            ASSERT_NE(nullptr, made[t][size_t(i)]);
            // Only the kept programs are compared: the address of a deleted one may rightly be
            // handed out again.
            if (i % 2 == 0)
                EXPECT_TRUE(live.insert(made[t][size_t(i)]).second) << "a program handed out twice";
        }
    const std::vector<std::string> calls = SyncedCalls();
    int viewports = 0;
    for (const std::string& call : calls)
        viewports += call.rfind("SetViewport", 0) == 0;
    EXPECT_EQ(kViewports, viewports);
    EXPECT_EQ("SetViewport 0 0 " + std::to_string(kViewports - 1) + " 1", calls.back());
    // This is the writer thread, so these deletions travel as stream commands.
    for (GpuProgram* program : live)
        device->DeleteGpuProgram(program);
}

// ---------------------------------------------------------------- property sheets
TEST_F(ClientShaderTests, SheetsTravelFlatOrByReferenceAndEmptyOnesNotAtAll)
{
    TestWatchdog watchdog("ClientShaderTests: a sheet never arrived");
    MakeDevice(kGfxThreadingModeThreaded);
    ShaderPropertySheet empty(kMemDefault);
    const uint32_t start = WriteOffset();
    device->SetShaderProperties(empty);
    device->SetShaderPropertiesShared(empty);
    // An empty sheet has flat size 0, and both methods return before they write an id.
    EXPECT_EQ(start, WriteOffset());

    // On the heap, because the last release frees it.
    ShaderPropertySheet* sheet = TRELM_NEW(ShaderPropertySheet, kMemDefault)(kMemDefault);
    sheet->SetFloat(5, 0, 2.5f);
    device->SetShaderProperties(*sheet);
    const uint32_t flat = WriteOffset();
    // A lower bound, since alignment may add padding between the parts.
    EXPECT_LE(start + 4 + 8 + sheet->GetFlatSize(), flat) << "id, the 8-aligned size, the flat block";
    device->SetShaderPropertiesShared(*sheet);
    EXPECT_EQ(2, sheet->GetRefCount()) << "the command holds a reference until the worker used it";
    SyncedCalls();
    // The flat and the shared form reach the device as the same call.
    EXPECT_EQ(2, recording->Count("SetShaderProperties"));
    EXPECT_EQ(1, sheet->GetRefCount());
    SharedObject::Release(sheet);
}

// A GLSL program's description leaves its stream size 0: its values still travel whole.
TEST_F(ClientShaderTests, ValuesTravelWholeWhenTheDescriptionSizesNoStream)
{
    // Keeps the fixture's other hooks and replaces only the value hook, before the device is made.
    GfxDeviceShaderHooks hooks = GetGfxDeviceShaderHooks();
    hooks.prepareValues = [](const GpuProgramParameters&, const ShaderPropertySheet&, const ShaderPropertySheet&, dynamic_array<uint8_t>& stream, GfxDisplayListPatches*) {
        stream.clear();
        for (uint8_t i = 0; i < 12; ++i)
            stream.push_back(i);
    };
    SetGfxDeviceShaderHooks(hooks);
    MakeDevice(kGfxThreadingModeThreaded);
    GpuProgramParameters unsized;
    ASSERT_EQ(0u, unsized.GetValueStreamSize());
    TestProgram glsl(kGpuProgramKindGLSL);
    TestStage stage = {&glsl, &unsized};
    const void* entries[6] = {nullptr, &stage, nullptr, nullptr, nullptr, nullptr};
    ShaderPropertySheet sheet(kMemDefault);
    const uint32_t start = WriteOffset();
    const uint32_t padding = (start + 4) % 8 == 0 ? 0 : 4;
    device->SetShadersMainThread(entries, &sheet, &sheet);
    // The size comes from the prepared array, not from the description. From offset 16 the whole
    // command takes 4 + 4 + 96 + 4 + 12 = 120 bytes.
    EXPECT_EQ(4 + padding + 96 + 4 + 12, WriteOffset() - start) << "id, padding, block, size, the 12 bytes";
    SyncedCalls();
}
