// PlayableBehaviour as the native graph calls it: each callback found by name with the
// arguments the graph passes (the playable's handle, the frame's data, the player data), the
// base's bodies raising nothing; an override on a derived class receives the values as laid out.
#include "Scripts/Engine/Core/Playables.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <gtest/gtest.h>

#include <string>

using namespace TrelmEngine::Playables;

namespace
{
class ReceivingBehaviour : public PlayableBehaviour
{
    TARNIX_CLASS(ReceivingBehaviour, PlayableBehaviour)
public:
    void PrepareFrame(Playable playable, FrameData frame)
    {
        s_Playable = playable;
        s_Frame = frame;
    }
    static inline Playable s_Playable;
    static inline FrameData s_Frame;
};

Tarnix::Class* ReceivingClass()
{
    static Tarnix::Class* const s_Class = [] {
        Tarnix::Image* image = Tarnix::Image::Create("EngineScriptsPlayableTests.dll");
        return Tarnix::ClassBuilder<ReceivingBehaviour>(image, "Game", "ReceivingBehaviour")
            .Method("PrepareFrame", &ReceivingBehaviour::PrepareFrame, Tarnix::MethodAttributes::Public | Tarnix::MethodAttributes::Virtual)
            .Get();
    }();
    return s_Class;
}

// Calls `name` on the behaviour as the graph does: every argument offered, the method taking as
// many as it declares. The exception raised, or null.
ScriptingExceptionPtr CallAsTheGraph(ScriptingObjectPtr behaviour, ScriptingMethodPtr method, PlayableHandle& handle, FrameData& frame)
{
    ScriptingInvocation invocation(behaviour, method);
    invocation.logException = false;
    invocation.AddStruct(&handle);
    invocation.AddStruct(&frame);
    invocation.AddObject(nullptr);
    invocation.AdjustArgumentsToMatchMethod();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return exception;
}
} // namespace

TEST(PlayableBehaviourTests, EachCallbackTakesTheGraphsArgumentsAndTheBaseDoesNothing)
{
    const struct
    {
        const char* name;
        int parameters;
    } callbacks[] = {
        {"OnGraphStart", 1},     {"OnGraphStop", 1},      {"OnPlayableCreate", 1}, {"OnPlayableDestroy", 1},
        {"OnBehaviourPlay", 2},  {"OnBehaviourPause", 2}, {"PrepareFrame", 2},     {"ProcessFrame", 3},
    };
    ScriptingClassPtr base = PlayableBehaviour::StaticClass();
    ASSERT_NE(nullptr, base);
    ScriptingObjectPtr behaviour = Scripting::InstantiateObject(base);
    PlayableHandle handle{ &handle, 4 };
    FrameData frame{};
    for (const auto& callback : callbacks)
    {
        SCOPED_TRACE(callback.name);
        ScriptingMethodPtr method = Scripting::FindMethodFiltered(base, callback.name, -1, Scripting::kDontSearchBaseClasses);
        ASSERT_NE(nullptr, method);
        EXPECT_EQ(callback.parameters, Scripting::GetMethodParamCount(method));
        EXPECT_EQ(nullptr, CallAsTheGraph(behaviour, method, handle, frame));
    }
}

TEST(PlayableBehaviourTests, AnOverrideReceivesTheHandleAndTheFrameAsLaidOut)
{
    ScriptingObjectPtr behaviour = Scripting::InstantiateObject(ReceivingClass());
    ScriptingMethodPtr method = Scripting::FindMethodFiltered(ReceivingClass(), "PrepareFrame", -1, Scripting::kDontSearchBaseClasses);
    ASSERT_NE(nullptr, method);
    int node = 0;
    PlayableHandle handle{ &node, 6 };
    FrameData frame{ 41, 1.0 / 30.0, 0.5f, 0.25f, 0.125, 2.0f, 3.0f, 0x21, PlayableHandle{ &node, 8 } };
    ASSERT_EQ(nullptr, CallAsTheGraph(behaviour, method, handle, frame));
    EXPECT_EQ(&node, ReceivingBehaviour::s_Playable.m_Handle.m_Handle);
    EXPECT_EQ(6u, ReceivingBehaviour::s_Playable.m_Handle.m_Version);
    const FrameData& got = ReceivingBehaviour::s_Frame;
    EXPECT_EQ(41u, got.m_FrameID);
    EXPECT_EQ(1.0 / 30.0, got.m_DeltaTime);
    EXPECT_EQ(0.5f, got.m_Weight);
    EXPECT_EQ(0.25f, got.m_EffectiveWeight);
    EXPECT_EQ(0.125, got.m_EffectiveParentDelay);
    EXPECT_EQ(2.0f, got.m_EffectiveParentSpeed);
    EXPECT_EQ(3.0f, got.m_EffectiveSpeed);
    EXPECT_EQ(0x21, got.m_Flags);
    EXPECT_EQ(&node, got.m_Output.m_Handle);
    EXPECT_EQ(8u, got.m_Output.m_Version);
}
