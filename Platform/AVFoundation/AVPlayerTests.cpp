/*
 * Tests the player, its item and its sound on a short clip written once per suite. Time comes from
 * a clock the tests set by hand, and run loop turns deliver what is due, so positions and frame
 * counts can be checked exactly. Only the loading of an item runs in real time, and ReadyPlayer
 * waits for it. The sound tests add an output that records what is handed out and compare it with
 * the tone the clip was made from.
 */
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVAssetReader.h"
#include "Platform/AVFoundation/AVPlayer.h"
#include "Platform/AVFoundation/AVPlayerItem.h"
#include "Platform/AVFoundation/AVPlayerSound.h"
#include "Platform/AVFoundation/AVAudioMix.h"
#include "Platform/CoreMedia/CMSampleBuffer.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "Tools/DataBuilder/MovieWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <thread>

namespace
{
    // In seconds. It moves only when a test sets it, and SetUp puts it back to zero.
    double s_Clock = 0.0;
    double TestClock() { return s_Clock; }

    // Counts the changes of an observed key and keeps the last new value's number.
    struct KeyCounter : NSKeyValueObserver
    {
        void observeValueForKeyPath(const std::string& keyPath, NSObject*, const NSKeyValueChange& change, void*) override
        {
            ++changes;
            last = keyPath;
            // A change to null or to another kind of object leaves the last number in place.
            if (NSNumber* number = dynamic_cast<NSNumber*>(change.newValue))
                value = long(number->longLongValue());
            // Null arrives as the one shared NSNull object, so comparing pointers is enough.
            isNull = change.newValue == NSNull::null();
        }
        int changes = 0;
        // Matches none of the item's statuses, so a check of the value fails if no number was ever
        // seen.
        long value = -1;
        bool isNull = false;
        std::string last;
    };

    struct AVPlayerTests : ::testing::Test
    {
        // The clip is only read by the tests, so one copy serves them all.
        static void SetUpTestSuite()
        {
            s_Folder = new ScratchFolder();
            std::string error;
            ASSERT_TRUE(WriteMovieClip(*s_Folder / "lossless.mov", MovieClipDesc(), error)) << error;
        }
        static void TearDownTestSuite()
        {
            delete s_Folder;
            s_Folder = nullptr;
        }
        void SetUp() override
        {
            s_Clock = 0.0;
            NSRunLoop::mainRunLoop().setClock(&TestClock);
        }
        void TearDown() override
        {
            // The loop is reset while the test's clock is still in place; then the clock is taken
            // out again.
            NSRunLoop::mainRunLoop().reset();
            NSRunLoop::mainRunLoop().setClock(nullptr);
        }

        // An item of the clip in a new player (retained by the test), turned until ready.
        AVPlayer* ReadyPlayer(const std::string& name, KeyCounter& status)
        {
            NSURL* url = NSURL::fileURLWithPath(*s_Folder / name);
            AVPlayerItem* item = AVPlayerItem::playerItemWithAsset(AVURLAsset::URLAssetWithURL(url, nullptr));
            url->release();
            // The observer is added before a player takes the item, because that is what starts
            // the load. The initial option reports the unknown status at once, so a load that
            // succeeds gives two changes in all.
            item->addObserver(&status, "status", NSKeyValueObservingOptionNew | NSKeyValueObservingOptionInitial, nullptr);
            // The player comes autoreleased; the extra reference is the test's, which each test
            // releases at its end.
            AVPlayer* player = static_cast<AVPlayer*>(AVPlayer::playerWithPlayerItem(item)->retain());
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // The load runs on a worker in real time, so this waits on the steady clock while
            // s_Clock stands still. A failed load ends the wait too; after ten seconds the item is
            // returned still unknown and the test's own checks fail.
            while (item->status() == AVPlayerItemStatusUnknown && std::chrono::steady_clock::now() < deadline)
            {
                // The status changes on the main thread, inside a turn; sleeping alone would never
                // see it.
                NSRunLoop::mainRunLoop().runTurn();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return player;
        }

        static ScratchFolder* s_Folder;
        // Holds the autoreleased objects of one test; it drains when the fixture is destroyed,
        // after TearDown.
        NSAutoreleasePoolScope m_Pool;
    };
    ScratchFolder* AVPlayerTests::s_Folder = nullptr;

    TEST_F(AVPlayerTests, TheItemTurnsReadyOnTheMainThreadAndTimeFollowsTheClock)
    {
        KeyCounter status;
        AVPlayer* player = ReadyPlayer("lossless.mov", status);
        AVPlayerItem* item = player->currentItem();
        ASSERT_EQ(item->status(), AVPlayerItemStatusReadyToPlay);
        // The initial value (unknown), then ready.
        EXPECT_EQ(status.changes, 2);
        EXPECT_EQ(status.value, AVPlayerItemStatusReadyToPlay);
        // The default clip lasts three seconds and has one video and one sound track.
        EXPECT_EQ(CMTimeCompare(item->duration(), CMTimeMake(3, 1)), 0);
        EXPECT_EQ(item->tracks().size(), 2u);

        // Paused, the clock moves nothing; at rate 1 the time is the clock's.
        s_Clock = 0.25;
        EXPECT_EQ(CMTimeCompare(player->currentTime(), kCMTimeZero), 0);
        // Play starts at clock 0.25 with the item at 0, so clock 1.25 gives 1.0 s. At rate 2 the
        // next quarter second of clock adds 0.5 s, which gives 1.5 s.
        player->play();
        s_Clock = 1.25;
        EXPECT_EQ(CMTimeCompare(player->currentTime(), CMTimeMake(1, 1)), 0);
        player->setRate(2.0f);
        s_Clock = 1.5;
        EXPECT_EQ(CMTimeCompare(player->currentTime(), CMTimeMakeWithSeconds(1.5, 600)), 0);
        // The pause keeps 1.5 s, however far the clock runs on.
        player->pause();
        s_Clock = 9.0;
        EXPECT_EQ(CMTimeCompare(player->currentTime(), CMTimeMakeWithSeconds(1.5, 600)), 0);

        // An exact seek to 1.0 s, and the reader from there starts at that frame.
        bool completed = false;
        // The time moves within the call, while the completion is checked only after a turn. The
        // lambda writes to a local, so that turn has to come before the test ends.
        player->seekToTime(CMTimeMake(1, 1), kCMTimeZero, kCMTimeZero, [&](bool finished) { completed = finished; });
        EXPECT_EQ(CMTimeCompare(player->currentTime(), CMTimeMake(1, 1)), 0);
        NSRunLoop::mainRunLoop().runTurn();
        EXPECT_TRUE(completed);
        AVAssetReader* reader = AVAssetReader::assetReaderWithAsset(item->asset(), nullptr);
        reader->setTimeRange(CMTimeRangeMake(player->currentTime(), kCMTimePositiveInfinity));
        AVAssetReaderTrackOutput* output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(item->asset()->tracksWithMediaType(AVMediaTypeVideo)[0], nullptr);
        reader->addOutput(output);
        ASSERT_TRUE(reader->startReading());
        CMSampleBuffer* first = output->copyNextSampleBuffer();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(CMTimeCompare(CMSampleBufferGetPresentationTimeStamp(first), CMTimeMake(1, 1)), 0);
        // The copy call gives the test its own reference, which it has to give back.
        CFRelease(first);

        // Seeks stay inside the item.
        player->seekToTime(CMTimeMake(-5, 1));
        EXPECT_EQ(CMTimeCompare(player->currentTime(), kCMTimeZero), 0);
        player->seekToTime(CMTimeMake(50, 1));
        EXPECT_EQ(CMTimeCompare(player->currentTime(), CMTimeMake(3, 1)), 0);
        item->removeObserver(&status, "status");
        player->release();
    }

    TEST_F(AVPlayerTests, TheEndIsPostedOnceAfterTheLastFrameAndThePlayerStops)
    {
        KeyCounter status;
        AVPlayer* player = ReadyPlayer("lossless.mov", status);
        AVPlayerItem* item = player->currentItem();
        int ends = 0;
        // Registered for this item alone; the token is what removes the observer later.
        const NSNotificationCenter::ObserverToken token = NSNotificationCenter::defaultCenter().addObserverForName(
            AVPlayerItemDidPlayToEndTimeNotification, item, [&](const NSNotification& note) {
                ++ends;
                EXPECT_EQ(note.object, item);
            });
        player->play();
        // Just short of the end, so the turn must post nothing.
        s_Clock = 2.95;
        NSRunLoop::mainRunLoop().runTurn();
        EXPECT_EQ(ends, 0);
        // Exactly the clip's length: the turn posts the end, sets the rate to 0 and leaves the
        // time at 3 s.
        s_Clock = 3.0;
        NSRunLoop::mainRunLoop().runTurn();
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(player->rate(), 0.0f);
        EXPECT_EQ(CMTimeCompare(player->currentTime(), CMTimeMake(3, 1)), 0);
        // With the player stopped, a much later clock must not post the end a second time.
        s_Clock = 10.0;
        NSRunLoop::mainRunLoop().runTurn();
        EXPECT_EQ(ends, 1);

        // Replacing the item restarts at zero and tells the observers of "currentItem".
        KeyCounter current;
        // Without the initial option only the replacement itself is counted.
        player->addObserver(&current, "currentItem", NSKeyValueObservingOptionNew, nullptr);
        player->replaceCurrentItemWithPlayerItem(nullptr);
        EXPECT_EQ(current.changes, 1);
        EXPECT_TRUE(current.isNull);
        EXPECT_EQ(CMTimeCompare(player->currentTime(), kCMTimeZero), 0);
        player->removeObserver(&current, "currentItem");
        NSNotificationCenter::defaultCenter().removeObserver(token);
        player->release();
    }

    // The URL and the item are made without complaint; the missing file shows only once the load
    // has run. The reason has to name the file.
    TEST_F(AVPlayerTests, AnItemOfAMissingFileFailsWithTheReason)
    {
        KeyCounter status;
        AVPlayer* player = ReadyPlayer("missing.mov", status);
        AVPlayerItem* item = player->currentItem();
        EXPECT_EQ(item->status(), AVPlayerItemStatusFailed);
        EXPECT_EQ(status.value, AVPlayerItemStatusFailed);
        ASSERT_NE(item->error(), nullptr);
        EXPECT_NE(item->error()->localizedDescription().find("missing.mov"), std::string::npos);
        // Playing a failed item must not let its time run, even with the clock a second further.
        player->play();
        s_Clock = 1.0;
        EXPECT_EQ(CMTimeCompare(player->currentTime(), kCMTimeZero), 0);
        item->removeObserver(&status, "status");
        player->release();
    }

    // Keeps what the players hand out.
    struct RecordingOutput : AVPlayerAudioOutput
    {
        void playerAudio(const AVPlayer*, int trackID, const float* samples, uint32_t frames, uint32_t channels, double rate) override
        {
            tracks.insert(trackID);
            this->channels = channels;
            this->rate = rate;
            // The samples are copied because the sound reuses its buffer for the next piece.
            heard.insert(heard.end(), samples, samples + size_t(frames) * channels);
            // The hook runs after everything is recorded, so a test may release the player in it
            // and still find this piece in the record.
            if (onAudio)
                onAudio();
        }
        void playerAudioHanded(const AVPlayer*) override { ++handed; }
        void playerAudioEnded(const AVPlayer*, bool discard) override { ends.push_back(discard); }
        std::set<int> tracks;
        uint32_t channels = 0;
        double rate = 0.0;
        std::vector<float> heard;
        int handed = 0;
        std::vector<bool> ends;
        // Empty unless a test sets it, and then it is not called.
        std::function<void()> onAudio;
    };

    // The clip's tone (16-bit, amplitude 0.5 at 440 Hz, 44.1 kHz) at a frame.
    double Tone(int64_t frame)
    {
        return 0.5 * std::sin(2.0 * M_PI * 440.0 * double(frame) / 44100.0);
    }

    // Frames [0, count) of heard from the clip's frame first, times gain, are the tone's.
    ::testing::AssertionResult HeardTheTone(const std::vector<float>& heard, size_t at, int64_t first, size_t count, double gain)
    {
        // The length is checked first so that the loop cannot read past the record.
        if (heard.size() < at + count)
            return ::testing::AssertionFailure() << heard.size() << " samples heard, " << at + count << " wanted";
        // The tolerance is two steps of 16-bit sound, about 0.00006, which leaves room for
        // rounding when the clip is written and when it is decoded.
        for (size_t k = 0; k < count; ++k)
            if (std::fabs(heard[at + k] - gain * Tone(first + int64_t(k))) > 2.0 / 32768.0)
                return ::testing::AssertionFailure() << "sample " << at + k << " (clip frame " << first + int64_t(k) << ") is " << heard[at + k];
        return ::testing::AssertionSuccess();
    }

    struct AVPlayerSoundTests : AVPlayerTests
    {
        void SetUp() override
        {
            AVPlayerTests::SetUp();
            AVPlayerSetAudioOutput(&output);
        }
        void TearDown() override
        {
            // The output is taken away while it still exists. The base fixture's pool drains after
            // this fixture's output is gone, and a player released then must have no output to
            // call.
            AVPlayerSetAudioOutput(nullptr);
            AVPlayerTests::TearDown();
        }
        RecordingOutput output;
    };

    TEST_F(AVPlayerSoundTests, TheSoundTrackIsHandedAheadOfTheTimeAtTheVolumesAndStopsWithThePlayer)
    {
        KeyCounter status;
        AVPlayer* player = ReadyPlayer("lossless.mov", status);
        EXPECT_TRUE(output.heard.empty()); // nothing before it plays
        // Play itself hands out the first lead, without a turn: 0.25 s at 44100 Hz is 11025
        // frames.
        player->play();
        // A quarter of a second ahead of the time.
        EXPECT_EQ(output.tracks.size(), 1u);
        EXPECT_EQ(output.channels, 1u);
        EXPECT_EQ(output.rate, 44100.0);
        EXPECT_EQ(output.heard.size(), 11025u);
        EXPECT_GE(output.handed, 1);
        // One second played plus the lead is 1.25 s, or 55125 frames since the start.
        s_Clock = 1.0;
        NSRunLoop::mainRunLoop().runTurn();
        ASSERT_EQ(output.heard.size(), 55125u);
        EXPECT_TRUE(HeardTheTone(output.heard, 0, 0, 55125, 1.0));

        // Its volume times the mix's for the track (a volume that is no number is refused); muted,
        // silence.
        player->setVolume(0.5f);
        player->setVolume(std::nanf(""));
        EXPECT_EQ(0.5f, player->volume());
        AVMutableAudioMixInputParameters* parameters = AVMutableAudioMixInputParameters::audioMixInputParametersWithTrack(player->currentItem()->asset()->tracksWithMediaType(AVMediaTypeAudio)[0]);
        // The mix's 0.5 times the player's 0.5 gives the gain of 0.25 expected below. Frames
        // handed out before keep their old volume, so only what follows frame 55125 is checked
        // against it.
        parameters->setVolume(0.5f, kCMTimeZero);
        AVMutableAudioMix* mix = AVMutableAudioMix::audioMix();
        mix->setInputParameters({ parameters });
        player->currentItem()->setAudioMix(mix);
        // 1.75 s is 77175 frames, 22050 more than before.
        s_Clock = 1.5;
        NSRunLoop::mainRunLoop().runTurn();
        ASSERT_EQ(output.heard.size(), 77175u);
        EXPECT_TRUE(HeardTheTone(output.heard, 55125, 55125, 22050, 0.25));
        // Muted frames are still handed out, as zeros, so the count goes on: 1.85 s is 81585
        // frames, 4410 of them new.
        player->setMuted(true);
        s_Clock = 1.6;
        NSRunLoop::mainRunLoop().runTurn();
        ASSERT_EQ(output.heard.size(), 81585u);
        EXPECT_TRUE(HeardTheTone(output.heard, 77175, 77175, 4410, 0.0));
        player->setMuted(false);
        player->setVolume(1.0f);
        player->currentItem()->setAudioMix(nullptr);

        // A pause drops what was handed ahead; playing again goes on from the time.
        player->pause();
        ASSERT_EQ(output.ends, std::vector<bool>{ true });
        // The clock runs on to 2.0 during the pause, but the item stays at 1.6 s and nothing more
        // is handed out.
        s_Clock = 2.0;
        NSRunLoop::mainRunLoop().runTurn();
        EXPECT_EQ(output.heard.size(), 81585u);
        player->play();
        // The record goes on at index 81585 while the clip goes back to frame 70560, which is 1.6
        // s. The frames the pause dropped are handed out again, now at full volume.
        const size_t resumed = 81585;
        EXPECT_TRUE(HeardTheTone(output.heard, resumed, 70560, 11025, 1.0)); // from 1.6 s

        // At the end the rest is handed and plays out.
        s_Clock = 3.4;
        NSRunLoop::mainRunLoop().runTurn();
        EXPECT_EQ(output.heard.size(), resumed + (132300 - 70560));
        EXPECT_TRUE(HeardTheTone(output.heard, resumed, 70560, 132300 - 70560, 1.0));
        // True is the pause, which drops what was waiting; false is the end of the item, which
        // lets it play out.
        EXPECT_EQ(output.ends, (std::vector<bool>{ true, false }));
        // The sound holds no item any more, so another turn must not report a second end.
        s_Clock = 4.0;
        NSRunLoop::mainRunLoop().runTurn();
        EXPECT_EQ(output.ends.size(), 2u);
        player->currentItem()->removeObserver(&status, "status");
        player->release();
    }

    TEST_F(AVPlayerSoundTests, DisabledTracksAndNegativeRatesAreSilentAndFasterRatesRaiseThePitch)
    {
        KeyCounter status;
        AVPlayer* player = ReadyPlayer("lossless.mov", status);
        // Disabled before playing, because tracks are chosen when the sound starts.
        for (AVPlayerItemTrack* track : player->currentItem()->tracks())
            if (std::strcmp(track->assetTrack()->mediaType(), AVMediaTypeAudio) == 0)
                track->setEnabled(false);
        player->play();
        s_Clock = 0.5;
        NSRunLoop::mainRunLoop().runTurn();
        EXPECT_TRUE(output.heard.empty());
        // The tracks are enabled again, so from here on the silence is due to the negative rate
        // alone.
        for (AVPlayerItemTrack* track : player->currentItem()->tracks())
            track->setEnabled(true);
        player->setRate(-1.0f);
        EXPECT_TRUE(output.heard.empty());
        // Twice as fast: the frames of half a second ahead, heard at twice the track's rate.
        player->setRate(2.0f);
        // The rate told to the output is 44100 times 2. The lead of 0.25 s covers 0.5 s of the
        // clip at this speed, hence 22050 frames.
        EXPECT_EQ(output.rate, 88200.0);
        EXPECT_EQ(output.heard.size(), 22050u);
        player->currentItem()->removeObserver(&status, "status");
        player->release();
    }

    TEST_F(AVPlayerSoundTests, AnOutputMayReleaseThePlayerInsideItsCall)
    {
        KeyCounter status;
        AVPlayer* player = nullptr;
        AVPlayerItem* item = nullptr;
        {
            NSAutoreleasePoolScope pool; // the test's reference is the player's only one
            player = ReadyPlayer("lossless.mov", status);
            // The item must outlive the player so that its observer can be removed at the end.
            item = static_cast<AVPlayerItem*>(player->currentItem()->retain());
        }
        // The first lead is 11025 frames in pieces of at most 4096, so the hook runs several
        // times. Clearing the pointer before the release makes sure the player is released only
        // once.
        output.onAudio = [&] {
            if (player == nullptr)
                return;
            AVPlayer* last = player;
            player = nullptr;
            last->release();
        };
        // The test's is the last reference: the player goes inside the call its play makes.
        player->play();
        // The hand-out it was in ends, then the player goes (its sound ends with it).
        EXPECT_EQ(player, nullptr);
        // All of the first lead is still handed out although the release came with its first
        // piece. The one recorded end is a discard, made as the player goes.
        const size_t heard = output.heard.size();
        EXPECT_EQ(heard, 11025u);
        EXPECT_EQ(output.ends, std::vector<bool>{ true });
        // With the player gone, a later turn must hand out nothing more.
        s_Clock = 1.0;
        NSRunLoop::mainRunLoop().runTurn();
        EXPECT_EQ(output.heard.size(), heard);
        item->removeObserver(&status, "status");
        item->release();
    }
}
