/*
 * Checks how a MonoBehaviour passes engine events on to its script, by comparing the log kept by
 * LifeCycle with the exact sequence expected. The fixture tests create behaviours, mostly through
 * Make, act on them and read the log with Take or Frame. Both empty the log, so an expectation
 * covers just the calls since the last read, and a bare Take() discards set-up noise. Other checks
 * cover argument conversion and serialised data, and the last test exercises the number conversion
 * without a fixture.
 */
#include "Runtime/GameCode/MonoBehaviour.h"

#include "Platform/Tarnix/Boxing.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/GameCode/MonoBehaviourTestTypes.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "TestSupport/ObjectModel/TypeTreeTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using BehaviourScriptTest::LifeCycle;
typedef std::vector<std::string> Calls;

namespace
{
MessageIdentifier kTestIntMessage("OnTestInt", MessageIdentifier::kSendToScripts, &NonObjectTypes::Int);
// This message differs from the one above by kSenderOption4, which makes HandleMessage pass over a
// disabled behaviour.
MessageIdentifier kTestSkipMessage("OnTestSkip", MessageIdentifier::kSendToScripts | MessageIdentifier::kSenderOption4);

struct MonoBehaviourTests : BehaviourScriptTest::Fixture
{
};

// The -1 stands for no particular parameter count: the tests find both TakeInt, with one
// parameter, and TakeTwo, with two, this way.
ScriptingMethodPtr MethodNamed(const char* name)
{
    return Scripting::FindMethod(LifeCycle::StaticClass(), name, -1);
}
} // namespace

// Awake and OnEnable come from the activation inside Make, while Start waits for the first frame.
// OnEnable repeats with each enabling, but Awake and Start do not, so the frame after re-enabling
// shows no Start.
TEST_F(MonoBehaviourTests, EnabledBehaviourAwakesEnablesStartsOnceBeforeItsFirstUpdate)
{
    MonoBehaviour& behaviour = Make();
    EXPECT_EQ((Calls{ "Awake", "OnEnable" }), Take());
    EXPECT_EQ((Calls{ "Start", "Update", "LateUpdate" }), Frame());
    EXPECT_EQ((Calls{ "Update", "LateUpdate" }), Frame());
    EXPECT_TRUE(behaviour.IsStarted());

    behaviour.SetEnabled(false);
    EXPECT_EQ((Calls{ "OnDisable" }), Take());
    EXPECT_EQ(Calls{}, Frame());
    behaviour.SetEnabled(true);
    EXPECT_EQ((Calls{ "OnEnable" }), Take()); // awake once, start once
    EXPECT_EQ((Calls{ "Update", "LateUpdate" }), Frame());
}

TEST_F(MonoBehaviourTests, OnRenderObjectReachesEnabledBehavioursNewestFirstAndSkipsOnesACallDestroyed)
{
    MonoBehaviour& first = Make();
    MonoBehaviour& second = Make();
    MonoBehaviour& third = Make();
    // The counts serve as labels, so the log shows which behaviour was called.
    static_cast<LifeCycle*>(first.GetLiveInstance())->m_Count = 1;
    static_cast<LifeCycle*>(second.GetLiveInstance())->m_Count = 2;
    static_cast<LifeCycle*>(third.GetLiveInstance())->m_Count = 3;
    Take();
    MonoBehaviour::InvokeOnRenderObjectCallbacks();
    // No frame has run yet, so each behaviour gets its Start just before its first render call.
    // The later rounds show no Start.
    EXPECT_EQ((Calls{ "Start", "OnRenderObject 3", "Start", "OnRenderObject 2", "Start", "OnRenderObject 1" }), Take());

    second.SetEnabled(false);
    Take();
    MonoBehaviour::InvokeOnRenderObjectCallbacks();
    EXPECT_EQ((Calls{ "OnRenderObject 3", "OnRenderObject 1" }), Take());
    // Enabled again, it is the newest.
    second.SetEnabled(true);
    Take();
    MonoBehaviour::InvokeOnRenderObjectCallbacks();
    EXPECT_EQ((Calls{ "OnRenderObject 2", "OnRenderObject 3", "OnRenderObject 1" }), Take());

    // The first called destroys the other two from its call: neither is called afterwards.
    MonoBehaviour* others[] = { &first, &third };
    // The order is now 2, 3, 1, so this hook runs inside the second behaviour's call while the
    // other two are still waiting. It captures the array by reference, which holds because the
    // hook is used up by the next invocation, within this scope.
    LifeCycle::s_OnRenderObject = [&others](LifeCycle&) {
        for (MonoBehaviour* behaviour : others)
            GameObjectUtility::DestroyObjectFully(behaviour);
    };
    MonoBehaviour::InvokeOnRenderObjectCallbacks();
    Calls calls = Take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ("OnRenderObject 2", calls.front());
    // The destroyed behaviours may still log their disable and destroy calls, so the loop rejects
    // just other OnRenderObject entries. rfind with position 0 is a prefix test.
    for (const std::string& call : calls)
        EXPECT_TRUE(call.rfind("OnRenderObject", 0) != 0 || call == "OnRenderObject 2") << call;
    MonoBehaviour::InvokeOnRenderObjectCallbacks();
    EXPECT_EQ((Calls{ "OnRenderObject 2" }), Take());
}

TEST_F(MonoBehaviourTests, DisabledInTheSceneAwakesOnlyAndAnInactiveObjectGetsNothing)
{
    MonoBehaviour& disabled = Make(false);
    EXPECT_EQ((Calls{ "Awake" }), Take());
    EXPECT_TRUE(disabled.IsAwakeCalled());
    EXPECT_EQ(Calls{}, Frame());

    // The behaviour is enabled but its game object is not activated, so even Awake is held back.
    MonoBehaviour& inactive = Make(true, false);
    EXPECT_EQ(Calls{}, Take());
    EXPECT_FALSE(inactive.IsAwakeCalled());
    EXPECT_EQ(Calls{}, Frame());
}

TEST_F(MonoBehaviourTests, AnExceptionInAwakeDisablesTheBehaviour)
{
    // The switch and the capture must both be in place before Make, because Awake runs inside it.
    LifeCycle::s_ThrowInAwake = true;
    TestLogCapture log;
    MonoBehaviour& behaviour = Make();
    LifeCycle::s_ThrowInAwake = false;
    // Disabling after an awake runs the disable path; nothing enables or starts it.
    EXPECT_EQ((Calls{ "Awake", "OnDisable" }), Take());
    EXPECT_FALSE(behaviour.GetEnabled());
    EXPECT_EQ(Calls{}, Frame());
    bool logged = false;
    // A substring search is enough, since the logged message may hold more than the exception's
    // own text.
    for (const std::string& message : log.Messages())
        logged = logged || message.find("awake fails") != std::string::npos;
    EXPECT_TRUE(logged);
}

// The nested destroy must be refused with one message while the outer one completes: the ID no
// longer resolves, and OnDisable and OnDestroy appear once each.
TEST_F(MonoBehaviourTests, DestroyingTheBehaviourFromItsOnDestroyReportsOnceAndCallsNothingTwice)
{
    MonoBehaviour& behaviour = Make();
    // Taken while the behaviour exists, because the reference must not be used after the
    // destruction.
    const int32_t id = behaviour.GetInstanceID();
    Frame();
    LifeCycle::s_OnDestroy = [](LifeCycle& self) { GameObjectUtility::DestroyObjectFully(Scripting::GetNativePtrFromScriptWrapper(&self)); };
    TestLogCapture log;
    GameObjectUtility::DestroyObjectFully(&behaviour);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ((Calls{ "OnDisable", "OnDestroy" }), Take());
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour", log.Messages()[0]);
    EXPECT_EQ(Calls{}, Frame());
}

TEST_F(MonoBehaviourTests, DestroyingItselfInAwakeStopsTheEnablePath)
{
    LifeCycle::s_OnAwake = [](LifeCycle& self) { GameObjectUtility::DestroyObjectFully(Scripting::GetNativePtrFromScriptWrapper(&self)); };
    // The returned reference is ignored: the behaviour is already destroyed when Make returns.
    Make();
    // The destruction's own disable and destroy calls, then no enable and no start.
    EXPECT_EQ((Calls{ "Awake", "OnDisable", "OnDestroy" }), Take());
    EXPECT_EQ(Calls{}, Frame());
}

TEST_F(MonoBehaviourTests, ArgumentsAreConvertedToTheParameterOrGoToTheScriptHelper)
{
    MonoBehaviour& behaviour = Make();
    Take();
    const struct
    {
        Tarnix::Object* argument;
        const char* call;
    } cases[] = {
        { Tarnix::Box(2.7f), "TakeInt 2" },
        { Tarnix::Box(-2.7f), "TakeInt -2" },
        { Tarnix::Box(std::numeric_limits<float>::quiet_NaN()), "TakeInt 0" },
        { Tarnix::Box(1e20), "TakeInt 2147483647" },
        { Tarnix::Box(-1e20), "TakeInt -2147483648" },
        { Tarnix::Box(int32_t(5)), "TakeInt 5" },
        { reinterpret_cast<Tarnix::Object*>(Scripting::NewString("7")), "InvokeMember TakeInt String" },
    };
    for (const auto& c : cases)
    {
        ScriptingExceptionPtr exception = nullptr;
        behaviour.CallMethodWithArgument(MethodNamed("TakeInt"), c.argument, &exception);
        EXPECT_EQ(nullptr, exception);
        EXPECT_EQ(Calls{ c.call }, Take());
    }

    // With too few arguments the method is not called and the mismatch is logged. A null argument
    // counts as no parameters, so TakeInt fails with 0 of 1 and TakeTwo with 1 of 2.
    TestLogCapture log;
    behaviour.CallMethodWithArgument(MethodNamed("TakeInt"), nullptr, nullptr);
    behaviour.CallMethodWithArgument(MethodNamed("TakeTwo"), Tarnix::Box(int32_t(1)), nullptr);
    EXPECT_EQ(Calls{}, Take());
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("Failed to call function TakeInt of class LifeCycle\nCalling function TakeInt with no parameters but the function requires 1.", log.Messages()[0]);
    EXPECT_EQ("Failed to call function TakeTwo of class LifeCycle\nCalling function TakeTwo with 1 parameter but the function requires 2.", log.Messages()[1]);
}

TEST_F(MonoBehaviourTests, MessagesCarryTheirArgumentAndOptionTwoSkipsADisabledBehaviour)
{
    MonoBehaviour& behaviour = Make();
    Take();
    EXPECT_TRUE(behaviour.HasMessageMethod(kTestIntMessage.messageID));
    const MessageData three = MessageData::OfInt(3);
    behaviour.HandleMessage(kTestIntMessage.messageID, three);
    behaviour.HandleMessage(kTestSkipMessage.messageID, MessageData());
    EXPECT_EQ((Calls{ "OnTestInt 3", "OnTestSkip" }), Take());

    // While disabled, the behaviour still gets OnTestInt, whose message lacks the skip option;
    // OnTestSkip is dropped.
    behaviour.SetEnabled(false);
    Take();
    behaviour.HandleMessage(kTestSkipMessage.messageID, MessageData());
    behaviour.HandleMessage(kTestIntMessage.messageID, three);
    EXPECT_EQ((Calls{ "OnTestInt 3" }), Take());
}

TEST_F(MonoBehaviourTests, TransfersCarryTheBehaviourFieldsTheScriptAndItsSerializedInt)
{
    MonoBehaviour& written = Make();
    static_cast<LifeCycle*>(written.GetLiveInstance())->m_Count = 42;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(written, bytes, 0);

    MonoBehaviour* read = CreateObjectFromCode<MonoBehaviour>();
    {
        TestLogCapture log;
        // The script class is set before the bytes are read, so that an instance exists to receive
        // m_Count.
        read->m_Ref.SetScriptClass(*read, LifeCycle::StaticClass(), nullptr);
        DeserializeObjectFromBytes(*read, bytes, 0);
    }
    ASSERT_NE(nullptr, read->GetLiveInstance());
    EXPECT_EQ(42, static_cast<LifeCycle*>(read->GetLiveInstance())->m_Count);

    TypeTree tree;
    ASSERT_TRUE(GenerateTypeTree(&written, 0, tree));
    const std::string layout = DescribeTypeTree(tree);
    for (const char* field : { "m_GameObject", "m_Enabled", "m_Script", "string m_Name", "int m_Count" })
        EXPECT_NE(std::string::npos, layout.find(field)) << field << "\n" << layout;
    // Positions in the description stand for field order: the script reference, then the name,
    // then the script's own field.
    EXPECT_LT(layout.find("m_Script"), layout.find("m_Name"));
    EXPECT_LT(layout.find("m_Name"), layout.find("m_Count"));
    // This object was not made by Make, so TearDown does not know of it and it has to be destroyed
    // here.
    Object::DestroyObject(read);
}

// Fractions are cut toward zero, and values outside the int32 range stop at the nearer limit,
// infinity included. 2147483647.5 gives 2147483647, and -2147483648.0 is the lowest value that
// fits and passes unchanged. A plain cast would be undefined for NaN and for values out of range.
TEST(MonoBehaviourConversionTests, DoubleToIntTruncatesAndSaturates)
{
    const struct
    {
        double value;
        int32_t expected;
    } cases[] = { { 2.9, 2 }, { -2.9, -2 }, { std::nan(""), 0 }, { 1e300, std::numeric_limits<int32_t>::max() },
                  { -1e300, std::numeric_limits<int32_t>::min() }, { std::numeric_limits<double>::infinity(), std::numeric_limits<int32_t>::max() },
                  { 2147483647.5, 2147483647 }, { -2147483648.0, std::numeric_limits<int32_t>::min() } };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, DoubleToInt32Saturated(c.value)) << c.value;
}
