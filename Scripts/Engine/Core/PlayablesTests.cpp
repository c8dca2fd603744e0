// PlayableBehaviour as the native graph calls it: each callback found by name with the
// arguments the graph passes (the playable's handle, the frame's data, the player data), the
// base's bodies raising nothing; an override on a derived class receives the values as laid out.
#include "Scripts/Engine/Core/Playables.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace TrelmEngine::Playables;

namespace
{
// Overrides PrepareFrame and keeps what it was given, so a test can compare the values that
// arrived with the ones sent. The copies are statics, readable without casting the scripting
// object back to this class.
class ReceivingBehaviour : public PlayableBehaviour
{
    TARNIX_CLASS(ReceivingBehaviour, PlayableBehaviour)
public:
    // Hides the base's body of the same name instead of overriding it in C++, since the base's
    // callbacks are not virtual. The test reaches this body through the method registered in
    // ReceivingClass.
    void PrepareFrame(Playable playable, FrameData frame)
    {
        s_Playable = playable;
        s_Frame = frame;
    }
    static inline Playable s_Playable;
    static inline FrameData s_Frame;
};

// Registers ReceivingBehaviour on the first call and answers the same class afterwards, so the
// object and the method looked up in a test belong to one class.
Tarnix::Class* ReceivingClass()
{
    static Tarnix::Class* const s_Class = [] {
        Tarnix::Image* image = Tarnix::Image::Create("EngineScriptsPlayableTests.dll");
        // PrepareFrame has to be registered under exactly this name, because the test finds it by
        // name, as the graph does.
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
    // The handle goes in where the callback declares a Playable. That works because a Playable is
    // exactly one PlayableHandle, with the same layout.
    ScriptingInvocation invocation(behaviour, method);
    // A raised exception is handed back through the pointer given to Invoke, so the test can
    // assert on it instead of having it logged.
    invocation.logException = false;
    invocation.AddStruct(&handle);
    invocation.AddStruct(&frame);
    invocation.AddObject(nullptr);
    // Must come after all three arguments are added and before Invoke. A callback with one
    // parameter, such as OnGraphStart, then gets only the handle; PrepareFrame, with two, also
    // gets the frame; ProcessFrame takes the null player data as well.
    invocation.AdjustArgumentsToMatchMethod();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return exception;
}
} // namespace

// Runs over the eight callbacks of the base class. For each it checks that the name is found, that
// the parameter count is the expected one, and that a call in the graph's manner raises nothing.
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
    // Any non-null address will do as the node, because the base's empty bodies never look at it.
    PlayableHandle handle{ &handle, 4 };
    FrameData frame{};
    for (const auto& callback : callbacks)
    {
        SCOPED_TRACE(callback.name);
        // The search stops at PlayableBehaviour itself, so a callback the base fails to register
        // shows up as null here. The parameter count is checked separately below.
        ScriptingMethodPtr method = Scripting::FindMethodFiltered(base, callback.name, -1, Scripting::kDontSearchBaseClasses);
        ASSERT_NE(nullptr, method);
        EXPECT_EQ(callback.parameters, Scripting::GetMethodParamCount(method));
        EXPECT_EQ(nullptr, CallAsTheGraph(behaviour, method, handle, frame));
    }
}

// Sends one frame through the invocation and reads every field back. A field at the wrong offset
// or of the wrong width would show up as a wrong value.
TEST(PlayableBehaviourTests, AnOverrideReceivesTheHandleAndTheFrameAsLaidOut)
{
    ScriptingObjectPtr behaviour = Scripting::InstantiateObject(ReceivingClass());
    ScriptingMethodPtr method = Scripting::FindMethodFiltered(ReceivingClass(), "PrepareFrame", -1, Scripting::kDontSearchBaseClasses);
    ASSERT_NE(nullptr, method);
    int node = 0;
    PlayableHandle handle{ &node, 6 };
    // The fields hold differing values, so two swapped fields cannot pass unseen. The output
    // handle shares the node but has version 8 where the playable has 6, which tells those two
    // apart. By the struct's layout the flags sit at offset 40 and the output at 48, after four
    // bytes of padding, which gives the 64 bytes the header asserts.
    FrameData frame{ 41, 1.0 / 30.0, 0.5f, 0.25f, 0.125, 2.0f, 3.0f, 0x21, PlayableHandle{ &node, 8 } };
    ASSERT_EQ(nullptr, CallAsTheGraph(behaviour, method, handle, frame));
    EXPECT_EQ(&node, ReceivingBehaviour::s_Playable.m_Handle.m_Handle);
    EXPECT_EQ(6u, ReceivingBehaviour::s_Playable.m_Handle.m_Version);
    const FrameData& got = ReceivingBehaviour::s_Frame;
    EXPECT_EQ(41u, got.m_FrameID);
    // Exact comparison is right even for 1/30, which a double cannot hold exactly: the value is
    // only copied, never recomputed.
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

// --- Handles, outputs and assets -----------------------------------------------------------------

namespace
{
// Game.CountingAsset: makes a playable over its own node and counts how often it was asked.
class CountingAsset : public PlayableAsset
{
    TARNIX_CLASS(CountingAsset, PlayableAsset)
public:
    // Builds its result from the graph it receives, with the version raised by one. A graph of
    // version 7 gives a playable of version 8, which proves both that this body ran and that the
    // graph reached it intact.
    Playable CreatePlayable(PlayableGraph graph, TrelmEngine::GameObject*) override
    {
        ++s_Created;
        return Playable{PlayableHandle{graph.m_Handle, graph.m_Version + 1}};
    }
    // Shared by all instances, so a test that reads it sets it to zero first.
    static inline int s_Created = 0;
};

// Game.TimedAsset: an asset of a known length.
class TimedAsset : public PlayableAsset
{
    TARNIX_CLASS(TimedAsset, PlayableAsset)
public:
    // Registered as get_duration, the accessor name scripts use for the property.
    double GetDuration() override { return 2.5; }
};

// Game.CopiedBehaviour: fields of both kinds, for Clone.
class CopiedBehaviour : public PlayableBehaviour
{
    TARNIX_CLASS(CopiedBehaviour, PlayableBehaviour)
public:
    // One plain value and one reference: Clone has to copy the number and share the object.
    int32_t m_Count;
    Tarnix::Object* m_Shared;
};

// Registers the three test classes once, on first use. Code that asks for one of them through
// StaticClass calls this first.
Tarnix::Image* AssetImage()
{
    static Tarnix::Image* const s_Image = [] {
        Tarnix::Image* image = Tarnix::Image::Create("EngineScriptsPlayableAssetTests.dll");
        constexpr uint16_t kVirtual = Tarnix::MethodAttributes::Public | Tarnix::MethodAttributes::Virtual;
        Tarnix::ClassBuilder<CountingAsset>(image, "Game", "CountingAsset").Method("CreatePlayable", &CountingAsset::CreatePlayable, kVirtual);
        Tarnix::ClassBuilder<TimedAsset>(image, "Game", "TimedAsset").Method("get_duration", &TimedAsset::GetDuration, kVirtual);
        Tarnix::ClassBuilder<CopiedBehaviour>(image, "Game", "CopiedBehaviour")
            .Field("m_Count", &CopiedBehaviour::m_Count)
            .Field("m_Shared", &CopiedBehaviour::m_Shared);
        return image;
    }();
    return s_Image;
}

// A wrapper whose native object is alive (any non-zero address) or gone (zero).
template<class A>
A* NewAsset(bool alive)
{
    // Registration has to come before A::StaticClass is used on the next line.
    AssetImage();
    auto* asset = static_cast<A*>(A::StaticClass()->NewObject());
    // Static so that its address stays valid after the function returns. Only the address matters,
    // not the content.
    static int s_NativeStandIn;
    asset->m_CachedPtr = alive ? &s_NativeStandIn : nullptr;
    return asset;
}
} // namespace

// Equality rests on the node and the version together, and for boxes on the class as well. The two
// handle types have the same layout, so only the class check keeps an output handle from equalling
// a playable handle.
TEST(PlayableValueTests, HandlesCompareByWordsAndBoxesOnlyOfTheirOwnClass)
{
    int node = 0;
    const PlayableHandle handle{&node, 3};
    const PlayableOutputHandle output{&node, 3};
    // The null handle is the one with all words zero, so a value-initialised handle equals it.
    EXPECT_TRUE(PlayableHandle::op_Equality(PlayableHandle::GetNull(), PlayableHandle{}));
    EXPECT_TRUE(PlayableOutputHandle::op_Equality(PlayableOutputHandle::GetNull(), PlayableOutputHandle{}));
    EXPECT_FALSE(PlayableOutputHandle::op_Equality(output, PlayableOutputHandle{&node, 4})) << "same node, another version";
    EXPECT_TRUE(output.Equals(Tarnix::Box(output)));
    EXPECT_FALSE(handle.Equals(Tarnix::Box(output))) << "an output handle of the same words";
    EXPECT_FALSE(output.Equals(Tarnix::Box(handle))) << "a playable handle of the same words";
    EXPECT_FALSE(output.Equals(static_cast<Tarnix::Object*>(nullptr)));
    // Equal words give equal hashes across both types, although boxes of the two never compare
    // equal.
    EXPECT_EQ(handle.GetHashCode(), output.GetHashCode());

    Playable playable{};
    playable.Ctor(handle);
    EXPECT_TRUE(playable.Equals(Playable{PlayableHandle{&node, 3}}));
    EXPECT_FALSE(playable.Equals(Playable::GetNull()));
    PlayableOutput playableOutput{};
    playableOutput.Ctor(output);
    EXPECT_TRUE(PlayableOutputHandle::CompareVersion(output, playableOutput.GetHandle()));
    EXPECT_TRUE(PlayableOutput::GetNull().Equals(PlayableOutput{}));
}

TEST(PlayableAssetTests, TheEngineCreatesThroughTheAssetUnlessItIsGone)
{
    int node = 0;
    const PlayableGraph graph{&node, 7};
    // Starts out as a handle that no expected result matches, so the first check passes only if
    // the call really wrote here.
    Playable written{PlayableHandle{&written, 99}};

    CountingAsset::s_Created = 0;
    PlayableAsset::Internal_CreatePlayable(NewAsset<CountingAsset>(true), graph, nullptr, &written);
    EXPECT_EQ(1, CountingAsset::s_Created);
    // Version 8 is the graph's 7 plus the one that CountingAsset adds.
    EXPECT_TRUE(written.Equals(Playable{PlayableHandle{&node, 8}}));

    // Covers both ways an asset can be gone: a wrapper whose native pointer is null, and no
    // wrapper at all.
    for (PlayableAsset* gone : {static_cast<PlayableAsset*>(NewAsset<CountingAsset>(false)), static_cast<PlayableAsset*>(nullptr)})
    {
        PlayableAsset::Internal_CreatePlayable(gone, graph, nullptr, &written);
        EXPECT_TRUE(written.Equals(Playable::GetNull()));
    }
    EXPECT_EQ(1, CountingAsset::s_Created) << "a gone asset is never asked";
}

TEST(PlayableAssetTests, DurationsAndOutputsReachTheEngine)
{
    double duration = 0;
    PlayableAsset::Internal_GetPlayableAssetDuration(NewAsset<CountingAsset>(true), &duration);
    // An asset that does not override the duration reports infinity.
    EXPECT_EQ(std::numeric_limits<double>::infinity(), duration) << "not overridden";
    PlayableAsset::Internal_GetPlayableAssetDuration(NewAsset<TimedAsset>(true), &duration);
    EXPECT_EQ(2.5, duration);
    // The duration call raises on a null asset, unlike Internal_CreatePlayable, which answers the
    // null playable.
    EXPECT_NE(nullptr, ScriptingTest::RaisedAs<Tarnix::NullReferenceException>([&] { PlayableAsset::Internal_GetPlayableAssetDuration(nullptr, &duration); }));

    // The base answers an empty array and not null, so a caller can read its length without a
    // check.
    Tarnix::ArrayOf<PlayableOutputInfo>* outputs = NewAsset<CountingAsset>(true)->GetOutputs();
    ASSERT_NE(nullptr, outputs);
    EXPECT_EQ(0, outputs->GetLength());
    EXPECT_EQ(outputs, NewAsset<TimedAsset>(true)->GetOutputs()) << "one shared empty array";
}

TEST(PlayableBehaviourTests, CloneCopiesEveryFieldIntoTheSameClass)
{
    AssetImage();
    auto* original = static_cast<CopiedBehaviour*>(CopiedBehaviour::StaticClass()->NewObject());
    original->m_Count = 12;
    // The reference is written through the collector. A freshly boxed 5 is an object of its own,
    // so equal pointers after the clone mean that the reference was shared and the box was not
    // copied.
    Tarnix::Collector::Store(&original->m_Shared, Tarnix::Box(int32_t{5}));
    auto* copy = static_cast<CopiedBehaviour*>(original->Clone());
    ASSERT_NE(original, copy);
    // Clone is declared on the base, yet the copy has the derived class.
    EXPECT_EQ(CopiedBehaviour::StaticClass(), copy->GetClass());
    EXPECT_EQ(12, copy->m_Count);
    EXPECT_EQ(original->m_Shared, copy->m_Shared) << "a shallow copy";
}

// Looks both interfaces up by name in the core module. They must be the same classes the C++ types
// answer, and must declare the calls with the expected parameter counts.
TEST(PlayableBehaviourTests, TheBaseAnswersTheEnginesInterfaces)
{
    Tarnix::Image* core = Tarnix::Image::Find("TrelmEngine.CoreModule.dll");
    ASSERT_NE(nullptr, core);
    Tarnix::Class* behaviourInterface = core->FindClass("TrelmEngine.Playables", "IPlayableBehaviour");
    ASSERT_EQ(IPlayableBehaviour::StaticClass(), behaviourInterface);
    EXPECT_TRUE(PlayableBehaviour::StaticClass()->Implements(behaviourInterface));
    EXPECT_NE(nullptr, behaviourInterface->FindOwnMethod("ProcessFrame", 3));
    Tarnix::Class* receiver = core->FindClass("TrelmEngine.Playables", "INotificationReceiver");
    ASSERT_EQ(INotificationReceiver::StaticClass(), receiver);
    EXPECT_NE(nullptr, receiver->FindOwnMethod("OnNotify", 3));
}
