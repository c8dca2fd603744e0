/*
 * Writes a short movie once for the suite and plays it through the loader as a loose file, as a
 * byte range of a larger file and with altered track layouts, checking what reaches the owner. An
 * owner creates its loader; Frames then moves the shared test clock and lets the owner take a
 * frame, in which the loader's queued work gets its turn. Much of the loader's state therefore
 * changes only after some frames or an explicit flush, and many checks stand on both sides of that
 * point. The clock, the deterministic-load switch and the read-buffer pool are shared by the whole
 * process, so the code that changes them also puts them back.
 */
#include "Modules/Video/Public/Media/AVFoundation/AVFoundationVideoPlayback.h"

#include "Modules/Audio/Public/provider/AudioSampleProvider.h"
#include "Modules/Video/Public/Media/AVFoundation/ReadBufferPool.h"
#include "Modules/Video/Public/Media/AVFoundation/TestSupport/MediaLoaderOwner.h"
#include "Platform/AVFoundation/AVAudioMix.h"

#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVAudioSession.h"
#include "Platform/AVFoundation/AVComposition.h"
#include "Platform/AVFoundation/AVPlayer.h"
#include "Platform/AVFoundation/AVPlayerItem.h"
#include "Platform/CoreVideo/CVPixelBuffer.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DPixelAccess.h"
#include "Runtime/Math/Color.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "Tools/DataBuilder/MovieWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

// The loader over the media stand-in with its owner from the test support: the callbacks
// recorded, the queue flushed between run-loop turns of a clock the test moves. Loads finish
// before they return (deterministic), so every step is a turn or a flush.

namespace
{
// Seconds, moved by Frames or by a test directly. A plain function has to return it, because the
// run loop takes its clock as a function pointer.
double s_Clock = 0.0;
double TestClock() { return s_Clock; }

// Owns the owners and, through them, the loaders of one test, while the clips on disk are shared
// by the suite. Tests reach a loader's callbacks through Owner() or OwnerOf().
class MediaLoaderTests : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Made once for the suite, since the tests only read clip.mov. Tests that need another
        // file write it into the same folder under a name of its own.
        s_Folder = new ScratchFolder();
        std::string error;
        // The default description is what later numbers rest on: 64 x 48 pixels, 10 frames a
        // second and 3 seconds, so frames 0 to 29, with one mono audio track at 44,100 Hz.
        ASSERT_TRUE(WriteMovieClip(*s_Folder / "clip.mov", MovieClipDesc(), error)) << error;
        // Plain text under a movie's name: the file exists and can be opened, but its tracks
        // cannot be read.
        std::ofstream(*s_Folder / "broken.mov") << "no movie here";
        CreateFileSystem(); // locations are made absolute by it
    }
    static void TearDownTestSuite()
    {
        ReleaseFileSystem();
        delete s_Folder;
        s_Folder = nullptr;
    }
    void SetUp() override
    {
        // Back to 0 before the run loop gets the clock, so no test starts at the time an earlier
        // one reached.
        s_Clock = 0.0;
        NSRunLoop::mainRunLoop().setClock(&TestClock);
        AVAsset::hostSetDeterministicLoads(true);
    }
    void TearDown() override
    {
        // The loaders go while the test clock and the run loop are still in place. The turn that
        // follows runs the work they left, which must happen before the reset below.
        m_Owners.clear();
        // What the loaders left queued on the main thread.
        NSRunLoop::mainRunLoop().runTurn();
        AVAsset::hostSetDeterministicLoads(false);
        NSRunLoop::mainRunLoop().reset();
        NSRunLoop::mainRunLoop().setClock(nullptr);
    }

    MediaLoaderOwner& NewOwner(bool splitAlpha = false)
    {
        // Held by pointer, so the reference returned here stays good when a later owner makes the
        // vector grow and move its elements.
        m_Owners.push_back(std::make_unique<MediaLoaderOwner>(splitAlpha));
        return *m_Owners.back();
    }
    AVFoundationMediaLoader* Loader(bool splitAlpha = false) { return NewOwner(splitAlpha).loader(); }
    // The owner made last.
    MediaLoaderOwner& Owner() { return *m_Owners.back(); }
    MediaLoaderOwner& OwnerOf(AVFoundationMediaLoader* loader)
    {
        // Tests with two loaders need this search, because Owner() gives the newest owner
        // whichever loader is meant.
        for (std::unique_ptr<MediaLoaderOwner>& owner : m_Owners)
            if (owner->loader() == loader)
                return *owner;
        ADD_FAILURE() << "a loader without an owner";
        return Owner();
    }

    // The owner's frames, the clock moved before each.
    void Frames(AVFoundationMediaLoader* loader, int count, double step = 0.0)
    {
        // With the default step of 0 the clock stands still and the frames serve only to let
        // queued work and seeks finish. Ten frames with a step of 0.1 play one second.
        MediaLoaderOwner& owner = OwnerOf(loader);
        for (int i = 0; i < count; ++i)
        {
            s_Clock += step;
            owner.Frame();
        }
    }

    // Opened and turned until the output is configured.
    AVFoundationMediaLoader* ReadyLoader(MediaLoaderOwner& owner)
    {
        AVFoundationMediaLoader* loader = owner.loader();
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a loader. The caller gets the loader even when it failed to become
        // ready.
        EXPECT_TRUE(loader->OpenWithURL((*s_Folder / "clip.mov").c_str()));
        Frames(loader, 4);
        EXPECT_TRUE(loader->IsReady());
        return loader;
    }
    AVFoundationMediaLoader* ReadyLoader(bool splitAlpha = false) { return ReadyLoader(NewOwner(splitAlpha)); }

    static std::string Path(const char* name) { return *s_Folder / name; }

    static ScratchFolder* s_Folder;
    // Declared before the owners and so destroyed after them: objects autoreleased during the test
    // outlive the loaders.
    NSAutoreleasePoolScope m_Pool;
    std::vector<std::unique_ptr<MediaLoaderOwner>> m_Owners;
};
ScratchFolder* MediaLoaderTests::s_Folder = nullptr;
} // namespace

TEST(MediaLoaderTimeTests, DivideTimeIsExactWhereTheTimescaleHoldsIt)
{
    struct Row
    {
        const char* name;
        CMTime time;
        int32_t divisor;
        CMTime expected;
    };
    // 3/10 s by 2 stays exact as 3/20, as the timescale can be doubled. For 2^30/2^30 by 4 the
    // timescale would have to be 2^32, more than 32 bits hold, so the result comes by floating
    // point and must still equal 1/4 s.
    const Row rows[] = {
        {"exact", CMTimeMake(3, 10), 2, CMTimeMake(3, 20)},
        {"by one", CMTimeMake(7, 600), 1, CMTimeMake(7, 600)},
        {"timescale overflows 32 bits", CMTimeMake(1 << 30, 1 << 30), 4, CMTimeMake(1, 4)},
        {"zero by zero", CMTimeMake(0, 600), 0, kCMTimeInvalid},
        {"positive by zero", CMTimeMake(5, 600), 0, kCMTimePositiveInfinity},
        {"negative by zero", CMTimeMake(-5, 600), 0, kCMTimeNegativeInfinity},
        {"infinity", kCMTimePositiveInfinity, 2, kCMTimePositiveInfinity},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const CMTime result = DivideTime(row.time, row.divisor);
        // Validity is compared first, and the value only for a valid expectation: an invalid time
        // has no value to compare with.
        EXPECT_EQ(CMTIME_IS_VALID(row.expected), CMTIME_IS_VALID(result));
        if (CMTIME_IS_VALID(row.expected))
            EXPECT_EQ(0, CMTimeCompare(row.expected, result));
        EXPECT_EQ(CMTIME_IS_POSITIVE_INFINITY(row.expected), CMTIME_IS_POSITIVE_INFINITY(result));
        EXPECT_EQ(CMTIME_IS_NEGATIVE_INFINITY(row.expected), CMTIME_IS_NEGATIVE_INFINITY(result));
    }
}

TEST(MediaLoaderTimeTests, TheReadChunkIsTheNearestPowerOfTwoWithinItsBounds)
{
    struct Row
    {
        double dataRate, frameRate;
        uint64_t chunk;
    };
    // 3e6 / 10 is 300,000 bytes a frame, nearer to 262,144 than to 524,288. 196,608 lies midway
    // between 131,072 and 262,144 and goes up, while 393,215 is one below the next midpoint and
    // stays down. A frame rate of 0 and a data rate that is not a number both give the lower
    // bound.
    const Row rows[] = {
        {0, 30, 131072},            {3e6, 0, 131072},           {1e5, 10, 131072},
        {3e6, 10, 262144},          {196608, 1, 262144} /* a tie goes up */, {393215, 1, 262144},
        {1e12, 1, 16777216},        {std::nan(""), 1, 131072},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.chunk, MediaLoaderReadChunkSize(row.dataRate, row.frameRate)) << row.dataRate << " / " << row.frameRate;
}

TEST(MediaLoaderTimeTests, NetworkURLsAreHttpAndHttpsInAnyCase)
{
    for (const char* text : {"http://a/b.mov", "HTTPS://a/b.mov", "hTtP://x"})
    {
        NSStrong<NSURL> url(NSURL::URLWithString(text));
        url->release(); // the strong reference holds it
        EXPECT_TRUE(IsNetworkURL(url.get())) << text;
    }
    // "httpx" shows that the whole scheme is compared and not just its beginning.
    for (const char* text : {"file:///a.mov", "trelmvideo:///a.mov", "ftp://a", "httpx://a"})
    {
        NSStrong<NSURL> url(NSURL::URLWithString(text));
        url->release();
        EXPECT_FALSE(IsNetworkURL(url.get())) << text;
    }
    EXPECT_FALSE(IsNetworkURL(nullptr));
    EXPECT_TRUE(AVFoundationMediaLoader::schemeSupported("trelmvideo"));
    // The loader's own scheme is matched by exact case, unlike the network schemes above.
    EXPECT_FALSE(AVFoundationMediaLoader::schemeSupported("TrelmVideo"));
}

TEST_F(MediaLoaderTests, AClipOpensPreparesAComposedItemAndReportsReadyOnce)
{
    AVFoundationMediaLoader* loader = Loader();
    // Until the video track is read the timescale is not 0 but a billion, so a caller that divides
    // by it early gets a usable number.
    EXPECT_EQ(1000000000, loader->GetTimeScale()) << "before the tracks are read";
    EXPECT_EQ(0u, loader->GetWidth());
    ASSERT_TRUE(loader->OpenWithURL(Path("clip.mov").c_str()));
    // The refused second open must leave the first one undisturbed; the readiness checked below is
    // that of the first.
    EXPECT_FALSE(loader->Open(NSStrong<NSURL>(NSURL::fileURLWithPath(Path("clip.mov"))).get())) << "one asset at a time";
    Frames(loader, 4);
    ASSERT_TRUE(loader->IsReady());
    EXPECT_EQ(1, Owner().ready);
    EXPECT_TRUE(Owner().errors.empty());
    EXPECT_EQ(64u, loader->GetWidth());
    EXPECT_EQ(48u, loader->GetHeight());
    EXPECT_EQ(10.0, loader->GetFrameRate());
    EXPECT_NEAR(3.0, loader->GetDuration(), 1e-9);
    EXPECT_EQ(0, loader->GetPixelFormat());
    // The lower bound of the chunk size, which a clip of less than 196,608 bytes a frame gets.
    EXPECT_EQ(131072u, loader->readChunkSize());
    // The composition plays the clip at its own length again once the tracks are read.
    ASSERT_NE(nullptr, loader->composition());
    // The multiplier is 0 until the tracks are read, so 1 also shows that they were.
    EXPECT_EQ(1, loader->compositionRateMultiplier());
    EXPECT_NEAR(3.0, CMTimeGetSeconds(loader->composition()->duration()), 1e-9);
    EXPECT_STREQ(AVAudioTimePitchAlgorithmTimeDomain, loader->playerItem()->audioTimePitchAlgorithm());
    EXPECT_EQ(1u, loader->playerItem()->outputs().size());
    // More frames than needed: a configuration run a second time would raise the ready count or
    // add a second output to the item.
    Frames(loader, 3);
    EXPECT_EQ(1, Owner().ready) << "configured once";
}

// Where the tracks stand when the player reports its current item.
struct CurrentItemWatch : NSKeyValueObserver
{
    void observeValueForKeyPath(const std::string&, NSObject*, const NSKeyValueChange& change, void*) override
    {
        // A report that carries no item, given as null or as NSNull, is passed over, so reports
        // counts arrivals of an item.
        if (change.newValue == nullptr || change.newValue == NSNull::null())
            return;
        ++reports;
        // The width is 0 until the video track is read, which makes it a sign of the order in
        // which things happened.
        tracksRead = loader->GetWidth() > 0;
        readyAtReport = owner->ready;
    }
    AVFoundationMediaLoader* loader = nullptr;
    MediaLoaderOwner* owner = nullptr;
    int reports = 0;
    bool tracksRead = false;
    // Starts at -1 so that a watch that never fired cannot pass for one that found a ready count
    // of 0.
    int readyAtReport = -1;
};

// The other order: the player reports its current item only after the item is ready, so the
// tracks are read first; the output is configured when the item arrives (from the queue), once.
TEST_F(MediaLoaderTests, TracksReadBeforeTheCurrentItemConfigureTheOutputWhenTheItemArrives)
{
    // A switch for every player in the process, not for one loader, so it is turned back once the
    // late report has been seen.
    AVPlayer::hostSetCurrentItemReportedLate(true);
    AVFoundationMediaLoader* loader = Loader();
    ASSERT_TRUE(loader->OpenWithURL(Path("clip.mov").c_str()));
    CurrentItemWatch watch;
    watch.loader = loader;
    watch.owner = &Owner();
    // Steps one frame at a time to stop as soon as the player exists, while its item is still
    // unreported. The limit of 8 keeps a loader that never makes a player from hanging the test.
    for (int frame = 0; frame < 8 && loader->player() == nullptr; ++frame)
        Frames(loader, 1);
    ASSERT_NE(nullptr, loader->player());
    EXPECT_EQ(nullptr, loader->player()->currentItem());
    loader->player()->addObserver(&watch, "currentItem", NSKeyValueObservingOptionNew, nullptr);
    Frames(loader, 4);
    AVPlayer::hostSetCurrentItemReportedLate(false);
    EXPECT_EQ(1, watch.reports);
    // Both checks together fix the order: the tracks were read before the report, yet the ready
    // callback had not run by then. It follows from the loader's queue and not from inside the
    // observation.
    EXPECT_TRUE(watch.tracksRead);
    EXPECT_EQ(0, watch.readyAtReport);
    ASSERT_TRUE(loader->IsReady());
    EXPECT_EQ(1, Owner().ready);
    EXPECT_TRUE(Owner().errors.empty());
    EXPECT_EQ(1u, loader->playerItem()->outputs().size());
    Frames(loader, 3);
    EXPECT_EQ(1, Owner().ready) << "configured once";
    // The watch lives on this function's stack, so it has to leave the player before it goes out
    // of scope.
    loader->player()->removeObserver(&watch, "currentItem");

    // Closed while its item is not yet reported: nothing is left observing.
    AVPlayer::hostSetCurrentItemReportedLate(true);
    AVFoundationMediaLoader* early = Loader();
    ASSERT_TRUE(early->OpenWithURL(Path("clip.mov").c_str()));
    for (int frame = 0; frame < 8 && early->player() == nullptr; ++frame)
        Frames(early, 1);
    // Closes in the gap between the player's creation and the report of its item. The frames after
    // it give any late report or queued block the chance to run, and none may announce readiness.
    early->Close();
    AVPlayer::hostSetCurrentItemReportedLate(false);
    Frames(early, 3);
    // Owner() is now the second loader's owner, so the first loader's ready count does not mix in.
    EXPECT_EQ(0, Owner().ready);
}

TEST_F(MediaLoaderTests, BackslashesAreWarnedOfOnceAndOpenedAsSlashes)
{
    std::string location = Path("clip.mov");
    std::replace(location.begin(), location.end(), '/', '\\');
    location[0] = '/'; // an absolute path, written with the wrong separators
    AVFoundationMediaLoader* loader = Loader();
    TestLogCapture log;
    ASSERT_TRUE(loader->OpenWithURL(location.c_str()));
    Frames(loader, 4);
    EXPECT_TRUE(loader->IsReady());
    ASSERT_EQ(1u, log.Count());
    // The message repeats the location as it was passed, backslashes included, and comes once
    // however many separators were changed.
    EXPECT_EQ("URL passed to VideoPlayer contains '\\' which is explicitly forbidden by RFC 2396. They were changed to '/'.\n" + location + "\n", log.Messages()[0]);
}

TEST_F(MediaLoaderTests, ATracksKeyThatKeepsFailingIsOpenedFourTimesMoreThenReported)
{
    AVFoundationMediaLoader* loader = Loader();
    // Opening succeeds even for a file that is no movie, since it merely starts the load. The
    // failure shows in the frames that follow.
    ASSERT_TRUE(loader->OpenWithURL(Path("broken.mov").c_str()));
    Frames(loader, 8);
    EXPECT_EQ(AVFoundationMediaLoader::kStatusFailed, loader->GetStatus());
    // The first attempt and four more make five failed loads, and just the last of them is
    // reported to the owner.
    EXPECT_EQ(5, loader->failedLoadTracksAttempts());
    ASSERT_EQ(1u, Owner().errors.size());
    EXPECT_EQ("Player failed to load \"file://" + Path("broken.mov") + "\"", Owner().errors[0]);
    EXPECT_FALSE(loader->IsReady());
}

TEST_F(MediaLoaderTests, FailedOpensCloseAndMarkTheLoaderFailed)
{
    AVFoundationMediaLoader* loader = Loader();
    // The same loader is used for both failures: a failed open closes it, so the next open is not
    // refused for an asset still held.
    EXPECT_FALSE(loader->OpenWithURL(""));
    EXPECT_EQ(AVFoundationMediaLoader::kStatusFailed, loader->GetStatus());
    EXPECT_FALSE(loader->OpenWithFile(Path("missing.mov").c_str(), 0, 0));
    EXPECT_EQ(AVFoundationMediaLoader::kStatusFailed, loader->GetStatus());
    // Closing dropped the callbacks too.
    EXPECT_TRUE(Owner().errors.empty());
}

TEST_F(MediaLoaderTests, NothingQueuedAfterStopOutputRuns)
{
    AVFoundationMediaLoader* loader = Loader();
    int ran = 0;
    loader->UpdateQueueAdd([&ran] { ++ran; });
    // Stops from inside a running block. The flush has to look for termination between blocks: the
    // first one ran, the third was queued before the stop and is still dropped, so the count stays
    // at 1.
    loader->UpdateQueueAdd([loader] { loader->StopOutput(); });
    loader->UpdateQueueAdd([&ran] { ++ran; });
    loader->UpdateQueueFlush();
    EXPECT_EQ(1, ran);
    EXPECT_TRUE(loader->IsTerminated());
    loader->UpdateQueueAdd([&ran] { ++ran; });
    // After the stop a block is refused on arrival and not merely kept back, so the queue does not
    // grow.
    EXPECT_EQ(0u, loader->queuedBlocks());
    loader->UpdateQueueFlush();
    EXPECT_EQ(1, ran);
}

TEST_F(MediaLoaderTests, AnErrorOffTheMainThreadWaitsForTheFlush)
{
    AVFoundationMediaLoader* loader = Loader();
    // The thread is joined before the check, so the report has certainly been made, and the empty
    // list shows that it waits in the queue. The owner's callback thus runs on the main thread.
    std::thread([loader] { loader->ReportError("Error decoding %s\n%s", "a", "b"); }).join();
    EXPECT_TRUE(Owner().errors.empty());
    loader->UpdateQueueFlush();
    ASSERT_EQ(1u, Owner().errors.size());
    EXPECT_EQ("Error decoding a\nb", Owner().errors[0]);
    loader->ReportError("No video tracks found in %s", "c");
    EXPECT_EQ(2u, Owner().errors.size()) << "at once on the main thread";
}

TEST_F(MediaLoaderTests, PlayAndLoopBeforeReadinessWaitForTheOutput)
{
    AVFoundationMediaLoader* loader = Loader();
    ASSERT_TRUE(loader->OpenWithURL(Path("clip.mov").c_str()));
    loader->Play();
    EXPECT_EQ(AVFoundationMediaLoader::kPlayRequested, loader->playState());
    // A play that was only asked for counts as playing: IsPlaying is false in the paused state
    // alone.
    EXPECT_TRUE(loader->IsPlaying());
    loader->SetLoop(true);
    // The loop wish is dropped and not remembered, unlike the play above, so an owner has to set
    // it again once the loader is ready, as is done below.
    EXPECT_FALSE(loader->GetLoop()) << "ignored before readiness";
    Frames(loader, 4);
    ASSERT_TRUE(loader->IsReady());
    // The request made before readiness was carried out when the output was configured, without a
    // second call to Play.
    EXPECT_EQ(AVFoundationMediaLoader::kPlaying, loader->playState());
    EXPECT_EQ(1.0f, loader->player()->rate());
    loader->SetLoop(true);
    EXPECT_TRUE(loader->GetLoop());
    // With this action the player does not pause itself at the item's end, which leaves the loader
    // free to seek back and go on.
    EXPECT_EQ(AVPlayerActionAtItemEndNone, loader->player()->actionAtItemEnd());
}

TEST_F(MediaLoaderTests, SplitAlphaHalvesTheWidthAndAsksForAlpha)
{
    AVFoundationMediaLoader* loader = ReadyLoader(true);
    // The stored frame is 64 pixels wide, and half of that is the picture's width. The height
    // stays whole.
    EXPECT_EQ(32u, loader->GetWidth());
    EXPECT_EQ(48u, loader->GetHeight());
    EXPECT_EQ(1, loader->GetPixelFormat());
    EXPECT_TRUE(loader->HasSplitAlpha());
}

TEST_F(MediaLoaderTests, RatesGoThroughAPowerOfTwoMultiplierOfTheComposition)
{
    AVFoundationMediaLoader* loader = ReadyLoader();
    loader->Play();
    struct Row
    {
        float rate;
        int32_t multiplier;
        float playerRate;
    };
    // The player's rate is the wanted rate divided by the multiplier: 2.5 / 2 is 1.25 and 3 / 4 is
    // 0.75. One loader goes through the rows in order, so each row starts from the multiplier that
    // the row before it left.
    const Row rows[] = {{1, 1, 1}, {2, 1, 2}, {2.5f, 2, 1.25f}, {1.5f, 2, 0.75f}, {1, 1, 1}, {3, 4, 0.75f}, {4, 4, 1}};
    for (const Row& row : rows)
    {
        loader->SetPlaybackRate(row.rate);
        Frames(loader, 2); // the seek that keeps the clip time completes
        EXPECT_EQ(row.multiplier, loader->compositionRateMultiplier()) << row.rate;
        // Compared exactly, since dividing a float of this size by a power of two loses nothing.
        EXPECT_EQ(row.playerRate, loader->player()->rate()) << row.rate;
        // The composition shrinks by the multiplier: at 4 the 3 seconds of the clip take 0.75 s of
        // item time.
        EXPECT_NEAR(3.0 / row.multiplier, CMTimeGetSeconds(loader->composition()->duration()), 1e-9) << row.rate;
    }
}

TEST_F(MediaLoaderTests, AMultiplierChangeKeepsTheClipTimeAndHidesTheItemsEnd)
{
    AVFoundationMediaLoader* loader = ReadyLoader();
    loader->Play();
    Frames(loader, 10, 0.1); // one second of the clip
    const double before = CMTimeGetSeconds(loader->GetCurrentTime());
    // Allows a little more than one frame of 0.1 s, as the position depends on the frame in which
    // playing began.
    EXPECT_NEAR(1.0, before, 0.11);
    loader->SetPlaybackRate(4);
    EXPECT_EQ(4, loader->compositionRateMultiplier());
    // The pending time is kept in clip time and not divided by 4, so it equals the time before the
    // change exactly.
    EXPECT_EQ(before, CMTimeGetSeconds(loader->pendingSeekTime()));
    EXPECT_EQ(before, CMTimeGetSeconds(loader->GetCurrentTime())) << "the pending seek's time until it completes";
    // The item's end while the change waits neither stops playing nor reaches the owner.
    NSNotificationCenter::defaultCenter().postNotificationName(AVPlayerItemDidPlayToEndTimeNotification, loader->playerItem());
    EXPECT_EQ(AVFoundationMediaLoader::kPlaying, loader->playState());
    Frames(loader, 2);
    // Checked after two more frames, because an end that had been queued would reach the owner
    // only at a flush.
    EXPECT_EQ(0, Owner().ended);
    EXPECT_TRUE(CMTIME_IS_INVALID(loader->pendingSeekTime()));
    EXPECT_NEAR(before, CMTimeGetSeconds(loader->GetCurrentTime()), 1e-3);
    // Playing on at 4: the clip's end (two seconds left, half a second of the player's time).
    Frames(loader, 8, 0.1);
    EXPECT_EQ(1, Owner().ended);
    EXPECT_EQ(AVFoundationMediaLoader::kPaused, loader->playState());
}

TEST_F(MediaLoaderTests, ALoopingClipStartsAgainAtItsEnd)
{
    AVFoundationMediaLoader* loader = ReadyLoader();
    loader->SetLoop(true);
    loader->Play();
    // 3.2 seconds of playing on a 3-second clip: one end, then about 0.2 s into the second round.
    Frames(loader, 32, 0.1);
    EXPECT_EQ(1, Owner().ended);
    EXPECT_TRUE(loader->IsPlaying());
    EXPECT_LT(CMTimeGetSeconds(loader->GetCurrentTime()), 1.0);
}

TEST_F(MediaLoaderTests, StopSeeksToTheStartAndTellsTheSeekCallback)
{
    AVFoundationMediaLoader* loader = ReadyLoader();
    loader->Play();
    Frames(loader, 5, 0.1);
    // Zero tolerance on both sides makes the seek land on 2 s itself, which the narrow bound below
    // relies on.
    loader->SeekTo(CMTimeMake(2, 1), true, &MediaLoaderOwner::OnSeekCompleted, &Owner(), kCMTimeZero, kCMTimeZero);
    Frames(loader, 2);
    EXPECT_EQ(1, Owner().seeks);
    EXPECT_NEAR(2.0, CMTimeGetSeconds(loader->GetCurrentTime()), 1e-9);
    loader->Stop();
    Frames(loader, 2);
    // Stop seeks as well, so a completion left over from the seek before it would be called a
    // second time and make this 2.
    EXPECT_EQ(1, Owner().seeks) << "the stop cleared the completion";
    EXPECT_EQ(0.0, CMTimeGetSeconds(loader->GetCurrentTime()));
    EXPECT_FALSE(loader->IsPlaying());
}

TEST_F(MediaLoaderTests, ARouteChangeRestartsOnlyForALostDeviceAndAStallSeeksWhereItIs)
{
    AVFoundationMediaLoader* loader = ReadyLoader();
    loader->Play();
    Frames(loader, 5, 0.1);
    TestLogCapture log;
    // A device that appears takes nothing away from the sound, so playback goes on without a
    // restart or a log line.
    AVAudioSession::hostPostRouteChange(AVAudioSessionRouteChangeReasonNewDeviceAvailable);
    EXPECT_EQ(0u, log.Count());
    AVAudioSession::hostPostRouteChange(AVAudioSessionRouteChangeReasonOldDeviceUnavailable);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Restarting video playback after audio device change", log.Messages()[0]);
    // Losing the output device can leave a player paused, so the rate shows that playback is
    // running after the restart.
    EXPECT_EQ(1.0f, loader->player()->rate());
    NSNotificationCenter::defaultCenter().postNotificationName(AVPlayerItemPlaybackStalledNotification, loader->playerItem());
    ASSERT_EQ(2u, log.Count());
    // Five frames of 0.1 s give the 0.50 s in the text. The clip is named without its folder or
    // extension.
    EXPECT_EQ("Video playback stalled at 0.50s. Forcing resume.\n\nUnable to maintain real-time playback of clip.", log.Messages()[1]);
    // The loader resumes by seeking to the time it already stands at, which shows as a pending
    // seek until a later frame completes it.
    EXPECT_NEAR(0.5, CMTimeGetSeconds(loader->pendingSeekTime()), 1e-9);
}

TEST(SimpleLockTests, HoldersTakeTurns)
{
    SimpleLock lock;
    int64_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i)
            {
                // Taken and released in each round, so the four threads compete for the lock
                // 80,000 times in all.
                SimpleLock::AutoLock hold(lock);
                // Read and written apart: a second holder inside would lose counts.
                const int64_t seen = counter;
                counter = seen + 1;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // The counter is a plain integer. Reading it here needs no lock, because all the threads have
    // been joined.
    EXPECT_EQ(80000, counter);
}

// --- Byte ranges of a larger file, through the resource loader ---

namespace
{
// The clip packed at offset 4,096 of a larger file; its size.
uint64_t PackClip(const std::string& clip, const std::string& packed)
{
    // Both streams are binary, so no byte is translated and the size returned matches the bytes
    // written.
    std::ifstream in(clip, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out(packed, std::ios::binary);
    // Filler on both sides makes both numbers count: a reader that ignores the offset meets the x
    // bytes first, and one that ignores the size runs on into the y bytes.
    out << std::string(4096, 'x') << bytes << std::string(1000, 'y');
    return bytes.size();
}

// A request of the loader's scheme (or another) for the file's bytes, held by the test.
NSStrong<AVAssetResourceLoadingRequest> Request(const char* url, bool info, int64_t offset, long length)
{
    NSStrong<NSURL> address(NSURL::URLWithString(url));
    // Gives up the reference that came with creation, leaving the strong pointer's as the one that
    // counts; the request below is handled alike.
    address->release();
    NSStrong<AVAssetResourceLoadingRequest> request(new AVAssetResourceLoadingRequest(address.get(), info, offset, length));
    request->release();
    return request;
}
} // namespace

TEST_F(MediaLoaderTests, AClipInsideALargerFilePlaysThroughTheLoadersScheme)
{
    const uint64_t size = PackClip(Path("clip.mov"), Path("packed.bin"));
    AVFoundationMediaLoader* loader = Loader();
    // The size passed is the clip's own and not that of the packed file, which is 5,096 bytes
    // longer.
    ASSERT_TRUE(loader->OpenWithFile(Path("packed.bin").c_str(), 4096, size));
    Frames(loader, 4);
    ASSERT_TRUE(loader->IsReady()) << (Owner().errors.empty() ? "" : Owner().errors[0]);
    EXPECT_EQ(64u, loader->GetWidth());
    EXPECT_EQ(48u, loader->GetHeight());
    EXPECT_NEAR(3.0, loader->GetDuration(), 1e-9);
    EXPECT_EQ(1, Owner().ready);
    EXPECT_GT(PooledReadBufferCount(), 0) << "the answered bytes' buffers came back";
    loader->Close();
    // The pool outlives the loader and keeps the buffers handed back to it, so the test empties it
    // after the close.
    ReleaseReadBufferPool();
}

TEST_F(MediaLoaderTests, RequestsAreAnsweredInChunksUpToALimitAndOnlyForTheLoadersScheme)
{
    {
        std::ofstream big(Path("big.bin"), std::ios::binary);
        big << std::string(12000000, 'z');
    }
    AVFoundationMediaLoader* loader = Loader();
    // Not a movie: the load fails, but the provider stays for the requests below.
    ASSERT_TRUE(loader->OpenWithFile(Path("big.bin").c_str(), 0, 0));
    // Set after the open so that it applies to the direct requests below. No frame or flush runs
    // in this test, so what the failed load queued is not acted on while they are answered.
    loader->SetReadChunkSizeForTests(262144);
    const std::string url = "trelmvideo://" + Path("big.bin");

    NSStrong<AVAssetResourceLoadingRequest> info = Request(url.c_str(), true, 0, 2);
    EXPECT_TRUE(loader->resourceLoaderShouldWaitForLoadingOfRequestedResource(nullptr, info.get()));
    EXPECT_EQ("public.mpeg-4", info->contentInformationRequest()->contentType());
    // The file was opened with a size of 0, which stands for all of it, so the full 12,000,000
    // bytes are announced.
    EXPECT_EQ(12000000, info->contentInformationRequest()->contentLength());
    EXPECT_TRUE(info->contentInformationRequest()->isByteRangeAccessSupported());
    EXPECT_TRUE(info->isFinished());

    NSStrong<AVAssetResourceLoadingRequest> large = Request(url.c_str(), false, 100, 10000000);
    int reads = 0;
    large->dataRequest()->hostSetResponseHandler([&reads](long) { ++reads; });
    EXPECT_TRUE(loader->resourceLoaderShouldWaitForLoadingOfRequestedResource(nullptr, large.get()));
    EXPECT_EQ(8, reads);
    // Eight chunks of 262,144 are 2,097,152 bytes, far short of the 10,000,000 asked for. The
    // request is finished all the same, and the framework comes back for the rest.
    EXPECT_EQ(100 + 2097152, large->dataRequest()->currentOffset());
    EXPECT_TRUE(large->isFinished());

    // Cancelled while the first chunk is answered: it stops there and is still finished.
    NSStrong<AVAssetResourceLoadingRequest> cancelled = Request(url.c_str(), false, 0, 1000000);
    // The handler keeps a bare pointer: a strong one would let the request hold itself through its
    // own data request. The test's reference keeps it alive during the call.
    cancelled->dataRequest()->hostSetResponseHandler([request = cancelled.get()](long) { request->hostCancel(); });
    EXPECT_TRUE(loader->resourceLoaderShouldWaitForLoadingOfRequestedResource(nullptr, cancelled.get()));
    EXPECT_EQ(262144, cancelled->dataRequest()->currentOffset());
    EXPECT_TRUE(cancelled->isFinished());

    // Past the end nothing is read: declined, not finished.
    NSStrong<AVAssetResourceLoadingRequest> pastEnd = Request(url.c_str(), false, 12000000, 10);
    EXPECT_FALSE(loader->resourceLoaderShouldWaitForLoadingOfRequestedResource(nullptr, pastEnd.get()));
    EXPECT_FALSE(pastEnd->isFinished());

    const std::string otherCase = "TrelmVideo://" + Path("big.bin");
    NSStrong<AVAssetResourceLoadingRequest> other = Request(otherCase.c_str(), true, 0, 2);
    EXPECT_FALSE(loader->resourceLoaderShouldWaitForLoadingOfRequestedResource(nullptr, other.get()));
    // Still -1, the value for a length not filled in: the request was turned down before anything
    // was written to it.
    EXPECT_EQ(-1, other->contentInformationRequest()->contentLength());
    loader->Close();
    ReleaseReadBufferPool();
}

// --- Frames ---

namespace
{
// The buffer's first pixel ('BGRA') is the clip's frame of that index.
void ExpectFrame(CVPixelBuffer* buffer, int index, const char* when)
{
    // Ends this helper but not the calling test, so callers carry on after a missing buffer and
    // release through a call that takes null.
    ASSERT_NE(nullptr, buffer) << when;
    const uint8_t* pixel = static_cast<const uint8_t*>(CVPixelBufferGetBaseAddress(buffer));
    // Each frame of the test clip has one colour of its own, so a single pixel tells which frame
    // the buffer holds.
    const MovieClipColour colour = MovieClipFrameColour(index);
    EXPECT_EQ(colour.b, pixel[0]) << when;
    EXPECT_EQ(colour.g, pixel[1]) << when;
    EXPECT_EQ(colour.r, pixel[2]) << when;
}

CMTime Seconds(double seconds)
{
    // A timescale of 600 holds the times used here as whole numbers: 0.05 s is 30 and 2.95 s is
    // 1,770.
    return CMTimeMakeWithSeconds(seconds, 600);
}
} // namespace

TEST_F(MediaLoaderTests, FramesArePulledAtTheClipTimeOncePerNewFrame)
{
    AVFoundationMediaLoader* loader = ReadyLoader();
    loader->Play();
    struct Row
    {
        double time;
        int frame; // -1: nothing new
    };
    // At 10 frames a second the frame is the time times ten, rounded down: 0.25 s shows frame 2.
    // At 0.05 s frame 0 is still current, so nothing comes. New means different from the last one
    // pulled and not later, so going back from 1.0 to 0.5 gives frame 5.
    const Row rows[] = {{0.0, 0}, {0.05, -1}, {0.1, 1}, {0.25, 2}, {1.0, 10}, {0.5, 5} /* back in time */, {2.95, 29}};
    for (const Row& row : rows)
    {
        CVPixelBuffer* buffer = loader->copyPixelBufferForItemTime(Seconds(row.time));
        const std::string when = "at " + std::to_string(row.time);
        if (row.frame < 0)
            EXPECT_EQ(nullptr, buffer) << when;
        else
            ExpectFrame(buffer, row.frame, when.c_str());
        // Each buffer comes with a reference for the caller, which has to be given back in every
        // round.
        NSReleaseAndClear(buffer);
    }
    // At four times the rate the item runs at a quarter of the clip's time: the frames stay the clip's.
    loader->SetPlaybackRate(4);
    Frames(loader, 2);
    ASSERT_EQ(4, loader->compositionRateMultiplier());
    // 2 s of the clip are 0.5 s of the item at this multiplier. A time passed on without the
    // division would not give frame 20.
    CVPixelBuffer* buffer = loader->copyPixelBufferForItemTime(Seconds(2.0));
    ExpectFrame(buffer, 20, "at 2 s, four times the rate");
    NSReleaseAndClear(buffer);
}

TEST_F(MediaLoaderTests, AClipInsideALargerFileShowsTheLooseFilesFrames)
{
    const uint64_t size = PackClip(Path("clip.mov"), Path("packed-frames.bin"));
    AVFoundationMediaLoader* loose = ReadyLoader();
    AVFoundationMediaLoader* packed = Loader();
    ASSERT_TRUE(packed->OpenWithFile(Path("packed-frames.bin").c_str(), 4096, size));
    Frames(packed, 4);
    ASSERT_TRUE(packed->IsReady());
    // The first frame, one in between and the last: at 2.9 s the clip shows frame 29.
    for (double time : {0.0, 1.3, 2.9})
    {
        CVPixelBuffer* a = loose->copyPixelBufferForItemTime(Seconds(time));
        CVPixelBuffer* b = packed->copyPixelBufferForItemTime(Seconds(time));
        ASSERT_NE(nullptr, a);
        ASSERT_NE(nullptr, b);
        // Has to hold before the comparison, which uses one row length for both buffers and covers
        // all 48 rows.
        ASSERT_EQ(CVPixelBufferGetBytesPerRow(a), CVPixelBufferGetBytesPerRow(b));
        EXPECT_EQ(0, std::memcmp(CVPixelBufferGetBaseAddress(a), CVPixelBufferGetBaseAddress(b), CVPixelBufferGetBytesPerRow(a) * 48)) << time;
        a->release();
        b->release();
    }
    packed->Close();
    ReleaseReadBufferPool();
}

TEST_F(MediaLoaderTests, ALocalClipWithoutNewFramesNeverReportsStreamingTrouble)
{
    AVFoundationMediaLoader* loader = ReadyLoader();
    loader->Play();
    CVPixelBuffer* first = loader->copyPixelBufferForItemTime(Seconds(0));
    ASSERT_NE(nullptr, first);
    first->release();
    for (int i = 0; i < 5; ++i)
    {
        // Fifty seconds pass in all without a new frame while the loader plays. That would be
        // reported for a network clip, so the silence comes from the clip being local.
        s_Clock += 10.0;
        EXPECT_EQ(nullptr, loader->copyPixelBufferForItemTime(Seconds(0)));
    }
    // Gives a report that had been queued its chance to arrive before the list is checked.
    loader->UpdateQueueFlush();
    EXPECT_TRUE(Owner().errors.empty());
}

TEST_F(MediaLoaderTests, AStepMovesTheClipOnByOneFrame)
{
    AVFoundationMediaLoader* loader = ReadyLoader();
    ASSERT_TRUE(loader->CanStep());
    loader->StepForward();
    // One frame at 10 frames a second is 0.1 s, and the new time can be read without waiting for a
    // frame.
    EXPECT_NEAR(0.1, CMTimeGetSeconds(loader->GetCurrentTime()), 1e-6);
    loader->SeekTo(Seconds(3.0));
    Frames(loader, 2);
    EXPECT_FALSE(loader->CanStep()) << "at the end";
}

// --- Frames blitted into a texture by the owner ---

namespace
{
// The loader's tests with a texture on a recording device for the owner to blit into.
class MediaLoaderTextureTests : public MediaLoaderTests
{
protected:
    void SetUp() override
    {
        MediaLoaderTests::SetUp();
        // The capabilities are global, so the whole set is copied before it is changed and written
        // back in TearDown.
        m_Caps = GetGraphicsCaps();
        GetGraphicsCaps().maxTextureSize = 4096;
        // Needed for the sizes used below, such as 3 x 2, 5 x 4 and 64 x 48, which are not all
        // powers of two.
        GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
        for (uint32_t& word : GetGraphicsCaps().formatCaps)
            word |= 1u;
        // The device is in place before the texture is made and is taken away only after the
        // texture is destroyed.
        SetGfxDevice(&m_Device);
        m_Texture = CreateObjectFromCode<Texture2D>();
    }
    void TearDown() override
    {
        MediaLoaderTests::TearDown(); // the owners, which point at the texture, go first
        Object::DestroyObject(m_Texture);
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_Caps;
    }

    // The texture's pixel (x, y), y counted from the top as the clip's rows are.
    ColorRGBA32 TopDownPixel(int x, int y)
    {
        std::vector<ColorRGBA32> pixels(size_t(m_Texture->GetDataWidth()) * m_Texture->GetDataHeight());
        EXPECT_TRUE(GetPixels32(*m_Texture, 0, pixels.data(), int(pixels.size())));
        // Pixels are read with the bottom row first, so the row is mirrored: in a texture 48 high,
        // y = 0 reads row 47.
        return pixels[size_t(m_Texture->GetDataHeight() - 1 - y) * m_Texture->GetDataWidth() + x];
    }

    RecordingGfxDevice m_Device;
    GraphicsCaps m_Caps;
    Texture2D* m_Texture = nullptr;
};

// A pixel buffer of the format, each pixel's bytes (b, g, r, a) made from its place.
CVPixelBuffer* PatternBuffer(size_t width, size_t height, OSType format)
{
    CVPixelBuffer* buffer = nullptr;
    EXPECT_EQ(kCVReturnSuccess, CVPixelBufferCreate(nullptr, width, height, format, nullptr, &buffer));
    uint8_t* base = static_cast<uint8_t*>(CVPixelBufferGetBaseAddress(buffer));
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x)
        {
            // Rows start at multiples of the buffer's own row length, which may be more than the
            // width times 4. The four bytes a pixel fit the BGRA buffers made here, not the
            // formats the tests expect to be refused.
            uint8_t* pixel = base + y * CVPixelBufferGetBytesPerRow(buffer) + x * 4;
            // Blue follows x, green follows y and red their sum, so a mirrored row, exchanged axes
            // or swapped channels all show. Pixel (2, 1) is blue 21, green 12 and red 103.
            pixel[0] = uint8_t(10 * x + 1);
            pixel[1] = uint8_t(10 * y + 2);
            pixel[2] = uint8_t(100 + x + y);
            pixel[3] = 255;
        }
    return buffer;
}
} // namespace

TEST_F(MediaLoaderTextureTests, APixelBufferBlitsIntoTheTextureTopRowFirstAndOtherFormatsAreRefused)
{
    CVPixelBuffer* buffer = PatternBuffer(3, 2, kCVPixelFormatType_32BGRA);
    ASSERT_TRUE(BlitPixelBufferToTexture(buffer, *m_Texture));
    EXPECT_EQ(3, m_Texture->GetDataWidth());
    EXPECT_EQ(2, m_Texture->GetDataHeight());
    EXPECT_EQ(kTexFormatBGRA8, m_Texture->GetTextureFormat());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const ColorRGBA32 pixel = TopDownPixel(x, y);
            EXPECT_EQ(100 + x + y, pixel.r) << x << "," << y;
            EXPECT_EQ(10 * y + 2, pixel.g) << x << "," << y;
            EXPECT_EQ(10 * x + 1, pixel.b) << x << "," << y;
        }
    buffer->release();
    // A frame of another size remakes the texture at that size.
    buffer = PatternBuffer(5, 4, kCVPixelFormatType_32BGRA);
    ASSERT_TRUE(BlitPixelBufferToTexture(buffer, *m_Texture));
    EXPECT_EQ(5, m_Texture->GetDataWidth());
    // Row 3 has green 10 * 3 + 2 = 32, and 32 / 10 + 1 is 4. An upside-down copy would have row 0
    // there, with green 2, and give 1.
    EXPECT_EQ(4, TopDownPixel(0, 3).g / 10 + 1) << "the last row of the buffer at the bottom";
    buffer->release();

    for (OSType format : {kCVPixelFormatType_DepthFloat16, kCVPixelFormatType_OneComponent8})
    {
        CVPixelBuffer* other = nullptr;
        ASSERT_EQ(kCVReturnSuccess, CVPixelBufferCreate(nullptr, 5, 4, format, nullptr, &other));
        EXPECT_FALSE(BlitPixelBufferToTexture(other, *m_Texture)) << format;
        other->release();
    }
    // The size of the last successful blit: a refused format must be turned away before the
    // texture is touched.
    EXPECT_EQ(5, m_Texture->GetDataWidth()) << "left as it was";
    EXPECT_FALSE(BlitPixelBufferToTexture(nullptr, *m_Texture));
}

TEST_F(MediaLoaderTextureTests, APlayedClipsFramesReachTheTexturesPixelsOnceEach)
{
    MediaLoaderOwner& owner = NewOwner();
    owner.SetTexture(m_Texture);
    AVFoundationMediaLoader* loader = ReadyLoader(owner);
    loader->Play();
    // The engine's clock at 0.5, 1.5 and 2.5 s shows the clip's frames 5, 15 and 25.
    int frame = 0;
    // The frame count runs on across the targets, so after the first stop each target plays ten
    // more frames and not a clip begun anew.
    for (int target : {5, 15, 25})
    {
        for (; frame < target; ++frame)
            Frames(loader, 1, 0.1);
        ASSERT_EQ(64, m_Texture->GetDataWidth());
        ASSERT_EQ(48, m_Texture->GetDataHeight());
        const MovieClipColour colour = MovieClipFrameColour(target);
        // Two opposite corners and a pixel near the middle, so a blit that covers only part of the
        // texture is noticed.
        for (const ColorRGBA32& pixel : {TopDownPixel(0, 0), TopDownPixel(63, 47), TopDownPixel(31, 20)})
        {
            EXPECT_EQ(colour.r, pixel.r) << "frame " << target;
            EXPECT_EQ(colour.g, pixel.g) << "frame " << target;
            EXPECT_EQ(colour.b, pixel.b) << "frame " << target;
        }
    }
    // Frame 0 (pulled when playing began) and each clip frame after it, once.
    EXPECT_EQ(26, owner.blittedFrames);
    Frames(loader, 3);
    EXPECT_EQ(26, owner.blittedFrames) << "an unmoved clock pulls nothing new";
    EXPECT_TRUE(owner.errors.empty());
}

// --- Audio tracks ---

TEST_F(MediaLoaderTests, AnEngineTrackGoesThroughATapIntoItsProviderAndIsSilentInThePlayer)
{
    MediaLoaderOwner& owner = NewOwner();
    owner.SetTrackCount(1);
    owner.GetTrackAudioOutput(0).enabled = true;
    // Asking for a provider sends the track through a tap, even though no audio source is
    // attached.
    owner.GetTrackAudioOutput(0).providerOnly = true;
    AVFoundationMediaLoader* loader = owner.loader();
    ASSERT_TRUE(loader->OpenWithURL(Path("clip.mov").c_str()));
    loader->Play();
    Frames(loader, 4);
    // The ready callback and IsReady differ on purpose here: the callback comes once the output is
    // configured, while IsReady also waits until no tap is pending. An owner told of readiness may
    // therefore still find IsReady false.
    EXPECT_EQ(1, Owner().ready) << "the output is configured";
    EXPECT_FALSE(loader->IsReady()) << "its tap is not prepared yet";
    EXPECT_EQ(1u, loader->GetAudioTrackCount());
    ASSERT_NE(nullptr, loader->audioTap(0));
    EXPECT_EQ(kMTAudioProcessingTapCreationFlag_PostEffects, loader->audioTap(0)->creationFlags());
    EXPECT_EQ(0u, loader->GetAudioChannelCount(0)) << "before ready";
    EXPECT_TRUE(loader->HasEnabledAudioSource(0));

    // The first block prepares the tap; its preparation reaches the loader at the next flush.
    EXPECT_EQ(std::vector<uint32_t>{0}, loader->playerItem()->hostProcessAudio(1024));
    // The tap only queues its news when it is prepared, so the pending count falls and the
    // deferred play starts at this flush.
    loader->UpdateQueueFlush();
    EXPECT_EQ(0, loader->pendingAudioTaps());
    EXPECT_TRUE(loader->IsReady());
    // The Play made before readiness is handed back through the owner once the last tap is
    // prepared, and the owner's new call makes the loader play.
    EXPECT_EQ(1, owner.deferredPlays);
    EXPECT_EQ(AVFoundationMediaLoader::kPlaying, loader->playState());
    EXPECT_EQ(1u, loader->GetAudioChannelCount(0));
    EXPECT_EQ(44100u, loader->GetAudioSampleRate(0));

    AudioSampleProvider* provider = loader->GetSampleProvider(0);
    ASSERT_NE(nullptr, provider);
    EXPECT_EQ(provider->GetID(), owner.GetTrackSampleProviderId(0));
    EXPECT_EQ(std::vector<uint32_t>{0}, loader->playerItem()->hostProcessAudio(1024));
    // Two blocks of 1,024 frames have gone through by now and one is stored: the block that
    // prepared the tap left nothing in the provider.
    EXPECT_EQ(1024u, provider->GetStoredFrames());
    std::vector<float> samples(1024);
    provider->SetConsumeEnabled(true);
    provider->ConsumeFrames(samples.data(), samples.size());
    float peak = 0.0f;
    for (float sample : samples)
        peak = std::max(peak, std::fabs(sample));
    EXPECT_GT(peak, 0.3f) << "the clip's tone";

    // A block of no duration drops what every provider holds.
    loader->playerItem()->hostProcessAudio(512);
    loader->playerItem()->hostProcessAudio(256, true);
    // The frames are not removed at once but marked to be skipped, so the number pending equals
    // the number still stored.
    EXPECT_EQ(int32_t(provider->GetStoredFrames()), provider->GetPendingSkipFrames());
    // Stopped, the tap only silences.
    const uint32_t stored = provider->GetStoredFrames();
    loader->StopOutput();
    EXPECT_EQ(std::vector<uint32_t>{0}, loader->playerItem()->hostProcessAudio(1024));
    // An unchanged count shows that a stopped loader's tap no longer feeds the provider, though
    // the player still runs blocks through it.
    EXPECT_EQ(stored, provider->GetStoredFrames());
    // Gives back the additional reference that GetSampleProvider handed out.
    SharedObject::Release(provider);
}

TEST_F(MediaLoaderTests, ATrackPlayedDirectlyKeepsItsVolumeWhileMuted)
{
    MediaLoaderOwner& owner = NewOwner();
    owner.SetTrackCount(1);
    owner.GetTrackAudioOutput(0).enabled = true; // no source, no provider: played directly
    AVFoundationMediaLoader* loader = ReadyLoader(owner);
    EXPECT_EQ(nullptr, loader->audioTap(0));
    EXPECT_FALSE(loader->HasEnabledAudioSource(0));
    EXPECT_EQ(1.0f, loader->GetDirectAudioVolume(0));
    // A track past the end gives volume 0 and not muted, so callers may ask without checking the
    // count first.
    EXPECT_EQ(0.0f, loader->GetDirectAudioVolume(5));
    EXPECT_FALSE(loader->GetDirectAudioMute(5));
    EXPECT_EQ(1u, loader->GetAudioChannelCount(0)) << "the track's own format";
    // Fetches the mix anew on each call, since every volume or mute change installs another one. A
    // result of -1 marks a mix without parameters, which no real volume can be mistaken for.
    auto volume = [loader] {
        const AVAudioMix* mix = loader->playerItem()->audioMix();
        const AVAudioMixInputParameters* parameters = mix != nullptr && !mix->inputParameters().empty() ? mix->inputParameters()[0] : nullptr;
        return parameters != nullptr ? parameters->volumeAtTime(kCMTimeZero) : -1.0f;
    };
    loader->SetDirectAudioMute(true, 0);
    EXPECT_EQ(0.0f, volume());
    // A volume set while muted is stored but not applied: the getter says 0.5 while the mix stays
    // at 0, and lifting the mute then brings 0.5 into the mix.
    loader->SetDirectAudioVolume(0.5f, 0);
    EXPECT_EQ(0.5f, loader->GetDirectAudioVolume(0));
    EXPECT_EQ(0.0f, volume()) << "muted";
    loader->SetDirectAudioMute(false, 0);
    EXPECT_EQ(0.5f, volume());
}

TEST_F(MediaLoaderTests, ADirectTracksVolumeChangeKeepsTheOtherTracksTap)
{
    MovieClipDesc desc;
    desc.audioTracks = 2;
    std::string error;
    ASSERT_TRUE(WriteMovieClip(Path("two-tracks.mov"), desc, error)) << error;
    MediaLoaderOwner& owner = NewOwner();
    owner.SetTrackCount(2);
    owner.GetTrackAudioOutput(0).enabled = true;
    owner.GetTrackAudioOutput(0).providerOnly = true; // tapped
    owner.GetTrackAudioOutput(1).enabled = true;      // played directly
    AVFoundationMediaLoader* loader = owner.loader();
    ASSERT_TRUE(loader->OpenWithURL(Path("two-tracks.mov").c_str()));
    Frames(loader, 4);
    // This block prepares the first track's tap, and its length of 256 frames becomes the size of
    // the tap's buffer, which the cut further down depends on.
    loader->playerItem()->hostProcessAudio(256);
    loader->UpdateQueueFlush();
    ASSERT_TRUE(loader->IsReady());
    EXPECT_EQ(2u, loader->GetAudioTrackCount());
    EXPECT_NE(nullptr, loader->audioTap(0));
    EXPECT_EQ(nullptr, loader->audioTap(1));
    // The volumes are indexed by track number, so the tapped track 0 has an entry too and track 1
    // is found at its own place.
    EXPECT_EQ(1.0f, loader->GetDirectAudioVolume(1)) << "an entry for each track";

    loader->SetDirectAudioVolume(0.25f, 1);
    loader->SetDirectAudioMute(true, 1);
    const AVAudioMix* mix = loader->playerItem()->audioMix();
    ASSERT_NE(nullptr, mix);
    ASSERT_EQ(2u, mix->inputParameters().size());
    // The very same tap object as before: making a new one at each volume change would lose its
    // preparation and its link to the provider.
    EXPECT_EQ(loader->audioTap(0), mix->inputParameters()[0]->audioTapProcessor()) << "the tap stays in the mix";
    EXPECT_EQ(0.0f, mix->inputParameters()[1]->volumeAtTime(kCMTimeZero));
    // The tapped track still reaches its provider, and stopping still reaches the tap.
    AudioSampleProvider* provider = loader->GetSampleProvider(0);
    ASSERT_NE(nullptr, provider);
    const uint32_t before = provider->GetStoredFrames();
    // Blocks longer than the one the tap was prepared with are cut to its buffer.
    EXPECT_EQ(std::vector<uint32_t>{0}, loader->playerItem()->hostProcessAudio(512));
    // A block of 512 frames adds 256, the length the tap was prepared with; the rest is not
    // stored.
    EXPECT_EQ(before + 256, provider->GetStoredFrames());
    loader->StopOutput();
    loader->playerItem()->hostProcessAudio(256);
    EXPECT_EQ(before + 256, provider->GetStoredFrames());
    SharedObject::Release(provider);
}

TEST_F(MediaLoaderTests, OfTwoVideoTracksOnlyTheFirstPlays)
{
    MovieClipDesc desc;
    desc.videoTracks = 2;
    std::string error;
    ASSERT_TRUE(WriteMovieClip(Path("two-videos.mov"), desc, error)) << error;
    AVFoundationMediaLoader* loader = Loader();
    ASSERT_TRUE(loader->OpenWithURL(Path("two-videos.mov").c_str()));
    Frames(loader, 4);
    ASSERT_TRUE(loader->IsReady());
    std::vector<bool> enabled;
    for (AVPlayerItemTrack* track : loader->playerItem()->tracks())
        if (std::strcmp(track->assetTrack()->mediaType(), AVMediaTypeVideo) == 0)
            enabled.push_back(track->isEnabled());
    // Audio tracks are passed over, so the list holds the video tracks in the item's order: the
    // second is still there but switched off.
    EXPECT_EQ((std::vector<bool>{true, false}), enabled);
}
