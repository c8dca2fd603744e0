/*
 * Tests asset loading and frame reading against small movies that the suite writes itself, and
 * checks the table of movie library functions. The clips are made once into a shared scratch
 * folder; each test opens one by name, waits in LoadKeys() for the asynchronous load, then
 * inspects tracks or pulls samples through a reader. Since a frame's colour and time follow from
 * its index, the tests can tell a dropped, repeated or misplaced frame. Assets and samples are
 * released by hand, while the other factory objects go with an autorelease pool.
 */
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVAssetReader.h"
#include "Platform/AVFoundation/MovieLibraries.h"
#include "Platform/CoreMedia/CMFormatDescription.h"
#include "Platform/CoreMedia/CMSampleBuffer.h"
#include "Platform/CoreVideo/CVPixelBuffer.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSError.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "Tools/DataBuilder/MovieWriter.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace
{
    // "libavutil.so" for a function of /usr/lib/.../libavutil.so.57: the library it lives in.
    std::string MovieFunctionLibrary(const void* function)
    {
        Dl_info info{};
        if (function == nullptr || dladdr(function, &info) == 0 || info.dli_fname == nullptr)
            return std::string();
        std::string file = info.dli_fname;
        // Without a slash rfind gives npos, and adding 1 wraps to 0, which keeps the whole name.
        file = file.substr(file.rfind('/') + 1);
        // Cuts the version off: in "libavutil.so.57" the ".so" is at 9, so the first 12 characters
        // stay.
        return file.substr(0, file.find(".so") + 3);
    }

    // The asset's keys loaded; false when the handler did not run within ten seconds.
    bool LoadKeys(AVAsset* asset, std::thread::id* handlerThread = nullptr)
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        asset->loadValuesAsynchronouslyForKeys({ "tracks", "playable" }, [&] {
            // The notification is sent with the lock held, so the waiter cannot return and destroy
            // the mutex and condition variable while the handler still uses them.
            std::lock_guard<std::mutex> lock(mutex);
            if (handlerThread != nullptr)
                *handlerThread = std::this_thread::get_id();
            finished = true;
            done.notify_all();
        });
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers a handler that ran before the wait began, and wakes without cause.
        return done.wait_for(lock, std::chrono::seconds(10), [&] { return finished; });
    }

    struct AVFoundationTests : ::testing::Test
    {
        // Runs once for the suite, since encoding the clips for each test would be repeated work.
        // The tests only read these three files.
        static void SetUpTestSuite()
        {
            s_Folder = new ScratchFolder();
            std::string error;
            ASSERT_TRUE(WriteMovieClip(*s_Folder / "lossless.mov", MovieClipDesc(), error)) << error;
            ASSERT_TRUE(WriteMovieClip(*s_Folder / "lossy.mp4", LossyMovieClipDesc(), error)) << error;
            MovieClipDesc silentOnly;
            // An empty video codec makes a clip with a sound track alone.
            silentOnly.videoCodec.clear();
            ASSERT_TRUE(WriteMovieClip(*s_Folder / "sound.mov", silentOnly, error)) << error;
        }
        static void TearDownTestSuite()
        {
            delete s_Folder;
            s_Folder = nullptr;
        }

        // The asset is autoreleased by its factory and retained here, so it belongs to the caller,
        // who must release it. A name with no file is accepted, and the failure shows when the
        // keys load.
        static AVURLAsset* Asset(const std::string& name)
        {
            NSURL* url = NSURL::fileURLWithPath(*s_Folder / name);
            AVURLAsset* asset = AVURLAsset::URLAssetWithURL(url, nullptr);
            url->release();
            return static_cast<AVURLAsset*>(asset->retain());
        }

        // Shared by the tests of the suite, so a file that one test writes stays for those that
        // run after it.
        static ScratchFolder* s_Folder;
        NSAutoreleasePoolScope m_Pool; // the factories' objects are autoreleased
    };
    ScratchFolder* AVFoundationTests::s_Folder = nullptr;

    TEST_F(AVFoundationTests, LosslessClipLoadsOnAWorkerWithItsTracks)
    {
        AVURLAsset* asset = Asset("lossless.mov");
        // Making an asset loads nothing: the status stays unknown until the keys are asked for.
        EXPECT_EQ(asset->statusOfValueForKey("tracks", nullptr), AVKeyValueStatusUnknown);
        std::thread::id handlerThread;
        ASSERT_TRUE(LoadKeys(asset, &handlerThread));
        // The handler comes on another thread, so code in it must not count on running on the
        // caller's.
        EXPECT_NE(handlerThread, std::this_thread::get_id());
        EXPECT_EQ(asset->statusOfValueForKey("tracks", nullptr), AVKeyValueStatusLoaded);
        EXPECT_EQ(asset->statusOfValueForKey("playable", nullptr), AVKeyValueStatusLoaded);
        EXPECT_TRUE(asset->playable());
        // Compares the values of the times, not their timescales. 30 frames at 10 a second make
        // exactly 3 s.
        EXPECT_EQ(CMTimeCompare(asset->duration(), CMTimeMake(3, 1)), 0) << CMTimeGetSeconds(asset->duration());

        const std::vector<AVAssetTrack*> video = asset->tracksWithMediaType(AVMediaTypeVideo);
        ASSERT_EQ(video.size(), 1u);
        EXPECT_EQ(video[0]->naturalSize().width, 64);
        EXPECT_EQ(video[0]->naturalSize().height, 48);
        EXPECT_FLOAT_EQ(video[0]->nominalFrameRate(), 10.0f);
        EXPECT_GT(video[0]->naturalTimeScale(), 0);
        EXPECT_EQ(CMTimeCompare(video[0]->timeRange().duration, CMTimeMake(3, 1)), 0);
        EXPECT_TRUE(video[0]->playable());
        ASSERT_EQ(video[0]->formatDescriptions().size(), 1u);
        EXPECT_EQ(CMFormatDescriptionGetMediaSubType(video[0]->formatDescriptions()[0]), 0x706E6720u); // 'png '
        EXPECT_EQ(CMVideoFormatDescriptionGetPresentationDimensions(video[0]->formatDescriptions()[0], true, false).width, 64);

        const std::vector<AVAssetTrack*> audio = asset->tracksWithMediaType(AVMediaTypeAudio);
        ASSERT_EQ(audio.size(), 1u);
        // Audio mix parameters are looked up by track ID, so two tracks of an asset must not share
        // one.
        EXPECT_NE(audio[0]->trackID(), video[0]->trackID());
        const AudioFormatListItem* format = CMAudioFormatDescriptionGetRichestDecodableFormat(audio[0]->formatDescriptions()[0]);
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->mASBD.mSampleRate, 44100.0);
        EXPECT_EQ(format->mASBD.mChannelsPerFrame, 1u);
        // Asking a video description for an audio format gives null, not a format with empty
        // fields.
        EXPECT_EQ(CMAudioFormatDescriptionGetRichestDecodableFormat(video[0]->formatDescriptions()[0]), nullptr);
        asset->release();
    }

    TEST_F(AVFoundationTests, ReaderGivesEveryFrameInOrderWithItsTimeAndExactBytes)
    {
        AVURLAsset* asset = Asset("lossless.mov");
        ASSERT_TRUE(LoadKeys(asset));
        // start is in seconds and firstFrame is the index expected there, at 10 frames a second.
        struct Case { double start; int firstFrame; int frames; };
        // The whole clip, then from 1.0 s (frame 10) for 0.5 s.
        const Case cases[] = { { 0.0, 0, 30 }, { 1.0, 10, 5 } };
        for (const Case& c : cases)
        {
            NSError* error = nullptr;
            AVAssetReader* reader = AVAssetReader::assetReaderWithAsset(asset, &error);
            ASSERT_NE(reader, nullptr);
            // The second case lasts 5/10 s, so it covers frames 10 to 14; the frame at 1.5 s lies
            // on the open end and must not come.
            const CMTime duration = c.firstFrame == 0 ? asset->duration() : CMTimeMake(c.frames, 10);
            reader->setTimeRange(CMTimeRangeMake(CMTimeMakeWithSeconds(c.start, 600), duration));
            NSDictionary* settings = new NSDictionary();
            NSNumber* bgra = NSNumber::numberWithLongLong(kCVPixelFormatType_32BGRA);
            settings->setObjectForKey(bgra, kCVPixelBufferPixelFormatTypeKey);
            bgra->release();
            AVAssetReaderTrackOutput* output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(asset->tracksWithMediaType(AVMediaTypeVideo)[0], settings);
            settings->release();
            output->setAlwaysCopiesSampleData(false);
            ASSERT_TRUE(reader->canAddOutput(output));
            reader->addOutput(output);
            // An output already added is refused the second time.
            EXPECT_FALSE(reader->canAddOutput(output));
            ASSERT_TRUE(reader->startReading());
            EXPECT_EQ(reader->status(), AVAssetReaderStatusReading);

            int frame = c.firstFrame;
            // Each sample is owned by the caller, hence the CFRelease at the end of the loop. Null
            // ends the loop, for the end of the range as well as for a failure, so the count and
            // status are checked after it.
            while (CMSampleBuffer* sample = output->copyNextSampleBuffer())
            {
                // Frame n is shown at n/10 s. In the second case the first sample is stamped 1.0
                // s, so times stay those of the asset and do not restart at the range.
                EXPECT_EQ(CMTimeCompare(CMSampleBufferGetPresentationTimeStamp(sample), CMTimeMake(frame, 10)), 0)
                    << frame << ": " << CMTimeGetSeconds(CMSampleBufferGetPresentationTimeStamp(sample));
                CVPixelBuffer* pixels = CMSampleBufferGetImageBuffer(sample);
                ASSERT_NE(pixels, nullptr);
                // The byte comparison below needs this layout and size, so a mismatch stops the
                // test here.
                ASSERT_EQ(CVPixelBufferGetPixelFormatType(pixels), kCVPixelFormatType_32BGRA);
                ASSERT_EQ(CVPixelBufferGetWidth(pixels), 64u);
                ASSERT_EQ(CVPixelBufferGetHeight(pixels), 48u);
                EXPECT_NE(CVPixelBufferGetIOSurface(pixels), nullptr); // what a Metal texture cache takes
                const MovieClipColour colour = MovieClipFrameColour(frame);
                // The order in memory for 32BGRA is blue, green, red, alpha, with alpha opaque.
                const uint8_t expected[4] = { colour.b, colour.g, colour.r, 255 };
                int wrong = 0;
                // Wrong pixels are counted and reported once a frame, not up to 3072 times. Rows
                // are stepped by bytesPerRow, as a row may be longer than its 64 * 4 bytes of
                // pixels.
                for (size_t y = 0; y < 48; ++y)
                    for (size_t x = 0; x < 64; ++x)
                        wrong += std::memcmp(pixels->baseAddress() + y * pixels->bytesPerRow() + x * 4, expected, 4) != 0;
                EXPECT_EQ(wrong, 0) << "frame " << frame;
                CFRelease(sample);
                ++frame;
            }
            // In the second case frame ends at 15, and 15 - 10 gives the 5 frames expected.
            EXPECT_EQ(frame - c.firstFrame, c.frames);
            EXPECT_EQ(reader->status(), AVAssetReaderStatusCompleted);
            // Asking again after the end gives null once more.
            EXPECT_EQ(output->copyNextSampleBuffer(), nullptr);
        }
        asset->release();
    }

    // Lossy coding does not return exact bytes, so this checks one pixel of each frame with a
    // tolerance, while the times must still be exact.
    TEST_F(AVFoundationTests, LossyClipFramesComeBackWithinThreeOfTheirColour)
    {
        AVURLAsset* asset = Asset("lossy.mp4");
        ASSERT_TRUE(LoadKeys(asset));
        ASSERT_EQ(asset->tracksWithMediaType(AVMediaTypeVideo).size(), 1u);
        EXPECT_EQ(CMFormatDescriptionGetMediaSubType(asset->tracksWithMediaType(AVMediaTypeVideo)[0]->formatDescriptions()[0]), 0x6D703476u); // 'mp4v'
        AVAssetReader* reader = AVAssetReader::assetReaderWithAsset(asset, nullptr);
        // Null settings leave the pixel format to the output; the checks below read it as four
        // bytes a pixel, blue first.
        AVAssetReaderTrackOutput* output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(asset->tracksWithMediaType(AVMediaTypeVideo)[0], nullptr);
        reader->addOutput(output);
        ASSERT_TRUE(reader->startReading());
        int frame = 0;
        while (CMSampleBuffer* sample = output->copyNextSampleBuffer())
        {
            EXPECT_EQ(CMTimeCompare(CMSampleBufferGetPresentationTimeStamp(sample), CMTimeMake(frame, 10)), 0) << frame;
            CVPixelBuffer* pixels = CMSampleBufferGetImageBuffer(sample);
            const MovieClipColour colour = MovieClipFrameColour(frame);
            // Row 24 of 48 and column 32 of 64, at 4 bytes a pixel: the middle of the frame, away
            // from its edges.
            const uint8_t* centre = pixels->baseAddress() + 24 * pixels->bytesPerRow() + 32 * 4;
            EXPECT_NEAR(centre[0], colour.b, 3) << frame;
            EXPECT_NEAR(centre[1], colour.g, 3) << frame;
            EXPECT_NEAR(centre[2], colour.r, 3) << frame;
            CFRelease(sample);
            ++frame;
        }
        // Catches a clip that ends early, which the checks inside the loop would not notice.
        EXPECT_EQ(frame, 30);
        asset->release();
    }

    TEST_F(AVFoundationTests, ReaderRefusesOtherPixelFormatsAndCancels)
    {
        AVURLAsset* asset = Asset("lossless.mov");
        ASSERT_TRUE(LoadKeys(asset));
        NSDictionary* settings = new NSDictionary();
        NSNumber* yuv = NSNumber::numberWithLongLong(0x34323076); // '420v'
        settings->setObjectForKey(yuv, kCVPixelBufferPixelFormatTypeKey);
        yuv->release();
        AVAssetTrack* track = asset->tracksWithMediaType(AVMediaTypeVideo)[0];
        AVAssetReader* reader = AVAssetReader::assetReaderWithAsset(asset, nullptr);
        // The format is refused when the output is offered, before any reading starts.
        EXPECT_FALSE(reader->canAddOutput(AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(track, settings)));
        settings->release();

        AVAssetReaderTrackOutput* output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(track, nullptr);
        reader->addOutput(output);
        ASSERT_TRUE(reader->startReading());
        // Taking one sample first makes sure that the cancel meets a reader already delivering
        // frames.
        CMSampleBuffer* first = output->copyNextSampleBuffer();
        ASSERT_NE(first, nullptr);
        CFRelease(first);
        reader->cancelReading();
        EXPECT_EQ(reader->status(), AVAssetReaderStatusCancelled);
        // After a cancel the output gives null though most of the clip is unread, so a reading
        // loop ends by itself.
        EXPECT_EQ(output->copyNextSampleBuffer(), nullptr);
        asset->release();
    }

    TEST_F(AVFoundationTests, AReaderLetGoMidClipEndsItsDecodingFirst)
    {
        AVURLAsset* asset = Asset("lossless.mov");
        ASSERT_TRUE(LoadKeys(asset));
        // Declared outside the inner pool because the sample has to outlive the reader that made
        // it.
        CMSampleBuffer* kept = nullptr;
        {
            // The reader and its output go with this pool while the worker decodes ahead.
            NSAutoreleasePoolScope inner;
            AVAssetReader* reader = AVAssetReader::assetReaderWithAsset(asset, nullptr);
            AVAssetReaderTrackOutput* output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(asset->tracksWithMediaType(AVMediaTypeVideo)[0], nullptr);
            reader->addOutput(output);
            ASSERT_TRUE(reader->startReading());
            kept = output->copyNextSampleBuffer();
            ASSERT_NE(kept, nullptr);
        }
        // A sample taken stays whole after its reader has gone.
        const MovieClipColour colour = MovieClipFrameColour(0);
        // Byte 2 of the first pixel is red in the blue, green, red, alpha order. Reading it
        // touches the pixel memory itself, not just the sample object.
        EXPECT_EQ(CMSampleBufferGetImageBuffer(kept)->baseAddress()[2], colour.r);
        CFRelease(kept);
        asset->release();
    }

    TEST_F(AVFoundationTests, FailuresAndTracksMissingShowInTheKeys)
    {
        // A missing file fails "tracks" with the reason.
        AVURLAsset* missing = Asset("missing.mov");
        // The handler runs for a failed load too, so LoadKeys() is true here and the status
        // carries the failure.
        ASSERT_TRUE(LoadKeys(missing));
        NSError* error = nullptr;
        EXPECT_EQ(missing->statusOfValueForKey("tracks", &error), AVKeyValueStatusFailed);
        ASSERT_NE(error, nullptr);
        EXPECT_NE(error->localizedDescription().find("missing.mov"), std::string::npos) << error->localizedDescription();
        EXPECT_FALSE(missing->playable());
        // No reader is made for an asset whose tracks failed to load, so callers must check for
        // null.
        EXPECT_EQ(AVAssetReader::assetReaderWithAsset(missing, nullptr), nullptr);
        missing->release();

        // Bytes that are no movie fail the same way.
        s_Folder->Write("text.mov", "this is no movie at all");
        AVURLAsset* text = Asset("text.mov");
        ASSERT_TRUE(LoadKeys(text));
        EXPECT_EQ(text->statusOfValueForKey("tracks", nullptr), AVKeyValueStatusFailed);
        text->release();

        // A clip of sound only: no video track.
        AVURLAsset* sound = Asset("sound.mov");
        ASSERT_TRUE(LoadKeys(sound));
        // A missing kind of track is no failure: the key loads, and the list for that kind is
        // empty.
        EXPECT_EQ(sound->statusOfValueForKey("tracks", nullptr), AVKeyValueStatusLoaded);
        EXPECT_TRUE(sound->tracksWithMediaType(AVMediaTypeVideo).empty());
        EXPECT_EQ(sound->tracksWithMediaType(AVMediaTypeAudio).size(), 1u);
        sound->release();

        // The network: no tracks, and "playable" fails.
        NSURL* url = NSURL::URLWithString("https://example.invalid/clip.mp4");
        // Made directly, as Asset() builds only file URLs. The retain pairs with the release at
        // the end of the block.
        AVURLAsset* remote = static_cast<AVURLAsset*>(AVURLAsset::URLAssetWithURL(url, nullptr)->retain());
        url->release();
        ASSERT_TRUE(LoadKeys(remote));
        EXPECT_EQ(remote->statusOfValueForKey("tracks", nullptr), AVKeyValueStatusLoaded);
        // The two keys are judged apart: "tracks" counts as loaded with an empty list, so a caller
        // must look at "playable" to learn that this asset cannot play.
        EXPECT_EQ(remote->statusOfValueForKey("playable", nullptr), AVKeyValueStatusFailed);
        EXPECT_TRUE(remote->tracks().empty());
        remote->release();
    }
}

TEST(MovieLibrariesTests, EveryFunctionIsFoundInTheLibrariesItNames)
{
    // A misspelled function would fail only once a movie plays: the whole table loads here,
    // from the libraries' own sonames. A lookup on a library's handle also searches the libraries
    // it needs, so a function listed under the wrong one is caught by where it was found.
    std::string error;
    const MovieLibraries* table = LoadMovieLibraries(&error);
    ASSERT_NE(nullptr, table) << error;
    EXPECT_TRUE(error.empty());
// Expands to two checks for an entry: the pointer is set, and the library it was found in is the
// one listed. An entry listed under avutil must come from libavutil.so.
#define TRELM_MOVIE_CHECK(library, name) \
    EXPECT_NE(nullptr, table->name) << #library " " #name; \
    EXPECT_EQ("lib" #library ".so", MovieFunctionLibrary(reinterpret_cast<const void*>(table->name))) << #name;
    // The list macro applies the check to its own entries, so a function added there is tested
    // without a change here.
    TRELM_MOVIE_FUNCTIONS(TRELM_MOVIE_CHECK)
#undef TRELM_MOVIE_CHECK
    EXPECT_EQ(table, LoadMovieLibraries()) << "loaded once";
}
