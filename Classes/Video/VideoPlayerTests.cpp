/*
 * Runs the video player and CMVideoSampling on a generated clip and an OpenGL ES 3 context, with a
 * clock that the tests move by hand. The fixture writes the clip once for the suite, then gives
 * each test its own display, player and recording delegate. LoadReady brings the clip to
 * readiness; from there a test sets s_Clock, calls the player or turns the run loop, and checks
 * the delegate's counters, the player's time or a pixel read back from the texture. Playback
 * follows s_Clock, while the asynchronous key load is waited for in real time.
 */
#include "Classes/Video/VideoPlayer.h"

#include "Classes/Trelm/CVTextureCache.h"
#include "Classes/Trelm/DisplayManager.h"
#include "Classes/Trelm/DisplaySurface.h"
#include "Classes/Trelm/GlesHelper.h"
#include "Classes/TrelmView.h"
#include "Classes/Video/CMVideoSampling.h"
#include "Classes/iPhoneGLES.h"
#include "Platform/AVFoundation/AVAudioSession.h"
#include "Platform/AVFoundation/AVPlayer.h"
#include "Platform/CoreVideo/CVOpenGLESTextureCache.h"
#include "Platform/CoreVideo/CVPixelBuffer.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GLExtensions.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "Tools/DataBuilder/MovieWriter.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
    double s_Clock = 0.0;
    // The clock is a plain function, so its time lives outside the fixture and SetUp has to put it
    // back to zero for each test.
    double TestClock() { return s_Clock; }

    // What the delegate heard.
    class RecordingDelegate : public VideoPlayerDelegate
    {
    public:
        void onPlayerReady() override { ++ready; }
        void onPlayerDidFinishPlayingVideo() override { ++finished; }
        void onPlayerError(NSError* error) override
        {
            ++errors;
            // A null error gets a text of its own, which keeps it apart from an error with an
            // empty description.
            lastError = error != nullptr ? error->localizedDescription() : "(nil)";
        }
        int ready = 0, finished = 0, errors = 0;
        std::string lastError;
    };

    // A main display over an ES 3 context (the texture cache's), the run loop on a clock the test
    // moves, and the clips.
    class VideoPlayerTests : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            s_Folder = new ScratchFolder();
            std::string error;
            // The tests below count on this default clip being 64x48 and 3 seconds long with
            // frames 0.1 s apart, so frames 0 to 29.
            ASSERT_TRUE(WriteMovieClip(*s_Folder / "lossless.mov", MovieClipDesc(), error)) << error;
        }
        static void TearDownTestSuite()
        {
            delete s_Folder;
            s_Folder = nullptr;
        }

        void SetUp() override
        {
            EAGLContext::hostUseSurfacelessDisplay(true);
            UIScreen::hostSetMainScreen(375, 667, 2);
            m_Context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
            if (m_Context == nullptr)
                GTEST_SKIP() << "no OpenGL ES 3 context";
            IPhoneSetMainContextForTesting(m_Context);
            EAGLContext::setCurrentContext(m_Context);
            GfxDevicePlatformHooks calls;
            calls.renderingAPI = [] { return GfxRenderingAPI::kOpenGLES3; };
            calls.currentContext = [] { return static_cast<void*>(EAGLContext::currentContext()); };
            calls.glProcAddress = &EAGLContext::getProcAddress;
            // The device learns its API, current context and GL entry points through these hooks,
            // so they are set, with the context already current, before it is initialized.
            SetGfxDevicePlatformHooks(calls);
            ASSERT_NE(nullptr, InitializeGfxDeviceForRenderer(GfxDeviceRenderer::kOpenGLES3x));
            SetGlesExtensionsForTesting(true, true, true, {});
            TrelmRenderingView::InitializeForAPI(GfxRenderingAPI::kOpenGLES3);
            const CGRect frame = CGRectMake(0, 0, 375, 667);
            m_Window = new UIWindow();
            m_Window->initWithFrame(frame);
            m_View = new TrelmRenderingView();
            m_View->initWithFrame(frame);
            DisplayManager::DestroyInstance();
            DisplayManager::Initialize();
            DisplayManager::Instance()->mainDisplay()->createWithWindow(m_Window, m_View);
            DisplayManager::Instance()->updateDisplayListCacheInTrelm();
            RenderingSurfaceParams params = {};
            params.msaaSampleCount = 1;
            params.renderW = params.renderH = -1;
            DisplayManager::Instance()->mainDisplay()->recreateSurface(params);
            ASSERT_NE(TrelmGetMainGLESContext(), nullptr);

            // The clock and the process-wide route flag are reset before the player exists, so
            // that an earlier test's time or route change does not reach it.
            s_Clock = 0.0;
            NSRunLoop::mainRunLoop().setClock(&TestClock);
            VideoPlayer::hostResetAudioRouteChanged();
            m_Delegate = new RecordingDelegate();
            m_Player = new VideoPlayer();
            m_Player->setDelegate(m_Delegate);
        }

        void TearDown() override
        {
            // The player goes first, while the context its textures belong to is still current.
            NSReleaseAndClear(m_Player);
            NSReleaseAndClear(m_Delegate);
            NSRunLoop::mainRunLoop().reset();
            NSRunLoop::mainRunLoop().setClock(nullptr);
            // GoogleTest calls TearDown even after a skip in SetUp. Without a context the display
            // and device were not built, so there is nothing more to take down.
            if (m_Context == nullptr)
                return;
            TrelmReleaseDisplayRenderBuffers();
            DisplayManager::DestroyInstance();
            NSReleaseAndClear(m_View);
            NSReleaseAndClear(m_Window);
            DestroyGfxDevice();
            SetGfxDevicePlatformHooks(GfxDevicePlatformHooks());
            IPhoneReleasePresentBlit();
            IPhoneSetMainContextForTesting(nullptr);
            EAGLContext::setCurrentContext(nullptr);
            NSReleaseAndClear(m_Context);
        }

        // Turns the run loop until pred holds (the key load runs on a worker); false after 10 s.
        template<typename Pred> bool TurnUntil(Pred pred)
        {
            // Measured in real time, because s_Clock stands still while the worker loads.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!pred())
            {
                if (std::chrono::steady_clock::now() > deadline)
                    return false;
                // The worker passes its result to the main queue, which is served when the loop is
                // turned; the sleep leaves the worker time to get there.
                NSRunLoop::mainRunLoop().runTurn();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return true;
        }

        bool LoadReady(const std::string& name)
        {
            NSURL* url = NSURL::fileURLWithPath(*s_Folder / name);
            const bool loading = m_Player->loadVideo(url);
            url->release();
            // An error also ends the wait, so a clip that fails to load does not cost the full 10
            // s. The last check then tells readiness from failure.
            return loading && TurnUntil([this] { return m_Player->readyToPlay() || m_Delegate->errors > 0; }) && m_Player->readyToPlay();
        }

        // The texture's centre pixel as RGBA.
        static std::vector<uint8_t> CentrePixel(intptr_t texture)
        {
            // OpenGL ES has no call that reads a texture back directly, so it is attached to a
            // short-lived framebuffer and read through that.
            GLuint framebuffer = 0;
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLuint(texture), 0);
            std::vector<uint8_t> pixel(4);
            // Column 32, row 24 is the middle of the 64x48 clip.
            glReadPixels(32, 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &framebuffer);
            return pixel;
        }

        static ScratchFolder* s_Folder;
        // Holds what is autoreleased during a test. Being the first non-static member it is
        // destroyed last, after TearDown has run.
        NSAutoreleasePoolScope m_Pool;
        EAGLContext* m_Context = nullptr;
        UIWindow* m_Window = nullptr;
        TrelmRenderingView* m_View = nullptr;
        RecordingDelegate* m_Delegate = nullptr;
        VideoPlayer* m_Player = nullptr;
    };
    ScratchFolder* VideoPlayerTests::s_Folder = nullptr;

    TEST(VideoPlayerScalingTests, AspectFillHoldsForMatchingAspectsOnly)
    {
        // In the second case the ratio is 1.778 / 1.6, about 1.11, so the width 1920 becomes
        // 2133.3, rounds up to 2134 and does not match. 640x480 on 1024x768 has equal aspects at
        // different sizes: the shape counts, not the resolution.
        struct Case { CGSize video, screen; bool fill; };
        const Case cases[] = {
            { { 1920, 1080 }, { 1920, 1080 }, true },
            { { 1920, 1080 }, { 1920, 1200 }, false },
            { { 1280, 720 }, { 667, 375 }, true },   // 16:9 against 667:375, within the float ceiling
            { { 640, 480 }, { 1024, 768 }, true },
            { { 640, 480 }, { 375, 667 }, false },
        };
        for (const Case& c : cases)
            EXPECT_EQ(VideoPlayer::CheckScalingModeAspectFill(c.video, c.screen), c.fill) << c.video.width << "x" << c.video.height << " on " << c.screen.width;

        NSURL* file = NSURL::fileURLWithPath("/tmp/clip.mov");
        // Only the start of the URL is looked at, so nothing is fetched and neither file has to
        // exist.
        NSURL* remote = NSURL::URLWithString("https://example.invalid/clip.mov");
        EXPECT_TRUE(VideoPlayer::CanPlayToTexture(file));
        EXPECT_FALSE(VideoPlayer::CanPlayToTexture(remote));
        file->release();
        remote->release();
    }

    TEST_F(VideoPlayerTests, BeforeReadinessNothingPlaysAndTheDurationIsZero)
    {
        EXPECT_EQ(m_Player->durationSeconds(), 0.0f);
        m_Player->pause(); // nothing to pause: no player yet
        EXPECT_FALSE(m_Player->playToTexture());
        EXPECT_FALSE(m_Player->isPlaying());
        EXPECT_EQ(m_Player->curFrameTexture(), 0);
        EXPECT_FALSE(m_Player->setAudioVolume(0.5f));

        ASSERT_TRUE(LoadReady("lossless.mov"));
        EXPECT_EQ(m_Delegate->ready, 1);
        EXPECT_FLOAT_EQ(m_Player->durationSeconds(), 3.0f);
        // No frame has been decoded yet: this is the track's natural size, stored when the item's
        // status became ready.
        EXPECT_EQ(m_Player->videoSize().width, 64);
        EXPECT_EQ(m_Player->videoSize().height, 48);
    }

    TEST_F(VideoPlayerTests, SeeksGoToWholeSecondsAndResumeLeavesAPlayingPlayerAlone)
    {
        ASSERT_TRUE(LoadReady("lossless.mov"));
        m_Player->seekTo(2.7f);
        // At a time scale of 1, 2.7 rounds to 3 and the 1.2 below rounds to 1. The player is
        // stopped, so its time is exactly the seek target.
        EXPECT_EQ(CMTimeCompare(m_Player->player()->currentTime(), CMTimeMake(3, 1)), 0) << CMTimeGetSeconds(m_Player->player()->currentTime());
        m_Player->seekTo(1.2f);
        EXPECT_EQ(CMTimeCompare(m_Player->player()->currentTime(), CMTimeMake(1, 1)), 0);

        ASSERT_TRUE(m_Player->playVideoPlayer());
        EXPECT_TRUE(m_Player->isPlaying());
        s_Clock = 0.5;
        m_Player->resume(); // playing: no seek back, time runs on
        s_Clock = 1.0;
        // The item stood at 1 when play began at clock 0, so at clock 1 it is at 2.
        EXPECT_EQ(CMTimeCompare(m_Player->player()->currentTime(), CMTimeMake(2, 1)), 0) << CMTimeGetSeconds(m_Player->player()->currentTime());
        m_Player->pause();
        EXPECT_FALSE(m_Player->isPlaying());
        s_Clock = 2.0;
        m_Player->resume();
        EXPECT_TRUE(m_Player->isPlaying());
        // The clock went from 1 to 2 during the pause, and none of that counts: playback goes on
        // from 2.
        EXPECT_EQ(CMTimeCompare(m_Player->player()->currentTime(), CMTimeMake(2, 1)), 0);
    }

    TEST_F(VideoPlayerTests, FramesReachTheTextureOnceEachAsTheClockPassesThem)
    {
        ASSERT_TRUE(LoadReady("lossless.mov"));
        ASSERT_TRUE(m_Player->playToTexture());
        // The count is not tied to one player and may already be above zero, so the test works
        // with the difference.
        const uint64_t before = CMVideoSampling_SampleCount();

        // At clock t the texture shows the first frame after t (frames are 0.1 s apart); at the
        // start the clock has not moved, so there is none yet.
        EXPECT_EQ(m_Player->curFrameTexture(), 0);
        struct Step { double clock; int frame; };
        // At 0.05 the player reads frames 0 and 1 and shows 1. At 0.25 it reads 2 and 3 and
        // samples only 3. At 1.5 frame 15 lies exactly on the clock, which does not count as after
        // it, so 16 is shown.
        const Step steps[] = { { 0.05, 1 }, { 0.25, 3 }, { 1.5, 16 }, { 2.85, 29 } };
        for (const Step& step : steps)
        {
            s_Clock = step.clock;
            const intptr_t texture = m_Player->curFrameTexture();
            ASSERT_NE(texture, 0) << step.clock;
            const MovieClipColour colour = MovieClipFrameColour(step.frame);
            const std::vector<uint8_t> pixel = CentrePixel(texture);
            EXPECT_EQ(pixel[0], colour.r) << step.clock;
            EXPECT_EQ(pixel[1], colour.g) << step.clock;
            EXPECT_EQ(pixel[2], colour.b) << step.clock;

            // The same clock again: the same texture, and no sample read or made.
            const uint64_t count = CMVideoSampling_SampleCount();
            // The player's time equals the one it handled last, so it returns the earlier texture
            // before touching the reader.
            EXPECT_EQ(m_Player->curFrameTexture(), texture);
            EXPECT_EQ(CMVideoSampling_SampleCount(), count);
        }
        // One texture per frame shown: the frames skipped between requests are never made.
        EXPECT_EQ(CMVideoSampling_SampleCount() - before, 4u);

        // Past the last frame the reader runs out: no texture from then on.
        s_Clock = 2.95;
        // Frame 29, at 2.9 s, is not after 2.95, so the player asks for another sample, gets none
        // and drops its textures.
        EXPECT_EQ(m_Player->curFrameTexture(), 0);
        s_Clock = 3.0;
        // The clock has moved, but the last sampled texture was dropped in the step before, so the
        // answer stays 0.
        EXPECT_EQ(m_Player->curFrameTexture(), 0);
    }

    TEST_F(VideoPlayerTests, TheEndOfTheClipTellsTheDelegateOnce)
    {
        ASSERT_TRUE(LoadReady("lossless.mov"));
        ASSERT_TRUE(m_Player->playVideoPlayer());
        s_Clock = 2.9;
        // The end is noticed in a turn of the loop, so each step moves the clock and then turns
        // it. At 2.9 s a tenth of a second is still left.
        NSRunLoop::mainRunLoop().runTurn();
        EXPECT_EQ(m_Delegate->finished, 0);
        s_Clock = 3.0;
        NSRunLoop::mainRunLoop().runTurn();
        EXPECT_EQ(m_Delegate->finished, 1);
        EXPECT_FALSE(m_Player->isPlaying()); // no rewind, stopped at the end
        EXPECT_EQ(CMTimeCompare(m_Player->player()->currentTime(), CMTimeMake(3, 1)), 0);
        s_Clock = 4.0;
        NSRunLoop::mainRunLoop().runTurn();
        EXPECT_EQ(m_Delegate->finished, 1);
    }

    TEST_F(VideoPlayerTests, ARouteChangeRestartsAStoppedPlayerAtTheNextFrame)
    {
        ASSERT_TRUE(LoadReady("lossless.mov"));
        ASSERT_TRUE(m_Player->playToTexture());
        m_Player->pause();
        s_Clock = 0.5;
        // Paused at time 0, the player does not follow the clock, and with the route flag clear
        // this call leaves it stopped.
        m_Player->curFrameTexture();
        EXPECT_EQ(m_Player->player()->rate(), 0.0f);
        AVAudioSession::hostPostRouteChange();
        EXPECT_TRUE(VideoPlayer::AudioRouteChanged());
        // The notification only set the flag. The restart comes from this frame request, although
        // the paused time has not moved since the last one.
        m_Player->curFrameTexture();
        EXPECT_EQ(m_Player->player()->rate(), 1.0f);
    }

    TEST_F(VideoPlayerTests, AMissingFileIsReportedToTheDelegateAndNeverReady)
    {
        testing::internal::CaptureStdout();
        NSURL* url = NSURL::fileURLWithPath(*s_Folder / "missing.mov");
        // The load starts even for a file that does not exist; the failure shows in a key's status
        // and is reported by prepareAsset.
        ASSERT_TRUE(m_Player->loadVideo(url));
        url->release();
        ASSERT_TRUE(TurnUntil([this] { return m_Delegate->errors > 0; }));
        const std::string printed = testing::internal::GetCapturedStdout();
        // The player prints before it tells the delegate, so the text is complete once the error
        // count has risen.
        EXPECT_EQ(printed.rfind("[prepareAsset]Error: ", 0), 0u) << printed;
        EXPECT_NE(m_Delegate->lastError.find("missing.mov"), std::string::npos);
        EXPECT_FALSE(m_Player->readyToPlay());
        // prepareAsset returned at the failed key, before making an item or a player.
        EXPECT_EQ(m_Player->player(), nullptr);
    }

    TEST_F(VideoPlayerTests, SamplingAnotherPixelFormatPrintsItsCodeAndMakesNoTexture)
    {
        // Calls the sampling functions without a player, whose reader asks for BGRA and so would
        // not supply another format.
        CMVideoSampling sampling;
        CMVideoSampling_Initialize(&sampling);
        ASSERT_NE(sampling.cvTextureCache, nullptr);
        CVPixelBuffer* buffer = nullptr;
        ASSERT_EQ(CVPixelBufferCreate(kCFAllocatorDefault, 4, 4, kCVPixelFormatType_OneComponent8, nullptr, &buffer), kCVReturnSuccess);
        testing::internal::CaptureStdout();
        size_t width = 0, height = 0;
        EXPECT_EQ(CMVideoSampling_SampleBuffer(&sampling, buffer, &width, &height), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "CMVideoSampling_SampleBuffer: unexpected pixel format 'L008'\n");
        // The size is filled in even though the format was refused.
        EXPECT_EQ(width, 4u);
        EXPECT_EQ(CMVideoSampling_LastSampledTexture(&sampling), 0);

        // A BGRA buffer then: the texture filters linearly and the caller's binding stays.
        CVPixelBuffer* bgra = nullptr;
        ASSERT_EQ(CVPixelBufferCreate(kCFAllocatorDefault, 8, 2, kCVPixelFormatType_32BGRA, nullptr, &bgra), kCVReturnSuccess);
        // A texture of the test's own plays the caller's binding, to show that sampling puts it
        // back.
        GLuint bound = 0;
        glGenTextures(1, &bound);
        glBindTexture(GL_TEXTURE_2D, bound);
        const intptr_t texture = CMVideoSampling_SampleBuffer(&sampling, bgra, &width, &height);
        ASSERT_NE(texture, 0);
        EXPECT_EQ(CMVideoSampling_LastSampledTexture(&sampling), texture);
        GLint after = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &after);
        EXPECT_EQ(GLuint(after), bound);
        glBindTexture(GL_TEXTURE_2D, GLuint(texture));
        GLint filter = 0, wrap = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(filter, GL_LINEAR);
        EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &bound);

        // The test gives up its own references first; the sampling state then has to clear its
        // cache and its buffer itself.
        CFRelease(buffer);
        CFRelease(bgra);
        CMVideoSampling_Uninitialize(&sampling);
        EXPECT_EQ(sampling.cvTextureCache, nullptr);
        EXPECT_EQ(sampling.cvImageBuffer, nullptr);
    }
}
