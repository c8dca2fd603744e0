// Toggle buttons and groups: the start state and its look, taps and presses that flip, the
// toggled message, and the group's radio rules, index handling and reports.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Kits/Pennaro/ui/ControlTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIToggleButton.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIToggleButtonGroup.h"

#include <gtest/gtest.h>

namespace PennaroTest
{
using Pennaro::pnroUIToggleButton;
using Pennaro::pnroUIToggleButtonGroup;
using Pennaro::pnroUIItem;
using Tarnix::Collector;
using Strings = std::vector<std::string>;

namespace
{
// Events become text records such as "toggled b2" or "changed group". Take returns those gathered
// so far and empties the list, so tests also call it to drop set-up records before the step they
// check.
class UIToggleTests : public ControlFixture
{
protected:
    // A toggle button on a new item with its two visuals, its Toggled recorded.
    pnroUIToggleButton* NewToggle(const char* name, const std::function<void(pnroUIToggleButton*)>& configure = {})
    {
        pnroUIItem* item = SleepingItem(name);
        TE::GameObject* off = Visual((std::string(name) + "-off").c_str());
        TE::GameObject* on = Visual((std::string(name) + "-on").c_str());
        return NewControl<pnroUIToggleButton>(item, [&](pnroUIToggleButton* button) {
            Collector::StoreReference(&button->offVisual, off);
            Collector::StoreReference(&button->onVisual, on);
            // Added before any group attaches, so a button's own record comes ahead of what the
            // group does in answer to it.
            button->add_Toggled(ListenToControl<Pennaro::pnroUIToggleSignal>("toggled"));
            if (configure)
                configure(button);
        });
    }
    // "on" or "off" by the visuals shown, "both" or "neither" when they disagree.
    static std::string Look(pnroUIToggleButton* button)
    {
        const bool off = button->offVisual->GetActiveSelf(), on = button->onVisual->GetActiveSelf();
        return on && !off ? "on" : off && !on ? "off" : on ? "both" : "neither";
    }
    // A group of three new buttons "b0" .. "b2" with the index before it wakes.
    pnroUIToggleButtonGroup* NewGroup(int32_t index, std::vector<pnroUIToggleButton*>& made)
    {
        auto* array = Tarnix::ArrayOf<pnroUIToggleButton*>::New(3);
        for (int32_t i = 0; i < 3; ++i)
        {
            made.push_back(NewToggle(("b" + std::to_string(i)).c_str()));
            Collector::StoreReference(&(*array)[i], made.back());
        }
        TE::GameObject* object = NewWrapped("group");
        // Inactive while it is filled in: Awake calls Attach, which needs the array, index and
        // listener in place. SetActive(true) below then lets it run.
        object->SetActive(false);
        auto* group = object->AddComponent<pnroUIToggleButtonGroup>();
        Collector::StoreReference(&group->buttons, array);
        group->selectedIndex = index;
        group->add_SelectionChanged(ListenToControl<Pennaro::pnroUIToggleGroupSignal>("changed"));
        object->SetActive(true);
        return group;
    }
    // One digit per button in array order: "001" means only the third is on.
    static std::string States(const std::vector<pnroUIToggleButton*>& buttons)
    {
        std::string states;
        for (pnroUIToggleButton* button : buttons)
            states += button->get_IsOn() ? '1' : '0';
        return states;
    }
};
} // namespace

TEST_F(UIToggleTests, ANewButtonIsOnAndShowsItsOnLookFromStart)
{
    pnroUIToggleButton* button = NewToggle("t");
    EXPECT_TRUE(button->get_IsOn());
    // Start runs within this step, so the look is checked only afterwards.
    Step();
    EXPECT_EQ("on", Look(button)) << "Start refreshes the look";
    EXPECT_TRUE(Take().empty()) << "nothing fires at start";
}

TEST_F(UIToggleTests, AnUngroupedTapFlipsAndSendsTheMessageWhileIsOnSendsNone)
{
    ControlReceiver* receiver = Receiver("target");
    pnroUIToggleButton* button = NewToggle("t", [&](pnroUIToggleButton* b) {
        Collector::StoreReference(&b->toggledMessage, Text("OnUIItemSignal"));
    });
    button->set_MessageTarget(receiver->GetGameObject());
    Step();

    // The tap goes through Toggle, which fires Toggled before sending the message; the records
    // keep that order. The set_IsOn calls below never reach the message.
    button->boundItem->SimulateTap();
    EXPECT_FALSE(button->get_IsOn());
    EXPECT_EQ("off", Look(button));
    EXPECT_EQ((Strings{"toggled t", "target OnUIItemSignal t"}), Take());

    button->set_IsOn(true);
    EXPECT_EQ("on", Look(button));
    EXPECT_EQ((Strings{"toggled t"}), Take()) << "code flips fire Toggled only";
    button->set_IsOn(true);
    EXPECT_TRUE(Take().empty()) << "no change, no event";
}

// The button starts on, so one flip leaves it off and a second would bring it back on. With
// onPress true, BeginPress flips it and the tap from FinishPress is ignored; with false, only the
// tap flips it.
TEST_F(UIToggleTests, ThePressOrTheTapFlipsByToggleOnPress)
{
    for (bool onPress : {false, true})
    {
        SCOPED_TRACE(onPress ? "on press" : "on tap");
        pnroUIToggleButton* button = NewToggle("t", [&](pnroUIToggleButton* b) { b->toggleOnPress = onPress; });
        button->boundItem->BeginPress(Touch(0, 0, 0.0f, 0.0f));
        // Off here means already flipped, which must hold just when onPress is true.
        EXPECT_EQ(onPress, !button->get_IsOn()) << "after the press start";
        button->boundItem->FinishPress();
        EXPECT_FALSE(button->get_IsOn()) << "one flip over the whole tap";
        Take();
    }
}

TEST_F(UIToggleTests, ADisabledButtonHearsNoTaps)
{
    pnroUIToggleButton* button = NewToggle("t");
    button->SetEnabled(false);
    button->boundItem->SimulateTap();
    EXPECT_TRUE(button->get_IsOn());
    button->SetEnabled(true);
    // A handler left over from before the disable would flip twice and leave the button on.
    button->boundItem->SimulateTap();
    EXPECT_FALSE(button->get_IsOn()) << "subscribed once again, flipped once";
}

TEST_F(UIToggleTests, TheGroupChoosesByTapAndIgnoresATapOnTheChosenButton)
{
    std::vector<pnroUIToggleButton*> b;
    pnroUIToggleButtonGroup* group = NewGroup(0, b);
    Take();
    EXPECT_EQ("100", States(b));

    // Toggle returns at its first test, since b0 is on and in a group, so not even Toggled fires.
    b[0]->boundItem->SimulateTap();
    EXPECT_EQ("100", States(b)) << "a grouped button cannot be tapped off";
    EXPECT_TRUE(Take().empty());

    // b2 goes on and is recorded, then Select switches b0 off, which adds the second record.
    // Select re-entered for b0 returns early, so the change is reported once, at the end.
    b[2]->boundItem->SimulateTap();
    EXPECT_EQ("001", States(b));
    EXPECT_EQ(2, group->get_SelectedIndex());
    EXPECT_EQ(b[2], group->get_Selected());
    EXPECT_EQ((Strings{"toggled b2", "toggled b0", "changed group"}), Take()) << "one SelectionChanged";
}

// Indices 0 and 2 fit the three buttons and are each reported once. 5 and -1 choose nothing and
// end as -1 without a report, because nothing was chosen before either.
TEST_F(UIToggleTests, AwakeAppliesTheStoredIndex)
{
    struct Case
    {
        int32_t index;
        const char* states;
        int32_t after;
        Strings reports;
    };
    for (const Case& c : {Case{0, "100", 0, {"changed group"}}, Case{2, "001", 2, {"changed group"}}, Case{5, "000", -1, {}},
                          Case{-1, "000", -1, {}}})
    {
        SCOPED_TRACE(c.index);
        std::vector<pnroUIToggleButton*> b;
        pnroUIToggleButtonGroup* group = NewGroup(c.index, b);
        EXPECT_EQ(c.states, States(b));
        EXPECT_EQ(c.after, group->get_SelectedIndex());
        Strings reports;
        // Attaching also records buttons going off, so only the group's records are kept. rfind
        // with position 0 can match only at the start of the string, which makes it a prefix test.
        for (const std::string& record : Take())
            if (record.rfind("changed", 0) == 0)
                reports.push_back(record);
        EXPECT_EQ(c.reports, reports);
        for (pnroUIToggleButton* button : b)
            EXPECT_TRUE(button->get_InGroup());
    }
}

TEST_F(UIToggleTests, SettingTheIndexChoosesAndTheSameIndexIsSilent)
{
    ControlReceiver* receiver = Receiver("target");
    std::vector<pnroUIToggleButton*> b;
    pnroUIToggleButtonGroup* group = NewGroup(1, b);
    // Target and message are set after the group woke, so the first choice sends the receiver
    // nothing.
    Collector::StoreReference(&group->groupTarget, receiver->GetGameObject());
    Collector::StoreReference(&group->selectionMessage, Text("OnUIItemSignal"));
    Take();

    group->set_SelectedIndex(1);
    EXPECT_TRUE(Take().empty());

    // b0 goes on before Select turns b1 off, and the event comes before the message.
    group->set_SelectedIndex(0);
    EXPECT_EQ("100", States(b));
    EXPECT_EQ((Strings{"toggled b0", "toggled b1", "changed group", "target OnUIItemSignal group"}), Take());

    // 7 is beyond three buttons, so ApplyIndex stores -1 and calls Select(nullptr). That switches
    // b0 off and reports, since b0 had been chosen.
    group->set_SelectedIndex(7);
    EXPECT_EQ("000", States(b)) << "out of range: none chosen";
    EXPECT_EQ(-1, group->get_SelectedIndex());
    EXPECT_EQ(nullptr, group->get_Selected());
    EXPECT_EQ((Strings{"toggled b0", "changed group", "target OnUIItemSignal group"}), Take());

    b[1]->set_IsOn(true);
    EXPECT_EQ(1, group->get_SelectedIndex()) << "a button turned on by code is chosen";
    Take();
    // Select returns early for a button that is off, so the group keeps b1 as its choice although
    // no button is on.
    b[1]->set_IsOn(false);
    EXPECT_EQ(1, group->get_SelectedIndex()) << "a button switched off is ignored";
    EXPECT_EQ(b[1], group->get_Selected());
}

TEST_F(UIToggleTests, NewButtonsLeaveTheOldOnesUngrouped)
{
    std::vector<pnroUIToggleButton*> b;
    pnroUIToggleButtonGroup* group = NewGroup(0, b);
    auto* array = Tarnix::ArrayOf<pnroUIToggleButton*>::New(1);
    pnroUIToggleButton* fresh = NewToggle("fresh");
    Collector::StoreReference(&(*array)[0], fresh);
    Take();
    // Detach switches b0 off and ungroups it, then Attach takes in the new button. selectedIndex
    // is still 0, so ApplyIndex turns on entry 0 of the new array.
    group->SetButtons(array);
    EXPECT_EQ("000", States(b));
    EXPECT_FALSE(b[0]->get_InGroup());
    EXPECT_TRUE(fresh->get_InGroup());
    EXPECT_TRUE(fresh->get_IsOn()) << "index 0 applied to the new array";
    EXPECT_EQ(fresh, group->get_Selected());
    Take();
    // Ungrouped and off, b0 flips on by itself; the single record shows that the group made no
    // change.
    b[0]->boundItem->SimulateTap();
    EXPECT_TRUE(fresh->get_IsOn()) << "an old button no longer reaches the group";
    EXPECT_EQ((Strings{"toggled b0"}), Take());
}

TEST_F(UIToggleTests, AButtonDestroyedByAToggledCallbackIsSkipped)
{
    std::vector<pnroUIToggleButton*> b;
    pnroUIToggleButtonGroup* group = NewGroup(0, b);
    Take();
    // b1 is destroyed while b2's Toggled is being raised, so the loop in Select meets a dead entry
    // in its array. The IsLive test there must skip it and still turn b0 off and choose b2.
    s_UIHook = [&] { TE::Object::DestroyImmediate(b[1]->GetGameObject()); };
    b[2]->boundItem->SimulateTap();
    EXPECT_FALSE(Alive(b[1]));
    EXPECT_EQ(2, group->get_SelectedIndex());
    EXPECT_TRUE(b[2]->get_IsOn());
    EXPECT_FALSE(b[0]->get_IsOn());
}
TEST_F(UIToggleTests, AClonedButtonIsBoundToItsOwnClonedItem)
{
    // Made in either order, the item's clone may be read after the button's.
    for (bool itemFirst : {true, false})
    {
        SCOPED_TRACE(itemFirst ? "item made first" : "button made first");
        TE::GameObject* object = NewWrapped("source");
        object->SetActive(false);
        pnroUIItem* item = itemFirst ? object->AddComponent<pnroUIItem>() : nullptr;
        auto* button = object->AddComponent<pnroUIToggleButton>();
        if (!itemFirst)
            item = object->AddComponent<pnroUIItem>();
        // The source button refers to a component on its own object. Instantiate must point the
        // clone's field at the clone's component; a plain copy would leave it bound to the
        // source's item.
        Collector::StoreReference(&button->boundItem, item);
        auto* clone = TE::Object::Instantiate<TE::GameObject>(object);
        ASSERT_TRUE(Alive(clone));
        auto* cloneButton = clone->GetComponent<pnroUIToggleButton>();
        ASSERT_TRUE(Alive(cloneButton));
        EXPECT_EQ(clone->GetComponent<pnroUIItem>(), cloneButton->boundItem);
        TE::Object::DestroyImmediate(clone);
    }
}
} // namespace PennaroTest
