/*
 * Checks a clip playable by building small clips from lambdas, running the playable on a node
 * state and comparing the results with numbers known from the lambda. Each test first calls
 * MakeClip, which builds the clip and what derives from it (bindings, defaults, node state) and
 * fills the shared context. Only then can a playable be allocated against that context. The tests
 * cover sampling, the human pose and its flag, event windows, change marking, and a clip whose
 * data or object goes away.
 */
#include "Modules/Animation/Director/AnimationClipPlayable.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/CurveClipTestFixture.h"
#include "Modules/Animation/Director/AnimationPlayableRecords.h"
#include "Modules/Animation/Director/AnimationPlayableTestFixture.h"
#include "Modules/Animation/orvane/AnimationNodeState.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"

namespace
{
// A clip of one generic float curve over [0, 1] s, bound into the values with its defaults.
class AnimationClipPlayableTests : public CurveClipFixture
{
protected:
    ~AnimationClipPlayableTests() override
    {
        // The graph goes first, so its playables are gone before the bindings, defaults and node
        // state they ran with. The heap is a member and outlives this body, so it can still take
        // the three objects back.
        m_Graph.reset();
        orvane::DestroyAnimationNodeState(m_Stream, m_Heap);
        orvane::DestroyValueArray(m_Defaults, m_Heap);
        orvane::DestroyAnimationSetBindings(m_Bindings, m_Heap);
    }

    AnimationClip* MakeClip(std::function<float(int, float)> value) { return MakeClip({ "Forward" }, value, false); }
    // A node state with a human pose when human is set.
    AnimationClip* MakeClip(std::vector<const char*> attributes, std::function<float(int, float)> value, bool human)
    {
        Build(attributes, value);
        AnimationClip* clip = static_cast<AnimationClip*>(Object::IDToPointer(m_Made.back()));
        // The address of the one pointer serves as an array of length 1. The bindings come first
        // because the value constant inside them lays out both the defaults and the node state.
        // The fixture has room for one such set, so a test calls this once.
        m_Bindings = orvane::CreateAnimationSetBindings(&clip, 1, m_Heap);
        const orvane::ValueArrayConstant& constant = *m_Bindings->m_AnimationSet->m_Constant;
        m_Defaults = orvane::CreateValueArray(constant, m_Heap);
        m_Stream = orvane::CreateAnimationNodeState(constant, human, false, m_Heap);
        // The context only borrows: these pointers hold as long as the fixture's bindings and
        // defaults live.
        m_Context.valueConstant = &constant;
        m_Context.defaultValues = m_Defaults;
        m_Context.animationSet = m_Bindings->m_AnimationSet;
        m_Input.valuesPresent = true;
        return clip;
    }
    AnimationClipPlayable* MakePlayable(AnimationClip* clip)
    {
        AnimationClipPlayable* playable = m_Graph->Make<AnimationClipPlayable>();
        playable->SetClip(clip);
        playable->Allocate(m_Context);
        return playable;
    }

    TestLogCapture m_Log;
    // Held in an optional so that the destructor can end the graph ahead of the objects on the
    // heap.
    std::optional<AnimationTestGraph> m_Graph{ std::in_place };
    orvane::memory::HeapAllocator m_Heap{ kMemAnimation };
    orvane::AnimationSetBindings* m_Bindings = nullptr;
    orvane::ValueArray* m_Defaults = nullptr;
    orvane::AnimationNodeState* m_Stream = nullptr;
    AnimationPlayableBindingContext m_Context;
    AnimationPlayableInput m_Input;
};

TEST_F(AnimationClipPlayableTests, ThePosePassWritesTheClipsValueAtItsLocalTime)
{
    AnimationClip* clip = MakeClip([](int, float t) { return 2.0f * t + 1.0f; });
    // With a single bound value, float index 0 below can only be the clip's curve.
    ASSERT_EQ(1u, m_Context.valueConstant->m_Count);
    AnimationClipPlayable* playable = MakePlayable(clip);
    ASSERT_TRUE(playable->IsAllocated());
    // Both ends are included: time 1 must give 2 * 1 + 1 = 3, the curve's end, and not wrap to the
    // 1 found at time 0. In between, 0.25 gives 1.5 and 0.6 gives 2.2.
    for (float time : { 0.0f, 0.25f, 0.6f, 1.0f })
    {
        playable->SetTime(time);
        // Cleared for each time, or a flag left by the previous pass would satisfy the mask check
        // without a write.
        orvane::ClearValueArrayMask(*m_Stream->m_ValueMask);
        AnimationPlayableStream record{ *m_Stream };
        playable->ProcessAnimation(m_Context, m_Input, record);
        EXPECT_TRUE(m_Stream->m_ValueMask->m_FloatValues[0]);
        EXPECT_NEAR(2.0f * time + 1.0f, m_Stream->m_Values->m_FloatValues[0], 1e-4f) << time;
    }
    EXPECT_EQ(std::vector<std::string>{}, m_Log.Errors());
}

TEST_F(AnimationClipPlayableTests, AHumanPoseCarriesTheFootIKFlag)
{
    // Its root, one foot goal and one muscle.
    AnimationClip* clip = MakeClip({ "RootT.y", "LeftFootT.x", "Spine Left-Right" }, [](int a, float t) { return 0.1f * float(a + 1) * t; }, true);
    ASSERT_TRUE(clip->IsHumanMotion());
    struct Case
    {
        bool humanContext;
        bool applyFootIK;
        // The flag needs both a human context and foot IK, so only the first case expects 1. The
        // node state is created with a human pose for all of them, so the third case shows that
        // the context decides, not the presence of the pose.
        uint8_t expected;
    } cases[] = { { true, true, 1 }, { true, false, 0 }, { false, true, 0 } };
    for (const Case& c : cases)
    {
        m_Context.isHuman = c.humanContext;
        AnimationClipPlayable* playable = MakePlayable(clip);
        playable->SetApplyFootIK(c.applyFootIK);
        playable->SetTime(0.5);
        // Reset by hand because the cases share one node state; the third would otherwise see the
        // true left by the second.
        m_Stream->m_HumanPoseValid = false;
        AnimationPlayableStream record{ *m_Stream };
        playable->ProcessAnimation(m_Context, m_Input, record);
        EXPECT_EQ(c.humanContext, m_Stream->m_HumanPoseValid) << c.humanContext << c.applyFootIK;
        EXPECT_EQ(c.expected, record.outputFlags[0]) << c.humanContext << c.applyFootIK;
        EXPECT_EQ(0, record.outputFlags[1]) << "the IK pass is the layers' to ask for";
    }
    EXPECT_EQ(std::vector<std::string>{}, m_Log.Errors());
}

TEST_F(AnimationClipPlayableTests, EventWindowsOpenBeforeTheStartAndCloseOnceAfterTheWeightDrops)
{
    AnimationClip* clip = MakeClip([](int, float t) { return t; });
    AnimationEvent event;
    clip->AddEvent(event);
    AnimationClipPlayable* playable = MakePlayable(clip);
    const struct
    {
        double time;
        float weight;
        int windows; // windows this step adds
        float from, to;
    } steps[] = {
        { 0.0, 0.0f, 0, 0, 0 },
        { 0.1, 1.0f, 1, -1e-6f, 0.1f },  // activated: the event at 0 is inside
        { 0.2, 0.5f, 1, 0.1f, 0.2f },
        { 0.3, 0.0f, 1, 0.2f, 0.3f },    // the last window
        { 0.4, 0.0f, 0, 0, 0 },
    };
    dynamic_array<ClipEventWindow> events(kMemTempAlloc);
    // A window is added when the weight is above 0 now or was at the step before. Weights 0, 1,
    // 0.5, 0, 0 thus give 0, 1, 1, 1, 0 windows; the one at time 0.3 closes the run from 0.2 and
    // carries weight 0.
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.time);
        playable->SetTime(step.time);
        // Collecting appends to the array, so its growth is checked, not its size.
        const size_t before = events.size();
        playable->CollectAnimationEvents(events, step.weight);
        ASSERT_EQ(before + step.windows, events.size());
        if (step.windows == 0)
            continue;
        const ClipEventWindow& window = events.back();
        EXPECT_EQ(clip, window.clip);
        EXPECT_FLOAT_EQ(step.from, window.previousTime);
        EXPECT_FLOAT_EQ(step.to, window.currentTime);
        EXPECT_EQ(clip->GetInstanceID(), window.clipInfo.clipInstanceID);
        EXPECT_EQ(step.weight, window.clipInfo.weight);
    }
}

TEST_F(AnimationClipPlayableTests, ALoopingWindowRunsOnAcrossTheLoopBoundary)
{
    AnimationClip* clip = MakeClip([](int, float t) { return t; });
    clip->AddEvent(AnimationEvent());
    AnimationClipPlayable* playable = m_Graph->Make<AnimationClipPlayable>();
    playable->SetClip(clip);
    playable->OverrideLoopTime(true);
    playable->Allocate(m_Context);
    playable->SetEventWeight(1.0f);
    dynamic_array<ClipEventWindow> events(kMemTempAlloc);
    const struct
    {
        float timeScale;
        float from, to;
    } cases[] = { { 1.0f, 0.9f, 1.1f }, { -1.0f, 0.1f, -0.1f } };
    // On a clip of 1 s the window ends at 1.1, not at the wrapped 0.1. Played in reverse, the
    // times count back from the clip's end: 1 - 0.9 = 0.1 and 1 - 1.1 = -0.1, so the window runs
    // on below zero.
    for (const auto& c : cases)
    {
        playable->SetTimeScale(c.timeScale);
        // Two calls set both ends of the window: the first time becomes the previous one once the
        // second is set.
        playable->SetTime(0.9);
        playable->SetTime(1.1);
        playable->CollectAnimationEvents(events, 1.0f);
        ASSERT_FALSE(events.empty());
        EXPECT_NEAR(c.from, events.back().previousTime, 1e-5f) << c.timeScale;
        EXPECT_NEAR(c.to, events.back().currentTime, 1e-5f) << c.timeScale;
    }
}

TEST_F(AnimationClipPlayableTests, AClipChangeMarksThePlayableAndItsAnimationRoot)
{
    AnimationClip* clip = MakeClip([](int, float t) { return t; });
    AnimationPlayable* root = m_Graph->Make();
    Playable* script = m_Graph->Script();
    AnimationClipPlayable* playable = m_Graph->Make<AnimationClipPlayable>();
    // A script playable sits between the clip and the animation root, so the mark has to pass
    // through it to reach the root.
    ASSERT_TRUE(PlayableGraph::Connect(playable, 0, script, -1));
    ASSERT_TRUE(PlayableGraph::Connect(script, 0, root, -1));
    playable->SetClip(clip);
    EXPECT_TRUE(playable->NeedsAllocation());
    EXPECT_TRUE(root->IsSubtreeChanged());
    playable->Allocate(m_Context);
    EXPECT_FALSE(playable->NeedsAllocation());
    // Cleared by hand, so that a second mark caused by the same clip would show.
    root->SetSubtreeChanged(false);
    playable->SetClip(clip);
    EXPECT_FALSE(playable->NeedsAllocation()) << "the same clip";
    EXPECT_FALSE(root->IsSubtreeChanged());

    dynamic_array<AnimationClip*> clips(kMemTempAlloc);
    root->GatherAnimationClips(clips);
    EXPECT_EQ(1u, clips.size());
    EXPECT_EQ(clip, clips[0]);
}

// The clip's handle: its data changing drops the playable's sampling data (rebuilt at the next
// allocation); the clip going leaves the playable without a clip, never a freed one.
TEST_F(AnimationClipPlayableTests, TheClipChangingOrGoingDropsTheSamplingData)
{
    AnimationClip* clip = MakeClip([](int, float t) { return t; });
    AnimationClipPlayable* playable = MakePlayable(clip);
    ASSERT_TRUE(playable->IsAllocated());
    ASSERT_EQ(1u, clip->GetCallbackHandleList().GetHandleCount());

    // Only the runtime data goes here. The clip object stays, so the playable keeps its clip and
    // asks for a new allocation.
    clip->CleanupRuntimeData();
    EXPECT_FALSE(playable->IsAllocated());
    EXPECT_TRUE(playable->NeedsAllocation());
    EXPECT_EQ(clip, playable->GetClip());

    Object::DestroyObject(clip);
    EXPECT_EQ(nullptr, playable->GetClip());
    EXPECT_EQ(nullptr, playable->GetAsset());
    dynamic_array<AnimationClip*> clips(kMemTempAlloc);
    // A missing clip adds no entry, not even a null one.
    playable->GatherAnimationClips(clips);
    EXPECT_TRUE(clips.empty());
    playable->Allocate(m_Context);
    EXPECT_FALSE(playable->IsAllocated());
}
} // namespace
