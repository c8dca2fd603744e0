// The splash screen over the builder's built-in engine logo, on the platform clock a test sets:
// logo steps of at least 2 s, the 0.5 s fade, pauses, the wait for the first scene, the engine
// logo alone without logos, the state callbacks (one unloading the splash from inside), the
// background colour and its cover rectangle; and the drawing's placement of logos, fades and
// zooms.
#include "Runtime/Rendering/Cameras/SplashScreen.h"
#include "Runtime/Rendering/Cameras/SplashScreenDrawing.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DPixelAccess.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/DefaultResourcesWriter.h"
#include "Tools/DataBuilder/EngineSplashLogo.h"
#include "Tools/DataBuilder/SpriteWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace SplashScreenTestsDetail
{
    // Fills the four bytes of a pixel, alpha included, with 128 and ignores the position. Textures
    // filled with it need pixels of at least four bytes.
    void WriteGrey(Texture2D*, void* pixel, int, int, int, int)
    {
        for (int c = 0; c < 4; ++c)
            static_cast<uint8_t*>(pixel)[c] = 128;
    }

    // Compares within a tolerance, since the rectangles come out of float divisions and products.
    void ExpectRect(const Rectf& expected, const Rectf& actual)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-4f);
        EXPECT_NEAR(expected.y, actual.y, 1e-4f);
        EXPECT_NEAR(expected.width, actual.width, 1e-4f);
        EXPECT_NEAR(expected.height, actual.height, 1e-4f);
    }

    // The states heard, in order. It is a static because the callbacks are plain functions that
    // receive nothing but the state; SetUp empties it for each test.
    std::vector<int32_t> s_Heard;
    void Hear(int32_t state) { s_Heard.push_back(state); }
    // Unloads the splash from inside the notification of its own state change, while the sequence
    // is still being updated.
    void UnloadWhenShowing(int32_t state)
    {
        if (state == kSplashShowingLogos)
            UnloadSplashScreen();
    }

    // Runs the splash on resources the builder has just written, with its own player settings and
    // a clock that moves when a test sets it. Tests add logos or edit Settings(), then step
    // through time with At().
    class SplashScreenTests : public PersistentFileTest
    {
    protected:
        void SetUp() override
        {
            PersistentFileTest::SetUp();
            // The default resources are built into a scratch file and the library path is pointed
            // at it before they are registered, so the engine logo under test is the builder's own
            // output.
            dynamic_array<uint8_t> bytes(kMemSerialization);
            ASSERT_TRUE(BuildDefaultResources(m_Scratch.Path().c_str(), bytes));
            m_Scratch.Write(kDefaultResourcesFileName, std::string(bytes.begin(), bytes.end()));
            m_Manager.SetPathRemap("library/trelm default resources", (m_Scratch / kDefaultResourcesFileName).c_str());
            GetBuiltinResourceManager().RegisterBuiltinResources();
            // The settings object goes into the manager slot, so what a test changes through
            // Settings() is what the splash reads.
            m_Player = CreateObjectFromCode<PlayerSettings>();
            SetManagerBySlot(ManagerContext::kPlayerSettings, m_Player);
            // The clock is back at zero before the splash is reset, so tests can read clock values
            // as splash times until a pause or a wait shifts them.
            m_Calls.clock = 0.0;
            ResetSplashScreenForTests();
            s_Heard.clear();
        }
        void TearDown() override
        {
            // The splash is unloaded and reset while the sprites, textures and settings it may
            // refer to still exist. The manager slot is emptied before the player settings are
            // destroyed, so it never holds a dangling pointer.
            UnloadSplashScreen();
            ResetSplashScreenForTests();
            SetManagerBySlot(ManagerContext::kPlayerSettings, nullptr);
            for (Object* object : m_Objects)
                Object::DestroyObject(object);
            Object::DestroyObject(m_Player);
            GetBuiltinResourceManager().Close();
            PersistentFileTest::TearDown();
        }

        SplashScreenSettings& Settings() { return m_Player->GetSplashScreenSettings(); }

        // A logo of width x height texels shown for duration seconds.
        Sprite* AddLogo(int width, int height, float duration)
        {
            // The sprite covers its whole texture, so its aspect is width / height and its UV
            // rectangle is the full unit square.
            Texture2D* texture = CreateFilledTexture("logo", width, height, 8, &WriteGrey, false);
            SpriteDef def;
            def.name = "logo";
            def.rect = Rectf(0, 0, float(width), float(height));
            std::string error;
            Sprite* sprite = AddSprite(def, texture, &error);
            EXPECT_NE(nullptr, sprite) << error;
            // The sprite goes in ahead of its texture, and TearDown destroys in this order, so the
            // user goes before what it uses.
            m_Objects.push_back(sprite);
            m_Objects.push_back(texture);
            SplashScreenLogo logo;
            logo.logo = PPtr<Sprite>(sprite);
            // Stored as given. The minimum of 2 s is applied by the splash when it runs, not here.
            logo.duration = duration;
            Settings().m_SplashScreenLogos.push_back(logo);
            return sprite;
        }

        // Sets the clock first and then updates, so the sequence sees the new time. Tests that
        // must act at a moment without an update in between set m_Calls.clock themselves.
        void At(double seconds)
        {
            m_Calls.clock = seconds;
            UpdateSplashScreen();
        }

        TestPlatformCalls m_Calls;
        PlayerSettings* m_Player = nullptr;
        // What the test created and TearDown has to destroy.
        std::vector<Object*> m_Objects;
    };

    TEST_F(SplashScreenTests, LogosShowForTheirStepsThenTheSplashFadesAndFinishes)
    {
        Sprite* first = AddLogo(64, 32, 1.0f);
        Sprite* second = AddLogo(32, 32, 5.0f);
        // Registered ahead of the first update, so that the first state is heard as well.
        ASSERT_TRUE(AddSplashScreenStateCallback(&Hear));
        EXPECT_FALSE(IsSplashScreenFinished()) << "enabled: not finished before it starts";
        // A null logo means that the texture is not compared at that time.
        struct Step
        {
            double time;
            int32_t state;
            const Sprite* logo;
        };
        // 1 s shows for the minimum of 2 s; 5 s for 5 s; then 0.5 s of fade.
        const Step steps[] = {
            { 0.0, kSplashShowingLogos, first },  { 1.99, kSplashShowingLogos, first }, { 2.0, kSplashShowingLogos, second },
            { 6.99, kSplashShowingLogos, second }, { 7.0, kSplashFadingOut, nullptr },   { 7.49, kSplashFadingOut, nullptr },
            { 7.5, kSplashFinished, nullptr },
        };
        // The times run forwards, because each update continues from the state the last one left.
        // They come in pairs around the boundaries: at 1.99 the first logo still shows, and at
        // exactly 2.0 the second has taken over.
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.time);
            At(step.time);
            const SplashScreenSequence& s = GetSplashScreenSequence();
            EXPECT_EQ(step.state, s.m_State);
            if (step.logo != nullptr)
                EXPECT_EQ(step.logo->GetTexture(), static_cast<Texture2D*>(s.m_LogoTexture));
        }
        const SplashScreenSequence& s = GetSplashScreenSequence();
        EXPECT_TRUE(IsSplashScreenFinished());
        // 2 + 5 s: the raised duration of the first logo counts, and the fade does not.
        EXPECT_FLOAT_EQ(7.0f, s.m_TotalLogoTime);
        EXPECT_TRUE(s.m_ShowEngineLogoBelow) << "the list holds no engine logo";
        EXPECT_FLOAT_EQ(1.0f, s.m_EngineLogoAspect);
        // Seven updates give three entries, because callbacks hear changes of state. The move from
        // the first logo to the second stays within the same state and is not reported.
        EXPECT_EQ((std::vector<int32_t>{ kSplashShowingLogos, kSplashFadingOut, kSplashFinished }), s_Heard);
        EXPECT_FLOAT_EQ(0.2f, s.m_LogoZoom) << "the default animation is the dolly";
        EXPECT_FLOAT_EQ(0.6f, s.m_BackgroundZoom);
    }

    TEST_F(SplashScreenTests, TheCurrentLogoHasItsAspectUVsAndTint)
    {
        // 64 / 32 gives the aspect of 2.
        AddLogo(64, 32, 2.0f);
        At(0.0);
        const SplashScreenSequence& s = GetSplashScreenSequence();
        EXPECT_FLOAT_EQ(2.0f, s.m_LogoAspect);
        ExpectRect(Rectf(0, 0, 1, 1), s.m_LogoUVRect);
        EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), s.m_LogoTint);
    }

    TEST_F(SplashScreenTests, APauseExtendsTheStep)
    {
        // The 1 s logo is held for 2 s, so without a pause its step would end at 2.0.
        AddLogo(32, 32, 1.0f);
        At(0.0);
        // The clock is set without an update, so the pause begins at exactly 1.0.
        m_Calls.clock = 1.0;
        PauseSplashScreen(true);
        // Well past the unpaused end of the step, yet the logo has to stay.
        At(5.0);
        EXPECT_EQ(kSplashShowingLogos, GetSplashScreenSequence().m_State);
        // The pause lasted from 1.0 to 11.0. These 10 s do not count, which moves the end of the
        // step from 2.0 to 12.0; at 11.99 only 1.99 s have been shown.
        m_Calls.clock = 11.0;
        PauseSplashScreen(false);
        At(11.99);
        EXPECT_EQ(kSplashShowingLogos, GetSplashScreenSequence().m_State);
        At(12.0);
        EXPECT_EQ(kSplashFadingOut, GetSplashScreenSequence().m_State);
    }

    // The frame loop's wait for the first scene: past the logos the splash's clock stands until
    // the scene is there, then the fade runs on from where it stood.
    TEST_F(SplashScreenTests, AWaitForTheSceneHoldsTheFadeAndMovesTheClockBack)
    {
        AddLogo(32, 32, 2.0f);
        EXPECT_FALSE(IsSplashScreenFinishing()) << "enabled: not past its logos before it starts";
        At(0.0);
        const SplashScreenSequence& s = GetSplashScreenSequence();
        // Set directly rather than through At(), so that the query itself has to bring the
        // sequence up to date.
        m_Calls.clock = 1.99;
        EXPECT_FALSE(IsSplashScreenFinishing());
        m_Calls.clock = 2.0;
        EXPECT_TRUE(IsSplashScreenFinishing()) << "asking updates the sequence";
        EXPECT_EQ(kSplashFadingOut, s.m_State);
        // The wait begins at clock 2.0, right where the fade starts, and this is the splash time
        // that has to stand still.
        SplashScreenWaitForScene(true);
        m_Calls.clock = 3.0;
        SplashScreenWaitForScene(true); // a second begin keeps the first's time
        // One moment of the wait: the clock, whether the scene is still missing, and the splash
        // time and state expected then.
        struct Step
        {
            double clock;
            bool waiting;
            double splashTime;
            int32_t state;
        };
        // Without the wait the fade would end at 2.5; the scene comes at 5.0.
        const Step steps[] = {
            { 2.6, true, 2.0, kSplashFadingOut },   { 5.0, true, 2.0, kSplashFadingOut },   { 5.0, false, 2.0, kSplashFadingOut },
            { 5.49, false, 2.49, kSplashFadingOut }, { 5.5, false, 2.5, kSplashFinished }, { 6.0, false, 3.0, kSplashFinished },
        };
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.clock);
            m_Calls.clock = step.clock;
            // Called again at every step after the wait, though the first call at 5.0 has already
            // ended it. The later ones must add nothing to the offset, or the times 2.49, 2.5 and
            // 3.0 would not be reached.
            if (!step.waiting)
                SplashScreenWaitForScene(false);
            // Read before the update, to show that the time is right on its own. After the wait it
            // is the clock less 3.0: 5.49 gives 2.49.
            EXPECT_DOUBLE_EQ(step.splashTime, GetSplashScreenTime());
            UpdateSplashScreen();
            EXPECT_EQ(step.state, s.m_State);
            // Input has to stay off during the fade and come on when the splash is finished.
            EXPECT_EQ(step.state == kSplashFinished, IsSplashScreenInputReady());
            // The held time equals the start of the fade step, so no time has elapsed and the
            // factor is 1.
            if (step.waiting)
                EXPECT_FLOAT_EQ(1.0f, GetSplashFadeOutFactor(GetSplashScreenTime() - s.m_StepStart)) << "the background stays opaque";
        }
        // From the first begin at 2.0 to the end at 5.0. Had the second begin at 3.0 replaced the
        // first, this would be 2.0.
        EXPECT_DOUBLE_EQ(3.0, s.m_TimeOffset);
    }

    TEST_F(SplashScreenTests, AWaitEndedWithoutABeginChangesNothing)
    {
        // Starts the sequence with no wait pending.
        At(0.0);
        m_Calls.clock = 1.0;
        // No begin was recorded, so there is no span to take off: splash time and clock must still
        // agree.
        SplashScreenWaitForScene(false);
        EXPECT_DOUBLE_EQ(1.0, GetSplashScreenTime());
        EXPECT_DOUBLE_EQ(0.0, GetSplashScreenSequence().m_TimeOffset);
    }

    TEST_F(SplashScreenTests, WithoutLogosTheEngineLogoShowsAloneForTwoSeconds)
    {
        // The list is empty, so the engine logo takes the one logo step from 0 to 2.0, and the
        // fade runs to 2.5.
        At(0.0);
        const SplashScreenSequence& s = GetSplashScreenSequence();
        const Sprite* engineLogo = s.m_EngineLogo;
        ASSERT_NE(nullptr, engineLogo);
        EXPECT_EQ(engineLogo->GetTexture(), static_cast<Texture2D*>(s.m_LogoTexture));
        ExpectRect(Rectf(0, 0, 1, 1), GetSpriteUVRect(*engineLogo));
        // The engine logo is the main logo here, so it is not shown a second time below.
        EXPECT_FALSE(s.m_ShowEngineLogoBelow);
        At(1.99);
        EXPECT_EQ(kSplashShowingLogos, s.m_State);
        At(2.0);
        EXPECT_EQ(kSplashFadingOut, s.m_State);
        // Finished: the engine logo's built-in objects go.
        At(2.5);
        // The ID is taken before unloading, which clears m_EngineLogo. Looking it up afterwards
        // shows that the object itself is gone and not just the reference to it.
        const int32_t spriteID = s.m_EngineLogo.GetInstanceID();
        UnloadSplashScreen();
        EXPECT_EQ(nullptr, Object::IDToPointer(spriteID));
        EXPECT_TRUE(s.m_EngineLogo.IsNull());
    }

    // The generated logo: transparent corners, an opaque centre, the top face lighter than the
    // left, the left than the right.
    TEST(EngineSplashLogoTests, ACubeOnTransparency)
    {
        // Four bytes per pixel, row after row, with alpha last.
        const std::vector<uint8_t> pixels = EngineSplashLogoPixels();
        ASSERT_EQ(size_t(kEngineSplashLogoSize * kEngineSplashLogoSize * 4), pixels.size());
        // The pointer is to the first of the pixel's four bytes and stays valid as long as pixels
        // does.
        const auto at = [&](int x, int y) { return &pixels[size_t(y * kEngineSplashLogoSize + x) * 4]; };
        const int n = kEngineSplashLogoSize;
        EXPECT_EQ(0, at(0, 0)[3]);
        EXPECT_EQ(0, at(n - 1, n - 1)[3]);
        // The top face is sampled at the larger y, so rows run from the bottom up. The left and
        // right samples mirror each other, a quarter of the width in from either side at a third
        // of the height.
        const uint8_t* top = at(n / 2, n * 3 / 4);
        const uint8_t* left = at(n / 4, n / 3);
        const uint8_t* right = at(n * 3 / 4, n / 3);
        for (const uint8_t* face : { top, left, right })
            EXPECT_EQ(255, face[3]);
        // Comparing the first channel is enough to order the faces by brightness.
        EXPECT_GT(top[0], left[0]);
        EXPECT_GT(left[0], right[0]);
    }

    // There is no update here: the three queries have to answer from the setting alone, and asking
    // them must not start the sequence.
    TEST_F(SplashScreenTests, DisabledItCountsAsFinishedWithoutStarting)
    {
        Settings().m_ShowTrelmSplashScreen = false;
        EXPECT_TRUE(IsSplashScreenFinished());
        EXPECT_TRUE(IsSplashScreenFinishing());
        EXPECT_TRUE(IsSplashScreenInputReady());
        EXPECT_EQ(kSplashNotStarted, GetSplashScreenSequence().m_State);
    }

    TEST_F(SplashScreenTests, ACallbackThatUnloadsTheSplashLeavesTheSequenceRunning)
    {
        AddLogo(32, 32, 1.0f);
        // The unloading callback is registered ahead of Hear, so the states in s_Heard show that
        // later callbacks are still called after the splash was unloaded under them.
        ASSERT_TRUE(AddSplashScreenStateCallback(&UnloadWhenShowing));
        ASSERT_TRUE(AddSplashScreenStateCallback(&Hear));
        At(0.0);
        const SplashScreenSequence& s = GetSplashScreenSequence();
        EXPECT_TRUE(s.m_EngineLogo.IsNull());
        // Drawing finds no material and draws nothing.
        DrawSplashQuad(Rectf(0, 0, 10, 10), nullptr, ColorRGBAf(1, 1, 1, 1), Rectf(0, 0, 1, 1));
        // The timing goes on without the unloaded objects: the logo step ends at 2.0 and the fade
        // at 2.5, as it would have done otherwise.
        At(2.0);
        At(2.5);
        EXPECT_EQ((std::vector<int32_t>{ kSplashShowingLogos, kSplashFadingOut, kSplashFinished }), s_Heard);
        // Once removed, Hear must miss the next change of state, so the count stays at the three
        // entries from before.
        RemoveSplashScreenStateCallback(&Hear);
        SetSplashScreenState(kSplashNotStarted);
        EXPECT_EQ(3u, s_Heard.size());
    }

    TEST_F(SplashScreenTests, TheBackgroundColourMovesTowardsHalfByTheOverlay)
    {
        // A grey background, the logo style (1 for light logos, 0 for dark), the overlay opacity
        // and the grey that should result.
        struct Case
        {
            ColorRGBAf color;
            int32_t style;
            float opacity;
            float expected;
        };
        // At opacity 1 the colour lands on 0.5, at 0 it stays put, and a colour already on the
        // right side of 0.5 is left alone. In the last row an unclamped blend would give 0.9 +
        // (-2) * (0.5 - 0.9) = 1.7.
        const Case cases[] = {
            { ColorRGBAf(0.9f, 0.9f, 0.9f, 0.3f), 1, 1.0f, 0.5f },  // light logos darken a bright background
            { ColorRGBAf(0.9f, 0.9f, 0.9f, 1), 1, 0.0f, 0.9f },     // no overlay
            { ColorRGBAf(0.3f, 0.3f, 0.3f, 1), 1, 1.0f, 0.3f },     // already dark
            { ColorRGBAf(0.1f, 0.1f, 0.1f, 1), 0, 1.0f, 0.5f },     // dark logos lighten a dark background
            { ColorRGBAf(0.8f, 0.8f, 0.8f, 1), 0, 1.0f, 0.8f },
            { ColorRGBAf(0.9f, 0.9f, 0.9f, 1), 1, -2.0f, 0.9f },    // a negative opacity counts as 0
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.expected);
            Settings().m_SplashScreenBackgroundColor = c.color;
            Settings().m_SplashScreenLogoStyle = c.style;
            Settings().m_SplashScreenOverlayOpacity = c.opacity;
            const ColorRGBAf color = GetSplashBackgroundColor();
            EXPECT_NEAR(c.expected, color.r, 1e-5f);
            EXPECT_NEAR(c.expected, color.b, 1e-5f);
            // The background is opaque whatever the setting holds; the first row has an alpha of
            // 0.3.
            EXPECT_EQ(1.0f, color.a);
        }
    }

    TEST_F(SplashScreenTests, TheBackgroundImageCoversTheScreen)
    {
        // With no image set there is none to draw, and the plain colour is left.
        EXPECT_EQ(nullptr, GetSplashBackground(Vector2f(100, 100)));
        Texture2D* landscape = CreateFilledTexture("landscape", 4, 2, 8, &WriteGrey, false);
        Texture2D* portrait = CreateFilledTexture("portrait", 2, 4, 8, &WriteGrey, false);
        m_Objects.push_back(landscape);
        m_Objects.push_back(portrait);
        Settings().m_SplashScreenBackgroundLandscape = PPtr<Texture2D>(landscape);
        // The aspect of the 4 x 2 texture. A screen of aspect 1 keeps 1 / 2 of the image's width,
        // with (1 - 0.5) / 2 = 0.25 cut from either side; a screen of aspect 4 keeps 2 / 4 of its
        // height in the same way.
        Settings().m_SplashScreenBackgroundLandscapeAspect = 2.0f;
        // An upright screen falls back to the landscape image.
        EXPECT_EQ(landscape, GetSplashBackground(Vector2f(50, 100))) << "no portrait image";
        // White, so that the image is drawn in its own colours and not tinted by the background
        // colour.
        EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), GetSplashBackgroundColor());
        // A 2:1 image on a square screen shows its middle half.
        ExpectRect(Rectf(0.25f, 0, 0.5f, 1), GetSplashBackgroundUVRect(Vector2f(100, 100)));
        // And on a 4:1 screen its middle half of the height.
        ExpectRect(Rectf(0, 0.25f, 1, 0.5f), GetSplashBackgroundUVRect(Vector2f(400, 100)));
        Settings().m_SplashScreenBackgroundPortrait = PPtr<Texture2D>(portrait);
        Settings().m_SplashScreenBackgroundPortraitAspect = 0.5f;
        // The portrait image occupies just the left half of its texture.
        Settings().m_SplashScreenBackgroundPortraitUvs = Rectf(0, 0, 0.5f, 1);
        EXPECT_EQ(portrait, GetSplashBackground(Vector2f(50, 100)));
        // A square screen counts as landscape once both images are set.
        EXPECT_EQ(landscape, GetSplashBackground(Vector2f(100, 100)));
        // The screen's 50 / 100 equals the image's aspect of 0.5, so nothing is cropped and the
        // stored UVs come back as they are.
        ExpectRect(Rectf(0, 0, 0.5f, 1), GetSplashBackgroundUVRect(Vector2f(50, 100)));
    }

    // --- drawing ---------------------------------------------------------------------------------

    TEST(SplashScreenDrawingTests, ALogoFadesOverItsFirstAndLastSecondsAndFitsItsAspect)
    {
        const Rectf square(0, 0, 100, 100);
        // A time within the logo's span from 0 to 10 s, the logo's aspect, and the placement
        // expected in a square of 100.
        struct Case
        {
            double time;
            float aspect;
            bool drawn;
            float opacity;
            Rectf rect;
        };
        // The opacities fit a linear ramp of 0.8 s at both ends: 0.4 / 0.8 = 0.5 and 0.2 / 0.8 =
        // 0.25. An aspect of 2 gives a height of 100 / 2 = 50, centred at (100 - 50) / 2 = 25. An
        // aspect of 0 has no such height, and the logo is not drawn.
        const Case cases[] = {
            { 10.0, 2.0f, false, 0.0f, Rectf(0, 0, 0, 0) },                         // at the end
            { 9.6, 2.0f, true, 0.5f, Rectf(0, 25, 100, 50) },             // 0.4 s before it
            { 5.0, 2.0f, true, 1.0f, Rectf(0, 25, 100, 50) },             // aspect 2 in a square
            { 5.0, 0.5f, true, 1.0f, Rectf(25, 0, 50, 100) },
            { 0.2, 1.0f, true, 0.25f, Rectf(0, 0, 100, 100) },            // fading in
            { 5.0, 0.0f, false, 0.0f, Rectf(0, 0, 0, 0) },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.time);
            SCOPED_TRACE(c.aspect);
            // Zoom and top alignment are off and the scale is 1, which leaves the fade and the fit
            // to the aspect as the only things that change the result.
            const SplashLogoPlacement placement = PlaceSplashLogo(square, false, false, 0.5f, 0.5f, 0.5f, c.aspect, 1.0f, c.time, 0.0, 10.0, 0.0f, false);
            ASSERT_EQ(c.drawn, placement.drawn);
            // For a logo that is not drawn, the colour and rectangle are not checked.
            if (!c.drawn)
                continue;
            EXPECT_NEAR(c.opacity, placement.color.a, 1e-5f);
            ExpectRect(c.rect, placement.rect);
            EXPECT_EQ(0.5f, placement.color.r) << "gamma space passes the colour on";
        }
    }

    TEST(SplashScreenDrawingTests, ZoomScaleTopAlignmentAndLinearColour)
    {
        // 5 s before the end at zoom speed 4: z = 1 / (5 * 0.2 + 1) = 0.5, scale 0.8: 40 x 40.
        const SplashLogoPlacement zoomed = PlaceSplashLogo(Rectf(0, 0, 100, 100), true, false, 1, 1, 1, 1.0f, 0.8f, 5.0, 0.0, 10.0, 4.0f, false);
        // 100 * 0.5 * 0.8 = 40, and centring leaves (100 - 40) / 2 = 30 on each side.
        EXPECT_NEAR(40.0f, zoomed.rect.width, 1e-4f);
        EXPECT_NEAR(30.0f, zoomed.rect.x, 1e-4f);
        EXPECT_NEAR(30.0f, zoomed.rect.y, 1e-4f);
        // Top alignment centres a wide logo within the scaled height at the target's origin.
        for (bool topAlign : { true, false })
        {
            // The scale of 0.8 turns the 100 x 50 target into 80 x 40, and an aspect of 4 makes
            // the logo 80 x 20, at x = 10 + (100 - 80) / 2 = 20. With top alignment y is 50 + (40
            // - 20) / 2 = 60; without it the full height counts, 50 + (50 - 20) / 2 = 65.
            const SplashLogoPlacement wide = PlaceSplashLogo(Rectf(10, 50, 100, 50), false, topAlign, 1, 1, 1, 4.0f, 0.8f, 5.0, 0.0, 10.0, 0.0f, false);
            ExpectRect(Rectf(20, topAlign ? 60.0f : 65.0f, 80, 20), wide.rect);
        }
        // Converting from gamma to linear takes 0.5 to about 0.214. 0 and 1 map to themselves, so
        // those two channels are compared exactly.
        const SplashLogoPlacement linear = PlaceSplashLogo(Rectf(0, 0, 10, 10), false, false, 0.5f, 1.0f, 0.0f, 1.0f, 1.0f, 5.0, 0.0, 10.0, 0.0f, true);
        EXPECT_NEAR(0.214f, linear.color.r, 1e-3f);
        EXPECT_EQ(1.0f, linear.color.g);
        EXPECT_EQ(0.0f, linear.color.b);
    }

    TEST(SplashScreenDrawingTests, AreaFadeAndBackgroundZoom)
    {
        // A square screen is used whole. On 600 x 200 the area is twice as wide as it is high,
        // 400, and centred at (600 - 400) / 2 = 100.
        ExpectRect(Rectf(0, 0, 300, 300), GetSplashLogoArea(300, 300));
        ExpectRect(Rectf(100, 0, 400, 200), GetSplashLogoArea(600, 200));
        // Seconds since the fade began and the opacity left. At 0.125 s, t = 0.25 and smoothstep
        // gives 3 * 0.0625 - 2 * 0.015625 = 0.15625, leaving 0.84375. Times before the start or
        // past the end are held at 1 and 0.
        struct Fade
        {
            double elapsed;
            float factor;
        };
        // 1 - smoothstep over 0.5 s.
        for (const Fade& f : { Fade{ 0.0, 1.0f }, Fade{ 0.125, 0.84375f }, Fade{ 0.25, 0.5f }, Fade{ 0.5, 0.0f }, Fade{ 3.0, 0.0f }, Fade{ -1.0, 1.0f } })
            EXPECT_NEAR(f.factor, GetSplashFadeOutFactor(f.elapsed), 1e-5f) << f.elapsed;
        // z = 0.6 * 0.05 = 0.03 over 7 s: 1 at the start, 1 / 1.21 at the end, linear between.
        EXPECT_FLOAT_EQ(1.0f, GetSplashBackgroundZoomFactor(0.6f, 7.0f, 0.0));
        // 1 + 0.03 * 7 = 1.21, so the factor ends at about 0.826.
        EXPECT_NEAR(1.0f / 1.21f, GetSplashBackgroundZoomFactor(0.6f, 7.0f, 7.0), 1e-5f);
        // Halfway, the factor is the mean of the two ends, about 0.913. Evaluating 1 / (1 + 0.03 *
        // 3.5) would give about 0.905, which the tolerance tells apart.
        EXPECT_NEAR((1.0f + 1.0f / 1.21f) * 0.5f, GetSplashBackgroundZoomFactor(0.6f, 7.0f, 3.5), 1e-5f);
    }
}
