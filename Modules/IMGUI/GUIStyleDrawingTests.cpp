// Style layout and measuring: where image and text go for each image position and alignment,
// the image shrunk to fit, sizes with padding and fixed sizes, and the state a control shows
// without backgrounds. Text has no size in this build (no text rendering interface).
#include "Runtime/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/GUIContent.h"
#include "Modules/IMGUI/GUIStyleDrawing.h"
#include "Modules/IMGUI/IMGUITestFixture.h"

using namespace IMGUITest;


TEST(GUIStyleLayoutTests, ImageAndTextInsideTheContentRect)
{
    using GUIStyleDrawing::LayoutContent;
    const Rectf r(10, 20, 200, 100);
    const Vector2f none(0, 0);

    // Image left of text, middle-centre: both centred as one block, 1 unit apart.
    GUIStyleDrawing::ContentLayout left = LayoutContent(r, Vector2f(40, 20), Vector2f(60, 10), 0, 4, none);
    ExpectRect(Rectf(60, 60, 40, 20), left.imageRect, "image left");
    ExpectRect(Rectf(101, 65, 60, 10), left.textRect, "text right of it");
    EXPECT_FLOAT_EQ(100.0f, left.contentSize.x);

    // Text filling the width shrinks the image to nothing and puts the text at the origin.
    GUIStyleDrawing::ContentLayout squeezed = LayoutContent(r, Vector2f(40, 20), Vector2f(200, 10), 0, 0, none);
    EXPECT_EQ(0.0f, squeezed.imageRect.width);
    EXPECT_FLOAT_EQ(10.0f, squeezed.textRect.x);

    // Image above text, upper-left, with a content offset.
    GUIStyleDrawing::ContentLayout above = LayoutContent(r, Vector2f(40, 20), Vector2f(60, 10), 1, 0, Vector2f(3, 4));
    ExpectRect(Rectf(23, 24, 40, 20), above.imageRect, "centred over the text");
    ExpectRect(Rectf(13, 44, 60, 10), above.textRect, "below the image");

    // Image only, lower-right, scaled down to fit (never up).
    GUIStyleDrawing::ContentLayout only = LayoutContent(r, Vector2f(400, 50), none, 2, 8, none);
    ExpectRect(Rectf(10, 95, 200, 25), only.imageRect, "half size, at the bottom right");
    EXPECT_EQ(0.0f, only.textRect.width);

    GUIStyleDrawing::ContentLayout text = LayoutContent(r, Vector2f(40, 20), Vector2f(60, 10), 3, 2, none);
    ExpectRect(Rectf(150, 20, 60, 10), text.textRect, "text only, upper right");
    EXPECT_EQ(0.0f, text.imageRect.width);

    GUIStyleDrawing::ContentLayout unknown = LayoutContent(r, Vector2f(40, 20), Vector2f(60, 10), 7, 0, none);
    EXPECT_EQ(0.0f, unknown.textRect.width + unknown.imageRect.width) << "an unknown position lays out nothing";
}

TEST_F(IMGUIFixture, SizesComeFromPaddingAndFixedSizes)
{
    GUIStyle style;
    style.m_Padding = RectOffset{3, 4, 5, 6};
    GUIContent empty;
    const Vector2f padded = GUIStyleDrawing::CalcSize(State(), style, empty);
    EXPECT_FLOAT_EQ(7.0f, padded.x);
    EXPECT_FLOAT_EQ(11.0f, padded.y) << "no font: a line height of 0";
    EXPECT_FLOAT_EQ(11.0f, GUIStyleDrawing::CalcHeight(State(), style, empty, 100.0f));
    const Vector2f minMax = GUIStyleDrawing::CalcMinMaxWidth(State(), style, empty);
    EXPECT_FLOAT_EQ(7.0f, minMax.x);
    EXPECT_FLOAT_EQ(7.0f, minMax.y);

    style.m_FixedHeight = 30.0f;
    const Vector2f fixedHeight = GUIStyleDrawing::CalcSize(State(), style, empty);
    EXPECT_FLOAT_EQ(7.0f, fixedHeight.x);
    EXPECT_FLOAT_EQ(30.0f, fixedHeight.y);
    EXPECT_FLOAT_EQ(30.0f, GUIStyleDrawing::CalcHeight(State(), style, empty, 100.0f));

    style.m_FixedWidth = 50.0f;
    const Vector2f fixed = GUIStyleDrawing::CalcSize(State(), style, empty);
    EXPECT_FLOAT_EQ(50.0f, fixed.x);
    EXPECT_FLOAT_EQ(30.0f, fixed.y);
    const Vector2f fixedMinMax = GUIStyleDrawing::CalcMinMaxWidth(State(), style, empty);
    EXPECT_FLOAT_EQ(50.0f, fixedMinMax.x) << "a fixed width takes no padding";
    EXPECT_FLOAT_EQ(0.0f, GUIStyleDrawing::GetLineHeight(style));
}

TEST_F(IMGUIFixture, WithoutBackgroundsEveryControlShowsItsNormalState)
{
    GUIStyle style;
    struct Case
    {
        bool hover, active, on, focus;
    };
    const Case cases[] = {{false, false, false, false}, {true, false, false, false}, {true, true, false, false}, {false, false, false, true}};
    for (const Case& c : cases)
        EXPECT_EQ(&style.m_Normal, &GUIStyleDrawing::PickState(State(), style, c.hover, c.active, c.on, c.focus));
    EXPECT_EQ(&style.m_Normal, &GUIStyleDrawing::PickState(State(), style, true, false, true, false)) << "on without an on-normal background";
}

TEST_F(IMGUIFixture, Draw2MarksTheMouseUsedAndTakesTheTooltip)
{
    GUIStyle style;
    GUIContent content;
    content.m_Tooltip = UTF16String("tip", kMemEditorGui);
    InputEvent& event = SetEvent(0, 15, 15);
    State().GetClipState().BeginFrame(event);
    GUIStyleDrawing::Draw2(State(), style, Rectf(10, 10, 20, 20), content, 5, false);
    EXPECT_EQ(1, State().m_MouseUsed);
    ASSERT_NE(nullptr, State().m_MouseTooltip);
    EXPECT_EQ(3, State().m_MouseTooltip->GetLength());

    State().m_MouseUsed = 0;
    State().SetMouseTooltip(nullptr);
    GUIStyleDrawing::Draw2(State(), style, Rectf(100, 100, 20, 20), content, 5, false);
    EXPECT_EQ(0, State().m_MouseUsed) << "the mouse is outside";
    EXPECT_EQ(nullptr, State().m_MouseTooltip);
}
