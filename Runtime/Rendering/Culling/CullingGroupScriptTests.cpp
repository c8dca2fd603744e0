// Culling-group events through the group's script object: the engine calls the script class's
// static SendEvents with each event list, which hands every record on to the group's
// state-changed callback. Callbacks that destroy their own group or another one from inside the
// call, and a callback that fails.
#include "Runtime/Rendering/Culling/CullingGroupManager.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Scripting/MonoScriptTestTypes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace CullingGroupScriptTest
{
// TrelmEngine.CullingGroupEvent: the 8-byte record the engine writes.
struct EventRecord
{
    TARNIX_VALUE_TYPE(EventRecord)
    int32_t m_Index;
    uint8_t m_PrevState;
    uint8_t m_ThisState;
};
static_assert(sizeof(EventRecord) == sizeof(CullingGroupEvent), "the script record has the engine event's stride");

class StateChanged : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(StateChanged, Tarnix::MulticastDelegate)
};

// TrelmEngine.CullingGroup in the engine's layout: the native group, then the callback.
class CullingGroupScript : public Tarnix::Object
{
    TARNIX_CLASS(CullingGroupScript, Tarnix::Object)
public:
    // The engine's entry: every record in turn to the callback, read again before each call.
    static void SendEvents(CullingGroupScript* group, void* events, int32_t count)
    {
        if (group == nullptr)
            Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "");
        s_Sends.push_back(count);
        if (group->m_OnStateChanged == nullptr || count <= 0)
            return;
        for (int32_t i = 0; i < count; ++i)
        {
            EventRecord record = static_cast<const EventRecord*>(events)[i];
            if (group->m_OnStateChanged == nullptr)
                Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "");
            void* arguments[] = {&record};
            group->m_OnStateChanged->Invoke(arguments, nullptr);
        }
    }

    void* m_Ptr;
    StateChanged* m_OnStateChanged;
    // The count of each SendEvents call, in order.
    static inline std::vector<int32_t> s_Sends;
};

// Game.CullingListener: records "<tag> <index> <previous>-><current>" per event and runs the hook.
class Listener : public Tarnix::Object
{
    TARNIX_CLASS(Listener, Tarnix::Object)
public:
    void OnStateChanged(EventRecord record)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%d %d %02x->%02x", m_Tag, record.m_Index, record.m_PrevState, record.m_ThisState);
        s_Events.push_back(text);
        if (s_OnEvent)
            s_OnEvent(*this, record);
    }

    int32_t m_Tag;
    static inline std::vector<std::string> s_Events;
    static inline std::function<void(Listener&, const EventRecord&)> s_OnEvent;
};
} // namespace CullingGroupScriptTest

void RegisterCullingGroupTestScripts()
{
    using namespace Tarnix;
    using namespace CullingGroupScriptTest;
    Image* core = Image::Find("TrelmEngine.CoreModule.dll");
    ClassBuilder<EventRecord>(core, "TrelmEngine", "CullingGroupEvent")
        .Field("m_Index", &EventRecord::m_Index, FieldAttributes::Private)
        .Field("m_PrevState", &EventRecord::m_PrevState, FieldAttributes::Private)
        .Field("m_ThisState", &EventRecord::m_ThisState, FieldAttributes::Private);
    Class* group = ClassBuilder<CullingGroupScript>(core, "TrelmEngine", "CullingGroup").Get();
    ClassBuilder<StateChanged>(group, "StateChanged", TypeAttributes::NestedPublic | TypeAttributes::Sealed);
    ClassBuilder<CullingGroupScript>::Extend(group)
        .Field("m_Ptr", &CullingGroupScript::m_Ptr, FieldAttributes::Private)
        .Field("m_OnStateChanged", &CullingGroupScript::m_OnStateChanged, FieldAttributes::Private)
        .Method("SendEvents", &CullingGroupScript::SendEvents, MethodAttributes::Private);
    ClassBuilder<Listener>(Image::Find(kGameImageFileName), "Game", "CullingListener")
        .Field("m_Tag", &Listener::m_Tag)
        .Method("OnStateChanged", &Listener::OnStateChanged);
}

namespace
{
using namespace CullingGroupScriptTest;
typedef std::vector<std::string> Events;

std::string Joined(const TestLogCapture& log)
{
    std::string text;
    for (const std::string& message : log.Messages())
        text += message + "\n";
    return text;
}

class CullingGroupScriptTests : public MonoTest::Fixture
{
protected:
    void SetUp() override
    {
        MonoTest::Fixture::SetUp();
        CullingGroupScript::s_Sends.clear();
        Listener::s_Events.clear();
        Listener::s_OnEvent = nullptr;
    }
    void TearDown() override
    {
        Listener::s_OnEvent = nullptr;
        for (CullingGroup& group : m_Groups)
            m_Manager.DestroyCullingGroup(group);
        MonoTest::Fixture::TearDown();
    }

    // A registered group of camera 1 with its script object, whose callback is a listener with
    // the tag; the script object is held only through the group's reference.
    CullingGroup& Add(int32_t tag, std::vector<uint8_t> previous, std::vector<uint8_t> current)
    {
        CullingGroup& group = m_Groups.emplace_back();
        group.cameraInstanceID = 1;
        for (uint8_t state : previous)
            group.previousStates.push_back(state);
        for (uint8_t state : current)
            group.currentStates.push_back(state);
        auto* listener = static_cast<Listener*>(Listener::StaticClass()->NewObject());
        listener->m_Tag = tag;
        auto* script = static_cast<CullingGroupScript*>(CullingGroupScript::StaticClass()->NewObject());
        script->m_Ptr = &group;
        Tarnix::Collector::Store(&script->m_OnStateChanged,
                                 static_cast<StateChanged*>(Tarnix::Delegate::Create(StateChanged::StaticClass(), listener,
                                                                                     Listener::StaticClass()->FindOwnMethod("OnStateChanged", 1))));
        group.scriptObject.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(script));
        m_Manager.AddCullingGroup(group);
        return group;
    }

    static Events TakeEvents()
    {
        Events events;
        events.swap(Listener::s_Events);
        return events;
    }
    static std::vector<int32_t> TakeSends()
    {
        std::vector<int32_t> sends;
        sends.swap(CullingGroupScript::s_Sends);
        return sends;
    }

    CullingGroupManager m_Manager;
    std::deque<CullingGroup> m_Groups;
};
} // namespace

TEST_F(CullingGroupScriptTests, TheEngineCallsTheScriptClassesEventMethod)
{
    EXPECT_EQ(CullingGroupScript::StaticClass()->FindOwnMethod("SendEvents", 3),
              reinterpret_cast<const Tarnix::Method*>(GetCoreScriptingClasses().GetMethod(CoreScriptingClassSlot::kCullingGroup_SendEvents)));
}

TEST_F(CullingGroupScriptTests, VisibleChangesReachTheCallbackFirstThenTheRestAndQuietGroupsGetTwoEmptyCalls)
{
    // Group 1: sphere 0 becomes visible, 1 invisible, 2 changes band while visible, 3 stays.
    Add(1, {0x01, 0x81, 0x81, 0x82}, {0x81, 0x01, 0x83, 0x82});
    // Group 2: nothing changes.
    Add(2, {0x80, 0x00}, {0x80, 0x00});
    TestLogCapture log;
    m_Manager.SendEventsAfterCull(1);
    EXPECT_EQ((Events {"1 0 01->81", "1 2 81->83", "1 1 81->01"}), TakeEvents());
    EXPECT_EQ((std::vector<int32_t> {2, 1, 0, 0}), TakeSends());
    // Caught up: every group gets its two calls, both empty.
    m_Manager.SendEventsAfterCull(1);
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_EQ((std::vector<int32_t> {0, 0, 0, 0}), TakeSends());
    EXPECT_EQ(0u, log.Count()) << Joined(log);
}

TEST_F(CullingGroupScriptTests, ACallbackThatDestroysItsOwnGroupAndAnotherFinishesItsListAndTheOthersAreSkipped)
{
    CullingGroup& first = Add(1, {0x00, 0x00, 0x81}, {0x80, 0x81, 0x00});
    CullingGroup& second = Add(2, {0x00}, {0x80});
    CullingGroup& third = Add(3, {0x00}, {0x80});
    // The first group's first event destroys the first and the third group; the script objects
    // lose their last engine reference in the middle of the call.
    bool destroyed = false;
    Listener::s_OnEvent = [&](Listener& listener, const EventRecord&) {
        if (listener.m_Tag != 1 || destroyed)
            return;
        destroyed = true;
        m_Manager.DestroyCullingGroup(first);
        m_Manager.DestroyCullingGroup(third);
        Tarnix::Collector::Collect();
    };
    TestLogCapture log;
    m_Manager.SendEventsAfterCull(1);
    // The running list is delivered whole; the first group's second call and the third group's
    // calls do not happen.
    EXPECT_EQ((Events {"1 0 00->80", "1 1 00->81", "2 0 00->80"}), TakeEvents());
    EXPECT_EQ((std::vector<int32_t> {2, 1, 0}), TakeSends());
    ASSERT_EQ(1u, m_Manager.GetGroups().size());
    EXPECT_EQ(&second, m_Manager.GetGroups()[0]);
    EXPECT_EQ(0, second.managerIndex);
    EXPECT_FALSE(first.scriptObject.HasHandle());
    EXPECT_EQ(0u, log.Count()) << Joined(log);
}

TEST_F(CullingGroupScriptTests, ACallbackThatClearsItselfFailsItsGroupsCallAloneWithALoggedException)
{
    CullingGroup& first = Add(1, {0x00, 0x00}, {0x80, 0x80});
    Add(2, {0x00}, {0x80});
    Listener::s_OnEvent = [&](Listener& listener, const EventRecord&) {
        if (listener.m_Tag == 1)
        {
            auto* script = reinterpret_cast<CullingGroupScript*>(first.scriptObject.GetTarget());
            Tarnix::Collector::Store(&script->m_OnStateChanged, static_cast<StateChanged*>(nullptr));
        }
    };
    TestLogCapture log;
    m_Manager.SendEventsAfterCull(1);
    EXPECT_EQ((Events {"1 0 00->80", "2 0 00->80"}), TakeEvents());
    EXPECT_EQ((std::vector<int32_t> {2, 0, 1, 0}), TakeSends());
    // The null reference of the second record, reported once; the second group is still called.
    EXPECT_EQ(1u, log.Count()) << Joined(log);
}
