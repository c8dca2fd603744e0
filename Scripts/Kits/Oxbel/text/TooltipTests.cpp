// The tooltip: Show and Hide through the last one awake, the fade and zoom on the unscaled clock,
// the placement kept on the screen, and a hide when the event system's tooltip object changes.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Input/TimeManager.h"
#include "Scripts/Engine/Core/Screen.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/assets/UIFontAsset.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/text/TextTestSupport.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/text/UITooltip.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

namespace TooltipTest
{
using namespace Oxbel;
using OxbelTest::Text;
using Tarnix::Collector;

class TooltipTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        font = OxbelTest::NewGridFont("grid");
        OxbelTest::ResetLayout();
    }
    void TearDown() override
    {
        UICamera::tooltipObjectField = nullptr;
        OxbelTest::ResetLayout();
        TE::Object::DestroyImmediate(font);
        UIPanel::StaticClass()->EnsureInitialized();
        WidgetFixture::TearDown();
    }
    // A tooltip whose label is its own child; no camera draws its layer (screen space).
    UITooltip* NewTooltip()
    {
        auto* tip = NewComponent<UITooltip>("tooltip");
        TE::GameObject* child = NewWrapped("tip text");
        child->GetTransform()->SetParent(tip->GetGameObject()->GetTransform(), false);
        auto* label = child->AddComponent<UILabel>();
        label->width = 100;
        label->height = 20;
        label->overflowMethod = int32_t(LabelOverflow::ResizeFreely);
        label->SetBitmapFont(font);
        Collector::StoreReference(&tip->text, label);
        tip->Awake();
        tip->Start();
        return tip;
    }
    void Step(UITooltip* tip, double seconds)
    {
        *platform.clock += seconds;
        time->Update();
        tip->Update();
    }

    UIFontAsset* font = nullptr;
};

TEST_F(TooltipTests, ShowBeforeAnyTooltipWokeDoesNothingAndAnEmptyTextHides)
{
    ASSERT_EQ(UITooltip::instance, nullptr);
    UITooltip::Show(Text("nobody"));
    EXPECT_FALSE(UITooltip::GetIsVisible());
    UITooltip* tip = NewTooltip();
    UITooltip::Show(Text("hello"));
    EXPECT_TRUE(UITooltip::GetIsVisible());
    EXPECT_EQ(OxbelTest::Utf8(tip->text->GetText()), "hello");
    UITooltip::Show(Text(""));
    EXPECT_FALSE(UITooltip::GetIsVisible());
    UITooltip::Show(Text("again"));
    UITooltip::Hide();
    EXPECT_FALSE(UITooltip::GetIsVisible());
    // The destroyed one drives nothing.
    TE::Object::DestroyImmediate(tip->GetGameObject());
    EXPECT_EQ(UITooltip::instance, nullptr);
}

TEST_F(TooltipTests, ItFadesInByItsSpeedAndHidesWhenTheTooltipObjectChanges)
{
    UITooltip* tip = NewTooltip();
    TE::GameObject* hovered = NewWrapped("hovered");
    UICamera::tooltipObjectField = hovered;
    UITooltip::Show(Text("hi"));
    const float expected[] = {0.5f, 0.75f, 0.875f};
    for (float value : expected)
    {
        Step(tip, 0.05);
        EXPECT_NEAR(tip->current, value, 1e-5f);
        EXPECT_NEAR(tip->text->GetColor().a, value * value, 1e-5f);
        EXPECT_NEAR(tip->GetTransform()->GetLocalScale().x, 1.5f - 0.5f * value, 1e-5f);
    }
    // Another object under the pointer: the tooltip fades back out.
    UICamera::tooltipObjectField = nullptr;
    Step(tip, 0.05);
    EXPECT_FALSE(UITooltip::GetIsVisible());
    EXPECT_LT(tip->current, 0.875f);
    // Without transitions only the alpha moves.
    tip->scalingTransitions = false;
    const TE::Vector3 scale = tip->GetTransform()->GetLocalScale();
    UICamera::tooltipObjectField = hovered;
    UITooltip::Show(Text("hi"));
    const TE::Vector3 shown = tip->GetTransform()->GetLocalPosition();
    Step(tip, 0.05);
    EXPECT_EQ(tip->GetTransform()->GetLocalPosition().x, shown.x);
    EXPECT_EQ(tip->GetTransform()->GetLocalScale().x, scale.x);
}

TEST_F(TooltipTests, NearTheRightEdgeAndTheBottomItIsPushedOntoTheScreen)
{
    platform.screenWidth = 320;
    platform.screenHeight = 240;
    UITooltip* tip = NewTooltip();
    const float w = float(TE::Screen::GetWidth()), h = float(TE::Screen::GetHeight());
    ASSERT_GT(w, 0.0f);
    UICamera::SetLastEventPosition(TE::Vector2{w - 1, 1});
    UITooltip::Show(Text("wide text"));
    const TE::Vector2 printed = tip->text->GetPrintedSize();
    ASSERT_GT(printed.x, 0.0f);
    const TE::Vector3 at = tip->GetTransform()->GetLocalPosition();
    // Its right edge at the screen's, its top its height above the bottom (from the centre).
    EXPECT_FLOAT_EQ(at.x, w - printed.x - w * 0.5f);
    EXPECT_FLOAT_EQ(at.y, printed.y - h * 0.5f);
    // Inside the screen it hangs where the pointer is.
    UICamera::SetLastEventPosition(TE::Vector2{10, h - 10});
    UITooltip::Show(Text("wide text"));
    EXPECT_FLOAT_EQ(tip->GetTransform()->GetLocalPosition().x, 10 - w * 0.5f);
    EXPECT_FLOAT_EQ(tip->GetTransform()->GetLocalPosition().y, h * 0.5f - 10);
}
} // namespace TooltipTest
