/*
 * Checks that the client gives the same results whether it forwards calls on the caller's thread
 * or writes them to a ring for a render thread. One fixed script is played in three threading
 * modes, and the recorded calls, the front device's answers and the state of the device behind are
 * compared. Other tests measure commands by how far the ring's write offset moves, and follow
 * ownership, start-up, shut-down and CPU fences. Where a render thread runs, a hand-over drains
 * the commands before their results are checked. Tests that loop over modes tear down after each
 * one, so the next starts with a new device.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestSupport.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
    // Sixteen different values counting up from base, so a shifted or swapped element shows.
    // Element 5 of TestMatrix(1) is 6.
    Matrix4x4f TestMatrix(float base)
    {
        Matrix4x4f matrix;
        for (int i = 0; i < 16; ++i)
            matrix.m_Data[i] = base + float(i);
        return matrix;
    }

    // What every mode must agree on: the calls reaching the device and the answers of the
    // device in front of the caller.
    struct ScriptResult
    {
        std::vector<std::string> calls;
        // Asked of the device in front, which for a client means its own copy of the state.
        std::vector<std::string> answers;
        // World matrix read from the recording device, to show that the value arrived and not just
        // the call.
        std::vector<float> realWorld;
        std::vector<float> realBuiltins; // the built-in values the script set, as the device behind holds them
    };

    // Built-in values the render loops set outside the matrices the device derives itself.
    constexpr int kScriptVector = 5, kScriptMatrix = 7, kScriptTexture = 2;

    // Flattens the script's built-in values to 28 floats (4 + 16 + 2 + 6), so that one vector
    // comparison covers them. Only w is taken from the clip planes, since that is where the script
    // makes them differ.
    std::vector<float> ScriptBuiltins(const GfxBuiltinState& state)
    {
        std::vector<float> values;
        const Vector4f& vector = state.vectors[kScriptVector];
        values.insert(values.end(), {vector.x, vector.y, vector.z, vector.w});
        values.insert(values.end(), state.matrices[kScriptMatrix].m_Data, state.matrices[kScriptMatrix].m_Data + 16);
        values.push_back(float(state.textures[kScriptTexture].textureID));
        values.push_back(float(state.textures[kScriptTexture].dimension));
        for (int i = 0; i < 6; ++i)
            values.push_back(state.vectors[kBuiltinVectorCameraWorldClipPlanes0 + i].w);
        return values;
    }

    // The one sequence played in each mode. It must stay deterministic, because the logs are
    // compared call by call. A value that ScriptBuiltins or Run reads back has to be set here, or
    // the comparison shows only that defaults agree.
    void RunStateScript(GfxDevice& device)
    {
        GfxBlendState blend;
        GfxBlendState otherBlend = blend;
        // One field is enough to make a second descriptor, so b3 must be a different record from
        // b1.
        otherBlend.alphaToMask = true;
        const DeviceBlendState* b1 = device.CreateBlendState(blend);
        const DeviceBlendState* b3 = device.CreateBlendState(otherBlend);
        GfxDepthState depth;
        GfxDepthState otherDepth = depth;
        otherDepth.depthWrite = false;
        const DeviceDepthState* d = device.CreateDepthState(depth);
        device.CreateDepthState(otherDepth);
        GfxStencilState stencil;
        const DeviceStencilState* s = device.CreateStencilState(stencil);
        GfxRasterState raster;
        raster.depthBias = 2;
        const DeviceRasterState* r = device.CreateRasterState(raster);
        // A device behind a client is asked once per descriptor; the direct device keeps its own.
        if (dynamic_cast<GfxDeviceClient*>(&device) != nullptr)
        {
            // Equal descriptors must give back the same record pointer. These extra creates run
            // only for a client, so the logs still match only if they never reach the device
            // behind.
            EXPECT_EQ(b1, device.CreateBlendState(blend));
            EXPECT_NE(b1, b3);
            EXPECT_EQ(d, device.CreateDepthState(depth));
            EXPECT_EQ(s, device.CreateStencilState(stencil));
            EXPECT_EQ(r, device.CreateRasterState(raster));
        }
        device.SetBlendState(b3);
        device.SetDepthState(d);
        device.SetStencilState(s, 3);
        device.SetRasterState(r);

        device.SetWorldMatrix(TestMatrix(1));
        device.SetViewMatrix(TestMatrix(20));
        device.SetProjectionMatrix(TestMatrix(40));
        device.UpdateViewProjectionMatrix();
        device.SetInvertProjectionMatrix(true);
        // Repeats the stored value on purpose: a threaded client writes no command for it.
        device.SetInvertProjectionMatrix(true);
        device.SetViewport(RectInt{1, 2, 300, 400});
        device.SetScissorRect(RectInt{5, 6, 70, 80});
        // Switches the test off but keeps the rectangle, so Run later reads "5 6 70 80" together
        // with "no scissor".
        device.DisableScissor();
        device.SetWireframe(true);
        device.SetSRGBWrite(true);
        device.SetUserBackfaceMode(true);
        device.SetForceCullMode(CullMode::Front);
        device.SetInvertCulling(true);
        device.SetInvertCulling(false);
        device.Clear(7, ColorRGBAf{0.25f, 0.5f, 0.75f, 1.0f}, 1.0f, 3);
        device.SetStencilReference(9);
        device.SetMaxFramesInFlight(3);
        device.SetStereoTarget(1, 2, 3, 4);
        // A forwarded pair keeps its place among the commands.
        GfxBufferDesc desc;
        desc.size = 16;
        GfxBuffer* buffer = device.CreateBuffer(desc);
        device.DeleteBuffer(buffer);
        // The last viewport set, so this one and not the 300 by 400 one is what GetViewport must
        // answer.
        device.SetViewport(RectInt{0, 0, 64, 32});
        device.IsShaderActive(1);
        // A frame's pacing: the present and the flushes keep their places.
        device.BeginFrame();
        device.FlushPendingWork();
        device.FlushGPU();
        device.EndFrame();
        device.PresentFrame();
        device.FinishGPU();
        // Copies, arrays and readbacks keep theirs too.
        const uint8_t slices[2 * 16] = {1, 2, 3};
        device.UploadTexture2DArray(5, slices, 16, 2, 2, 2, 4, 1, 0);
        device.CopyTexture(5, 6);
        const int32_t element[8] = {5, 0, 0, 6, 1, 0, 0, 0};
        device.CopyTextureElement(element);
        uint8_t pixel[4] = {};
        device.CaptureScreenshot(0, 0, 1, 1, pixel);
        device.ReadPixels(nullptr, 0, 0, 1, 1, 0, 0);
        device.SetGlobalDepthBias(1.5f, 2.0f);
        device.SetBuiltinVector(kScriptVector, Vector4f(1, 2, 3, 4));
        device.SetBuiltinMatrix(kScriptMatrix, TestMatrix(60));
        device.SetBuiltinTexture(kScriptTexture, 77, 3);
        Vector4f planes[6];
        // Gives the planes w values of 10 to 15, so a plane stored in the wrong slot is noticed.
        for (int i = 0; i < 6; ++i)
            planes[i] = Vector4f(0, 0, 1, float(10 + i));
        device.SetCameraWorldClipPlanes(planes);
    }

    // Text form for the answers list, for example "0 0 64 32" for the script's last viewport.
    std::string Rect(const RectInt& rect)
    {
        return std::to_string(rect.x) + " " + std::to_string(rect.y) + " " + std::to_string(rect.width) + " " + std::to_string(rect.height);
    }
}

struct ThreadedDeviceComparison : ThreadedDeviceFixture
{
    // Plays the script on a new device of the given mode and gathers what can be compared. All
    // results are copies, because the device is destroyed before they are returned.
    ScriptResult Run(GfxThreadingMode mode)
    {
        MakeDevice(mode);
        ScriptResult result;
        // An ASSERT inside MakeDevice leaves only MakeDevice, so this check keeps the script from
        // running on a null device.
        if (HasFatalFailure())
            return result;
        RunStateScript(*device);
        // Taken before the questions below, so the log ends with the script. The hand-over inside
        // also guarantees that the worker has carried out every command.
        result.calls = SyncedCalls();
        result.answers = {Rect(device->GetViewport()), Rect(device->GetScissorRect()), device->IsScissorEnabled() ? "scissor" : "no scissor",
                          device->GetWireframe() ? "wireframe" : "solid", device->GetSRGBWrite() ? "srgb" : "linear",
                          std::to_string(device->GetWorldMatrix().m_Data[5]), std::to_string(device->GetMaxFramesInFlight()),
                          device->GetBuiltinState().userBackface ? "user backface" : "front faces"};
        // The recording device is read directly here, so this thread has to own it. The matrix is
        // a reference into that device and is copied before the release.
        device->AcquireThreadOwnership();
        const Matrix4x4f& world = recording->GetWorldMatrix();
        result.realWorld.assign(world.m_Data, world.m_Data + 16);
        result.realBuiltins = ScriptBuiltins(recording->GetBuiltinState());
        device->ReleaseThreadOwnership();
        // Called by hand so that the next mode starts from nothing. The test framework calls it
        // once more after the test body, when no device is left.
        TearDown();
        return result;
    }
};

// Takes direct mode as the reference and holds both client modes against it.
TEST_F(ThreadedDeviceComparison, DirectClientAndRenderThreadGiveTheSameDeviceCalls)
{
    TestWatchdog watchdog("ThreadedDeviceComparison: the worker never answered");
    const ScriptResult direct = Run(kGfxThreadingModeDirect);
    // Two empty logs would compare equal, so an empty reference must fail here.
    ASSERT_FALSE(direct.calls.empty());
    for (GfxThreadingMode mode : {kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        const ScriptResult client = Run(mode);
        EXPECT_EQ(direct.calls, client.calls);
        EXPECT_EQ(direct.answers, client.answers);
        EXPECT_EQ(direct.realWorld, client.realWorld);
        EXPECT_EQ(direct.realBuiltins, client.realBuiltins);
    }
}

// ---------------------------------------------------------------- client cases
struct ClientTests : ThreadedDeviceFixture
{
    // Only for tests with a render thread: without one the client has no stream and this would
    // dereference null.
    ThreadedStreamBuffer& Ring() { return *Client()->GetCurrentStream(); }
    // The difference between two readings is the size in bytes of what was written between them,
    // padding included.
    uint32_t WriteOffset() { return Ring().GetWriteOffset(); }
};

// A create call returns its record at once and leaves the real creation to the worker. A repeated
// descriptor finds the first record and writes nothing.
TEST_F(ClientTests, StateRecordsAreMadeOnceAndFilledByTheWorker)
{
    MakeDevice(kGfxThreadingModeThreaded);
    GfxDepthState depth;
    const uint32_t before = WriteOffset();
    const DeviceDepthState* first = device->CreateDepthState(depth);
    const uint32_t afterFirst = WriteOffset();
    const DeviceDepthState* second = device->CreateDepthState(depth);
    EXPECT_EQ(first, second);
    // From an 8-aligned start: 4 bytes of id, 4 of padding and 8 of pointer make 16. From an
    // offset 4 past a multiple of 8 the padding would vanish and the total would be 12.
    EXPECT_EQ(16u, afterFirst - before) << "id, padding, 8-aligned record pointer";
    EXPECT_EQ(afterFirst, WriteOffset());
    // Used here for its hand-over: the count below needs the worker to have carried out the create
    // command.
    SyncedCalls();
    EXPECT_EQ(1, recording->Count("CreateDepthState"));
}

// Without a render thread there is no stream at all. The create is forwarded on this thread, so
// its count can be read straight away without a hand-over.
TEST_F(ClientTests, NotSerialisingCreatesAtOnceAndWritesNothing)
{
    MakeDevice(kGfxThreadingModeNonThreaded);
    EXPECT_EQ(nullptr, Client()->GetCurrentStream());
    GfxDepthState depth;
    device->CreateDepthState(depth);
    EXPECT_EQ(1, recording->Count("CreateDepthState"));
}

// Pins the number of bytes each command takes in the ring. The worker reads the same bytes back,
// so a changed layout needs its writer, its reader and this table changed together.
TEST_F(ClientTests, CommandsLieWhereTheLayoutPutsThem)
{
    MakeDevice(kGfxThreadingModeThreaded);
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*write)(GfxDevice& device);
        uint32_t bytes; // after an id at an 8-aligned offset
    };
    // The sizes add up from the id's 4 bytes. Clear adds 4 for the mask, 16 for the colour, 4 for
    // depth and 4 for stencil, giving 32. SetInvertCulling's single byte is padded to 4, giving 8.
    // SetStencilState needs 4 of padding before its pointer, so 4 + 4 + 8 + 4 gives 20.
    const Case cases[] = {
        {"Clear: id and a 28-byte block", [](GfxDevice& d) { d.Clear(4, ColorRGBAf{0, 0, 0, 0}, 1, 0); }, 32},
        {"SetViewport: id and a rectangle", [](GfxDevice& d) { d.SetViewport(RectInt{0, 0, 1, 1}); }, 20},
        {"SetWorldMatrix: id and 64 bytes", [](GfxDevice& d) { d.SetWorldMatrix(Matrix4x4f::identity); }, 68},
        {"SetInvertCulling: id and one byte item", [](GfxDevice& d) { d.SetInvertCulling(true); }, 8},
        {"SetStencilState: id, padding, pointer, reference", [](GfxDevice& d) { d.SetStencilState(nullptr, 1); }, 20},
        {"SetStereoTarget: id, padding, 24-byte block", [](GfxDevice& d) { d.SetStereoTarget(1, 2, 3, 4); }, 32},
        {"DisableScissor: the id alone", [](GfxDevice& d) { d.DisableScissor(); }, 4},
        {"SetBuiltinVector: id, index, 16 bytes", [](GfxDevice& d) { d.SetBuiltinVector(3, Vector4f(1, 2, 3, 4)); }, 24},
        {"SetBuiltinMatrix: id, index, 64 bytes", [](GfxDevice& d) { d.SetBuiltinMatrix(4, Matrix4x4f::identity); }, 72},
        {"SetBuiltinTexture: id and a 12-byte block", [](GfxDevice& d) { d.SetBuiltinTexture(1, 5, 2); }, 16},
        {"SetCameraWorldClipPlanes: id and six planes", [](GfxDevice& d) {
             // Six planes of 16 bytes and the id make 100. The values travel inside the command,
             // so this array may go out of scope before the worker reads them.
             const Vector4f planes[6] = {};
             d.SetCameraWorldClipPlanes(planes);
         }, 100},
        {"SetBuiltinVector past the table: nothing", [](GfxDevice& d) { d.SetBuiltinVector(kBuiltinVectorParamCount, Vector4f(1, 2, 3, 4)); }, 0},
        {"SetBuiltinMatrix below the table: nothing", [](GfxDevice& d) { d.SetBuiltinMatrix(-1, Matrix4x4f::identity); }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Padding depends on where a command starts, so each case begins on a multiple of 8.
        // DisableScissor is a 4-byte filler: after SetViewport has moved the offset from 32 to 52,
        // it brings it to 56.
        if (WriteOffset() % 8 != 0)
            device->DisableScissor();
        const uint32_t start = WriteOffset();
        c.write(*device);
        EXPECT_EQ(c.bytes, WriteOffset() - start);
    }
    // Makes the worker read everything written above. A reader that disagreed about a size would
    // take the wrong bytes for the next id.
    SyncedCalls();
}

// The OpenGL ES device sends the view and projection matrices at the draw after they changed,
// by the change mask: a pass set in between must leave the mask to it (a second camera's
// matrices were lost when the client cleared it).
TEST_F(ClientTests, APassLeavesTheMatrixChangesToTheNextDraw)
{
    TestWatchdog watchdog("ClientTests: the worker never answered");
    for (GfxThreadingMode mode : {kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        MakeDevice(mode);
        device->SetViewMatrix(TestMatrix(2));
        device->SetProjectionMatrix(TestMatrix(3));
        device->SetShadersMainThread(nullptr, nullptr, nullptr);
        device->AcquireThreadOwnership();
        EXPECT_EQ(1, recording->Count("SetShadersThreadable"));
        // Both low bits must still be set after the pass. The mask is read while this thread holds
        // the device, so the worker cannot be changing it.
        EXPECT_EQ(3u, recording->GetChangeMask() & 3u);
        device->ReleaseThreadOwnership();
        TearDown();
    }
}

// The client compares and answers from its own copy of the state, so neither a repeated value nor
// a question costs ring space or waits for the worker.
TEST_F(ClientTests, SkippedAndAnsweredOperationsWriteNothing)
{
    MakeDevice(kGfxThreadingModeThreaded);
    // Makes sure false is the stored value, so that the same call after the offset is taken is
    // certain to be a repeat.
    device->SetInvertProjectionMatrix(false); // the stored value
    device->SetScissorRect(RectInt{1, 2, 3, 4});
    const uint32_t start = WriteOffset();
    device->SetInvertProjectionMatrix(false);
    EXPECT_TRUE(device->IsScissorEnabled());
    device->GetViewport();
    EXPECT_EQ(start, WriteOffset());
    device->DisableScissor();
    EXPECT_FALSE(device->IsScissorEnabled());
    // Disabling the scissor leaves the rectangle as it was set.
    EXPECT_EQ(1, device->GetScissorRect().x);
    EXPECT_EQ(3, device->GetScissorRect().width);
}

// ---------------------------------------------------------------- hand-over and life cycle
TEST_F(ClientTests, NestedOwnershipHandsOverOnceAndTheLastReleaseHandsBack)
{
    TestWatchdog watchdog("ClientTests: a hand-over never finished");
    MakeDevice(kGfxThreadingModeThreaded);
    recording->ClearCalls(); // read while the render thread is asleep on an empty ring
    device->AcquireThreadOwnership();
    EXPECT_TRUE(IsGfxThreadOwner());
    EXPECT_FALSE(Client()->IsSerializing());
    device->AcquireThreadOwnership();
    device->ReleaseThreadOwnership();
    // The inner release only lowers the count, so the device must still belong to this thread.
    EXPECT_TRUE(IsGfxThreadOwner());
    EXPECT_EQ(1, recording->Count("ReleaseThreadOwnership")) << "the worker gave the device up once";
    EXPECT_EQ(1, recording->Count("AcquireThreadOwnership")) << "the main thread took it once";
    device->ReleaseThreadOwnership();
    EXPECT_FALSE(IsGfxThreadOwner());
    EXPECT_TRUE(Client()->IsSerializing());
    // Taken again so that the log can be read. The count of 3 is this thread's first acquire, the
    // worker's after the last release, and this one.
    device->AcquireThreadOwnership();
    EXPECT_EQ(3, recording->Count("AcquireThreadOwnership")) << "the worker took it back, then the main thread again";
    device->ReleaseThreadOwnership();
}

// With no render thread this thread owns the device all along, so acquire and release neither
// reach the device nor move the count.
TEST_F(ClientTests, OwnershipInModeOneChangesNothing)
{
    MakeDevice(kGfxThreadingModeNonThreaded);
    recording->ClearCalls();
    device->AcquireThreadOwnership();
    device->ReleaseThreadOwnership();
    EXPECT_TRUE(recording->Calls().empty());
    EXPECT_EQ(0, Client()->GetOwnershipCount());
    EXPECT_TRUE(IsGfxThreadOwner());
}

// After the stop the same client stays in use, but forwards on the calling thread. The device
// behind must survive, because later calls still go to it.
TEST_F(ClientTests, StoppingTheThreadLeavesAClientThatForwardsAndWritesNoQuit)
{
    TestWatchdog watchdog("ClientTests: the render thread never stopped");
    MakeDevice(kGfxThreadingModeThreaded);
    EXPECT_FALSE(IsGfxThreadOwner());
    StopGfxDeviceWorkerThread();
    EXPECT_TRUE(IsGfxThreadOwner());
    EXPECT_FALSE(Client()->IsThreaded());
    EXPECT_FALSE(Client()->GetWorker()->HasThread());
    EXPECT_EQ(recording, GetBackendDevice());
    // The stream object outlives the thread. Its offset is noted after the stop, so any later
    // write would show.
    const uint32_t stopped = Client()->GetCurrentStream()->GetWriteOffset();
    recording->ClearCalls();
    device->SetViewport(RectInt{0, 0, 8, 8});
    EXPECT_EQ(1, recording->Count("SetViewport")) << "forwarded at once";
    EXPECT_EQ(stopped, Client()->GetCurrentStream()->GetWriteOffset());
    // TearDown's StopGfxDeviceWorkerThread and the destruction write nothing more.
}

// The second run shows that shut-down leaves no global state that would upset another start-up.
TEST_F(ClientTests, StartUpAndShutDownTwice)
{
    for (int run = 0; run < 2; ++run)
    {
        TestWatchdog watchdog("ClientTests: start-up or shut-down hung");
        TestLogCapture log;
        MakeDevice(kGfxThreadingModeThreaded);
        ASSERT_NE(nullptr, Client());
        EXPECT_EQ(GfxDeviceRenderer::kNull, device->GetRenderer());
        // Guards the access to the first message; further messages are allowed.
        ASSERT_LE(1u, log.Count());
        EXPECT_EQ("GfxDevice: creating device client; threaded=1\n", log.Messages()[0]);
        device->SetViewport(RectInt{0, 0, 4, 4});
        TearDown();
        EXPECT_EQ(nullptr, GetBackendDevice());
        EXPECT_TRUE(IsGfxThreadOwner());
    }
}

// ---------------------------------------------------------------- CPU fences
TEST_F(ClientTests, CPUFencesPassInOrderAndWrapPastZero)
{
    TestWatchdog watchdog("ClientTests: a CPU fence never passed");
    MakeDevice(kGfxThreadingModeThreaded);
    const uint32_t first = device->InsertCPUFence();
    // The counter starts at 0 and is raised before it is returned, so 0 is never the first fence.
    EXPECT_EQ(1u, first);
    device->WaitOnCPUFence(first);
    EXPECT_TRUE(device->HasCPUFencePassed(first));

    TestLogCapture log;
    // Fence 6 was never inserted, so no command will ever pass it. The wait has to log and return,
    // since otherwise it would block for good.
    device->WaitOnCPUFence(first + 5);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("CPU fence is invalid or very old!", log.Messages()[0]);
    EXPECT_FALSE(device->HasCPUFencePassed(first + 5));
}

// Zero is left out when the counters wrap: after 0xFFFFFFFF comes 1. The client and the worker
// count separately, so both have to skip it, or the wait would look for a number the worker never
// reaches.
TEST_F(ClientTests, AFenceAfterTheLastValueIsOneOnBothSides)
{
    TestWatchdog watchdog("ClientTests: the wrapped fence never passed");
    MakeDevice(kGfxThreadingModeThreaded);
    // Sets both sides together and before any fence is inserted, so that they agree when the next
    // one wraps.
    GfxDeviceClientTestAccess::SetFenceCounters(*Client(), 0xFFFFFFFFu);
    const uint32_t fence = device->InsertCPUFence();
    EXPECT_EQ(1u, fence);
    device->WaitOnCPUFence(fence);
    EXPECT_EQ(1u, Client()->GetWorker()->GetCPUFenceCount());
}

// ---------------------------------------------------------------- desynchronised stream
TEST(GfxDeviceWorkerDeathTests, AnIdWithoutACaseEndsTheProcessNamingItAndThePreviousOne)
{
    // This style runs the test again in a new process instead of continuing from a plain fork,
    // which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The worker has no thread here: the test writes, submits and runs the stream itself.
    // DisableScissor goes first so that the message has a previous command to name, 10031. The
    // brackets are escaped because the text is a regular expression.
    EXPECT_DEATH(
        {
            // The log prints to standard output; the death test reads the error stream.
            dup2(2, 1);
            ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1024);
            RecordingGfxDevice device;
            GfxDeviceWorker worker(&stream);
            worker.SetRealDevice(&device);
            GfxCommandStream::WriteValue<uint32_t>(stream, kGfxCmd_DisableScissor);
            GfxCommandStream::WriteValue<uint32_t>(stream, 10050);
            stream.Submit();
            worker.Run(stream);
            worker.Run(stream);
            worker.SetRealDevice(nullptr);
        },
        "Gfx command not handled: 10050 \\(Last command: 10031\\)");
}

// The device behind keeps no both-eyes flag of its own: a matrix set for no particular eye
// while the client's flag is on reaches it for each eye.
TEST_F(ClientTests, AMatrixForBothEyesReachesEachEyeOfTheDeviceBehind)
{
    TestWatchdog watchdog("ClientTests: the worker never answered");
    for (GfxThreadingMode mode : {kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        MakeDevice(mode);
        device->GetStereoSupport().SetBothEyesView(true);
        // With the flag on, this fills both eyes. The second call, with the flag off, changes eye
        // 0 only.
        device->SetStereoMatrix(StereoSupport::kBothEyes, 1, TestMatrix(2));
        device->GetStereoSupport().SetBothEyesView(false);
        device->SetStereoMatrix(StereoSupport::kBothEyes, 1, TestMatrix(5));
        SyncedCalls();
        // The client's copy and the device behind must agree. Element 3 is 8 for eye 0, from
        // TestMatrix(5), and 5 for eye 1, which keeps TestMatrix(2).
        for (GfxDevice* side : {device, static_cast<GfxDevice*>(recording)})
        {
            EXPECT_EQ(TestMatrix(5).m_Data[3], side->GetStereoMatrix(0, 1).m_Data[3]);
            EXPECT_EQ(TestMatrix(2).m_Data[3], side->GetStereoMatrix(1, 1).m_Data[3]);
        }
        TearDown();
    }
}
