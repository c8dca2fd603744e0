/*
 * Checks that the mixer blends by weight, completes the rest with defaults, and hands a lone
 * full-weight input the caller's own stream. Each fixture test builds a one-float value layout,
 * and FloatSource playables write a known number and remember which node state they were given.
 * The tests connect sources to a mixer, set weights, run a pass on m_Stream and then read its
 * value, its mask and the remembered streams. The mixer must be allocated before a pass that
 * blends; the second test covers the passes run without it.
 */
#include "Modules/Animation/Director/AnimationMixerPlayable.h"

#include "Modules/Animation/Director/AnimationPlayableRecords.h"
#include "Modules/Animation/Director/AnimationPlayableTestFixture.h"
#include "Modules/Animation/orvane/AnimationNodeState.h"
#include "Modules/Animation/orvane/MotionOutput.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"

namespace
{
// Writes its one float into whatever stream it is handed, in both passes.
class FloatSource : public AnimationPlayable
{
public:
    using AnimationPlayable::AnimationPlayable;
    void ProcessRootMotion(const AnimationPlayableBindingContext&, const AnimationPlayableInput&, AnimationPlayableStream& stream) override { Write(stream.node); }
    void ProcessAnimation(const AnimationPlayableBindingContext&, const AnimationPlayableInput&, AnimationPlayableStream& stream) override { Write(stream.node); }

    float value = 0;
    // Every node state handed to this source, in call order. Comparing an entry with the fixture's
    // m_Stream tells a pass-through from a blend in the mixer's workspace; an empty list means the
    // source was never evaluated.
    std::vector<orvane::AnimationNodeState*> streams;

private:
    void Write(orvane::AnimationNodeState& stream)
    {
        streams.push_back(&stream);
        stream.m_Values->m_FloatValues[0] = value;
        stream.m_ValueMask->m_FloatValues[0] = true;
    }
};

class AnimationMixerPlayableTests : public AnimationPlayableFixture
{
protected:
    void SetUp() override
    {
        AnimationPlayableFixture::SetUp();
        m_Constant = orvane::CreateValueArrayConstant(orvane::kFloatType, 1, m_Heap);
        m_Defaults = orvane::CreateValueArray(*m_Constant, m_Heap);
        // The default differs from the 2 and 6 the first two sources write, so any share the
        // defaults take shows in the blended result.
        m_Defaults->m_FloatValues[0] = 10.0f;
        m_Stream = orvane::CreateAnimationNodeState(*m_Constant, false, false, m_Heap);
        m_Context.valueConstant = m_Constant;
        m_Context.defaultValues = m_Defaults;
        m_Input.valuesPresent = true;
    }
    void TearDown() override
    {
        // The mixers' workspaces go before the constant they were made from.
        AnimationPlayableFixture::TearDown();
        // The stream and the defaults were made from m_Constant too, so the constant is destroyed
        // last.
        orvane::DestroyAnimationNodeState(m_Stream, m_Heap);
        orvane::DestroyValueArray(m_Defaults, m_Heap);
        orvane::DestroyValueArrayConstant(m_Constant, m_Heap);
    }

    AnimationPlayableStream& Record()
    {
        // The record holds a reference to the node and so cannot be assigned; emplace builds a new
        // one with cleared output flags. The returned reference is good until the next call.
        m_Record.emplace(AnimationPlayableStream{ *m_Stream });
        return *m_Record;
    }

    orvane::memory::HeapAllocator m_Heap{ kMemAnimation };
    std::optional<AnimationPlayableStream> m_Record;
    orvane::ValueArrayConstant* m_Constant = nullptr;
    orvane::ValueArray* m_Defaults = nullptr;
    orvane::AnimationNodeState* m_Stream = nullptr;
    AnimationPlayableBindingContext m_Context;
    AnimationPlayableInput m_Input;
};

TEST_F(AnimationMixerPlayableTests, InputsBlendByWeightAndTheRestCompletesWithDefaults)
{
    // Source i writes 2 + 4i, so the inputs carry 2, 6 and 10, and the defaults fill whatever
    // weight is left below 1. Two inputs at 0.25 give 0.5 + 1.5, and the remaining 0.5 of the
    // default 10 adds 5, for 7 in all. An expected -1 is the value put in the stream before the
    // pass, which an empty result leaves alone.
    const struct
    {
        const char* name;
        std::vector<float> weights;
        std::vector<double> delays;
        float expected;
        bool written;     // the stream's float mask after the pass
        bool passThrough; // the input wrote the caller's own stream
    } cases[] = {
        { "one input at 1 passes straight through", { 1.0f }, { 0 }, 2.0f, true, true },
        { "at 0.999 it blends and the defaults fill the rest", { 0.999f }, { 0 }, 2.0f * 0.999f + 10.0f * 0.001f, true, false },
        { "two inputs summing to 1", { 0.3f, 0.7f }, { 0, 0 }, 2.0f * 0.3f + 6.0f * 0.7f, true, false },
        { "two at 0.25 with half the defaults", { 0.25f, 0.25f }, { 0, 0 }, 0.5f + 1.5f + 5.0f, true, false },
        { "weight 0 and a delayed input take no part", { 0.0f, 1.0f, 1.0f }, { 0, 1, 0 }, 10.0f, true, true },
        { "only a delayed input: the empty result", { 1.0f }, { 0.5 }, -1.0f, false, false },
        { "no input: the empty result", {}, {}, -1.0f, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationMixerPlayable* mixer = Make<AnimationMixerPlayable>();
        // The workspace is made from the context's value constant, so m_Context must be filled
        // before this call; the blending cases depend on it.
        mixer->Allocate(m_Context);
        std::vector<FloatSource*> sources;
        for (size_t i = 0; i < c.weights.size(); ++i)
        {
            FloatSource* source = Make<FloatSource>();
            source->value = 2.0f + 4.0f * i;
            source->SetDelay(c.delays[i]);
            // The weight below is set by index i, so this relies on connection i landing on input
            // i, and the input has to exist before its weight is set.
            ASSERT_TRUE(PlayableGraph::Connect(source, 0, mixer, -1));
            mixer->SetInputWeight(static_cast<int32_t>(i), c.weights[i]);
            sources.push_back(source);
        }
        if (c.weights.size() == 3)
            sources[2]->value = 10.0f;
        for (bool pose : { false, true })
        {
            // Both passes start from the same marks: a value no source writes and a mask that is
            // fully set. A mask that reads false afterwards was therefore cleared by the mixer,
            // not merely left over.
            m_Stream->m_Values->m_FloatValues[0] = -1.0f;
            orvane::SetValueArrayMask(*m_Stream->m_ValueMask, true);
            if (pose)
                mixer->ProcessAnimation(m_Context, m_Input, Record());
            else
                mixer->ProcessRootMotion(m_Context, m_Input, Record());
            EXPECT_EQ(c.written, m_Stream->m_ValueMask->m_FloatValues[0]) << "pose pass " << pose;
            EXPECT_NEAR(c.expected, m_Stream->m_Values->m_FloatValues[0], 1e-5f) << "pose pass " << pose;
        }
        for (FloatSource* source : sources)
        {
            for (orvane::AnimationNodeState* stream : source->streams)
                EXPECT_EQ(c.passThrough, stream == m_Stream);
            // A delayed input must not be evaluated at all, which is stricter than having its
            // result weighted out.
            if (source->GetDelay() > 0)
                EXPECT_TRUE(source->streams.empty());
        }
    }
}

TEST_F(AnimationMixerPlayableTests, AnUnallocatedMixerGivesTheEmptyResultUnlessItPassesThrough)
{
    AnimationMixerPlayable* mixer = Make<AnimationMixerPlayable>();
    FloatSource* source = Make<FloatSource>();
    source->value = 3.0f;
    ASSERT_TRUE(PlayableGraph::Connect(source, 0, mixer, -1));
    mixer->SetInputWeight(0, 0.5f);
    mixer->ProcessAnimation(m_Context, m_Input, Record());
    EXPECT_FALSE(m_Stream->m_ValueMask->m_FloatValues[0]);
    EXPECT_TRUE(source->streams.empty());
    mixer->SetInputWeight(0, 1.0f);
    mixer->ProcessAnimation(m_Context, m_Input, Record());
    EXPECT_EQ(3.0f, m_Stream->m_Values->m_FloatValues[0]);
}
} // namespace
