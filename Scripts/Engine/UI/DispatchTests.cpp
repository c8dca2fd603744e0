// Event dispatch: receivers in component order on one object, the nearest object up the
// hierarchy, raising and destroyed receivers, inactive and disabled ones, the data check, and
// the event trigger's entries.
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Events/TypedEvents.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventDispatch.h"
#include "Scripts/Engine/UI/EventTestFixture.h"
#include "Scripts/Engine/UI/EventTrigger.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using CanvasUITest::ClickRecorder;
using CanvasUITest::EventRecorder;
using Strings = std::vector<std::string>;

// Gives each test fresh pointer data that belongs to no event system, so receivers are reached
// through EventDispatch alone.
class DispatchTests : public CanvasUITest::EventTestFixture
{
protected:
    void SetUp() override
    {
        EventTestFixture::SetUp();
        data = UIPointerEventData::New(nullptr);
    }
    UIPointerEventData* data = nullptr;
};

// The object carries two receivers that log the same text, so two equal entries show that both
// ran. The return value is false for a null object and for one without receivers, and neither case
// logs anything.
TEST_F(DispatchTests, EveryReceiverOfTheObjectRunsInComponentOrder)
{
    EventRecorder* first = Recorder("box");
    first->GetGameObject()->AddComponent<ClickRecorder>();
    EXPECT_TRUE(EventDispatch::Execute(first->GetGameObject(), data, EventDispatch::pointerClick));
    EXPECT_EQ((Strings{"box click 0", "box click 0"}), TakeEvents());
    EXPECT_FALSE(EventDispatch::Execute(nullptr, data, EventDispatch::pointerClick));
    EXPECT_FALSE(EventDispatch::Execute(NewWrapped("plain"), data, EventDispatch::pointerClick));
    EXPECT_TRUE(TakeEvents().empty());
}

// The chain is root, panel, leaf, and the leaf has no receiver of its own. A click stops at the
// panel and does not go on to the root.
TEST_F(DispatchTests, ClickBubblesToTheNearestAncestorWithAReceiverOnly)
{
    EventRecorder* root = Recorder("root");
    ClickRecorder* panel = Recorder<ClickRecorder>("panel", root->GetGameObject());
    TE::GameObject* leaf = NewWrapped("leaf");
    leaf->GetTransform()->SetParent(panel->GetTransform(), false);

    EXPECT_EQ(panel->GetGameObject(), EventDispatch::DispatchUpHierarchy(leaf, data, EventDispatch::pointerClick));
    EXPECT_EQ(Strings{"panel click 0"}, TakeEvents());
    // ClickRecorder does not receive pointer-down or begin-drag, so the search passes over the
    // panel and ends at the root. The nearest object is chosen per event kind, not once for the
    // hierarchy.
    EXPECT_EQ(root->GetGameObject(), EventDispatch::FindReceiverObject(leaf, EventDispatch::pointerDown));
    EXPECT_EQ(root->GetGameObject(), EventDispatch::DispatchUpHierarchy(leaf, data, EventDispatch::beginDrag));
    EXPECT_EQ(Strings{"root begin-drag"}, TakeEvents());
}

// The failing receiver records its click before it raises, hence two entries. The exception ends
// up in the log instead of reaching the caller, and Execute still returns true.
TEST_F(DispatchTests, RaisingReceiverIsLoggedAndTheNextRuns)
{
    EventRecorder* failing = Recorder("box");
    failing->raise = true;
    failing->GetGameObject()->AddComponent<ClickRecorder>();
    EXPECT_TRUE(EventDispatch::Execute(failing->GetGameObject(), data, EventDispatch::pointerClick));
    EXPECT_EQ((Strings{"box click 0", "box click 0"}), TakeEvents());
    EXPECT_EQ(Strings{"InvalidOperationException: receiver failed"}, Exceptions());
}

// The receivers are collected before the first one runs, so the second is in the list but dead
// when its turn comes. One entry and an empty log show that it was passed over without an error.
TEST_F(DispatchTests, ReceiverDestroyedByAnEarlierOneIsSkipped)
{
    EventRecorder* first = Recorder("box");
    first->destroyOnEvent = true;
    first->GetGameObject()->AddComponent<ClickRecorder>();
    EXPECT_TRUE(EventDispatch::Execute(first->GetGameObject(), data, EventDispatch::pointerClick));
    EXPECT_EQ(Strings{"box click 0"}, TakeEvents());
    EXPECT_TRUE(Exceptions().empty());
    EXPECT_TRUE(Errors().empty());
}

// Covers two ways to be left out: a disabled component on an active object, and an enabled
// component whose parent is inactive. Execute returns false in both, as if there were no receiver.
TEST_F(DispatchTests, DisabledReceiversAndInactiveObjectsGetNothing)
{
    EventRecorder* disabled = Recorder("disabled");
    disabled->SetEnabled(false);
    EXPECT_FALSE(EventDispatch::Execute(disabled->GetGameObject(), data, EventDispatch::pointerClick));
    EventRecorder* parent = Recorder("parent");
    EventRecorder* child = Recorder("child", parent->GetGameObject());
    parent->GetGameObject()->SetActive(false);
    EXPECT_FALSE(EventDispatch::Execute(child->GetGameObject(), data, EventDispatch::pointerClick));
    EXPECT_TRUE(TakeEvents().empty());
}

// The type check happens per receiver, inside the guarded call: Execute returns true because a
// receiver was found, although its handler never ran and the mismatch was logged as an exception.
TEST_F(DispatchTests, PointerKindsRefusePlainEventData)
{
    EventRecorder* box = Recorder("box");
    UIEventData* plain = UIEventData::New(nullptr);
    EXPECT_TRUE(EventDispatch::Execute(box->GetGameObject(), plain, EventDispatch::pointerClick));
    EXPECT_TRUE(TakeEvents().empty()) << "the receiver must not run";
    ASSERT_EQ(1u, Exceptions().size());
    EXPECT_EQ("ArgumentException: Invalid type: TrelmEngine.CanvasUI.UIEventData passed to event expecting "
              "TrelmEngine.CanvasUI.UIPointerEventData",
              Exceptions()[0]);
    EXPECT_TRUE(EventDispatch::Execute(box->GetGameObject(), plain, EventDispatch::submit)) << "the plain kinds take any data";
    EXPECT_EQ(Strings{"box submit"}, TakeEvents());
    // A null result list raises to the caller here, unlike a failure inside a receiver.
    EXPECT_NE("", ScriptKitTest::Raised([&] { EventDispatch::CollectReceivers(box->GetGameObject(), nullptr, EventDispatch::submit); }));
}

// Three entries are added, click, down, click, each bound to a different listener method so that
// the log tells them apart. A click runs the first and third in list order and leaves out the
// second.
TEST_F(DispatchTests, TriggerRunsTheEntriesOfTheKindInListOrder)
{
    TE::GameObject* object = NewWrapped("trigger");
    auto* trigger = object->AddComponent<EventTrigger>();
    EventRecorder* listener = Recorder("listener");
    // A new entry listens for clicks until its eventID is changed.
    EXPECT_EQ(TriggerEventType::PointerClick, TriggerEntry::New()->eventID);
    struct Entry
    {
        TriggerEventType type;
        const char* method;
    };
    for (const Entry& e : {Entry{TriggerEventType::PointerClick, "OnSubmit"}, Entry{TriggerEventType::PointerDown, "OnCancel"},
                           Entry{TriggerEventType::PointerClick, "OnDeselect"}})
    {
        TriggerEntry* entry = TriggerEntry::New();
        entry->eventID = e.type;
        // The listener's method is looked up by name with one parameter, so the names in the table
        // above must match its registered methods.
        auto* action = static_cast<TriggerAction*>(
            Tarnix::Delegate::Create(TriggerActionClass(), listener, listener->GetClass()->FindOwnMethod(e.method, 1)));
        entry->callback->Subscribe(action);
        trigger->GetTriggers()->Add(entry);
    }
    EXPECT_TRUE(EventDispatch::Execute(object, data, EventDispatch::pointerClick));
    EXPECT_EQ((Strings{"listener submit", "listener deselect"}), TakeEvents());
}
} // namespace
