// The hover item and the multi-state toggle: objects shown for the state, compare-first writes,
// the index kept within the states, taps and press starts, the event and named message of each
// change, listening only while enabled, and a listener that destroys the control.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/ui/LayoutTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/UITestSupport.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIHoverItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIMultiStateToggleButton.h"

#include <gtest/gtest.h>

namespace PennaroHoverToggleTest
{
using namespace Pennaro;
using namespace PennaroTest;
using Tarnix::Collector;
using Strings = std::vector<std::string>;

class pnroUIHoverToggleTests : public UIFixture
{
protected:
    // A control of class T bound to a new item "item" (its signals not recorded, its messages
    // off) whose message target receives, set up before it wakes.
    template<class T>
    T* NewControl(const char* name, const std::function<void(T*)>& configure = {})
    {
        item = NewWrapped("item")->AddComponent<pnroUIItem>();
        // The item's own messages go to the same target: only the control's are wanted here.
        for (Tarnix::String** message : {&item->pressStartedMessage, &item->pressEndedMessage, &item->tappedMessage, &item->touchEndedMessage})
            Collector::StoreReference(message, Pennaro::Text(""));
        TE::GameObject* receiver = NewWrapped("receiver");
        receiver->AddComponent<ControlReceiver>();
        Collector::StoreReference(&item->notifyTarget, receiver);
        TE::GameObject* object = NewWrapped(name);
        object->SetActive(false);
        T* control = object->AddComponent<T>();
        Collector::StoreReference(&control->boundItem, item);
        if (configure)
            configure(control);
        object->SetActive(true);
        return control;
    }

    // n active state objects "s0" ...
    Tarnix::ArrayOf<TE::GameObject*>* States(int32_t n)
    {
        auto* states = Tarnix::ArrayOf<TE::GameObject*>::New(n);
        for (int32_t i = 0; i < n; ++i)
            Collector::StoreReference(&(*states)[i], NewWrapped(("s" + std::to_string(i)).c_str()));
        return states;
    }

    static std::string Shown(Tarnix::ArrayOf<TE::GameObject*>* states)
    {
        std::string shown;
        for (int32_t i = 0; i < states->GetLength(); ++i)
            shown += (*states)[i]->GetActiveSelf() ? '1' : '0';
        return shown;
    }

    static Strings Reports() { return Take(); }

    pnroUIItem* item = nullptr;
};

TEST_F(pnroUIHoverToggleTests, TapsCycleTheStatesAndReportEachChange)
{
    auto* toggle = NewControl<pnroUIMultiStateToggleButton>("toggle", [this](pnroUIMultiStateToggleButton* t) {
        Collector::StoreReference(&t->stateObjects, States(3));
        t->stateIndex = 2;
    });
    toggle->add_StateChanged(ListenLayout<pnroUIMultiStateSignal>("changed", "Control", 1));
    toggle->Start();
    EXPECT_EQ("001", Shown(toggle->stateObjects)) << "the stored state at Start";
    Take();

    item->SimulateTap();
    EXPECT_EQ(0, toggle->get_StateIndex());
    EXPECT_EQ("100", Shown(toggle->stateObjects));
    EXPECT_EQ((Strings{"changed toggle", "receiver OnUIItemSignal toggle"}), Reports());

    toggle->set_StateIndex(0);
    EXPECT_TRUE(Reports().empty()) << "the same value is silent";
}

TEST_F(pnroUIHoverToggleTests, WrittenIndicesStayWithinTheStates)
{
    auto* toggle = NewControl<pnroUIMultiStateToggleButton>(
        "toggle", [this](pnroUIMultiStateToggleButton* t) { Collector::StoreReference(&t->stateObjects, States(3)); });
    toggle->Start();
    toggle->set_StateIndex(7);
    EXPECT_EQ(3, toggle->get_StateIndex()) << "the count itself: no state shown";
    EXPECT_EQ("000", Shown(toggle->stateObjects));
    toggle->NextState();
    EXPECT_EQ(0, toggle->get_StateIndex()) << "wraps";
    toggle->set_StateIndex(2);
    toggle->set_StateIndex(-1);
    EXPECT_EQ(0, toggle->get_StateIndex());
    EXPECT_EQ("100", Shown(toggle->stateObjects));

    auto* empty = NewControl<pnroUIMultiStateToggleButton>(
        "empty", [](pnroUIMultiStateToggleButton* t) { Collector::StoreReference(&t->stateObjects, Tarnix::ArrayOf<TE::GameObject*>::New(0)); });
    Take();
    empty->NextState();
    EXPECT_EQ(0, empty->get_StateIndex());
    EXPECT_TRUE(Reports().empty());

    auto* unset = NewControl<pnroUIMultiStateToggleButton>("unset");
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.", Raised([unset] { unset->NextState(); }))
        << "a missing state array is a set-up error";
}

TEST_F(pnroUIHoverToggleTests, AdvancingOnPressStartIgnoresTheTap)
{
    auto* toggle = NewControl<pnroUIMultiStateToggleButton>("toggle", [this](pnroUIMultiStateToggleButton* t) {
        Collector::StoreReference(&t->stateObjects, States(3));
        t->advanceOnPressStart = true;
    });
    toggle->add_StateChanged(ListenLayout<pnroUIMultiStateSignal>("changed", "Control", 1));
    Take();
    item->BeginPress(Touch(1, 0, 5, 5));
    EXPECT_EQ(1, toggle->get_StateIndex()) << "as the press starts";
    item->FinishPress();
    EXPECT_EQ(1, toggle->get_StateIndex()) << "the tap does not advance it again";
    EXPECT_EQ((Strings{"changed toggle", "receiver OnUIItemSignal toggle"}), Reports());
}

TEST_F(pnroUIHoverToggleTests, ControlsListenOnlyWhileEnabled)
{
    auto* toggle = NewControl<pnroUIMultiStateToggleButton>(
        "toggle", [this](pnroUIMultiStateToggleButton* t) { Collector::StoreReference(&t->stateObjects, States(2)); });
    toggle->SetEnabled(false);
    item->SimulateTap();
    EXPECT_EQ(0, toggle->get_StateIndex());
    toggle->SetEnabled(true);
    item->SimulateTap();
    EXPECT_EQ(1, toggle->get_StateIndex()) << "subscribed once again, not twice";

    auto* loose = NewWrapped("loose")->AddComponent<pnroUIHoverItem>();
    loose->set_Hovered(true);
    EXPECT_TRUE(loose->get_Hovered()) << "without a bound item it stays passive but writable";
}

TEST_F(pnroUIHoverToggleTests, HoveringSwapsTheObjectsOncePerChange)
{
    TE::GameObject* idle = NewWrapped("idle");
    TE::GameObject* lit = NewWrapped("lit");
    auto* hover = NewControl<pnroUIHoverItem>("hover", [&](pnroUIHoverItem* h) {
        Collector::StoreReference(&h->idleObject, idle);
        Collector::StoreReference(&h->hoveredObject, lit);
    });
    hover->add_HoverChanged(ListenLayout<pnroUIHoverSignal>("hover-changed", "Control", 1));
    hover->Start();
    EXPECT_TRUE(idle->GetActiveSelf());
    EXPECT_FALSE(lit->GetActiveSelf());
    Take();

    item->PointerEnter(nullptr);
    item->PointerEnter(item);
    EXPECT_TRUE(hover->get_Hovered());
    EXPECT_FALSE(idle->GetActiveSelf());
    EXPECT_TRUE(lit->GetActiveSelf());
    EXPECT_EQ((Strings{"hover-changed hover", "receiver OnUIItemSignal hover"}), Reports()) << "moving within it fires nothing more";

    item->PointerLeave(nullptr);
    EXPECT_FALSE(hover->get_Hovered());
    EXPECT_TRUE(idle->GetActiveSelf());
    EXPECT_EQ((Strings{"hover-changed hover", "receiver OnUIItemSignal hover"}), Reports());

    TE::Object::DestroyImmediate(lit);
    hover->set_Hovered(true);
    EXPECT_FALSE(idle->GetActiveSelf()) << "a missing object is skipped";
}

TEST_F(pnroUIHoverToggleTests, AListenerThatDestroysTheControlStopsTheMessage)
{
    auto* toggle = NewControl<pnroUIMultiStateToggleButton>(
        "toggle", [this](pnroUIMultiStateToggleButton* t) { Collector::StoreReference(&t->stateObjects, States(2)); });
    toggle->add_StateChanged(ListenLayout<pnroUIMultiStateSignal>("changed", "Control", 1));
    Take();
    s_UIHook = [toggle] { TE::Object::DestroyImmediate(toggle); };
    item->SimulateTap();
    EXPECT_EQ((Strings{"changed toggle"}), Reports());
    EXPECT_FALSE(Alive(toggle));
}
} // namespace PennaroHoverToggleTest
