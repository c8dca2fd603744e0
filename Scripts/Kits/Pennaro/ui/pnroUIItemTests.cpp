// The UI item: press chains, moves, hover, simulated taps and the signal groups, called directly.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/ui/UITestSupport.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"

#include <gtest/gtest.h>

namespace PennaroTest
{
using Pennaro::pnroUIItem;
using Strings = std::vector<std::string>;

namespace
{
// Expected strings pair an item's name with a signal, in firing order. Take hands back what was
// logged since the last call and empties the log, so each expectation covers only the calls made
// after the previous Take.
class UIItemTests : public UIFixture
{
protected:
    // Button B inside panel P (nested, its enclosing item found from its parent).
    void NestButton(bool takesChildPresses)
    {
        // The flag is set before the first press because it decides whether the panel fires press
        // signals of its own or only follows the touch.
        panel = NewItem("P");
        panel->takesChildPresses = takesChildPresses;
        button = NewItem("B", panel->GetGameObject());
        button->set_IsNestedItem(true);
        button->RefreshEnclosingItem();
        // ASSERT_EQ leaves only this helper when it fails; the test that called it carries on.
        ASSERT_EQ(panel, button->get_EnclosingItem());
        // Drops whatever building the pair logged, so a test's first Take starts with its own
        // calls.
        Take();
    }

    // Both stay null until NestButton runs; tests that build their own items don't use them.
    pnroUIItem* panel = nullptr;
    pnroUIItem* button = nullptr;
};
} // namespace

TEST_F(UIItemTests, TouchRecordsFromTouchesAndTheirText)
{
    // The coordinates are exact in binary floating point (12.5, 0.25), so plain equality is
    // enough. The touch's delta of (1, 1) is set on purpose to show that FromTouch doesn't copy it
    // into pointerOffset.
    TE::Touch touch{};
    touch.m_FingerId = 7;
    touch.m_Phase = TE::TouchPhase::Moved;
    touch.m_Position = TE::Vector2{12.5f, 3.0f};
    touch.m_PositionDelta = TE::Vector2{1.0f, 1.0f};
    const Pennaro::pnroTouchRecord record = Pennaro::pnroTouchRecord::FromTouch(touch);
    EXPECT_EQ(TE::TouchPhase::Moved, record.stage);
    EXPECT_EQ(7, record.pointerId);
    EXPECT_EQ(12.5f, record.screenPos.x);
    EXPECT_EQ(0.0f, record.pointerOffset.x) << "touch records carry no offset";
    EXPECT_EQ(0.0f, record.frameSeconds);
    // Stage number 3 prints as Ended. The offset and the frame time are filled in by hand, so the
    // text shows every field with a value other than zero.
    Pennaro::pnroTouchRecord mouse = Touch(Pennaro::kMousePointerId, 3, 1.0f, 2.0f);
    mouse.pointerOffset = TE::Vector2{-4.0f, 0.5f};
    mouse.frameSeconds = 0.25f;
    EXPECT_EQ("Ended | 9999 | (1, 2) | (-4, 0.5) | 0.25", Pennaro::Utf8(mouse.ToString()));
}

TEST_F(UIItemTests, APressOnANestedButtonClimbsToAPanelThatTakesChildPresses)
{
    NestButton(true);
    EXPECT_TRUE(button->BeginPress(Touch(1, 0, 5.0f, 5.0f)));
    // The climb runs from the child outwards, and both items end up holding the same touch record.
    EXPECT_EQ((Strings{"B press-start", "P press-start"}), Take());
    EXPECT_TRUE(panel->get_PressedNow());
    EXPECT_EQ(1, panel->get_LastTouch().pointerId);

    // A second finger (pointer 2) on a pressed button is turned away before anything is stored:
    // the call answers false, the record keeps pointer 1 and no signal fires.
    EXPECT_FALSE(button->BeginPress(Touch(2, 0, 9.0f, 9.0f))) << "already pressed";
    EXPECT_EQ(1, button->get_LastTouch().pointerId) << "lastTouch unchanged";
    EXPECT_TRUE(Take().empty());

    button->FinishPress();
    // Each item finishes its three signals before the next outer item starts, so B's touch-end
    // comes before P's press-end.
    EXPECT_EQ((Strings{"B press-end", "B tap", "B touch-end", "P press-end", "P tap", "P touch-end"}), Take());
    EXPECT_FALSE(button->get_PressedNow());
    EXPECT_FALSE(panel->get_PressedNow());
}

TEST_F(UIItemTests, SlidingFromTheButtonOntoThePanelKeepsThePanelPressed)
{
    NestButton(true);
    button->BeginPress(Touch(1, 0, 5.0f, 5.0f));
    Take();
    // Only the press of the item being left ends here. B stays in the touch's chain, which is why
    // its touch-end still comes at FinishPress, but without a tap.
    button->TouchMovedTo(panel);
    EXPECT_EQ((Strings{"B press-end"}), Take()) << "the panel still holds the touch";
    // Refreshing the touch logs no signal: the Take after FinishPress holds only the closing ones.
    button->RefreshTouch(Touch(1, 3, 50.0f, 5.0f));
    EXPECT_EQ(50.0f, panel->get_LastTouch().screenPos.x) << "the whole chain gets the record";
    button->FinishPress();
    EXPECT_EQ((Strings{"B touch-end", "P press-end", "P tap", "P touch-end"}), Take());
}

TEST_F(UIItemTests, APanelWithoutTheFlagOnlySeesTheRecordsAndTheTouchEnd)
{
    NestButton(false);
    button->BeginPress(Touch(1, 0, 5.0f, 5.0f));
    EXPECT_EQ((Strings{"B press-start"}), Take());
    // Without takesChildPresses the panel isn't pressed, yet it still gets the record, and later a
    // touch-end with no press-end or tap.
    EXPECT_FALSE(panel->get_PressedNow());
    EXPECT_EQ(1, panel->get_LastTouch().pointerId);
    button->FinishPress();
    EXPECT_EQ((Strings{"B press-end", "B tap", "B touch-end", "P touch-end"}), Take());
}

TEST_F(UIItemTests, ADisabledItemTakesThePressWithoutFiringAndPassesItOn)
{
    NestButton(true);
    button->SetEnabled(false);
    // True here means the press was taken, not that the button is pressed: the disabled button
    // stays unpressed and silent while its panel starts a press as usual.
    EXPECT_TRUE(button->BeginPress(Touch(1, 0, 5.0f, 5.0f)));
    EXPECT_FALSE(button->get_PressedNow());
    EXPECT_EQ((Strings{"P press-start"}), Take());
}

TEST_F(UIItemTests, MovesToItselfChangeNothingAndMovesToNoneEndEveryPress)
{
    NestButton(true);
    button->BeginPress(Touch(1, 0, 5.0f, 5.0f));
    Take();
    button->TouchMovedTo(button);
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(button->get_PressedNow());
    // Moving to no item ends the whole chain's presses, B first and then P, unlike a move onto the
    // panel, which spares P.
    button->TouchMovedTo(nullptr);
    EXPECT_EQ((Strings{"B press-end", "P press-end"}), Take());
    button->FinishPress();
    EXPECT_EQ((Strings{"B touch-end", "P touch-end"}), Take()) << "no taps after the presses ended";
}

TEST_F(UIItemTests, HoverClimbsOnlyToHoverReactingItemsAndLeavesStopInsideTheNextItem)
{
    NestButton(true);
    panel->reactsToHover = true;
    button->reactsToHover = true;
    // PointerEnter answers false when the pointer comes from nowhere, and true when it comes from
    // the item itself or from its hover-reacting panel.
    EXPECT_FALSE(button->PointerEnter(nullptr));
    EXPECT_EQ((Strings{"B enter", "P enter"}), Take());
    EXPECT_TRUE(button->PointerEnter(panel)) << "previous is a hover-reacting enclosing item";
    EXPECT_TRUE(button->PointerEnter(button));
    EXPECT_TRUE(Take().empty()) << "already hovered: nothing fires again";

    // Leaving towards the panel stops the climb there, so P stays hovered. The second leave then
    // fires for P alone, as B has already left.
    button->PointerLeave(panel);
    EXPECT_EQ((Strings{"B leave"}), Take()) << "the panel is the next item";
    button->PointerLeave(nullptr);
    EXPECT_EQ((Strings{"P leave"}), Take());

    panel->reactsToHover = false;
    button->PointerEnter(nullptr);
    EXPECT_EQ((Strings{"B enter"}), Take()) << "hover does not climb to a panel without the flag";
}

TEST_F(UIItemTests, ASimulatedTapFiresTheFourPressSignalsOfADisabledItem)
{
    pnroUIItem* item = NewItem("A");
    item->SetEnabled(false);
    // Clears the log after the disabling, so only the simulated tap's signals are compared.
    Take();
    item->SimulateTap();
    EXPECT_EQ((Strings{"A press-start", "A press-end", "A tap", "A touch-end"}), Take());
    EXPECT_FALSE(item->get_PressedNow());
}

TEST_F(UIItemTests, EachSignalFiresItsEventThenTheItemEventThenTheNamedMessage)
{
    pnroUIItem* item = NewItem("A");
    TE::GameObject* target = NewWrapped("Target");
    target->AddComponent<UIReceiver>();
    Tarnix::Collector::StoreReference(&item->notifyTarget, target);
    // Listeners are added for press-start and tap only, so press-end and touch-end log no item
    // event. The receiver on Target logs the messages sent by name.
    item->add_ItemPressStarted(Listen<Pennaro::pnroUIItemSignal>("A item press-start", "ItemSignal", 1));
    item->add_ItemTapped(Listen<Pennaro::pnroUIItemSignal>("A item tap", "ItemSignal", 1));
    Tarnix::Collector::StoreReference(&item->tappedMessage, Text("Tapped"));
    Tarnix::Collector::StoreReference(&item->pressEndedMessage, Text(""));
    Take();
    item->BeginPress(Touch(1, 0, 0.0f, 0.0f));
    item->FinishPress();
    EXPECT_EQ((Strings{"A press-start", "A item press-start A", "Target OnUIItemSignal A", "A press-end", "A tap", "A item tap A",
                       "Target Tapped A", "A touch-end", "Target OnUIItemSignal A"}),
              Take())
        << "the empty press-end name sends nothing";

    Tarnix::Collector::StoreReference(&item->tappedMessage, Text("NoSuchMethod"));
    item->SimulateTap();
    // The signals are thrown away because this part counts errors only: one for the whole tap,
    // from the single name that has no receiver.
    Take();
    EXPECT_EQ(1u, Errors().size()) << "a missing receiver is the engine's error";
}

TEST_F(UIItemTests, AnItemDestroyedByItsOwnSignalEndsTheClimb)
{
    NestButton(true);
    // The hook runs inside B's press-start, before the climb reaches P, so the climb has to notice
    // that the panel has gone.
    s_UIHook = [this] { TE::Object::DestroyImmediate(panel->GetGameObject()); };
    button->BeginPress(Touch(1, 0, 5.0f, 5.0f));
    EXPECT_EQ((Strings{"B press-start"}), Take()) << "the panel went with the first signal";
    button->FinishPress();
    EXPECT_EQ((Strings{"B press-end", "B tap", "B touch-end"}), Take());
}

TEST_F(UIItemTests, EnclosingItemsComeFromAncestorsAndNeverCloseALoop)
{
    pnroUIItem* outer = NewItem("Outer");
    TE::GameObject* plain = NewWrapped("Plain");
    // Plain carries no item and sits between the two, so the search has to go past the direct
    // parent.
    plain->GetTransform()->SetParent(outer->GetTransform());
    pnroUIItem* inner = NewItem("Inner", plain);
    EXPECT_EQ(outer, inner->FindEnclosingItem()) << "objects without items are passed over";
    EXPECT_EQ(nullptr, outer->FindEnclosingItem());
    inner->RefreshEnclosingItem();
    EXPECT_TRUE(outer->IsAncestorOf(inner));
    EXPECT_FALSE(inner->IsAncestorOf(outer));
    EXPECT_FALSE(outer->IsAncestorOf(nullptr));

    // Inner already points to outer. Accepting this link would give outer, inner, outer without
    // end, and a climb along enclosing items would never finish. The refusal leaves the old link,
    // here none, and logs one error.
    outer->SetEnclosingItem(inner);
    EXPECT_EQ(nullptr, outer->get_EnclosingItem()) << "refused: the chain would loop";
    EXPECT_EQ(1u, Errors().size());
    inner->ClearEnclosingItem();
    EXPECT_EQ(nullptr, inner->get_EnclosingItem());
    EXPECT_FALSE(inner->get_IsNestedItem());
}
} // namespace PennaroTest
