#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVAssetReader.h"
#include "Platform/AVFoundation/AVPlayer.h"
#include "Platform/AVFoundation/AVPlayerItem.h"
#include "Platform/CoreMedia/CMSampleBuffer.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "Tools/DataBuilder/MovieWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
    double s_Clock = 0.0;
    double TestClock() { return s_Clock; }

    // Counts the changes of an observed key and keeps the last new value's number.
    struct KeyCounter : NSKeyValueObserver
    {
        void observeValueForKeyPath(const std::string& keyPath, NSObject*, const NSKeyValueChange& change, void*) override
        {
            ++changes;
            last = keyPath;
            if (NSNumber* number = dynamic_cast<NSNumber*>(change.newValue))
                value = long(number->longLongValue());
            isNull = change.newValue == NSNull::null();
        }
        int changes = 0;
        long value = -1;
        bool isNull = false;
        std::string last;
    };

    struct AVPlayerTests : ::testing::Test
    {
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
            NSRunLoop::mainRunLoop().reset();
            NSRunLoop::mainRunLoop().setClock(nullptr);
        }

        // An item of the clip in a new player (retained by the test), turned until ready.
        AVPlayer* ReadyPlayer(const std::string& name, KeyCounter& status)
        {
            NSURL* url = NSURL::fileURLWithPath(*s_Folder / name);
            AVPlayerItem* item = AVPlayerItem::playerItemWithAsset(AVURLAsset::URLAssetWithURL(url, nullptr));
            url->release();
            item->addObserver(&status, "status", NSKeyValueObservingOptionNew | NSKeyValueObservingOptionInitial, nullptr);
            AVPlayer* player = static_cast<AVPlayer*>(AVPlayer::playerWithPlayerItem(item)->retain());
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (item->status() == AVPlayerItemStatusUnknown && std::chrono::steady_clock::now() < deadline)
            {
                NSRunLoop::mainRunLoop().runTurn();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return player;
        }

        static ScratchFolder* s_Folder;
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
        EXPECT_EQ(CMTimeCompare(item->duration(), CMTimeMake(3, 1)), 0);
        EXPECT_EQ(item->tracks().size(), 2u);

        // Paused, the clock moves nothing; at rate 1 the time is the clock's.
        s_Clock = 0.25;
        EXPECT_EQ(CMTimeCompare(player->currentTime(), kCMTimeZero), 0);
        player->play();
        s_Clock = 1.25;
        EXPECT_EQ(CMTimeCompare(player->currentTime(), CMTimeMake(1, 1)), 0);
        player->setRate(2.0f);
        s_Clock = 1.5;
        EXPECT_EQ(CMTimeCompare(player->currentTime(), CMTimeMakeWithSeconds(1.5, 600)), 0);
        player->pause();
        s_Clock = 9.0;
        EXPECT_EQ(CMTimeCompare(player->currentTime(), CMTimeMakeWithSeconds(1.5, 600)), 0);

        // An exact seek to 1.0 s, and the reader from there starts at that frame.
        bool completed = false;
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
        const NSNotificationCenter::ObserverToken token = NSNotificationCenter::defaultCenter().addObserverForName(
            AVPlayerItemDidPlayToEndTimeNotification, item, [&](const NSNotification& note) {
                ++ends;
                EXPECT_EQ(note.object, item);
            });
        player->play();
        s_Clock = 2.95;
        NSRunLoop::mainRunLoop().runTurn();
        EXPECT_EQ(ends, 0);
        s_Clock = 3.0;
        NSRunLoop::mainRunLoop().runTurn();
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(player->rate(), 0.0f);
        EXPECT_EQ(CMTimeCompare(player->currentTime(), CMTimeMake(3, 1)), 0);
        s_Clock = 10.0;
        NSRunLoop::mainRunLoop().runTurn();
        EXPECT_EQ(ends, 1);

        // Replacing the item restarts at zero and tells the observers of "currentItem".
        KeyCounter current;
        player->addObserver(&current, "currentItem", NSKeyValueObservingOptionNew, nullptr);
        player->replaceCurrentItemWithPlayerItem(nullptr);
        EXPECT_EQ(current.changes, 1);
        EXPECT_TRUE(current.isNull);
        EXPECT_EQ(CMTimeCompare(player->currentTime(), kCMTimeZero), 0);
        player->removeObserver(&current, "currentItem");
        NSNotificationCenter::defaultCenter().removeObserver(token);
        player->release();
    }

    TEST_F(AVPlayerTests, AnItemOfAMissingFileFailsWithTheReason)
    {
        KeyCounter status;
        AVPlayer* player = ReadyPlayer("missing.mov", status);
        AVPlayerItem* item = player->currentItem();
        EXPECT_EQ(item->status(), AVPlayerItemStatusFailed);
        EXPECT_EQ(status.value, AVPlayerItemStatusFailed);
        ASSERT_NE(item->error(), nullptr);
        EXPECT_NE(item->error()->localizedDescription().find("missing.mov"), std::string::npos);
        player->play();
        s_Clock = 1.0;
        EXPECT_EQ(CMTimeCompare(player->currentTime(), kCMTimeZero), 0);
        item->removeObserver(&status, "status");
        player->release();
    }
}
