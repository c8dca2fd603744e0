// The colour picker: the band and brightness samples, the generated texture, picks by colour
// (the first of equal positions, the value as asked), by position and pan (held to the edges),
// under the pointer (not under the controller scheme), and the change list seeing the pick.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Reflection.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/interaction/UIColorPicker.h"
#include "Scripts/Kits/Oxbel/widgets/EffectsTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UITexture.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <string>
#include <vector>

namespace ColorPickerTest
{
using namespace Oxbel;
using OxbelTest::EffectHearer;
using Tarnix::Collector;

class ColorPickerTests : public OxbelTest::WidgetFixture
{
protected:
    void TearDown() override
    {
        UICamera::currentKey = 48;
        UICamera::lastHitPoint = TE::Vector3{0, 0, 0};
        EffectHearer::heard.clear();
        UIPanel::StaticClass()->EnsureInitialized();
        WidgetFixture::TearDown();
    }
    // A started picker on a centred 64 x 64 texture widget at the origin, its changes heard.
    UIColorPicker* NewPicker()
    {
        auto* widget = NewComponent<UITexture>("picker");
        widget->width = 64;
        widget->height = 64;
        widget->pivot = int32_t(UIWidget::Pivot::Center);
        auto* picker = widget->GetGameObject()->AddComponent<UIColorPicker>();
        hearer = EffectHearer::New();
        auto* callback = static_cast<EventDelegate::Callback*>(
            Tarnix::CreateDelegate(EventDelegate::Callback::StaticClass(), hearer, EffectHearer::StaticClass()->FindOwnMethod("Picked", 0)));
        EventDelegate::Add(picker->onChange, callback);
        picker->Start();
        EffectHearer::heard.clear();
        return picker;
    }
    static void ExpectColour(TE::Color c, float r, float g, float b, const std::string& what)
    {
        EXPECT_NEAR(c.r, r, 1e-5f) << what;
        EXPECT_NEAR(c.g, g, 1e-5f) << what;
        EXPECT_NEAR(c.b, b, 1e-5f) << what;
        EXPECT_EQ(c.a, 1.0f) << what;
    }

    EffectHearer* hearer = nullptr;
};

TEST_F(ColorPickerTests, TheBandRunsThroughTheHuesAndTheRampFromBlackToWhite)
{
    struct Case
    {
        float x, y, r, g, b;
    } cases[] = {
        {0, 0.5f, 1, 0, 0},        {2.0f / 7, 0.5f, 0, 1, 0}, {4.0f / 7, 0.5f, 0, 0, 1}, {1, 0.5f, 0.5f, 0.5f, 0.5f},
        {0.3f, 0, 0, 0, 0},        {0.8f, 0, 0, 0, 0},        {0.3f, 1, 1, 1, 1},        {0.8f, 1, 1, 1, 1},
        {1.0f / 7, 0.5f, 1, 1, 0}, {3.0f / 7, 0.75f, 0.5f, 1, 1},
    };
    for (const Case& c : cases)
        ExpectColour(UIColorPicker::Sample(c.x, c.y), c.r, c.g, c.b, std::to_string(c.x) + ", " + std::to_string(c.y));
    for (float x : {0.1f, 0.45f, 0.9f})
    {
        const TE::Color full = UIColorPicker::Sample(x, 0.5f), quarter = UIColorPicker::Sample(x, 0.25f);
        ExpectColour(quarter, full.r * 0.5f, full.g * 0.5f, full.b * 0.5f, "a quarter up at " + std::to_string(x));
    }
}

TEST_F(ColorPickerTests, PicksByColourPositionAndPan)
{
    UIColorPicker* picker = NewPicker();
    ASSERT_NE(picker->texture, nullptr);
    EXPECT_EQ(picker->texture->GetWidth(), 64);
    EXPECT_EQ(picker->uiTexture->GetMainTexture(), picker->texture);
    // Pure red lies in row 33 (its sample 0.5) from column 0 (before the band's start) on: the
    // first of the equal positions, scanning from the bottom row and the left column.
    const TE::Vector2 at = picker->Select(TE::Color{1, 0, 0, 0.25f});
    EXPECT_FLOAT_EQ(at.x, -1.0f / 64.0f);
    EXPECT_FLOAT_EQ(at.y, 0.5f);
    EXPECT_EQ(picker->value.a, 0.25f);
    EXPECT_EQ(EffectHearer::heard.size(), 1u);
    // A pan is held to the texture's edges.
    picker->Select(TE::Vector2{0.9f, 0.5f});
    picker->OnPan(TE::Vector2{0.5f, -2.0f});
    EXPECT_EQ(picker->selectedPosition.x, 1.0f);
    EXPECT_EQ(picker->selectedPosition.y, 0.0f);
    ExpectColour(picker->value, 0, 0, 0, "the bottom right");
    // Under the pointer: two sevenths across, half way up is green.
    UICamera::lastHitPoint = TE::Vector3{-32.0f + 64.0f * 2.0f / 7.0f, 0, 0};
    picker->OnPress(true);
    ExpectColour(picker->value, 0, 1, 0, "pressed");
    // Under the controller scheme a press picks nothing; a pan still does.
    UICamera::currentKey = 330;
    UICamera::lastHitPoint = TE::Vector3{32, 32, 0};
    picker->OnPress(true);
    picker->OnDrag(TE::Vector2{1, 1});
    ExpectColour(picker->value, 0, 1, 0, "a controller press");
    picker->OnPan(TE::Vector2{0, 0.5f});
    EXPECT_EQ(picker->selectedPosition.y, 1.0f);
    ExpectColour(picker->value, 1, 1, 1, "panned to the top");
}

TEST_F(ColorPickerTests, TheChangeListSeesThePickAndMayDestroyThePicker)
{
    UIColorPicker* picker = NewPicker();
    picker->Select(TE::Vector2{2.0f / 7.0f, 0.5f});
    EXPECT_EQ(EffectHearer::heard, std::vector<std::string>{"picked 0 255 0"});
    EXPECT_EQ(UIColorPicker::current, nullptr);
    Collector::StoreReference(&hearer->destroyAfter, Tarnix::String::New("picked 0 0 255"));
    Collector::StoreReference(&hearer->victim, picker->GetGameObject());
    picker->Select(TE::Vector2{4.0f / 7.0f, 0.5f});
    EXPECT_FALSE(IsLive(picker));
    EXPECT_EQ(UIColorPicker::current, nullptr);
    // Without a texture widget the value is only stored.
    auto* bare = NewComponent<UIColorPicker>("bare");
    bare->Start();
    bare->Select(TE::Color{0.2f, 0.4f, 0.6f, 1});
    EXPECT_EQ(bare->value.g, 0.4f);
    EXPECT_EQ(bare->texture, nullptr);
}
} // namespace ColorPickerTest
