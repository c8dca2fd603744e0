// The transform reactions and the message sender: a scale of +10 % on hover and +5 % pressed, an
// offset of (2, -2) pressed that drags follow only after a press, and a message to a target's
// children that leaves out an inactive one.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/events/EventTestScripts.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/interaction/UIButtonReactions.h"
#include "Scripts/Kits/Oxbel/tweens/TweenTransformMembers.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <string>
#include <vector>

namespace ButtonReactionTest
{
using namespace Oxbel;
using Tarnix::Collector;

// Keeps one object with a scale and a position that are neither zero nor one, so a reaction
// relative to the start can be told from an absolute one.
class ButtonReactionTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The fixture's end walks the panels: their list exists even when no panel was made.
        UIPanel::StaticClass()->EnsureInitialized();
        // The camera state is static and outlives a test, so it is reset both before and after
        // each one. The log of heard messages is shared in the same way and is emptied here.
        ResetUICameraState();
        OxbelTest::Heard().clear();
        holder = NewWrapped("button");
        // With a start of 2 a tenth more gives 2.2; a reaction that ignored the start would give
        // 1.1.
        holder->GetTransform()->SetLocalScale(TE::Vector3{2, 2, 2});
        holder->GetTransform()->SetLocalPosition(TE::Vector3{10, 20, 0});
    }
    void TearDown() override
    {
        ResetUICameraState();
        WidgetFixture::TearDown();
    }

    TE::GameObject* holder = nullptr;
};

TEST_F(ButtonReactionTests, ScaleGrowsATenthOnHoverAndATwentiethPressed)
{
    auto* scale = holder->AddComponent<UIButtonScale>();
    scale->OnHover(true);
    // The tween is made on demand by the hover. The later checks read the same pointer, so they
    // also show that press and release retarget this tween.
    auto* tween = holder->GetComponent<TweenScale>();
    ASSERT_TRUE(TE::Object::op_Implicit(tween));
    EXPECT_NEAR(2.2f, tween->to.x, 1e-5f) << "of the scale at Start";
    EXPECT_EQ(3, tween->easing) << "ease in and out";
    // The pressed factor applies to the start scale, not to the hovered one: 2 * 1.05 = 2.1, where
    // stacking on 2.2 would give 2.31.
    scale->OnPress(true);
    EXPECT_NEAR(2.1f, tween->to.x, 1e-5f);
    // OnHover was called directly and the camera's hovered object was left unset, so the release
    // goes back to the plain scale, not to 2.2.
    scale->OnPress(false);
    EXPECT_NEAR(2.0f, tween->to.x, 1e-5f) << "released, not hovered";
}

TEST_F(ButtonReactionTests, OffsetMovesPressedAndDragsFollowOnlyAfterAPress)
{
    auto* offset = holder->AddComponent<UIButtonOffset>();
    offset->OnDragOver();
    EXPECT_FALSE(TE::Object::op_Implicit(holder->GetComponent<TweenPosition>())) << "no press yet";
    // The start (10, 20) plus the pressed offset (2, -2) gives the target (12, 18).
    offset->OnPress(true);
    auto* tween = holder->GetComponent<TweenPosition>();
    ASSERT_TRUE(TE::Object::op_Implicit(tween));
    EXPECT_EQ(12.0f, tween->to.x);
    EXPECT_EQ(18.0f, tween->to.y);
    offset->OnDragOut();
    EXPECT_EQ(10.0f, tween->to.x) << "the press is remembered";
    // Messages still reach the method while the component is disabled. The flag must follow the
    // release even then, or a later drag would act on a press that is long over.
    offset->SetEnabled(false);
    offset->OnPress(false);
    EXPECT_FALSE(offset->pressedFlag) << "kept while disabled";
}

TEST_F(ButtonReactionTests, AMessageToChildrenLeavesOutAnInactiveOne)
{
    TE::GameObject* target = NewWrapped("target");
    target->AddComponent<OxbelTest::EventRecorder>();
    TE::GameObject* on = NewWrapped("on");
    TE::GameObject* off = NewWrapped("off");
    for (TE::GameObject* child : {on, off})
    {
        child->GetTransform()->SetParent(target->GetTransform(), false);
        child->AddComponent<OxbelTest::EventRecorder>();
    }
    // It has a recorder like its sibling, so its absence from the log can come just from being
    // inactive.
    off->SetActive(false);
    auto* message = holder->AddComponent<UIButtonMessage>();
    Collector::StoreReference(&message->target, target);
    Collector::StoreReference(&message->functionName, Tarnix::String::New("OnDragEnd"));
    message->includeChildren = true;
    message->OnClick();
    // The target itself hears the message before its children, and the order is part of the check.
    EXPECT_EQ((std::vector<std::string>{"target OnDragEnd", "on OnDragEnd"}), OxbelTest::Heard());
    OxbelTest::Heard().clear();
    // The first click was sent with the trigger left at its default; now the same click no longer
    // matches and is ignored.
    message->trigger = int32_t(UIButtonMessage::Trigger::OnPress);
    message->OnClick();
    EXPECT_TRUE(OxbelTest::Heard().empty()) << "another trigger";
}
TEST_F(ButtonReactionTests, ASelectionHoversOnlyUnderTheControllerAndADeselectionAlwaysUnhovers)
{
    auto* scale = holder->AddComponent<UIButtonScale>();
    // These keys select the mouse and the touch scheme. They run before the controller key because
    // the check is that no tween exists yet.
    for (int32_t key : {323, 0})
    {
        UICamera::SetCurrentKey(key);
        scale->OnSelect(true);
        EXPECT_FALSE(TE::Object::op_Implicit(holder->GetComponent<TweenScale>())) << "scheme of key " << key;
    }
    UICamera::SetCurrentKey(330);
    scale->OnSelect(true);
    auto* tween = holder->GetComponent<TweenScale>();
    ASSERT_TRUE(TE::Object::op_Implicit(tween));
    EXPECT_NEAR(2.2f, tween->to.x, 1e-5f) << "hovered by the controller";
    // The scheme changes between selection and deselection. The scale must still return from 2.2
    // to 2.0, or the object would stay enlarged.
    UICamera::SetCurrentKey(323);
    scale->OnSelect(false);
    EXPECT_NEAR(2.0f, tween->to.x, 1e-5f) << "un-hovered under the mouse";
}

} // namespace ButtonReactionTest
