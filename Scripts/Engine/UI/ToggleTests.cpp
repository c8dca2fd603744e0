// Toggles and toggle groups: one member kept on from the start, one event for each member that
// changes, all-off when allowed, silent sets, the check mark's fade and its instant form, moving
// between groups, disabled and non-interactable toggles, misuse, and listeners that destroy
// members mid-change.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/GraphicTestFixture.h"
#include "Scripts/Engine/UI/GraphicTestScripts.h"
#include "Scripts/Engine/UI/SelectableTestScripts.h"
#include "Scripts/Engine/UI/Toggle.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using CanvasUITest::ClickCounter;
using Strings = std::vector<std::string>;

class ToggleTests : public CanvasUITest::GraphicFixture
{
protected:
    void SetUp() override
    {
        GraphicFixture::SetUp();
        canvas = NewCanvas()->GetGameObject();
    }
    // A toggle named name with a check graphic, listened to, in the group when given.
    Toggle* NewToggle(const char* name, ToggleGroup* group = nullptr)
    {
        TE::GameObject* object = RectObject(name, canvas);
        auto* toggle = object->AddComponent<Toggle>();
        Tarnix::Collector::StoreReference(&toggle->checkGraphic, static_cast<Graphic*>(NewGraphic(object)));
        auto* counter = object->AddComponent<ClickCounter>();
        toggle->onValueChanged->Subscribe(counter->BoolAction());
        if (group != nullptr)
            toggle->SetGroup(group);
        return toggle;
    }
    ToggleGroup* NewGroup() { return RectObject("group", canvas)->AddComponent<ToggleGroup>(); }
    static float CheckAlpha(Toggle* toggle) { return toggle->checkGraphic->GetCanvasRenderer()->GetColor().a; }
    static Strings OnMembers(ToggleGroup* group)
    {
        Strings names;
        auto* walk = reinterpret_cast<ToggleGroupOnMembers*>(group->OnMembers());
        while (walk->MoveNext())
            names.push_back(Tarnix::Utf8Of(walk->GetCurrent()->GetName()));
        return names;
    }

    TE::GameObject* canvas = nullptr;
};

TEST_F(ToggleTests, AGroupWithoutAllOffKeepsOneOnWithOneEventPerChange)
{
    ToggleGroup* group = NewGroup();
    Toggle* first = NewToggle("first", group);
    Toggle* second = NewToggle("second", group);
    NewToggle("third", group);
    EXPECT_EQ(3, group->GetMembers()->Count());
    EXPECT_TRUE(ScriptKitTest::Take().empty());
    group->Start();
    EXPECT_TRUE(first->GetIsOn());
    EXPECT_EQ(Strings{"first on"}, ScriptKitTest::Take());

    second->OnSubmit(nullptr);
    EXPECT_EQ((Strings{"first off", "second on"}), ScriptKitTest::Take());
    EXPECT_EQ(Strings{"second"}, OnMembers(group));
    // The only one on stays on, and says so again.
    second->OnSubmit(nullptr);
    EXPECT_TRUE(second->GetIsOn());
    EXPECT_EQ(Strings{"second on"}, ScriptKitTest::Take());
    // A silent set moves the choice without a word.
    first->SetValueWithoutNotify(true);
    EXPECT_FALSE(second->GetIsOn());
    EXPECT_TRUE(ScriptKitTest::Take().empty());
    // All off, silently, even here; the rule is back afterwards.
    group->SetAllOff(false);
    EXPECT_FALSE(group->AnyOn());
    EXPECT_FALSE(group->GetAllowAllOff());
    EXPECT_TRUE(ScriptKitTest::Take().empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ToggleTests, AllowAllOffLetsTheLastOneGoOff)
{
    ToggleGroup* group = NewGroup();
    group->SetAllowAllOff(true);
    Toggle* only = NewToggle("only", group);
    NewToggle("other", group);
    group->Start();
    EXPECT_FALSE(group->AnyOn()) << "nothing forced on";
    only->OnSubmit(nullptr);
    only->OnSubmit(nullptr);
    EXPECT_FALSE(only->GetIsOn());
    EXPECT_EQ((Strings{"only on", "only off"}), ScriptKitTest::Take());
}

TEST_F(ToggleTests, TheCheckMarkFadesOverATenthOfASecondOrJumps)
{
    Toggle* toggle = NewToggle("toggle");
    toggle->Start();
    EXPECT_EQ(0.0f, CheckAlpha(toggle)) << "start shows the state at once";
    // The fade steps by the frame clock's unscaled time, its first step at once.
    Frame(0.02);
    toggle->SetIsOn(true);
    EXPECT_NEAR(0.2f, CheckAlpha(toggle), 1e-5f);
    Frame(0.05);
    EXPECT_NEAR(0.7f, CheckAlpha(toggle), 1e-5f);
    Frame(0.05);
    EXPECT_EQ(1.0f, CheckAlpha(toggle));
    toggle->checkmarkTransition = CheckmarkTransition::None;
    toggle->SetIsOn(false);
    EXPECT_EQ(0.0f, CheckAlpha(toggle));
    EXPECT_EQ((Strings{"toggle on", "toggle off"}), ScriptKitTest::Take());
}

TEST_F(ToggleTests, MembershipFollowsTheGroupAndTheEnabledState)
{
    ToggleGroup* a = NewGroup();
    ToggleGroup* b = NewGroup();
    Toggle* mover = NewToggle("mover", a);
    Toggle* stays = NewToggle("stays", b);
    stays->SetIsOn(true);
    mover->SetValueWithoutNotify(true);
    ScriptKitTest::Take();
    // Moving an active toggle that is on re-asserts it in the new group.
    mover->SetGroup(b);
    EXPECT_EQ(0, a->GetMembers()->Count());
    EXPECT_EQ(2, b->GetMembers()->Count());
    EXPECT_FALSE(stays->GetIsOn());
    EXPECT_EQ(Strings{"stays off"}, ScriptKitTest::Take());

    // Disabled, it is no member but keeps its group; enabled while on, it turns the others off.
    mover->SetEnabled(false);
    EXPECT_EQ(1, b->GetMembers()->Count());
    EXPECT_EQ(b, mover->GetGroup());
    stays->SetIsOn(true);
    ScriptKitTest::Take();
    mover->SetEnabled(true);
    EXPECT_FALSE(stays->GetIsOn());
    EXPECT_EQ(Strings{"stays off"}, ScriptKitTest::Take());

    // Not interactable: clicks and submits are ignored, scripts still set it.
    mover->SetInteractable(false);
    mover->OnSubmit(nullptr);
    UIPointerEventData* click = UIPointerEventData::New(nullptr);
    click->button = PointerButton::Left;
    mover->OnPointerClick(click);
    EXPECT_TRUE(mover->GetIsOn());
    mover->SetInteractable(true);
    click->button = PointerButton::Right;
    mover->OnPointerClick(click);
    EXPECT_TRUE(mover->GetIsOn()) << "only the primary button flips";
    EXPECT_TRUE(ScriptKitTest::Take().empty());
    // Only members may notify.
    EXPECT_EQ(0u, ScriptKitTest::Raised([&] { a->NotifyOn(mover); }).find("System.ArgumentException: Toggle mover is not part of ToggleGroup group"));
}

TEST_F(ToggleTests, AListenerThatDestroysAMemberMidChangeLeavesTheRestConsistent)
{
    ToggleGroup* group = NewGroup();
    Toggle* first = NewToggle("first", group);
    Toggle* second = NewToggle("second", group);
    Toggle* third = NewToggle("third", group);
    first->SetValueWithoutNotify(true);
    // Turning the first off (as the third comes on) destroys the second, still to be visited.
    Tarnix::Collector::StoreReference(&first->GetGameObject()->GetComponent<ClickCounter>()->destroyOnValue, second->GetGameObject());
    third->SetIsOn(true);
    EXPECT_EQ((Strings{"first off", "third on"}), ScriptKitTest::Take());
    EXPECT_EQ(2, group->GetMembers()->Count());
    EXPECT_EQ(Strings{"third"}, OnMembers(group));

    // The listener of the one that goes on destroys it: nothing after it touches it.
    Tarnix::Collector::StoreReference(&first->GetGameObject()->GetComponent<ClickCounter>()->destroyOnValue, first->GetGameObject());
    first->SetIsOn(true);
    // Its destruction kept one on.
    EXPECT_EQ((Strings{"third off", "first on", "third on"}), ScriptKitTest::Take());
    EXPECT_EQ(1, group->GetMembers()->Count());
    EXPECT_TRUE(third->GetIsOn());
    EXPECT_TRUE(Errors().empty());
}
} // namespace
