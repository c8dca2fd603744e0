// The client's value, naming, plug-in, statistics and readback commands against a device behind
// the render thread that logs what reaches it.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/AsyncReadbackDesc.h"
#include "Runtime/GfxDevice/threaded/GfxClientRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestSupport.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{
    // What the worker passes on, as text (written on the render thread, read after a hand-over).
    class LoggingDevice : public RecordingGfxDevice
    {
    public:
        std::vector<std::string> log;

        void SetTextureName(TextureID texture, const char* name) override { log.push_back("SetTextureName " + std::to_string(texture) + " " + name); }
        // The address of named stands for the real surface, so the text shows which pointer
        // arrived without looking into the record.
        void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override { log.push_back(std::string("SetRenderSurfaceName ") + (surface == &named ? "real" : "other") + " " + name); }
        void UpdateTextureExternal(TextureID, int, int, int, const void* data, size_t size, int) override
        {
            // The text is built from exactly size bytes, so a wrong length shows as well as a
            // wrong pointer.
            log.push_back("UpdateTextureExternal " + std::string(data == nullptr ? "null" : std::string(static_cast<const char*>(data), size)));
        }
        // The answer mixes the texture, the first number and the last one, which shows that both
        // ends of the argument list got through.
        TextureSupportPair QueryTextureSupport(TextureID texture, int a, int, int, int d) override { return {int32_t(texture) + a, d}; }
        void InsertCustomMarkerCallback(GfxPluginCallback, int event, void* data) override { log.push_back("InsertCustomMarkerCallback " + std::to_string(event) + (data == &named ? " data" : " other")); }
        void InsertCustomMarker(GfxPluginCallback, const void* parameters) override
        {
            if (parameters == nullptr)
                return log.push_back("InsertCustomMarker null");
            RenderSurfaceBase* surface = nullptr;
            // The surface pointer is expected 8 bytes into the block. It is copied out because the
            // block is plain bytes with no promise of alignment.
            memcpy(&surface, static_cast<const uint8_t*>(parameters) + 8, sizeof(surface));
            log.push_back(std::string("InsertCustomMarker ") + std::to_string(static_cast<const uint8_t*>(parameters)[0]) + (surface == &named ? " real" : surface == nullptr ? " none" : " other"));
        }
        void IssuePluginCustomTextureUpdate(GfxPluginCallback, const void* parameters) override
        {
            // Byte 47 is the last of the 48-byte block the test sends, so reading it shows that
            // the block arrived to its end.
            log.push_back("IssuePluginCustomTextureUpdate " + std::to_string(static_cast<const uint8_t*>(parameters)[47]));
        }
        void ImmediateBegin(int topology, int) override { log.push_back("ImmediateBegin " + std::to_string(topology)); }
        void ImmediateColor(float r, float, float, float) override { log.push_back("ImmediateColor " + std::to_string(int(r))); }
        void ImmediateVertex(float x, float, float) override { log.push_back("ImmediateVertex " + std::to_string(int(x))); }
        void ImmediateEnd() override { log.push_back("ImmediateEnd"); }
        // Logs the last of the 8 bytes the test passes.
        void StreamTextureCommand(int command, void* data) override { log.push_back("StreamTextureCommand " + std::to_string(command) + " " + std::to_string(static_cast<const uint8_t*>(data)[7])); }

        // Used for its address: tests pass it as the real surface or as callback data, and the log
        // tells whether that same pointer came back.
        RenderSurfaceBase named;
    };

    // A render-thread client over a LoggingDevice, and its stream's write offset.
    struct LoggedClient : ThreadedClientOver<LoggingDevice>
    {
        uint32_t WriteOffset() { return client->GetCurrentStream()->GetWriteOffset(); }
    };
}

TEST(ClientCommandTests, NamesAreCopiedWithTheirTerminatorPaddedToFour)
{
    TestWatchdog watchdog("ClientCommandTests: the worker never answered");
    LoggedClient c;
    struct Case
    {
        const char* name;
        uint32_t bytes; // after the id, the texture and the length
    };
    // With its terminator "abc" takes 4 bytes. "abcd" takes 5, raised to 8, and the empty name
    // takes 1, raised to 4.
    for (const Case& k : {Case{"abc", 4}, Case{"abcd", 8}, Case{"", 4}})
    {
        const uint32_t start = c.WriteOffset();
        std::string name = k.name;
        c.client->SetTextureName(7, name.c_str());
        // The text is overwritten before the log is read, so a command that had kept the pointer
        // could log x's.
        name.assign(name.size(), 'x'); // the caller's text may change at once
        EXPECT_EQ(12 + k.bytes, c.WriteOffset() - start) << k.name;
    }
    // A null surface is passed through and logs as other, since it is not the address of named.
    c.client->SetRenderSurfaceName(nullptr, "target");
    EXPECT_EQ((std::vector<std::string>{"SetTextureName 7 abc", "SetTextureName 7 abcd", "SetTextureName 7 ", "SetRenderSurfaceName other target"}), c.Log());
}

TEST(ClientCommandTests, PlugInRecordsAndDataReachTheDevice)
{
    TestWatchdog watchdog("ClientCommandTests: the worker never answered");
    LoggedClient c;
    c.client->UpdateTextureExternal(1, 0, 0, 0, nullptr, 0, 0);
    c.client->UpdateTextureExternal(1, 0, 0, 0, "pixels", 6, 0);
    c.client->InsertCustomMarkerCallback(nullptr, 3, &c.real.named);
    // A surface member of a client record is replaced by its real record; none stays none.
    GfxClientRenderSurface record;
    // The two fields are set by hand so that the record looks like a wrapper whose real surface is
    // already known.
    record.clientRecord = true;
    record.realSurface.store(&c.real.named);
    uint8_t marker[32] = {9};
    RenderSurfaceBase* member = &record;
    // The device must see the real address here instead of the record's, which means the pointer
    // is exchanged inside the block on its way.
    memcpy(marker + 8, &member, sizeof(member));
    c.client->InsertCustomMarker(nullptr, marker);
    // The same array is changed right after the call. The first log line still has to say 9 and
    // real, so the command must hold its own copy of the block.
    marker[0] = 4;
    member = nullptr;
    memcpy(marker + 8, &member, sizeof(member));
    c.client->InsertCustomMarker(nullptr, marker);
    // A marker without parameters has no block in which to look for a surface, and the device must
    // receive null.
    c.client->InsertCustomMarker(nullptr, nullptr);
    uint8_t update[48] = {};
    update[47] = 5;
    c.client->IssuePluginCustomTextureUpdate(nullptr, update);
    uint8_t streaming[8] = {0, 0, 0, 0, 0, 0, 0, 8};
    c.client->StreamTextureCommand(2, streaming);
    // Cleared before the log is read; the expected 8 shows that the bytes were copied at the call.
    streaming[7] = 0;
    EXPECT_EQ((std::vector<std::string>{"UpdateTextureExternal null", "UpdateTextureExternal pixels", "InsertCustomMarkerCallback 3 data",
                                        "InsertCustomMarker 9 real", "InsertCustomMarker 4 none", "InsertCustomMarker null",
                                        "IssuePluginCustomTextureUpdate 5", "StreamTextureCommand 2 8"}),
              c.Log());
    // The query returns a value, so the call has to wait for the worker's answer: 3 + 4 = 7 for
    // the first number, and the 9 handed back as it came.
    const TextureSupportPair answer = c.client->QueryTextureSupport(3, 4, 0, 0, 9);
    EXPECT_EQ(7, answer.first);
    EXPECT_EQ(9, answer.second);
}

namespace
{
    // The VR event handler's log: the logging device's, written on the render thread.
    LoggingDevice* s_VREventLog = nullptr;
    std::thread::id s_MainThread;
    void LogVREvent(int32_t event, uint64_t data)
    {
        // The thread is judged where the handler runs, so the text shows which side called it.
        s_VREventLog->log.push_back("VREvent " + std::to_string(event) + " " + std::to_string(data) +
                                    (std::this_thread::get_id() == s_MainThread ? " main" : " render"));
    }
}

// The VR event travels as a command: the handler hears it on the render thread, between the
// commands recorded before and after it; without a handler it is dropped.
TEST(ClientCommandTests, TheVREventReachesTheHandlerOnTheRenderThreadInOrder)
{
    TestWatchdog watchdog("ClientCommandTests: the worker never answered");
    LoggedClient c;
    s_VREventLog = &c.real;
    s_MainThread = std::this_thread::get_id();
    SetGfxVREventHandler(&LogVREvent);
    c.client->ImmediateBegin(1, 0);
    const uint32_t start = c.WriteOffset();
    // The data needs more than 32 bits: cut to its low half it would be logged as 878082192
    // instead of 78187493520.
    c.client->SendVREvent(9, 0x1234567890ull);
    // The id and the event take 4 bytes each and the data 8, which makes 16. The other 4 are
    // padding, needed because the command starts 4 past a multiple of 8.
    EXPECT_EQ(20u, c.WriteOffset() - start) << "the id, the event and the 64-bit data at its alignment";
    c.client->ImmediateEnd();
    const std::vector<std::string> expected{"ImmediateBegin 1", "VREvent 9 78187493520 render", "ImmediateEnd"};
    EXPECT_EQ(expected, c.Log());
    // The handler is removed after the log has been read, when the worker has already passed the
    // first event.
    SetGfxVREventHandler(nullptr);
    c.client->SendVREvent(3, 0);
    // The second event adds no line, and the log stays as it was.
    EXPECT_EQ(expected, c.Log());
    s_VREventLog = nullptr;
}

TEST(ClientCommandTests, ImmediateAttributesReachTheWorkerInCallOrder)
{
    TestWatchdog watchdog("ClientCommandTests: the worker never answered");
    LoggedClient c;
    c.client->ImmediateBegin(2, 0);
    // The values differ for each vertex, so a colour that slipped behind its vertex or was merged
    // with the next would change the list.
    for (int i = 1; i <= 3; ++i)
    {
        c.client->ImmediateColor(float(i), 0, 0, 1);
        c.client->ImmediateVertex(float(10 * i), 0, 0);
    }
    c.client->ImmediateEnd();
    EXPECT_EQ((std::vector<std::string>{"ImmediateBegin 2", "ImmediateColor 1", "ImmediateVertex 10", "ImmediateColor 2", "ImmediateVertex 20", "ImmediateColor 3",
                                        "ImmediateVertex 30", "ImmediateEnd"}),
              c.Log());
}

// ---------------------------------------------------------------- statistics
struct ClientStatsTests : ThreadedDeviceFixture
{
    // The counters belong to the real device, which the render thread uses. The main thread takes
    // ownership before writing them and gives it back so that the worker can go on.
    void SetRealDrawCalls(uint64_t count)
    {
        device->AcquireThreadOwnership();
        recording->GetFrameStatsForUpdate().drawCalls = count;
        device->ReleaseThreadOwnership();
    }
};

TEST_F(ClientStatsTests, CountersAreOneSynchronisationBehindThreadedAndCurrentOtherwise)
{
    TestWatchdog watchdog("ClientStatsTests: the worker never answered");
    MakeDevice(kGfxThreadingModeThreaded);
    SetRealDrawCalls(5);
    device->SynchronizeStats();
    EXPECT_EQ(0u, device->GetFrameStats().drawCalls) << "the worker had not synchronised yet";
    // The real count moves to 6 before the second synchronisation. The 5 read afterwards is
    // therefore the value gathered by the first one and not the current count.
    SetRealDrawCalls(6);
    device->SynchronizeStats();
    EXPECT_EQ(5u, device->GetFrameStats().drawCalls);
    TearDown();

    MakeDevice(kGfxThreadingModeNonThreaded);
    // Without a render thread there is no ownership to take, and the value is visible after one
    // synchronisation.
    recording->GetFrameStatsForUpdate().drawCalls = 5;
    device->SynchronizeStats();
    EXPECT_EQ(5u, device->GetFrameStats().drawCalls);
}

// The main thread's frame time is its own work: a wait for room in a ring the stalled render
// thread does not empty is taken off it, time it spends otherwise is not.
TEST(ClientCommandTests, TheWaitForAFullRingIsTakenOffTheMainThreadsTime)
{
    TestWatchdog watchdog("ClientCommandTests: the worker never answered");
    LoggedClient c;
    GfxDevice& device = *c.client;
    device.BeginFrameStats();
    // The sleep lasts 30 ms and the bound is 25 ms, in seconds, which leaves room for timer error.
    usleep(30000);
    device.EndFrameStats();
    EXPECT_GE(device.GetFrameStats().timeAccumulated, 0.025f) << "a sleep is no wait for the ring";

    // Uploads of nearly half the 1 MB ring each (which holds a second megabyte ahead of its
    // reader), copied into it behind a callback that holds the render thread half a second:
    // the fifth waits for room.
    const float before = device.GetFrameStats().timeAccumulated;
    // 524288 - 4096 = 520192 bytes, which is also 256 x 508 x 4, the size given to the upload.
    // Four slices take 2080768 bytes and fit in the two megabytes of 2097152; a fifth brings the
    // total to 2600960 and does not.
    std::vector<uint8_t> slice((size_t(1) << 19) - 4096);
    // The lambda captures nothing, which is what lets it convert to the plain function pointer the
    // plug-in call takes.
    const GfxPluginCallback stall = [](int, void*) { usleep(500000); };
    const auto start = std::chrono::steady_clock::now();
    device.BeginFrameStats();
    // The stall has to be in the stream ahead of the uploads, otherwise the render thread would
    // empty the ring as fast as it fills.
    device.IssuePluginCustomBlit(stall, nullptr);
    for (int i = 0; i < 5; ++i)
        device.UploadTexture2DArray(5, slice.data(), slice.size(), 256, 508, 1, 4, 1, 0);
    device.EndFrameStats();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The stall lasts 0.5 s. The bound is lower because the render thread may have begun its sleep
    // before the main thread ran out of room.
    EXPECT_GE(elapsed, 0.4) << "the uploads waited for the stalled render thread";
    // If the wait were counted, the frame time would come close to the elapsed time. At least 0.25
    // s has to be missing from it.
    EXPECT_LE(double(device.GetFrameStats().timeAccumulated - before), elapsed - 0.25);
}

TEST_F(ClientStatsTests, AnEyeAlreadyActiveWritesNothing)
{
    MakeDevice(kGfxThreadingModeThreaded);
    // The first call makes eye 1 the active one for the client; the repeat is then recognised on
    // this side, with no question to the worker.
    device->SetStereoActiveEye(1);
    const uint32_t start = Client()->GetCurrentStream()->GetWriteOffset();
    device->SetStereoActiveEye(1);
    EXPECT_EQ(start, Client()->GetCurrentStream()->GetWriteOffset());
    SyncedCalls();
    // The skipped repeat must not hide the first call, which still has to reach the real device.
    EXPECT_EQ(1, recording->GetBuiltinState().activeStereoEye);
}

// ---------------------------------------------------------------- readback
struct ClientReadbackTests : ThreadedDeviceFixture
{
    uint32_t WriteOffset() { return Client()->GetCurrentStream()->GetWriteOffset(); }
};

TEST_F(ClientReadbackTests, StatusesFollowTheLatestRequest)
{
    TestWatchdog watchdog("ClientReadbackTests: a readback never answered");
    MakeDevice(kGfxThreadingModeThreaded);
    device->AcquireThreadOwnership();
    // The latency is set on the recording device itself, so the main thread has to own the device
    // for the moment.
    recording->SetAsyncReadbackLatency(2);
    device->ReleaseThreadOwnership();
    GfxAsyncReadbackData* readback = device->CreateAsyncReadbackData();
    ASSERT_NE(nullptr, readback);

    // Never requested: nothing to poll.
    uint32_t start = WriteOffset();
    // With no request outstanding the status is settled on the client at once, and the unchanged
    // offset shows that the worker is not asked.
    device->UpdateAsyncReadbackData(readback, false);
    EXPECT_EQ(GfxAsyncReadbackData::kStatusFailed, readback->status);
    EXPECT_EQ(start, WriteOffset());

    uint8_t pixels[16] = {};
    // No source buffer is named in the request, which is why the readback ends in failure. The
    // destination is a local array, so the test must wait for the requests to finish before it
    // returns.
    AsyncReadbackDesc request;
    request.destination = pixels;
    request.width = 16;
    device->RequestAsyncReadbackBuffer(readback, request);
    // The client sets this status itself when it writes the request, before the worker has seen
    // it.
    EXPECT_EQ(GfxAsyncReadbackData::kStatusInProgress, readback->status);
    start = WriteOffset();
    // A poll that does not wait writes its command and returns with what is known so far.
    device->UpdateAsyncReadbackData(readback, false);
    EXPECT_EQ(GfxAsyncReadbackData::kStatusInProgress, readback->status) << "the status of the request is not known yet";
    EXPECT_LT(start, WriteOffset()) << "one poll written";

    // The recording device knows no buffer of that handle: the readback ends failed.
    device->UpdateAsyncReadbackData(readback, true);
    EXPECT_EQ(GfxAsyncReadbackData::kStatusFailed, readback->status) << "a waiting poll returns with the real status";

    // A second request: the first's published status is not taken for it.
    device->RequestAsyncReadbackBuffer(readback, request);
    device->UpdateAsyncReadbackData(readback, false);
    EXPECT_EQ(GfxAsyncReadbackData::kStatusInProgress, readback->status);
    // The waiting poll has to wait for the second request's own result. The status left by the
    // first one is also failed, so the in-progress check before this line is what tells the two
    // apart.
    device->UpdateAsyncReadbackData(readback, true);
    EXPECT_EQ(GfxAsyncReadbackData::kStatusFailed, readback->status);
    device->DeleteAsyncReadbackData(readback);
    // Lets the worker carry out the deletion before the fixture is taken down.
    SyncedCalls();
}

TEST_F(ClientReadbackTests, SynchronousReadbacksAnswerWithTheDevice)
{
    TestWatchdog watchdog("ClientReadbackTests: a readback never answered");
    MakeDevice(kGfxThreadingModeThreaded);
    EXPECT_FALSE(device->ReadPixels(nullptr, 1, 2, 3, 4, 5, 6)) << "the recording device reads nothing";
    uint8_t out[4] = {};
    // The result goes to a local array, so the device must be done writing when the call returns.
    device->CaptureScreenshot(0, 0, 1, 1, out);
    // The counts are read without a synchronisation in between, which works because both calls
    // waited for the device.
    EXPECT_EQ(1, recording->Count("ReadPixels"));
    EXPECT_EQ(1, recording->Count("CaptureScreenshot"));
}

// ---------------------------------------------------------------- surface wrappers
TEST_F(ClientStatsTests, AWrapperStandsForItsRealRecordAndIsFreedOnce)
{
    MakeDevice(kGfxThreadingModeThreaded);
    // The real record lives on the test's stack and outlasts the wrapper, which refers to it
    // without owning it.
    RenderSurfaceBase real;
    real.width = 32;
    real.colorSurface = false;
    RenderSurfaceBase* wrapper = device->CreateSurfaceWrapper();
    ASSERT_NE(nullptr, wrapper);
    EXPECT_TRUE(wrapper->clientRecord);
    // A wrapper exists before its real surface is known, and until then it resolves to null.
    EXPECT_EQ(nullptr, RealSurfaceOf(wrapper));
    // Initialising stores the link to the real record and copies its description, so the width and
    // the colour flag can be read from the wrapper itself. The checks follow with no
    // synchronisation, so this has to be complete when the call returns.
    device->InitSurfaceWrapper(wrapper, &real, 7);
    EXPECT_EQ(&real, RealSurfaceOf(wrapper));
    EXPECT_EQ(32, wrapper->width);
    EXPECT_FALSE(wrapper->colorSurface);
    EXPECT_EQ(7, static_cast<GfxClientRenderSurface*>(wrapper)->value);
    // The pointer is taken by reference and set to null, which keeps the caller from releasing the
    // same wrapper again.
    device->ReleaseSurfaceWrapper(wrapper);
    EXPECT_EQ(nullptr, wrapper);
}
