// Notifications pushed on an output reach each receiver once per delivery in order, a receiver
// may remove itself from inside OnNotify without disturbing the others, a delivery started from
// inside OnNotify waits, a disabled component is skipped, and the list is empty afterwards.

#include "Runtime/Director/Core/DirectorScriptTestTypes.h"
#include "Runtime/Director/Core/DirectorTestTypes.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

using namespace DirectorScriptTest;

namespace
{
// The output that receivers call back into from OnNotify. It is set for the length of one test and
// is null outside it.
PlayableOutput* s_Output = nullptr;

// One log serves all receivers, so it shows the order between them as well as within each. It
// outlives a test, which is why SetUp clears it.
std::vector<std::pair<int32_t, ScriptingObjectPtr>>& Received()
{
    static std::vector<std::pair<int32_t, ScriptingObjectPtr>> received;
    return received;
}

class NotificationReceiver : public Tarnix::Object
{
    TARNIX_CLASS(NotificationReceiver, Tarnix::Object)
public:
    enum Action : int32_t
    {
        kRemoveSelf = 1,
        kDeliverAgain = 2
    };
    // The call is logged before the action runs, so whatever the action sets off would appear
    // after it. An action of neither value just records.
    void OnNotify(HandleValue, Tarnix::Object* notification, Tarnix::Object*)
    {
        Received().emplace_back(id, notification);
        if (action == kRemoveSelf)
            s_Output->RemoveReceiver(this);
        else if (action == kDeliverAgain)
            s_Output->DeliverNotifications();
    }
    int32_t id;
    int32_t action;
};

// A receiver that is an engine component's wrapper.
class ComponentReceiver : public ComponentScript
{
    TARNIX_CLASS(ComponentReceiver, ComponentScript)
public:
    void OnNotify(HandleValue, Tarnix::Object* notification, Tarnix::Object*) { Received().emplace_back(id, notification); }
    int32_t id;
};

// SetUp calls this for every test, but the image and its classes are made once per process. It has
// to run before the first StaticClass() instance is made.
void RegisterReceiverOnce()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    Tarnix::Image* image = Tarnix::Image::Create("DirectorNotificationTests.dll");
    Tarnix::ClassBuilder<NotificationReceiver>(image, "DirectorTests", "NotificationReceiver")
        .Field("id", &NotificationReceiver::id)
        .Field("action", &NotificationReceiver::action)
        .Method("OnNotify", &NotificationReceiver::OnNotify);
    Tarnix::ClassBuilder<ComponentReceiver>(image, "DirectorTests", "ComponentReceiver")
        .Field("id", &ComponentReceiver::id)
        .Method("OnNotify", &ComponentReceiver::OnNotify);
}

class PlayableNotificationTests : public DirectorTest
{
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        RegisterReceiverOnce();
        Received().clear();
        m_Graph = MakeGraph(&m_Output);
        s_Output = m_Output;
    }
    void TearDown() override
    {
        // Cleared ahead of the base teardown, so no receiver can reach the output from then on.
        s_Output = nullptr;
        DirectorTest::TearDown();
    }

    static ScriptingObjectPtr NewReceiver(int32_t id, int32_t action)
    {
        auto* receiver = static_cast<NotificationReceiver*>(Scripting::InstantiateObject(NotificationReceiver::StaticClass()));
        receiver->id = id;
        receiver->action = action;
        return receiver;
    }

    // Returns the pushed object, so a test can compare by identity what each receiver was given.
    ScriptingObjectPtr PushNotification()
    {
        ScriptingObjectPtr notification = Scripting::InstantiateObject(SilentBehaviour::StaticClass());
        m_Output->PushNotification(PlayableHandle::Null(), notification, nullptr);
        return notification;
    }

    PlayableGraph* m_Graph = nullptr;
    RecordingOutput* m_Output = nullptr;
};

// Receiver 1 asks to be removed in each of its three calls, so the later two find it already gone
// and must do no harm. Receiver 2 starts another delivery from inside each of its calls, and none
// of them may repeat an entry. The expected log is grouped by receiver: all three for 1, then all
// three for 2.
TEST_F(PlayableNotificationTests, AReceiverRemovingItselfStillGetsEveryNotificationOnceAndTheListEmpties)
{
    ScriptingObjectPtr first = NewReceiver(1, NotificationReceiver::kRemoveSelf);
    ScriptingObjectPtr second = NewReceiver(2, NotificationReceiver::kDeliverAgain);
    m_Output->AddReceiver(first);
    m_Output->AddReceiver(second);
    ScriptingObjectPtr notifications[3];
    for (int i = 0; i < 3; ++i)
    {
        notifications[i] = Scripting::InstantiateObject(SilentBehaviour::StaticClass());
        m_Output->PushNotification(PlayableHandle::Null(), notifications[i], nullptr);
    }
    // The request marks the graph and the deferred stage does the delivering; both steps are
    // needed before anything is received.
    Director().RequestNotificationDelivery(*m_Graph);
    Director().RunDeferredStage();
    // The first left during its first notification and still got the delivery's three.
    const std::vector<std::pair<int32_t, ScriptingObjectPtr>> expected = {
        { 1, notifications[0] }, { 1, notifications[1] }, { 1, notifications[2] },
        { 2, notifications[0] }, { 2, notifications[1] }, { 2, notifications[2] }
    };
    EXPECT_EQ(expected, Received());
    EXPECT_EQ(0u, m_Output->GetNotificationCount());
    // Only receiver 2 is left. The removal takes effect on the list although it did not shorten
    // the delivery under way.
    EXPECT_EQ(1u, m_Output->GetReceiverCount());
    EXPECT_EQ(0, m_Graph->GetFlags() & PlayableGraph::kFlagNotificationsPending);

    Received().clear();
    // The same request with nothing pushed since must call no one, which also shows that the
    // nested deliveries left nothing behind.
    Director().RequestNotificationDelivery(*m_Graph);
    Director().RunDeferredStage();
    EXPECT_TRUE(Received().empty()) << "nothing pending";
}
TEST_F(PlayableNotificationTests, ADisabledComponentIsSkippedAndKeptUntilItIsEnabled)
{
    GameObject* gameObject = CreateObjectFromCode<GameObject>();
    SwitchableBehaviour* behaviour = CreateObjectFromCode<SwitchableBehaviour>();
    gameObject->AddComponentInternal(behaviour);
    gameObject->Activate();
    // The behaviour is switched off after its object is activated, so its own enabled state is
    // what the delivery has to respect.
    behaviour->SetEnabled(false);
    auto* component = static_cast<ComponentReceiver*>(Scripting::InstantiateObject(ComponentReceiver::StaticClass()));
    // This ties the script object to the engine component, whose enabled state then decides
    // whether the receiver is called.
    component->m_CachedPtr = behaviour;
    component->id = 2;
    m_Output->AddReceiver(NewReceiver(1, NotificationReceiver::kRemoveSelf));
    m_Output->AddReceiver(component);
    const ScriptingObjectPtr first = PushNotification();
    const ScriptingObjectPtr second = PushNotification();
    Director().RequestNotificationDelivery(*m_Graph);
    Director().RunDeferredStage();
    // Both entries go to receiver 1, which stays for the whole delivery although it leaves on the
    // first. Nothing is logged for 2.
    const std::vector<std::pair<int32_t, ScriptingObjectPtr>> expected = { { 1, first }, { 1, second } };
    EXPECT_EQ(expected, Received());
    EXPECT_EQ(0u, m_Output->GetNotificationCount());
    EXPECT_EQ(1u, m_Output->GetReceiverCount()) << "the first left; the skipped component stays";

    Received().clear();
    behaviour->SetEnabled(true);
    const ScriptingObjectPtr third = PushNotification();
    Director().RequestNotificationDelivery(*m_Graph);
    Director().RunDeferredStage();
    // Just the third notification arrives. The two sent while the component was disabled were
    // dropped with the emptied list and are not made up for later.
    EXPECT_EQ((std::vector<std::pair<int32_t, ScriptingObjectPtr>>{ { 2, third } }), Received());

    // The wrapper lets go of the behaviour before the game object is destroyed, so it is not left
    // pointing at a destroyed component.
    component->m_CachedPtr = nullptr;
    Object::DestroyObject(gameObject);
}
} // namespace
