#include "Runtime/GameCode/Scripting.h"

#include "Platform/Tarnix/Class.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/GameCode/MonoBehaviourTestTypes.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace BehaviourScriptTest;
typedef std::vector<std::string> Calls;

namespace
{
struct InvokeTests : Fixture
{
    // Both clocks advance, so an invoke (due on the earlier of the two) keeps frame time.
    Calls Step()
    {
        clock.BeginFixedStep(0.02);
        clock.EndFixedStep();
        return Frame();
    }
    MonoBehaviour& Host()
    {
        MonoBehaviour& behaviour = Make();
        Step(); // its Start
        return behaviour;
    }
    // The frames (of 0.02 s) in which name was called, counted from 1.
    std::vector<int> FramesCalling(const char* name, int frames)
    {
        std::vector<int> calling;
        for (int frame = 1; frame <= frames; ++frame)
            for (const std::string& call : Step())
                if (call == name)
                    calling.push_back(frame);
        return calling;
    }
};

MonoBehaviour& BehaviourOf(LifeCycle& script)
{
    return *static_cast<MonoBehaviour*>(Scripting::GetNativePtrFromScriptWrapper(&script));
}
} // namespace

TEST_F(InvokeTests, AnInvokeRunsAfterItsDelayOnceOrAtItsRate)
{
    MonoBehaviour& behaviour = Host();
    Scripting::InvokeDelayed(behaviour, "OnTestSkip", 0.03f, 0.0f);
    EXPECT_TRUE(Scripting::IsInvoking(behaviour, "OnTestSkip"));
    EXPECT_EQ((std::vector<int>{ 2 }), FramesCalling("OnTestSkip", 6));
    EXPECT_FALSE(Scripting::IsInvokingAny(behaviour));

    Scripting::InvokeDelayed(behaviour, "OnTestSkip", 0.01f, 0.04f);
    EXPECT_EQ((std::vector<int>{ 1, 3, 5, 7 }), FramesCalling("OnTestSkip", 8));
    EXPECT_TRUE(Scripting::IsInvoking(behaviour, "OnTestSkip"));
    Scripting::CancelInvokeAll(behaviour);
    EXPECT_FALSE(Scripting::IsInvokingAny(behaviour));
    EXPECT_TRUE(FramesCalling("OnTestSkip", 4).empty());
}

TEST_F(InvokeTests, CancelByNameLeavesTheOtherNamesAndMethodsWithParametersAreNotCalled)
{
    MonoBehaviour& behaviour = Host();
    Scripting::InvokeDelayed(behaviour, "OnTestSkip", 0.01f, 0.0f);
    Scripting::InvokeDelayed(behaviour, "OnTestSkip", 0.01f, 0.02f);
    Scripting::InvokeDelayed(behaviour, "OnDisable", 0.01f, 0.0f);
    Scripting::InvokeDelayed(behaviour, "TakeInt", 0.01f, 0.0f);
    Scripting::CancelInvoke(behaviour, "OnTestSkip");
    EXPECT_FALSE(Scripting::IsInvoking(behaviour, "OnTestSkip"));
    EXPECT_TRUE(Scripting::IsInvoking(behaviour, "OnDisable"));
    const Calls calls = Step();
    EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "OnDisable"));
    EXPECT_EQ(0, std::count(calls.begin(), calls.end(), "OnTestSkip"));
    for (const std::string& call : calls)
        EXPECT_EQ(std::string::npos, call.find("TakeInt")) << call;
    EXPECT_FALSE(Scripting::IsInvokingAny(behaviour));
}

// A null name reaches no comparison: nothing is scheduled, nothing is cancelled, and no invoke
// of that name is pending.
TEST_F(InvokeTests, ANullNameSchedulesNothingCancelsNothingAndIsNotInvoking)
{
    MonoBehaviour& behaviour = Host();
    Scripting::InvokeDelayed(behaviour, "OnTestSkip", 1.0f, 0.0f);
    {
        TestLogCapture log;
        Scripting::InvokeDelayed(behaviour, nullptr, 0.0f, 0.0f);
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Invoke needs a method name; nothing was scheduled.", log.Messages()[0]);
        EXPECT_EQ(LogMode::kError, log.Modes()[0] & LogMode::kError);
        EXPECT_EQ(behaviour.GetInstanceID(), log.InstanceIDs()[0]);
    }
    Scripting::CancelInvoke(behaviour, nullptr);
    EXPECT_FALSE(Scripting::IsInvoking(behaviour, nullptr));
    EXPECT_TRUE(Scripting::IsInvoking(behaviour, "OnTestSkip"));
    EXPECT_EQ(1u, GetDelayedCallManager().GetCallCount());
}

// The invoked method cancels its own repeating invoke, or destroys its behaviour: the name copy
// is freed once, after the method is done with it (ASan), and nothing runs again.
TEST_F(InvokeTests, TheInvokedMethodMayCancelItsOwnInvokeOrDestroyItsBehaviour)
{
    MonoBehaviour& cancelling = Host();
    Scripting::InvokeDelayed(cancelling, "OnTestSkip", 0.0f, 0.02f);
    LifeCycle::s_OnTestSkip = [](LifeCycle& self) { Scripting::CancelInvoke(BehaviourOf(self), "OnTestSkip"); };
    EXPECT_EQ((std::vector<int>{ 1 }), FramesCalling("OnTestSkip", 4));
    EXPECT_FALSE(Scripting::IsInvokingAny(cancelling));

    MonoBehaviour& destroyed = Host();
    const int32_t id = destroyed.GetInstanceID();
    Scripting::InvokeDelayed(destroyed, "OnTestSkip", 0.0f, 0.02f);
    LifeCycle::s_OnTestSkip = [](LifeCycle& self) { GameObjectUtility::DestroyObjectFully(BehaviourOf(self).GetGameObjectPtr()); };
    EXPECT_EQ((std::vector<int>{ 1 }), FramesCalling("OnTestSkip", 4));
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(0u, GetDelayedCallManager().GetCallCount());
}

TEST_F(InvokeTests, ACreatedScriptDataObjectHasItsInstanceNoGameObjectAndIsAwoken)
{
    EXPECT_EQ(nullptr, Scripting::CreateScriptableObjectInstanceFromType(nullptr, true));

    ScriptingObjectPtr instance = Scripting::CreateScriptableObjectInstanceFromType(MonoTest::Settings::StaticClass(), true);
    ASSERT_NE(nullptr, instance);
    MonoBehaviour* object = dynamic_cast<MonoBehaviour*>(Scripting::GetNativePtrFromScriptWrapper(instance));
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(nullptr, object->GetGameObjectPtr());
    EXPECT_EQ(instance, object->GetLiveInstance());
    EXPECT_EQ(int32_t(kScriptTypeScriptableObjectDerived), object->GetScriptType());
    EXPECT_TRUE(object->IsAwakeCalled());
    Object::DestroyObject(object);

    ScriptingObjectPtr plain = Scripting::CreateScriptableObjectInstanceFromType(MonoTest::Settings::StaticClass(), false);
    ASSERT_NE(nullptr, plain);
    MonoBehaviour* unawoken = static_cast<MonoBehaviour*>(Scripting::GetNativePtrFromScriptWrapper(plain));
    EXPECT_FALSE(unawoken->IsAwakeCalled());
    Object::DestroyObject(unawoken);

    // A class without instances leaves no native object behind.
    TestLogCapture log;
    const size_t before = Object::CountObjectsOfRuntimeTypeIndex(MonoBehaviour::GetTypeStatic()->runtimeTypeIndex);
    EXPECT_EQ(nullptr, Scripting::CreateScriptableObjectInstanceFromType(MonoTest::AbstractBehaviour::StaticClass(), true));
    EXPECT_EQ(before, Object::CountObjectsOfRuntimeTypeIndex(MonoBehaviour::GetTypeStatic()->runtimeTypeIndex));
}

TEST_F(InvokeTests, AScriptDataObjectMadeWithNewIsBoundOnceWithTheWarning)
{
    ScriptingObjectPtr instance = Scripting::InstantiateObject(MonoTest::Settings::StaticClass());
    MonoBehaviour* object = nullptr;
    {
        TestLogCapture log;
        object = Scripting::CreateScriptableObject(instance);
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Game.Settings must be instantiated using the ScriptableObject.CreateInstance method instead of new Settings.", log.Messages()[0]);
        EXPECT_EQ(LogMode::kWarning, log.Modes()[0] & LogMode::kWarning);
        EXPECT_EQ("Runtime/Scripting/Scripting", log.Files()[0]);
    }
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(object, Scripting::GetNativePtrFromScriptWrapper(instance));
    EXPECT_EQ(instance, object->GetLiveInstance());
    EXPECT_TRUE(object->IsAwakeCalled());
    {
        TestLogCapture log;
        EXPECT_EQ(object, Scripting::CreateScriptableObject(instance));
        EXPECT_EQ(0u, log.Count());
    }
    EXPECT_EQ(nullptr, Scripting::CreateScriptableObject(nullptr));
    Object::DestroyObject(object);
}
