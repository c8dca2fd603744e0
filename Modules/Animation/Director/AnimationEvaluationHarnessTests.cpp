// A tree of the animator's shape evaluated end to end: two clips bound into one value set, mixed
// (0.3, 0.7) under a layer mixer whose second layer plays the first clip over it at 0.5 under a
// skeleton mask, against a reference from each clip's own sampling and the blend formulas.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/CurveClipTestFixture.h"
#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Modules/Animation/Director/AnimationMixerPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableRecords.h"
#include "Modules/Animation/Director/AnimationPlayableTestFixture.h"
#include "Modules/Animation/orvane/AnimationNodeState.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"

namespace
{
class AnimationEvaluationHarnessTests : public CurveClipFixture
{
protected:
    ~AnimationEvaluationHarnessTests() override
    {
        m_Graph.reset();
        for (orvane::AnimationNodeState* state : m_States)
            orvane::DestroyAnimationNodeState(state, m_Heap);
        orvane::DestroyValueArray(m_Defaults, m_Heap);
        orvane::DestroyAnimationSetBindings(m_Bindings, m_Heap);
    }

    AnimationClip* Clip(std::vector<const char*> attributes, std::function<float(int, float)> value)
    {
        Build(attributes, value);
        return static_cast<AnimationClip*>(Object::IDToPointer(m_Made.back()));
    }
    orvane::AnimationNodeState* State()
    {
        m_States.push_back(orvane::CreateAnimationNodeState(*m_Context.valueConstant, false, false, m_Heap));
        return m_States.back();
    }
    AnimationClipPlayable* ClipPlayable(AnimationClip* clip, double time)
    {
        AnimationClipPlayable* playable = m_Graph->Make<AnimationClipPlayable>();
        playable->SetClip(clip);
        playable->Allocate(m_Context);
        playable->SetTime(time);
        return playable;
    }
    // Both passes, as the animator runs them.
    void Evaluate(AnimationPlayable& playable, orvane::AnimationNodeState& state)
    {
        AnimationPlayableStream record{ state };
        playable.ProcessRootMotion(m_Context, m_Input, record);
        playable.ProcessAnimation(m_Context, m_Input, record);
    }

    std::optional<AnimationTestGraph> m_Graph{ std::in_place };
    orvane::memory::HeapAllocator m_Heap{ kMemAnimation };
    orvane::AnimationSetBindings* m_Bindings = nullptr;
    orvane::ValueArray* m_Defaults = nullptr;
    std::vector<orvane::AnimationNodeState*> m_States;
    AnimationPlayableBindingContext m_Context;
    AnimationPlayableInput m_Input;
};

TEST_F(AnimationEvaluationHarnessTests, ClipsThroughAMixerAndALayerMixerMatchTheBlendFormulas)
{
    // A animates Forward and Turn, B only Turn: Forward is completed from its default in the mix.
    AnimationClip* a = Clip({ "Forward", "Turn" }, [](int curve, float t) { return curve == 0 ? 1.0f + t : 3.0f - 2.0f * t; });
    AnimationClip* b = Clip({ "Turn" }, [](int, float t) { return -4.0f * t; });
    AnimationClip* clips[] = { a, b };
    m_Bindings = orvane::CreateAnimationSetBindings(clips, 2, m_Heap);
    const orvane::ValueArrayConstant& constant = *m_Bindings->m_AnimationSet->m_Constant;
    m_Defaults = orvane::CreateValueArray(constant, m_Heap);
    for (uint32_t i = 0; i < m_Defaults->m_FloatCount; ++i)
        m_Defaults->m_FloatValues[i] = 10.0f + float(i);
    m_Context.valueConstant = &constant;
    m_Context.defaultValues = m_Defaults;
    m_Context.animationSet = m_Bindings->m_AnimationSet;
    m_Input.valuesPresent = true;
    ASSERT_GE(m_Defaults->m_FloatCount, 2u);

    const double time = 0.4;
    // The tree: clip A and B into the mixer, the mixer as layer 0, clip A as layer 1.
    AnimationMixerPlayable* mixer = m_Graph->Make<AnimationMixerPlayable>();
    ASSERT_TRUE(PlayableGraph::Connect(ClipPlayable(a, time), 0, mixer, -1));
    ASSERT_TRUE(PlayableGraph::Connect(ClipPlayable(b, time), 0, mixer, -1));
    mixer->SetInputWeight(0, 0.3f);
    mixer->SetInputWeight(1, 0.7f);
    mixer->Allocate(m_Context);
    AnimationLayerMixerPlayable* layers = m_Graph->Make<AnimationLayerMixerPlayable>();
    ASSERT_TRUE(PlayableGraph::Connect(mixer, 0, layers, -1));
    ASSERT_TRUE(PlayableGraph::Connect(ClipPlayable(a, time), 0, layers, -1));
    layers->SetInputWeight(0, 1.0f);
    layers->SetInputWeight(1, 0.5f);
    orvane::SkeletonMaskElement elements[] = { { 0x1234, 0.0f } };
    orvane::SkeletonMask* mask = orvane::CreateSkeletonMask(1, elements, m_Heap);
    layers->SetLayerMasks(1, orvane::HumanPoseFullMask(), mask);
    orvane::DestroySkeletonMask(mask, m_Heap);
    layers->Allocate(m_Context);
    orvane::AnimationNodeState& result = *State();
    Evaluate(*layers, result);

    // Each clip alone, then the formulas: accumulation completed by the default where the weights
    // sum below 1, then each override layer over the result below it (the default where none).
    orvane::AnimationNodeState& alone = *State();
    std::vector<float> valuesA, valuesB;
    std::vector<bool> maskA, maskB;
    for (auto [clip, values, written] : { std::tuple{ a, &valuesA, &maskA }, std::tuple{ b, &valuesB, &maskB } })
    {
        Evaluate(*ClipPlayable(clip, time), alone);
        for (uint32_t s = 0; s < alone.m_Values->m_FloatCount; ++s)
        {
            values->push_back(alone.m_Values->m_FloatValues[s]);
            written->push_back(alone.m_ValueMask->m_FloatValues[s]);
        }
    }
    EXPECT_NE(maskA, maskB) << "B leaves a slot to the default";
    for (uint32_t s = 0; s < result.m_Values->m_FloatCount; ++s)
    {
        SCOPED_TRACE(s);
        const float d = m_Defaults->m_FloatValues[s];
        const float weights = (maskA[s] ? 0.3f : 0.0f) + (maskB[s] ? 0.7f : 0.0f);
        bool written = weights > 0.0f;
        float expected = (maskA[s] ? 0.3f * valuesA[s] : 0.0f) + (maskB[s] ? 0.7f * valuesB[s] : 0.0f);
        if (written && weights < 1.0f)
            expected += d * (1.0f - weights);
        if (maskA[s])
        {
            expected = (written ? expected : d) + (valuesA[s] - (written ? expected : d)) * 0.5f;
            written = true;
        }
        EXPECT_EQ(written, result.m_ValueMask->m_FloatValues[s]);
        if (written)
            EXPECT_NEAR(expected, result.m_Values->m_FloatValues[s], 1e-5f);
    }
    // Slot by slot against the curves themselves: A's Forward at 0.4 is 1.4.
    EXPECT_NE(valuesA.end(), std::find_if(valuesA.begin(), valuesA.end(), [](float v) { return std::fabs(v - 1.4f) < 1e-4f; }));
}
} // namespace
