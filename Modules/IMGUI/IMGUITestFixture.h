#pragma once
// The GUI module loaded for one test, with display 0's current event at hand.

#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Runtime/Input/InputEvent.h"

#include <gtest/gtest.h>

namespace IMGUITest
{
    constexpr int64_t kMouseDown = 0, kMouseUp = 1, kKeyDown = 4, kRepaint = 7, kLayout = 8;

    inline void ExpectRect(const Rectf& expected, const Rectf& actual, const char* what)
    {
        EXPECT_FLOAT_EQ(expected.x, actual.x) << what;
        EXPECT_FLOAT_EQ(expected.y, actual.y) << what;
        EXPECT_FLOAT_EQ(expected.width, actual.width) << what;
        EXPECT_FLOAT_EQ(expected.height, actual.height) << what;
    }
}

class IMGUIFixture : public ::testing::Test
{
protected:
    void SetUp() override { LoadIMGUIModule(); }
    void TearDown() override { UnloadIMGUIModule(); }

    GUIState& State() { return GetGUIState(0); }
    InputEvent& Event() { return State().GetCurrentEvent(); }
    // The current event of display 0 made a fresh one of the type at the mouse position.
    InputEvent& SetEvent(int64_t type, float x = 0.0f, float y = 0.0f)
    {
        InputEvent& event = Event();
        event.Init(0);
        event.m_Type = type;
        event.m_MousePosition[0] = x;
        event.m_MousePosition[1] = y;
        return event;
    }
};
