/*
 * Exercises the download hooks directly and then through AudioClip, both over TestStream, an
 * in-memory download the tests fill, complete or fail at chosen moments. The hook tests follow one
 * handle through open, short reads, seeks and close, then the error paths. The clip tests feed in
 * the bytes of a real WAV file and count stream references to see when a clip lets its download
 * go. Streams live on the test's stack, so handles and clips must be finished with before their
 * stream leaves scope.
 */
#include "Modules/Audio/Public/clip/StreamFileCallbacks.h"

#include "Runtime/Interfaces/IWWWStream.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
    // A download filled by the test (or its thread): bytes appended, the size learnt, an error.
    class TestStream : public IWWWStream
    {
    public:
        // Only counts: the object is never deleted here, and the tests read the count to see who
        // still holds the stream.
        void Retain() override { ++references; }
        void Release() override { --references; }
        bool HasError() const override { return m_Error; }
        bool IsDone() const override { return m_SizeKnown && m_Data.size() == m_Total; }
        void Lock() override { m_Lock.lock(); }
        void Unlock() override { m_Lock.unlock(); }
        const uint8_t* GetData() const override { return m_Data.data(); }
        uint32_t GetDownloadedBytes() const override { return uint32_t(m_Data.size()); }
        bool IsTotalSizeKnown() const override { return m_SizeKnown; }
        uint32_t GetTotalSize() const override { return m_Total; }
        // The fixed quarter for an unknown total is what shows up as 25.00% in the expected
        // timeout warning.
        float GetProgress() const override { return m_Total != 0 ? float(m_Data.size()) / float(m_Total) : 0.25f; }
        bool AreHeadersComplete() const override { return m_Headers; }
        void WaitForProgress(double seconds) override
        {
            std::unique_lock<std::recursive_mutex> guard(m_Lock);
            // Counted under the lock, which is held until wait_for releases it. A thread that sees
            // the count in AwaitReader therefore knows the reader is already waiting, and its
            // notification cannot be missed.
            ++waits;
            const size_t seen = m_Data.size();
            // Wakes for new bytes, an error or a known size, and returns at once if one of the
            // last two already holds.
            m_Changed.wait_for(guard, std::chrono::duration<double>(seconds), [&] { return m_Data.size() != seen || m_Error || m_SizeKnown; });
        }

        void Append(const std::vector<uint8_t>& bytes)
        {
            std::lock_guard<std::recursive_mutex> guard(m_Lock);
            m_Data.insert(m_Data.end(), bytes.begin(), bytes.end());
            m_Changed.notify_all();
        }
        void SetTotal(uint32_t total)
        {
            std::lock_guard<std::recursive_mutex> guard(m_Lock);
            m_Total = total;
            m_SizeKnown = true;
            m_Changed.notify_all();
        }
        // Until a reader waits on the stream (the watchdog bounds it): what a thread fills
        // after then is sure to be waited for, however late the reader came.
        void AwaitReader()
        {
            for (;;)
            {
                {
                    // The lock is dropped before the sleep; holding it would keep the awaited
                    // reader out of WaitForProgress.
                    std::lock_guard<std::recursive_mutex> guard(m_Lock);
                    if (waits > 0)
                        return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        void Fail()
        {
            std::lock_guard<std::recursive_mutex> guard(m_Lock);
            m_Error = true;
            m_Changed.notify_all();
        }

        int waits = 0;
        std::atomic<int> references { 0 };
        bool m_Headers = false;

    private:
        // Recursive, so a thread that already holds the stream through Lock can call the members
        // that lock it again. That in turn calls for condition_variable_any, as the plain
        // condition variable accepts just std::mutex.
        std::recursive_mutex m_Lock;
        std::condition_variable_any m_Changed;
        std::vector<uint8_t> m_Data;
        uint32_t m_Total = 0;
        bool m_SizeKnown = false;
        bool m_Error = false;
    };

    using namespace StreamFileCallbacks;
}

TEST(StreamFileCallbacksTests, ReadsFollowTheDownloadAndEndAtItsSize)
{
    TestWatchdog watchdog("stream reads");
    TestStream stream;
    std::thread filler([&] {
        stream.AwaitReader();
        // The size alone is enough for Open to return, possibly before the three bytes are
        // appended.
        stream.SetTotal(8);
        stream.Append({ 1, 2, 3 });
    });
    uint32_t size = 0;
    void* handle = nullptr;
    ASSERT_EQ(AudioKit::ResultOk, Open("any label", &size, &handle, &stream)); // waits for the size
    // The join makes sure the three bytes are there before the first read counts them.
    filler.join();
    EXPECT_EQ(8u, size);
    EXPECT_GE(stream.waits, 1) << "waited on the stream, not polled past it";

    uint8_t buffer[16] = {};
    uint32_t got = 0;
    // Asks for 16 of the 8 announced bytes and gets the 3 that have arrived, which leaves the
    // position at 3.
    ASSERT_EQ(AudioKit::ResultOk, Read(handle, buffer, 16, &got, &stream));
    EXPECT_EQ(3u, got);
    EXPECT_EQ(3, buffer[2]);
    EXPECT_EQ(AudioKit::ResultNotReady, Read(handle, buffer, 16, &got, &stream)) << "short: the kit asks again";
    EXPECT_EQ(kSeekFailed, Seek(handle, 0, &stream)) << "not complete";
    stream.Append({ 4, 5, 6, 7, 8 });
    // Continues at position 3, so the two bytes are 4 and 5; the read after it takes the remaining
    // 6, 7 and 8.
    ASSERT_EQ(AudioKit::ResultOk, Read(handle, buffer, 2, &got, &stream));
    EXPECT_EQ(2u, got);
    EXPECT_EQ(5, buffer[1]);
    ASSERT_EQ(AudioKit::ResultOk, Read(handle, buffer, 16, &got, &stream));
    EXPECT_EQ(3u, got);
    // The position now equals the size, so this is the end and no longer "not ready".
    EXPECT_EQ(AudioKit::ResultFileEndOfData, Read(handle, buffer, 16, &got, &stream));
    EXPECT_EQ(AudioKit::ResultFileEndOfData, Seek(handle, 9, &stream));
    // The complete download allows seeking back, even after the end was reported. Position 6
    // leaves the bytes 7 and 8.
    ASSERT_EQ(AudioKit::ResultOk, Seek(handle, 6, &stream));
    ASSERT_EQ(AudioKit::ResultOk, Read(handle, buffer, 16, &got, &stream));
    EXPECT_EQ(2u, got);
    EXPECT_EQ(7, buffer[0]);
    EXPECT_EQ(AudioKit::ResultOk, Close(handle, &stream));
}

TEST(StreamFileCallbacksTests, ErrorsNullHandlesAndTheTimeLimit)
{
    TestWatchdog watchdog("stream errors");
    uint8_t buffer[4];
    uint32_t got = 0, size = 0;
    void* handle = nullptr;
    EXPECT_EQ(AudioKit::ResultInvalidParam, Close(nullptr, nullptr));
    EXPECT_EQ(AudioKit::ResultInvalidParam, Read(nullptr, buffer, 4, &got, nullptr));
    EXPECT_EQ(AudioKit::ResultInvalidParam, Seek(nullptr, 0, nullptr));
    {
        // A forged name is only text: without the stream as user data nothing is opened.
        TestLogCapture log;
        TestStream stream;
        char forged[32];
        std::snprintf(forged, sizeof(forged), "0x%p", static_cast<void*>(&stream));
        EXPECT_EQ(AudioKit::ResultInvalidParam, Open(forged, &size, &handle, nullptr));
        // Exactly one message is expected, so a second log line for the same refusal would fail
        // the test too.
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(std::string("Error obtaining IWWWStream from formatted string: ") + forged, log.Messages()[0]);
    }
    {
        TestStream failed;
        failed.Fail();
        EXPECT_EQ(AudioKit::ResultFileEndOfData, Open("x", &size, &handle, &failed));
    }
    {
        // Failing while the open waits for the size.
        TestStream failing;
        std::thread breaker([&] {
            // The delay gives Open time to start waiting. Should the failure come first after all,
            // Open still answers with the same code.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            failing.Fail();
        });
        EXPECT_EQ(AudioKit::ResultFileEndOfData, Open("x", &size, &handle, &failing));
        breaker.join();
    }
    {
        // A stream in error after some bytes: reads past them end.
        TestStream cut;
        // Ten bytes are announced and two delivered. Open succeeds on the size alone, and the
        // first read takes both bytes.
        cut.SetTotal(10);
        cut.Append({ 1, 2 });
        ASSERT_EQ(AudioKit::ResultOk, Open("x", &size, &handle, &cut));
        ASSERT_EQ(AudioKit::ResultOk, Read(handle, buffer, 4, &got, &cut));
        cut.Fail();
        // The position has caught up with the download, which without the error would give "not
        // ready" and have the kit ask for bytes that never come.
        EXPECT_EQ(AudioKit::ResultFileEndOfData, Read(handle, buffer, 4, &got, &cut));
        Close(handle, &cut);
    }
    {
        // Never learns its size: the warning after the limit.
        SetOpenTimeLimitForTests(0.05);
        TestLogCapture log;
        TestStream endless;
        // The bytes are there before the open starts, so nothing wakes the wait and it runs to the
        // limit.
        endless.Append({ 1, 2, 3 });
        EXPECT_EQ(kTimedOut, Open("x", &size, &handle, &endless));
        SetOpenTimeLimitForTests(5.0);
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Playback of audio clip not yet possible; headers are not done, 3/? (25.00%) bytes downloaded but size is still not known",
            log.Messages()[0]);
    }
}

// ---- clips made from a download stream ----------------------------------------------------------

#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Modules/Audio/Public/sound/SoundChannelInstance.h"
#include "Modules/Audio/Public/sound/SoundTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"

#include <fstream>
#include <iterator>

namespace
{
    class StreamedClipTests : public SoundTest
    {
    protected:
        void SetUp() override
        {
            SoundTest::SetUp();
            // The slot is filled after the base set-up and emptied before the base tear-down, so
            // it does not go on pointing at this fixture's manager once the test is over.
            SetManagerBySlot(ManagerContext::kAudioManager, m_Audio);
        }
        void TearDown() override
        {
            SetManagerBySlot(ManagerContext::kAudioManager, nullptr);
            SoundTest::TearDown();
        }
        std::vector<uint8_t> WavBytes(int frames)
        {
            // Goes through a file on disk so that the stream carries a complete WAV, header
            // included, and not bare samples.
            const StreamedResource file = WriteWav("download.wav", Ramp(frames));
            std::ifstream in(file.m_Source.c_str(), std::ios::binary);
            return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
        }
    };
}

TEST_F(StreamedClipTests, ADownloadedClipPlaysAndBadRequestsFail)
{
    TestWatchdog watchdog("streamed clip");
    TestStream stream;
    const std::vector<uint8_t> bytes = WavBytes(4800);
    // Size and bytes are all in place before the clip is made, so the hooks neither wait nor
    // refuse a seek.
    stream.SetTotal(uint32_t(bytes.size()));
    stream.Append(bytes);

    AudioClip* clip = AudioClip::CreateStreamedClip(&stream, "http://example.test/dl/Click.WAV", false, false, 0);
    ASSERT_NE(nullptr, clip);
    EXPECT_TRUE(clip->HasLegacyData());
    EXPECT_EQ(SoundHandle::Loaded, clip->GetLoadState());
    // 4800 frames lasting 0.1 s means 48000 frames a second.
    EXPECT_NEAR(0.1f, clip->GetLength(), 1e-4f) << "a stream clip's length is its sound's";
    SoundChannel channel = clip->CreateChannel(true, 0);
    EXPECT_TRUE(channel);
    channel.Release();
    Object::DestroyObject(clip);

    TestLogCapture log;
    // Both refusals return null and log one message each, in call order. The first knows the type
    // but may not stream it; the second finds no type for "bin".
    EXPECT_EQ(nullptr, AudioClip::CreateStreamedClip(&stream, "http://example.test/dl/tune.xm", true, false, 0));
    EXPECT_EQ(nullptr, AudioClip::CreateStreamedClip(&stream, "http://example.test/dl/file.bin", false, false, 0));
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play.", log.Messages()[0]);
    EXPECT_EQ("Unable to determine the audio type from the URL (http://example.test/dl/file.bin). Please specify the type.", log.Messages()[1]);
}

TEST_F(StreamedClipTests, DestroyingAStreamedClipStopsItsSoundBeforeLettingTheDownloadGo)
{
    TestWatchdog watchdog("stream and clip");
    TestStream stream;
    // Ten times the frames of the test above, about one second of sound, so a channel that ends
    // early was stopped and did not simply run out.
    const std::vector<uint8_t> bytes = WavBytes(48000);
    stream.SetTotal(uint32_t(bytes.size()));
    stream.Append(bytes);

    AudioClip* clip = AudioClip::CreateStreamedClip(&stream, "http://example.test/dl/Long.wav", true, false, 0);
    ASSERT_NE(nullptr, clip);
    SoundChannel channel = clip->CreateChannel(false, 0);
    ASSERT_TRUE(channel);
    // The clip holds a single reference while it plays; the counts below fall to 0 when it lets
    // go.
    EXPECT_EQ(1, stream.references.load());
    // Played again from another download: the first one's sound goes with it.
    TestStream next;
    next.SetTotal(uint32_t(bytes.size()));
    next.Append(bytes);
    // Both facts are checked after the same call: the old channel is gone and the old stream has
    // no reference left. A sound outliving the reference could read a stream that no longer
    // exists.
    ASSERT_TRUE(clip->InitFromStream(&next, "http://example.test/dl/Next.wav", true, false, 0));
    EXPECT_FALSE(channel) << "nothing reads the stream the clip let go";
    EXPECT_EQ(0, stream.references.load());
    channel = clip->CreateChannel(false, 0);
    ASSERT_TRUE(channel);
    // Destroying the clip has to do the same for the second stream, again with a channel still
    // playing.
    Object::DestroyObject(clip);
    EXPECT_FALSE(channel);
    EXPECT_EQ(0, next.references.load());
}
