/*
 * Runs the upload manager end to end on real scratch files, with the test thread playing the
 * render thread and a null device that the upload callback ignores. A request carries a pointer to
 * a Client through its callbacks: the read callback records the result and may start a job on the
 * bytes, then the upload callback copies them out and answers from a script. Tests drive this with
 * TimeSlicedUpdate or WaitForFence and compare call counts, bytes and fence states. A Client must
 * outlive its request, since the callbacks write through the raw pointer.
 */
#include "Runtime/Graphics/AsyncUpload/AsyncUploadManager.h"

#include "Runtime/Jobs/Jobs.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"
#include "Runtime/Threads/ThreadsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // What one request saw. The upload answers come from a script: one answer per call, then 0.
    struct Client
    {
        // Atomic because ReadDone runs on the read thread while the test thread polls this count.
        // The atomics also make Client neither copyable nor movable, so tests needing many of them
        // hold unique_ptrs.
        std::atomic<int> readDoneCalls{0};
        // -1 means the read callback has not run, which keeps that state distinct from a failure
        // (0) and a success (1).
        std::atomic<int> readSuccess{-1};
        std::atomic<int> uploadCalls{0};
        std::vector<int> answers;
        std::string uploaded;
        // Filled in only when manager is set. It is sampled inside the upload call because the
        // ring can be gone once the request has completed.
        uint32_t ringCapacityAtUpload = 0;
        AsyncUploadManager* manager = nullptr;
        // Post-processing: a job that upper-cases the bytes before the upload.
        bool postProcess = false;
        std::atomic<bool> postProcessed{false};
        // The job's own copy of the arguments, written before the job is scheduled.
        AsyncUploadCallbackArgs jobArgs{};
        int id = -1;
    };

    // The ids of the upload calls, in call order, while a test collects them.
    std::vector<int>* s_UploadOrder = nullptr;

    // Changes the bytes in place in the ring block, so the later upload sees the result. Only the
    // read bytes are touched, not the extra room behind them, and digits pass through: "9ab"
    // becomes "9AB".
    void UpperCaseJob(void* userData)
    {
        Client& client = *static_cast<Client*>(userData);
        char* bytes = static_cast<char*>(client.jobArgs.buffer);
        for (int i = 0; i < client.jobArgs.readSize; ++i)
            if (bytes[i] >= 'a' && bytes[i] <= 'z')
                bytes[i] = char(bytes[i] - 'a' + 'A');
        client.postProcessed = true;
    }

    // The returned fence is what holds the upload back until the job has finished. A failed read,
    // or a client without post-processing, returns an empty fence, so there is nothing to wait
    // for.
    JobFence ReadDone(int success, const AsyncUploadCallbackArgs* args)
    {
        Client& client = *static_cast<Client*>(args->userData);
        // Stored before the count goes up, so a thread that sees readDoneCalls reach 1 also sees
        // the result.
        client.readSuccess = success;
        ++client.readDoneCalls;
        if (success == 0 || !client.postProcess)
            return JobFence();
        // The job may run after this function has returned, so it reads a copy instead of the
        // caller's struct.
        client.jobArgs = *args;
        return ScheduleJobGetFence(&UpperCaseJob, &client);
    }

    int Upload(GfxDevice*, const AsyncUploadCallbackArgs* args)
    {
        Client& client = *static_cast<Client*>(args->userData);
        // The count before the increment is the index into the script. With two
        // kAsyncUploadCallAgain answers, calls 0 and 1 return them and call 2 is past the end and
        // returns done, which makes three calls in total.
        const int call = client.uploadCalls++;
        // The list needs no lock, because upload callbacks run on the thread that drives the
        // updates.
        if (s_UploadOrder != nullptr)
            s_UploadOrder->push_back(client.id);
        // Assigns instead of appending, so a repeated call leaves one copy of the bytes. The copy
        // is needed because the ring block does not outlive the request.
        client.uploaded.assign(static_cast<const char*>(args->buffer), size_t(args->readSize));
        if (client.manager != nullptr)
            client.ringCapacityAtUpload = client.manager->GetRingCapacity();
        return call < int(client.answers.size()) ? client.answers[size_t(call)] : kAsyncUploadDone;
    }

    // Stores the address of client, not a copy, so the client has to stay in place until its
    // handle is done.
    AsyncUploadCallbacks CallbacksFor(Client& client)
    {
        AsyncUploadCallbacks callbacks;
        callbacks.readDone = &ReadDone;
        callbacks.upload = &Upload;
        callbacks.userData = &client;
        return callbacks;
    }

    // A 1 MB ring (1 << 20 bytes) that is kept while empty; the oversized test relies on both
    // values.
    const AsyncUploadSettings kSettings{1, true};
}

class AsyncUploadManagerTests : public FileSystemTest
{
protected:
    // The read manager has to exist before the upload manager can issue reads, and TearDown undoes
    // the two in the opposite order, so that reads still in flight can finish.
    void SetUp() override
    {
        FileSystemTest::SetUp();
        CreateAsyncReadManager();
        m_Scratch.Write("data", "0123456789abcdefghijklmnopqrstuv");
        m_Path = (m_Scratch / "data").c_str();
        m_Manager = std::make_unique<AsyncUploadManager>();
    }
    void TearDown() override
    {
        m_Manager.reset();
        DestroyAsyncReadManager();
        FileSystemTest::TearDown();
    }

    // Runs time-sliced updates until the handle is done (bounded).
    bool UpdateUntilDone(const AsyncUploadHandle& handle, int timeSliceMs = 50)
    {
        // One update is rarely enough: the first may only schedule the read, and a later one
        // uploads once the bytes and any job are ready. Each poll therefore runs another update.
        return WaitUntil([&] {
            m_Manager->TimeSlicedUpdate(nullptr, timeSliceMs, &kSettings);
            return m_Manager->IsFenceDone(handle);
        });
    }

    // Kept as a member because a queued request holds only the pointer until its read is
    // scheduled.
    std::string m_Path;
    std::unique_ptr<AsyncUploadManager> m_Manager;
    TestWatchdog m_Watchdog{"AsyncUploadManagerTests"};
};

TEST_F(AsyncUploadManagerTests, RequestsQueuedBeforeTheFirstUpdateAreNotRead)
{
    Client client;
    const AsyncUploadHandle handle = m_Manager->QueueUploadRequest(m_Path.c_str(), 4, 8, 0, CallbacksFor(client));
    // Gives the read thread a chance to run, so that the zero count below means the read was
    // withheld and not merely late. The settings that allow reading arrive with the first update.
    LetOtherThreadsRun();
    EXPECT_EQ(client.readDoneCalls, 0);
    EXPECT_EQ(m_Manager->GetPendingCount(), 1);
    EXPECT_FALSE(m_Manager->IsFenceDone(handle));

    ASSERT_TRUE(UpdateUntilDone(handle));
    EXPECT_EQ(client.readSuccess, 1);
    EXPECT_EQ(client.uploadCalls, 1);
    EXPECT_EQ(client.uploaded, "456789ab");
    // The read thread counts the read off after handing the bytes on.
    EXPECT_TRUE(WaitUntil([&] { return m_Manager->GetPendingCount() == 0; }));
}

TEST_F(AsyncUploadManagerTests, ZeroTimeSliceUploadsNothingButTheForcedWaitCompletes)
{
    Client client;
    const AsyncUploadHandle handle = m_Manager->QueueUploadRequest(m_Path.c_str(), 0, 4, 0, CallbacksFor(client));
    // A zero slice still schedules the read; it only forbids uploading.
    m_Manager->TimeSlicedUpdate(nullptr, 0, &kSettings);
    ASSERT_TRUE(WaitUntil([&] { return client.readDoneCalls == 1; }));
    // Repeated so that the request has time to become ready and is still not uploaded.
    for (int i = 0; i < 5; ++i)
        m_Manager->TimeSlicedUpdate(nullptr, 0, &kSettings);
    EXPECT_EQ(client.uploadCalls, 0);
    EXPECT_FALSE(m_Manager->IsFenceDone(handle));

    m_Manager->WaitForFence(nullptr, handle, &kSettings, false);
    EXPECT_TRUE(m_Manager->IsFenceDone(handle));
    EXPECT_EQ(client.uploaded, "0123");
}

TEST_F(AsyncUploadManagerTests, ForcedWaitFromTheStartReadsPostProcessesAndUploads)
{
    Client client;
    client.postProcess = true;
    const AsyncUploadHandle handle = m_Manager->QueueUploadRequest(m_Path.c_str(), 10, 6, 0, CallbacksFor(client));
    // No update has run before this, so the wait itself must bring the settings, schedule the
    // read, wait for the job and upload. Offset 10 is where the letters start.
    m_Manager->WaitForFence(nullptr, handle, &kSettings, false);
    EXPECT_TRUE(client.postProcessed);
    EXPECT_EQ(client.uploaded, "ABCDEF");
}

TEST_F(AsyncUploadManagerTests, FailedReadCompletesTheHandleWithoutUpload)
{
    Client client;
    const std::string missing = (m_Scratch / "missing").c_str();
    // The handle must complete although nothing is uploaded; otherwise the forced wait below would
    // never return.
    const AsyncUploadHandle handle = m_Manager->QueueUploadRequest(missing.c_str(), 0, 4, 0, CallbacksFor(client));
    m_Manager->WaitForFence(nullptr, handle, &kSettings, false);
    EXPECT_EQ(client.readDoneCalls, 1);
    EXPECT_EQ(client.readSuccess, 0);
    EXPECT_EQ(client.uploadCalls, 0);

    // A read past the end of the file fails the same way.
    Client past;
    // The file has 32 bytes and the range ends at 30 + 8 = 38. The two bytes that do exist are not
    // delivered as a partial success.
    const AsyncUploadHandle pastHandle = m_Manager->QueueUploadRequest(m_Path.c_str(), 30, 8, 0, CallbacksFor(past));
    m_Manager->WaitForFence(nullptr, pastHandle, &kSettings, false);
    EXPECT_EQ(past.readSuccess, 0);
    EXPECT_EQ(past.uploadCalls, 0);
}

TEST_F(AsyncUploadManagerTests, CallAgainRunsInTheSameSliceRetryLaterWaitsForTheNextUpdate)
{
    Client again;
    again.answers = {kAsyncUploadCallAgain, kAsyncUploadCallAgain};
    const AsyncUploadHandle againHandle = m_Manager->QueueUploadRequest(m_Path.c_str(), 0, 4, 0, CallbacksFor(again));
    Client later;
    later.answers = {kAsyncUploadRetryLater};
    const AsyncUploadHandle laterHandle = m_Manager->QueueUploadRequest(m_Path.c_str(), 4, 4, 0, CallbacksFor(later));
    // Starts both reads without using up any scripted answer, so the upload counts below start
    // from zero.
    m_Manager->TimeSlicedUpdate(nullptr, 0, &kSettings);
    ASSERT_TRUE(WaitUntil([&] { return again.readDoneCalls == 1 && later.readDoneCalls == 1; }));

    // The slice is far longer than the work, so what ends the update is the answers and not the
    // clock: one request is called three times in a row, the other once.
    m_Manager->TimeSlicedUpdate(nullptr, 1000, &kSettings);
    EXPECT_EQ(again.uploadCalls, 3);
    EXPECT_TRUE(m_Manager->IsFenceDone(againHandle));
    EXPECT_EQ(later.uploadCalls, 1);
    EXPECT_FALSE(m_Manager->IsFenceDone(laterHandle));

    m_Manager->TimeSlicedUpdate(nullptr, 1000, &kSettings);
    EXPECT_EQ(later.uploadCalls, 2);
    EXPECT_TRUE(m_Manager->IsFenceDone(laterHandle));
}

TEST_F(AsyncUploadManagerTests, OversizedRequestWaitsForAnEmptyRingThenGetsOneOfItsSizePlusHeader)
{
    const uint32_t bigSize = (1u << 20) + 4096; // above the configured 1 MB
    m_Scratch.Write("big", std::string(bigSize, 'x'));
    const std::string bigPath = (m_Scratch / "big").c_str();

    // A small request keeps a live block in the configured ring.
    Client small;
    // Three retries keep the block alive across several updates. The 1000 ms update below uses the
    // first, UpdateUntilDone the other two, and the fourth call completes the request and frees
    // the ring for the big one.
    small.answers = {kAsyncUploadRetryLater, kAsyncUploadRetryLater, kAsyncUploadRetryLater};
    const AsyncUploadHandle smallHandle = m_Manager->QueueUploadRequest(m_Path.c_str(), 0, 4, 0, CallbacksFor(small));
    m_Manager->TimeSlicedUpdate(nullptr, 0, &kSettings);
    ASSERT_TRUE(WaitUntil([&] { return small.readDoneCalls == 1; }));
    EXPECT_EQ(m_Manager->GetRingCapacity(), 1u << 20);

    Client big;
    big.manager = m_Manager.get();
    const AsyncUploadHandle bigHandle = m_Manager->QueueUploadRequest(bigPath.c_str(), 0, bigSize, 0, CallbacksFor(big));
    m_Manager->TimeSlicedUpdate(nullptr, 1000, &kSettings); // small retries; big stays held
    LetOtherThreadsRun();
    EXPECT_EQ(big.readDoneCalls, 0);
    // A request counts as pending until its read is finished, not its upload. The small one has
    // been read and no longer counts, so the 1 is the held big request.
    EXPECT_EQ(m_Manager->GetPendingCount(), 1);

    ASSERT_TRUE(UpdateUntilDone(smallHandle));
    ASSERT_TRUE(UpdateUntilDone(bigHandle));
    // The ring is made to fit: 1052672 bytes for the request plus 8 for the block's header.
    EXPECT_EQ(big.ringCapacityAtUpload, bigSize + 8);
    EXPECT_EQ(big.uploaded.size(), bigSize);
    // Persistent, but not of the configured size: released once empty.
    m_Manager->TimeSlicedUpdate(nullptr, 0, &kSettings);
    EXPECT_EQ(m_Manager->GetRingCapacity(), 0u);
}

TEST_F(AsyncUploadManagerTests, ExtraRoomFollowsTheReadBytes)
{
    Client client;
    struct Seen
    {
        ptrdiff_t offset = -1;
        int size = 0;
    };
    // Static so that the lambda can reach it without a capture, which a conversion to a plain
    // function pointer requires.
    static Seen seen;
    AsyncUploadCallbacks callbacks = CallbacksFor(client);
    callbacks.readDone = [](int success, const AsyncUploadCallbackArgs* args) {
        seen.offset = static_cast<char*>(args->extraBuffer) - static_cast<char*>(args->buffer);
        seen.size = args->extraSize;
        return ReadDone(success, args);
    };
    // Six bytes are read and ten more reserved, so the extra room must start at offset 6 of the
    // same block.
    const AsyncUploadHandle handle = m_Manager->QueueUploadRequest(m_Path.c_str(), 0, 6, 10, callbacks);
    ASSERT_TRUE(UpdateUntilDone(handle));
    EXPECT_EQ(seen.offset, 6);
    EXPECT_EQ(seen.size, 10);
}

TEST_F(AsyncUploadManagerTests, ManyThreadsQueueWhileTheRenderThreadUploads)
{
    constexpr int kThreads = 3;
    constexpr int kPerThread = 60;
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < kThreads * kPerThread; ++i)
    {
        clients.push_back(std::make_unique<Client>());
        clients.back()->postProcess = (i % 2) == 0;
        // These requests take three upload calls, the last in a later update than the first two,
        // so retried requests mix with fresh ones.
        if (i % 5 == 0)
            clients.back()->answers = {kAsyncUploadCallAgain, kAsyncUploadRetryLater};
    }
    // Sized before the threads start, so each thread writes its own elements and nothing
    // reallocates under the others.
    std::vector<AsyncUploadHandle> handles(clients.size());
    std::atomic<int> queued{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
            {
                const int index = t * kPerThread + i;
                handles[size_t(index)] = m_Manager->QueueUploadRequest(m_Path.c_str(), uint32_t(index % 16), 8, 4, CallbacksFor(*clients[size_t(index)]));
                // Raised after the handle is stored, so seeing the full count means that all
                // handles can be read.
                ++queued;
            }
        });
    const bool finished = WaitUntil([&] {
        m_Manager->TimeSlicedUpdate(nullptr, 1, &kSettings);
        // Must come before the fence checks: a default handle counts as done, so slots not yet
        // filled would otherwise end the loop too early.
        if (queued != int(clients.size()))
            return false;
        for (const AsyncUploadHandle& handle : handles)
            if (!m_Manager->IsFenceDone(handle))
                return false;
        return true;
    }, std::chrono::seconds(60));
    // Joined before the assertion, because a failed ASSERT returns at once and destroying a
    // joinable std::thread terminates the process.
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(finished);

    const std::string data = "0123456789abcdefghijklmnopqrstuv";
    for (size_t i = 0; i < clients.size(); ++i)
    {
        std::string expected = data.substr(i % 16, 8);
        if (clients[i]->postProcess)
            for (char& c : expected)
                c = char(std::toupper(c));
        EXPECT_EQ(clients[i]->uploaded, expected) << "request " << i;
    }
}

TEST_F(AsyncUploadManagerTests, ReusedRecordsKeepEarlierHandlesDone)
{
    Client first;
    const AsyncUploadHandle firstHandle = m_Manager->QueueUploadRequest(m_Path.c_str(), 0, 4, 0, CallbacksFor(first));
    ASSERT_TRUE(UpdateUntilDone(firstHandle));
    std::vector<std::unique_ptr<Client>> later;
    std::vector<AsyncUploadHandle> handles;
    // One more than the preallocated records, queued with no update in between so that none is
    // given back. The free list must therefore hand out the first request's record again.
    for (int i = 0; i < AsyncUploadManager::kPreallocatedRecords + 1; ++i)
    {
        later.push_back(std::make_unique<Client>());
        later.back()->answers = {kAsyncUploadRetryLater};
        handles.push_back(m_Manager->QueueUploadRequest(m_Path.c_str(), 0, 4, 0, CallbacksFor(*later.back())));
    }
    // One of these reuses the first record: the first handle must stay done.
    EXPECT_TRUE(m_Manager->IsFenceDone(firstHandle));
    EXPECT_TRUE(m_Manager->IsFenceDone(AsyncUploadHandle()));
    for (const AsyncUploadHandle& handle : handles)
        ASSERT_TRUE(UpdateUntilDone(handle));
}

// A ring size the allocator cannot make sizes the ring to the request; a request no ring can hold
// fails as a failed read does instead of waiting for ever (a forced wait on it would hang).
TEST_F(AsyncUploadManagerTests, RingsThatCannotBeMadeNeverHoldARequestForEver)
{
    const AsyncUploadSettings huge{5000, true}; // 5000 MB: past the allocator's 32 bits
    Client client;
    client.manager = m_Manager.get();
    const AsyncUploadHandle handle = m_Manager->QueueUploadRequest(m_Path.c_str(), 10, 6, 0, CallbacksFor(client));
    // 5000 MB is 5242880000 bytes, above the 32-bit limit of 4294967295. The request must still go
    // through, in a ring sized for it alone: 6 + 8 = 14 bytes, rounded up to 16.
    m_Manager->WaitForFence(nullptr, handle, &huge, false);
    EXPECT_EQ("abcdef", client.uploaded);
    EXPECT_EQ(6u + 8u + 2u, client.ringCapacityAtUpload); // the request and its header, in words

    struct Row
    {
        uint32_t readSize, extraSize;
    };
    // The first row's sum is 0x100000010, which would wrap to 16 in 32 bits. The second fits by
    // itself but not with the 8-byte header. The third fits even with the header (0xFFFFFF08) and
    // must fail all the same.
    for (const Row& row : {Row{0xFFFFFFF0u, 0x20u}, Row{0xFFFFFFFFu, 0u}, Row{0xFFFFFF00u, 0u}})
    {
        SCOPED_TRACE(std::to_string(row.readSize) + " + " + std::to_string(row.extraSize));
        Client unreadable;
        const AsyncUploadHandle big = m_Manager->QueueUploadRequest(m_Path.c_str(), 0, row.readSize, row.extraSize, CallbacksFor(unreadable));
        m_Manager->WaitForFence(nullptr, big, &kSettings, false);
        EXPECT_EQ(1, unreadable.readDoneCalls.load());
        EXPECT_EQ(0, unreadable.readSuccess.load());
        EXPECT_EQ(0, unreadable.uploadCalls.load());
        // The first request's read is counted off after its bytes were handed on.
        EXPECT_TRUE(WaitUntil([&] { return m_Manager->GetPendingCount() == 0; }));
    }
}

// Deterministic: an update uploads every request queued before it, in queue order, however the
// reads and their post-processing jobs interleave (more requests than read slots, some
// post-processed); an upload asking to be called again is called after the others; a request
// queued after the update waits for the next one, and a zero slice uploads nothing.
TEST_F(AsyncUploadManagerTests, DeterministicUpdatesUploadAllQueuedBeforeThemInQueueOrder)
{
    // The mode is static and applies to every manager, so the destructor restores it however the
    // test ends. It also drops the pointer to the local order list, which later tests must not
    // write to.
    struct Deterministic
    {
        Deterministic() { AsyncUploadManager::SetDeterministic(true); }
        ~Deterministic()
        {
            AsyncUploadManager::SetDeterministic(false);
            s_UploadOrder = nullptr;
        }
    } deterministic;
    std::vector<int> order;
    s_UploadOrder = &order;
    // 32 slots plus 8 makes 40 requests, so a single update has to reuse slots while it waits for
    // the reads.
    const int count = AsyncUploadManager::kReadSlotCount + 8;
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<AsyncUploadHandle> handles;
    for (int i = 0; i < count; ++i)
    {
        clients.push_back(std::make_unique<Client>());
        clients.back()->id = i;
        clients.back()->postProcess = i % 3 == 0;
        if (i == 5)
            clients.back()->answers = {kAsyncUploadCallAgain};
        handles.push_back(m_Manager->QueueUploadRequest(m_Path.c_str(), uint32_t(i % 28), 4, 0, CallbacksFor(*clients.back())));
    }
    // Only the slice being non-zero matters here; all 40 requests are uploaded even if that takes
    // longer than 2 ms.
    m_Manager->TimeSlicedUpdate(nullptr, 2, &kSettings);
    std::vector<int> expected;
    for (int i = 0; i < count; ++i)
        expected.push_back(i);
    // Request 5 asks to be called again, and its second call comes after the first calls of all
    // the others, giving 0 to 39 and then 5.
    expected.push_back(5);
    EXPECT_EQ(expected, order);
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(m_Manager->IsFenceDone(handles[size_t(i)])) << i;
    // Offset 12 holds "cdef", and 12 is a multiple of 3, so the job upper-cased it. Request 13 has
    // no job and stays lower-case.
    EXPECT_EQ("CDEF", clients[12]->uploaded);
    EXPECT_EQ("defg", clients[13]->uploaded);

    Client late;
    late.id = 99;
    const AsyncUploadHandle lateHandle = m_Manager->QueueUploadRequest(m_Path.c_str(), 0, 4, 0, CallbacksFor(late));
    m_Manager->TimeSlicedUpdate(nullptr, 0, &kSettings);
    EXPECT_FALSE(m_Manager->IsFenceDone(lateHandle));
    // A single update with no polling must be enough, because in this mode it waits for the read
    // itself.
    m_Manager->TimeSlicedUpdate(nullptr, 2, &kSettings);
    EXPECT_TRUE(m_Manager->IsFenceDone(lateHandle));
    EXPECT_EQ("0123", late.uploaded);
}
