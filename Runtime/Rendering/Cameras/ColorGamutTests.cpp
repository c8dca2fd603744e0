// The active colour gamut: the first of the player settings' gamuts the screen shows, asked of
// the platform once a frame.
#include "Runtime/Rendering/Cameras/ColorGamut.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "TestSupport/Input/TestPlatformCalls.h"

#include <gtest/gtest.h>

#include <vector>

namespace ColorGamutTestsDetail
{
    // Installs its own player settings for each test. The gamut cache is global and outlives a
    // test, so it is cleared on both sides.
    class ColorGamutTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Player = CreateObjectFromCode<PlayerSettings>();
            SetManagerBySlot(ManagerContext::kPlayerSettings, m_Player);
            ResetActiveColorGamutForTests();
        }
        void TearDown() override
        {
            ResetActiveColorGamutForTests();
            // The slot is emptied before the object is destroyed, so that the manager lookup
            // cannot return a dead pointer.
            SetManagerBySlot(ManagerContext::kPlayerSettings, nullptr);
            Object::DestroyObject(m_Player);
        }

        // Clears the cache before asking: the frame count does not move between calls, so the
        // previous list's answer would come back otherwise.
        int32_t ActiveFor(const std::vector<int32_t>& gamuts)
        {
            m_Player->m_ColorGamuts.clear();
            for (int32_t gamut : gamuts)
                m_Player->m_ColorGamuts.push_back(gamut);
            ResetActiveColorGamutForTests();
            return GetActiveColorGamut();
        }

        TestPlatformCalls m_Calls;
        PlayerSettings* m_Player = nullptr;
    };

    TEST_F(ColorGamutTests, TheFirstListedGamutTheScreenShows)
    {
        // This host's screens: sRGB only.
        EXPECT_EQ(0, ActiveFor({ 3, 0 }));
        EXPECT_EQ(0, ActiveFor({ 3 })) << "none shown: sRGB";
        EXPECT_EQ(0, ActiveFor({ 7, 1, -2 })) << "no other gamut is ever shown";
        EXPECT_EQ(0, ActiveFor({}));
        m_Calls.colorGamuts = { 0, 3 };
        EXPECT_EQ(3, ActiveFor({ 3, 0 }));
        EXPECT_EQ(0, ActiveFor({ 0, 3 }));
        // The engine's own list of gamuts is tested before the platform is asked, so 7 falls back
        // to sRGB.
        m_Calls.colorGamuts = { 0, 7 };
        EXPECT_EQ(0, ActiveFor({ 7 })) << "7 is no gamut of this engine's, whatever the platform says";
    }

    TEST_F(ColorGamutTests, OneFrameAsksThePlatformOnce)
    {
        ManualClock clock;
        SetTimeSource(&clock);
        m_Calls.colorGamuts = { 0, 3 };
        EXPECT_EQ(3, ActiveFor({ 3, 0 }));
        // Counted after the first answer, so any later query shows as a difference.
        const int asked = m_Calls.colorGamutQueries;
        m_Calls.colorGamuts = { 0 };
        EXPECT_EQ(3, GetActiveColorGamut()) << "the same frame's answer";
        EXPECT_EQ(asked, m_Calls.colorGamutQueries);
        // A new frame count makes the cache stale. Gamut 3 is now refused and the search goes on
        // to 0.
        clock.BeginFrame(1.0 / 30.0);
        EXPECT_EQ(0, GetActiveColorGamut()) << "the next frame asks again";
        EXPECT_GT(m_Calls.colorGamutQueries, asked);
        // The clock is a local of this test and must be uninstalled before it goes out of scope.
        SetTimeSource(nullptr);
    }
}
