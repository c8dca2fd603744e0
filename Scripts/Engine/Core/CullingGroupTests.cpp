// Culling groups over recording bindings: an explicit Dispose releases once and the finaliser
// then stays quiet, an undisposed group reports from its finaliser once; the engine's events
// reach the callback unchanged, the field read again before each one.
#include "Scripts/Engine/Core/CullingGroup.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/ScriptingBackend/RegisterInternalCalls.h"
#include "Scripts/Engine/EngineScriptsTestSupport.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TrelmEngine::CullingGroup;
using TrelmEngine::CullingGroupEvent;

namespace
{
std::vector<std::string> s_NativeCalls;

// As the engine's: a receiver without its native group is refused.
void DisposeInternal(CullingGroup* group)
{
    // Dispose nulls m_Ptr after the first release, so a second call ends here. Raising before the
    // push keeps a refused call out of the log.
    if (group == nullptr || group->m_Ptr == nullptr)
        Tarnix::RaiseWithParameter(Tarnix::ArgumentNullException::StaticClass(), "Value cannot be null.", "_trelm_self");
    s_NativeCalls.push_back("dispose");
}
void FinalizerFailure(CullingGroup*) { s_NativeCalls.push_back("finalizer failure"); }

// Any non-null address will do as the native group, since the code only compares and passes it on.
// All groups share this one, and each test must suppress the finaliser of the groups it makes.
CullingGroup* NewGroup()
{
    auto* group = static_cast<CullingGroup*>(CullingGroup::StaticClass()->NewObject());
    static int s_NativeGroup;
    group->m_Ptr = &s_NativeGroup;
    return group;
}

// Game.CullingListener: records each event; the clearing one empties the group's field.
class CullingListener : public Tarnix::Object
{
    TARNIX_CLASS(CullingListener, Tarnix::Object)
public:
    // Packs an event into one number: index 3, previous state 0, new state 1 becomes 301. The
    // digits stay apart because the test's states are below 10.
    static void Heard(CullingGroupEvent event) { s_Heard.push_back(event.m_Index * 100 + event.m_PrevState * 10 + event.m_ThisState); }
    // Records first and clears second, so the event that triggers the clearing still appears in
    // the list.
    static void HeardAndCleared(CullingGroupEvent event)
    {
        Heard(event);
        s_Group->m_OnStateChanged = nullptr;
    }
    static inline std::vector<int> s_Heard;
    // HeardAndCleared dereferences this, so it must point at the sending group before events go
    // out.
    static inline CullingGroup* s_Group = nullptr;
};

CullingGroup::StateChanged* Listener(const char* method)
{
    // The static keeps the image and class to a single registration, however many delegates are
    // requested.
    static Tarnix::Class* const s_Class = Tarnix::ClassBuilder<CullingListener>(Tarnix::Image::Create("EngineScriptsCullingTests.dll"), "Game", "CullingListener")
                                              .Method("Heard", &CullingListener::Heard)
                                              .Method("HeardAndCleared", &CullingListener::HeardAndCleared);
    return ScriptingTest::StaticMethodDelegate<CullingGroup::StateChanged>(s_Class, method, 1);
}
} // namespace

namespace EngineScriptsTest
{
// Needed before the tests run, as Dispose and Finalize find the two fakes only through these
// names.
void BindCullingGroupRecordingCalls()
{
    BindInternalCall("TrelmEngine.CullingGroup::DisposeInternal", reinterpret_cast<const void*>(&DisposeInternal));
    BindInternalCall("TrelmEngine.CullingGroup::FinalizerFailure", reinterpret_cast<const void*>(&FinalizerFailure));
}
} // namespace EngineScriptsTest

TEST(CullingGroupTests, ADisposedGroupIsReleasedOnceAndItsFinaliserStaysQuiet)
{
    s_NativeCalls.clear();
    CullingGroup* disposed = NewGroup();
    disposed->Dispose();
    EXPECT_EQ(nullptr, disposed->m_Ptr);
    // Runs the registered finaliser directly instead of waiting for a collection. With m_Ptr null
    // it should add nothing to the "dispose" entry.
    CullingGroup::StaticClass()->GetFinalizer()(disposed); // as the finaliser pump runs it
    EXPECT_EQ((std::vector<std::string>{"dispose"}), s_NativeCalls);
    EXPECT_NE(nullptr, ScriptingTest::RaisedAs<Tarnix::ArgumentNullException>([&] { disposed->Dispose(); })) << "a second Dispose";
    Tarnix::Finalizers::Suppress(disposed);

    s_NativeCalls.clear();
    CullingGroup* forgotten = NewGroup();
    // This group was never disposed, so its pointer is still set and the finaliser reports it.
    CullingGroup::StaticClass()->GetFinalizer()(forgotten);
    EXPECT_EQ((std::vector<std::string>{"finalizer failure"}), s_NativeCalls);
    // Finalize does not clear m_Ptr, so another run would report the same group again. Suppressing
    // it keeps that out of the shared log.
    Tarnix::Finalizers::Suppress(forgotten);
}

TEST(CullingGroupTests, EventsReachTheCallbackReadAgainBeforeEachOne)
{
    // Distinct indices and states, so a swapped field, a skipped record or a wrong stride changes
    // the recorded numbers. The const_casts below only satisfy the void* parameter: SendEvents
    // copies from the array and does not write to it.
    const CullingGroupEvent events[] = {{3, 0, 1}, {5, 1, 0}, {7, 1, 1}};
    CullingGroup* group = NewGroup();
    CullingListener::s_Heard.clear();
    CullingGroup::SendEvents(group, const_cast<CullingGroupEvent*>(events), 3);
    EXPECT_TRUE(CullingListener::s_Heard.empty()) << "no callback";

    group->m_OnStateChanged = Listener("Heard");
    // The callback is now set, so only the count can hold the events back.
    CullingGroup::SendEvents(group, const_cast<CullingGroupEvent*>(events), 0);
    CullingGroup::SendEvents(group, const_cast<CullingGroupEvent*>(events), -2);
    EXPECT_TRUE(CullingListener::s_Heard.empty()) << "no events";
    CullingGroup::SendEvents(group, const_cast<CullingGroupEvent*>(events), 3);
    // From the three records: 3, 0, 1 gives 301; 5, 1, 0 gives 510; 7, 1, 1 gives 711. The order
    // shows that events arrive as they lie in the array.
    EXPECT_EQ((std::vector<int>{301, 510, 711}), CullingListener::s_Heard);

    CullingListener::s_Heard.clear();
    CullingListener::s_Group = group;
    group->m_OnStateChanged = Listener("HeardAndCleared");
    // The first callback empties the field, the second turn loads null and raises, and the third
    // event is never reached.
    EXPECT_NE(nullptr, ScriptingTest::RaisedAs<Tarnix::NullReferenceException>([&] { CullingGroup::SendEvents(group, const_cast<CullingGroupEvent*>(events), 3); }));
    EXPECT_EQ((std::vector<int>{301}), CullingListener::s_Heard) << "the second event meets the cleared field";
    // A null group raises even with a valid event to deliver, where a group lacking a callback
    // would return quietly.
    EXPECT_NE(nullptr, ScriptingTest::RaisedAs<Tarnix::NullReferenceException>([&] { CullingGroup::SendEvents(nullptr, const_cast<CullingGroupEvent*>(events), 1); }));
    // The group still holds its pointer, so its finaliser would otherwise report a failure.
    Tarnix::Finalizers::Suppress(group);
}
