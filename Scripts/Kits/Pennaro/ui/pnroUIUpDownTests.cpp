// Up/down buttons: the pressed look, the end of a press by PressEnded or TouchEnded, and the
// hover button's combined lit state, its reports and code lighting.
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Kits/Pennaro/ui/ControlTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIUpDownButton.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIUpDownHoverButton.h"

#include <gtest/gtest.h>

namespace PennaroTest
{
using Pennaro::pnroUIUpDownButton;
using Pennaro::pnroUIUpDownHoverButton;
using Pennaro::pnroUIItem;
using Tarnix::Collector;
using Strings = std::vector<std::string>;

namespace
{
// Builds up/down and hover buttons on a sleeping item and reads their look back as text, so a test
// can compare one string instead of several active flags.
class UIUpDownTests : public ControlFixture
{
protected:
    pnroUIUpDownButton* NewUpDown(bool releaseEndsPress)
    {
        pnroUIItem* item = SleepingItem("button");
        return NewControl<pnroUIUpDownButton>(item, [&](pnroUIUpDownButton* button) {
            Collector::StoreReference(&button->upVisual, Visual("up"));
            Collector::StoreReference(&button->downVisual, Visual("down"));
            // Has to be set in this setup callback: the button chooses its end-of-press signal as
            // it enables, so setting it on the finished button would come too late.
            button->releaseEndsPress = releaseEndsPress;
        });
    }
    // A hover button; its hover object is its down object when shared.
    pnroUIUpDownHoverButton* NewHover(bool shared = false, bool releaseEndsPress = false)
    {
        pnroUIItem* item = SleepingItem("button");
        return NewControl<pnroUIUpDownHoverButton>(item, [&](pnroUIUpDownHoverButton* button) {
            Collector::StoreReference(&button->upVisual, Visual("up"));
            TE::GameObject* down = Visual("down");
            Collector::StoreReference(&button->downVisual, down);
            Collector::StoreReference(&button->hoverVisual, shared ? down : Visual("hover"));
            button->releaseEndsPress = releaseEndsPress;
            // Each LitChanged is logged as "lit" and the button's object name, which gives the
            // "lit button" entries expected below.
            button->add_LitChanged(ListenToControl<Pennaro::pnroUIHoverButtonSignal>("lit"));
        });
    }
    // The names of the shown visuals, in up, down, hover order.
    template<class B>
    static std::string Shown(B* button, TE::GameObject* hover = nullptr)
    {
        // Joins the names with a plus sign: a pressed and hovered button with separate objects
        // gives "down+hover", and one with nothing shown gives an empty string.
        std::string shown;
        for (TE::GameObject* visual : {button->upVisual, button->downVisual, hover})
            if (visual != nullptr && visual->GetActiveSelf())
                shown += (shown.empty() ? "" : "+") + ObjectName(visual);
        return shown;
    }
    static std::string Shown(pnroUIUpDownHoverButton* button)
    {
        // A shared object is passed only once, or it would be listed as "down+down". The call with
        // two arguments picks the template above, so this overload does not call itself.
        return Shown(button, button->hoverVisual == button->downVisual ? nullptr : button->hoverVisual);
    }
};
} // namespace

// Runs the same press in both modes. After EndPressWithoutTap the default button is up again while
// the other stays down until FinishPress; both end on the up look.
TEST_F(UIUpDownTests, ThePressedLookLastsUntilTheChosenEndOfThePress)
{
    for (bool releaseEndsPress : {false, true})
    {
        SCOPED_TRACE(releaseEndsPress ? "release ends" : "press end ends");
        pnroUIUpDownButton* button = NewUpDown(releaseEndsPress);
        // Lets Start run, which sets the first look before any press.
        Step();
        EXPECT_EQ("up", Shown(button)) << "Start shows the up look";
        button->boundItem->BeginPress(Touch(0, 0, 0.0f, 0.0f));
        EXPECT_EQ("down", Shown(button));
        button->boundItem->EndPressWithoutTap(); // dragged off the item
        EXPECT_EQ(releaseEndsPress ? "down" : "up", Shown(button));
        button->boundItem->FinishPress(); // the touch ends
        EXPECT_EQ("up", Shown(button));
    }
}

// The flag is changed on an enabled button, so the first press still ends in the old way; only
// disabling and enabling again moves the button to the other signal.
TEST_F(UIUpDownTests, TheFlagIsReadAsTheButtonEnables)
{
    pnroUIUpDownButton* button = NewUpDown(false);
    button->set_ReleaseEndsPress(true);
    button->boundItem->BeginPress(Touch(0, 0, 0.0f, 0.0f));
    button->boundItem->EndPressWithoutTap();
    EXPECT_EQ("up", Shown(button)) << "still on PressEnded";
    button->SetEnabled(false);
    button->SetEnabled(true);
    button->boundItem->BeginPress(Touch(0, 0, 0.0f, 0.0f));
    button->boundItem->EndPressWithoutTap();
    EXPECT_EQ("down", Shown(button)) << "on TouchEnded after the enable";
    button->boundItem->FinishPress();
    EXPECT_EQ("up", Shown(button));
}

// Follows one whole pointer visit with a press inside it. The lit state changes only at its two
// ends, so the press and release must log nothing.
TEST_F(UIUpDownTests, HoverPressReleaseLeaveReportsOnlyTheHoverAndTheLeave)
{
    pnroUIUpDownHoverButton* button = NewHover();
    Step();
    EXPECT_EQ("up", Shown(button));
    pnroUIItem* item = button->boundItem;
    item->PointerEnter(nullptr);
    EXPECT_EQ("hover", Shown(button));
    EXPECT_EQ((Strings{"lit button"}), Take());
    item->BeginPress(Touch(0, 0, 0.0f, 0.0f));
    EXPECT_EQ("down+hover", Shown(button)) << "both show at once";
    // FinishPress without an earlier EndPressWithoutTap also ends the press for a button that
    // listens to PressEnded.
    item->FinishPress();
    EXPECT_EQ("hover", Shown(button));
    EXPECT_TRUE(Take().empty()) << "still lit through the press";
    item->PointerLeave(nullptr);
    EXPECT_EQ("up", Shown(button));
    EXPECT_EQ((Strings{"lit button"}), Take());
    EXPECT_FALSE(button->get_IsLit());
}

// Guards the single combined call in RefreshVisuals: the shared object must stay shown while
// either flag holds.
TEST_F(UIUpDownTests, ASharedDownAndHoverObjectShowsForEither)
{
    pnroUIUpDownHoverButton* button = NewHover(true);
    Step();
    button->boundItem->PointerEnter(nullptr);
    EXPECT_EQ("down", Shown(button)) << "hovering shows the shared object and hides up";
    button->boundItem->BeginPress(Touch(0, 0, 0.0f, 0.0f));
    // The pointer leaves during the press, so isHover goes false while isDown alone has to keep
    // the object visible.
    button->boundItem->PointerLeave(nullptr);
    EXPECT_EQ("down", Shown(button)) << "pressed";
    button->boundItem->FinishPress();
    EXPECT_EQ("up", Shown(button));
}

// Uses one button that is held down and one that is idle, both sending to the same receiver, to
// cover the early return, the repeat and the clearing of both flags.
TEST_F(UIUpDownTests, LightingByCode)
{
    ControlReceiver* receiver = Receiver("target");
    auto withMessage = [&](pnroUIUpDownHoverButton* button) {
        Collector::StoreReference(&button->litMessage, Text("OnUIItemSignal"));
        button->set_MessageTarget(receiver->GetGameObject());
        // Empties the log so that the next check sees only what follows.
        Take();
    };

    pnroUIUpDownHoverButton* pressed = NewHover();
    withMessage(pressed);
    pressed->boundItem->BeginPress(Touch(0, 0, 0.0f, 0.0f));
    // Drops the report made by the press itself, leaving the log to show what set_IsLit adds.
    Take();
    pressed->set_IsLit(true);
    EXPECT_TRUE(Take().empty()) << "a pressed, unhovered button is lit already";
    EXPECT_FALSE(pressed->isHover);

    pnroUIUpDownHoverButton* idle = NewHover();
    withMessage(idle);
    idle->set_IsLit(true);
    EXPECT_TRUE(idle->isHover);
    EXPECT_EQ("hover", Shown(idle));
    EXPECT_EQ((Strings{"lit button", "target OnUIItemSignal button"}), Take());
    // The hover flag is already set, which takes this call past the early return, so event and
    // message go out a second time.
    idle->set_IsLit(true);
    EXPECT_EQ((Strings{"lit button", "target OnUIItemSignal button"}), Take()) << "fires again when already hovered";

    idle->set_IsLit(false);
    EXPECT_FALSE(idle->isHover);
    EXPECT_EQ("up", Shown(idle));
    EXPECT_EQ((Strings{"lit button", "target OnUIItemSignal button"}), Take());

    // Adds the hover to the press still held from above, so that unlighting has two flags to
    // clear.
    pressed->boundItem->PointerEnter(nullptr);
    Take();
    pressed->set_IsLit(false);
    EXPECT_FALSE(pressed->isDown || pressed->isHover) << "unlighting clears both flags";
    EXPECT_EQ("up", Shown(pressed));
    EXPECT_EQ((Strings{"lit button", "target OnUIItemSignal button"}), Take());
}

// Dragging off the item neither clears isDown nor logs anything; the two entries come from the
// press and from FinishPress.
TEST_F(UIUpDownTests, ReleaseEndsPressKeepsTheHoverButtonDownOffTheItem)
{
    pnroUIUpDownHoverButton* button = NewHover(false, true);
    button->boundItem->BeginPress(Touch(0, 0, 0.0f, 0.0f));
    button->boundItem->EndPressWithoutTap();
    EXPECT_TRUE(button->isDown);
    button->boundItem->FinishPress();
    EXPECT_FALSE(button->isDown);
    EXPECT_EQ((Strings{"lit button", "lit button"}), Take());
}
} // namespace PennaroTest
