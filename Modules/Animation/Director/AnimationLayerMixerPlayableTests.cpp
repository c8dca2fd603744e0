/*
 * Exercises the layer mixer against a small hand-built value table, and then the state machine
 * mixer's input juggling. Stub sources write a known float and record which stream they were
 * handed, so a test can tell from outside where a layer was evaluated and whether it was visited.
 * A typical test wires a mixer with MixerOf, adjusts weights or masks, calls Allocate and only
 * then runs a pass, since layer streams and layer masks come from allocation. The passes share one
 * context, one input record and one output stream held by the fixture. The state machine tests
 * reuse the fixture but look only at input order, weights and mode.
 */
#include "Modules/Animation/Director/AnimationLayerMixerPlayable.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableRecords.h"
#include "Modules/Animation/Director/AnimationPlayableTestFixture.h"
#include "Modules/Animation/Director/AnimationPosePlayable.h"
#include "Modules/Animation/Director/AnimationStateMachineMixerPlayable.h"
#include "Modules/Animation/orvane/AnimationNodeState.h"
#include "Modules/Animation/orvane/AvatarConstant.h"
#include "Modules/Animation/orvane/Human.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"

namespace
{
// Writes its one float (slot 0) into the stream it is handed and records the stream and the
// event weights it was given.
class LayerSource : public AnimationPlayable
{
public:
    using AnimationPlayable::AnimationPlayable;
    // Records the stream but not the additive flag, so the additive list gains an entry from pose
    // passes alone, while streams grows in both passes.
    void ProcessRootMotion(const AnimationPlayableBindingContext&, const AnimationPlayableInput&, AnimationPlayableStream& stream) override { Write(stream.node); }
    void ProcessAnimation(const AnimationPlayableBindingContext&, const AnimationPlayableInput& input, AnimationPlayableStream& stream) override
    {
        additive.push_back(input.additive);
        Write(stream.node);
    }
    void CollectAnimationEvents(dynamic_array<ClipEventWindow>&, float weight) override { eventWeights.push_back(weight); }

    float value = 0;
    std::vector<orvane::AnimationNodeState*> streams;
    std::vector<bool> additive;
    std::vector<float> eventWeights;

private:
    // Writes without looking at the layer's mask, so what finally reaches the caller's stream is
    // decided by the mixer. The mask entry is set along with the value because a value whose entry
    // is off does not count as written.
    void Write(orvane::AnimationNodeState& stream)
    {
        streams.push_back(&stream);
        stream.m_Values->m_FloatValues[0] = value;
        stream.m_ValueMask->m_FloatValues[0] = true;
    }
};

// kPathB is also the ID of the second skeleton node in MakeAvatar, which ties a mask entry for
// path B to the root-motion node.
constexpr uint32_t kPathA = 0xA, kPathB = 0xB;

class AnimationLayerMixerPlayableTests : public AnimationPlayableFixture
{
protected:
    void SetUp() override
    {
        AnimationPlayableFixture::SetUp();
        // One value of every masked type on path A, one position on path B, one of no path.
        m_Constant = orvane::CreateValueArrayConstant(orvane::kFloatType, 7, m_Heap);
        // The third number is the index within the array of that type, not within the table: the
        // three positions take 0, 1 and 2, while the other types have one value each at 0.
        const uint32_t values[][3] = { { kPathA, orvane::kFloatType, 0 },    { kPathA, orvane::kIntType, 0 },      { kPathA, orvane::kPositionType, 0 },
                                       { kPathA, orvane::kQuaternionType, 0 }, { kPathA, orvane::kScaleType, 0 }, { kPathB, orvane::kPositionType, 1 },
                                       { 0, orvane::kPositionType, 2 } };
        for (uint32_t i = 0; i < 7; ++i)
            m_Constant->m_ValueArray[i] = orvane::ValueConstant{ values[i][0], values[i][1], values[i][2] };
        // Built from the constant, so the table has to be filled in before this line; the stream
        // below depends on it in the same way.
        m_Defaults = orvane::CreateValueArray(*m_Constant, m_Heap);
        // Far from the values being blended in the weight test: 6 at half over this default would
        // give 8, while 6 at half over layer 0's 2 gives 4.
        m_Defaults->m_FloatValues[0] = 10.0f;
        m_Stream = orvane::CreateAnimationNodeState(*m_Constant, false, false, m_Heap);
        m_Context.valueConstant = m_Constant;
        m_Context.defaultValues = m_Defaults;
        // With this flag the root-motion pass handles floats too, which lets one float serve to
        // check both passes.
        m_Input.valuesPresent = true;
    }
    void TearDown() override
    {
        // The base goes first, while the constant, defaults and avatar that the context points to
        // still exist.
        AnimationPlayableFixture::TearDown();
        // Still null in tests that never call MakeAvatar.
        orvane::DestroyAvatarConstant(m_Avatar, m_Heap);
        orvane::DestroyAnimationNodeState(m_Stream, m_Heap);
        orvane::DestroyValueArray(m_Defaults, m_Heap);
        orvane::DestroyValueArrayConstant(m_Constant, m_Heap);
    }

    // Source i writes 2 + 4i, so three sources give 2, 6 and 10. The mixer is returned
    // unallocated, so callers can still change weights, flags and masks before they call Allocate.
    AnimationLayerMixerPlayable* MixerOf(std::vector<LayerSource*>& sources, size_t count)
    {
        AnimationLayerMixerPlayable* mixer = Make<AnimationLayerMixerPlayable>();
        for (size_t i = 0; i < count; ++i)
        {
            LayerSource* source = Make<LayerSource>();
            source->value = 2.0f + 4.0f * i;
            // Port -1 leaves the choice of slot to the graph; the code relies on connection i
            // landing at input i, because the next line sets the weight by that index.
            EXPECT_TRUE(PlayableGraph::Connect(source, 0, mixer, -1));
            // Sets the layer's weight as well, so a layer starts at full weight unless the test
            // lowers it.
            mixer->SetInputWeight(int32_t(i), 1.0f);
            sources.push_back(source);
        }
        return mixer;
    }
    // A skeleton of two nodes whose second (id kPathB) is the root-motion node; human or not.
    void MakeAvatar(bool human)
    {
        orvane::Skeleton* skeleton = orvane::CreateSkeleton(2, 0, m_Heap);
        skeleton->m_ID[0] = 0;
        skeleton->m_ID[1] = kPathB;
        skeleton->m_Node[1].m_ParentId = 0;
        orvane::Human* humanConstant = nullptr;
        if (human)
        {
            orvane::Skeleton* humanSkeleton = orvane::CreateSkeleton(1, 0, m_Heap);
            humanConstant = orvane::CreateHuman(humanSkeleton, orvane::CreateSkeletonPose(*humanSkeleton, m_Heap), m_Heap);
        }
        // The root-motion node index is 1, the node with ID kPathB, for a generic avatar. A human
        // gets -1, so no node of this skeleton is named.
        m_Avatar = orvane::CreateAvatarConstant(skeleton, orvane::CreateSkeletonPose(*skeleton, m_Heap), orvane::CreateSkeletonPose(*skeleton, m_Heap),
                                                humanConstant, nullptr, human ? -1 : 1, orvane::xform(), m_Heap);
        m_Context.avatar = m_Avatar;
    }
    // Each call replaces the record, which ends the life of the one returned before, but the new
    // one wraps the same m_Stream. Values and masks therefore carry over from pass to pass, while
    // the rest of the record starts afresh.
    AnimationPlayableStream& Record()
    {
        m_Record.emplace(AnimationPlayableStream{ *m_Stream });
        return *m_Record;
    }

    orvane::memory::HeapAllocator m_Heap{ kMemAnimation };
    orvane::ValueArrayConstant* m_Constant = nullptr;
    orvane::ValueArray* m_Defaults = nullptr;
    orvane::AnimationNodeState* m_Stream = nullptr;
    orvane::AvatarConstant* m_Avatar = nullptr;
    // Empty until Record is called, because the stream it wraps exists only after SetUp.
    std::optional<AnimationPlayableStream> m_Record;
    AnimationPlayableBindingContext m_Context;
    AnimationPlayableInput m_Input;
};

TEST_F(AnimationLayerMixerPlayableTests, OneOverrideLayerEvaluatesIntoTheCallersStreamAndKeepsItsResult)
{
    for (bool additive : { false, true })
    {
        SCOPED_TRACE(additive ? "additive" : "override");
        std::vector<LayerSource*> sources;
        AnimationLayerMixerPlayable* mixer = MixerOf(sources, 1);
        mixer->SetLayerAdditive(0, additive);
        mixer->Allocate(m_Context);
        mixer->ProcessAnimation(m_Context, m_Input, Record());
        ASSERT_EQ(1u, sources[0]->streams.size());
        // A single override layer at full weight has nothing to blend with, so its source is
        // handed the caller's stream itself. An additive layer must be handed another one.
        EXPECT_EQ(!additive, sources[0]->streams[0] == m_Stream) << "the shortcut";
        // The layer's flag reaches the source through the input record the mixer passes down, not
        // through the caller's m_Input, which is the same in both rounds.
        EXPECT_EQ(std::vector<bool>{ additive }, sources[0]->additive);
        // Holds in both rounds: even when the source wrote straight into the caller's stream, the
        // layer's stream must end up with the value 2.
        EXPECT_EQ(2.0f, mixer->GetLayerStream(0)->m_Values->m_FloatValues[0]) << "the layer's own result";
        EXPECT_TRUE(m_Stream->m_ValueMask->m_FloatValues[0]);
    }
}

// The expected 4 is 2 + 0.5 x (6 - 2). The second round starts with the 4 that the first left in
// m_Stream, so repeating the result also shows that layer 0 at full weight replaces old content
// instead of blending with it.
TEST_F(AnimationLayerMixerPlayableTests, LayersOverrideTheLayersBelowByTheirWeight)
{
    std::vector<LayerSource*> sources;
    AnimationLayerMixerPlayable* mixer = MixerOf(sources, 3);
    mixer->SetInputWeight(1, 0.5f);
    mixer->SetInputWeight(2, 0.0f); // skipped by both passes
    mixer->Allocate(m_Context);
    for (bool pose : { false, true })
    {
        if (pose)
            mixer->ProcessAnimation(m_Context, m_Input, Record());
        else
            mixer->ProcessRootMotion(m_Context, m_Input, Record());
        // Layer 0 gives 2, layer 1 (6) at half over it.
        EXPECT_NEAR(4.0f, m_Stream->m_Values->m_FloatValues[0], 1e-6f) << "pose pass " << pose;
    }
    // One entry for each pass. The layer of weight 0 has none, so its source is not evaluated at
    // all rather than evaluated and thrown away.
    EXPECT_EQ(2u, sources[1]->streams.size());
    EXPECT_TRUE(sources[2]->streams.empty());
}

// The layer weight decides whether a source is asked, the input weight what it is told. Source 0
// is asked with 0 x 0.8 = 0, source 1 with 0.5 x 0.8 = 0.4, and source 2 is not asked although its
// input weight is 1.
TEST_F(AnimationLayerMixerPlayableTests, EventsFollowTheLayerWeightNotTheInputWeight)
{
    std::vector<LayerSource*> sources;
    AnimationLayerMixerPlayable* mixer = MixerOf(sources, 3);
    mixer->SetInputWeight(0, 0.0f);
    // Has to follow SetInputWeight, which would otherwise overwrite the layer weight and make the
    // two equal again.
    mixer->SetLayerWeight(0, 1.0f); // input weight 0, layer weight 1
    mixer->SetInputWeight(1, 0.5f);
    mixer->SetLayerWeight(2, 0.0f); // input weight 1, layer weight 0
    dynamic_array<ClipEventWindow> events(kMemTempAlloc);
    mixer->CollectAnimationEvents(events, 0.8f);
    EXPECT_EQ(std::vector<float>{ 0.0f }, sources[0]->eventWeights);
    EXPECT_EQ(std::vector<float>{ 0.4f }, sources[1]->eventWeights);
    EXPECT_TRUE(sources[2]->eventWeights.empty());
}

// The table shows the rules of the layer mask. Floats stay writable whatever the skeleton mask
// says. An entry counts as soon as its weight is above 0, so 0.5 admits path B in full. A position
// of no path is admitted when some entry has weight, and masked out when all entries are 0. A mask
// without entries restricts nothing.
TEST_F(AnimationLayerMixerPlayableTests, SkeletonMasksDecideWhatALayerWritesAndWhetherItMovesTheRoot)
{
    const orvane::SkeletonMaskElement zero[] = { { kPathA, 0.0f }, { kPathB, 0.0f } };
    const orvane::SkeletonMaskElement onlyA[] = { { kPathA, 1.0f } };
    const orvane::SkeletonMaskElement onlyB[] = { { kPathB, 0.5f } };
    const struct
    {
        const char* name;
        const orvane::SkeletonMaskElement* elements;
        uint32_t count;
        bool human;
        std::vector<bool> mask; // float, int, position A, rotation A, scale A, position B, position of no path
        // Expected for layer 1 only. A generic avatar's layer keeps root motion if its mask admits
        // the root-motion node; the human with the same mask loses it.
        bool rootMotion;
    } cases[] = {
        { "zero weights mask every non-float value", zero, 2, false, { true, false, false, false, false, false, false }, false },
        { "path A", onlyA, 1, false, { true, true, true, true, true, false, true }, false },
        { "path B keeps the root-motion node", onlyB, 1, false, { true, false, false, false, false, true, true }, true },
        { "a human's masked layer gives no root motion", onlyB, 1, true, { true, false, false, false, false, true, true }, false },
        { "no entries: no mask", onlyA, 0, true, { true, true, true, true, true, true, true }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The context keeps pointing to the old avatar until MakeAvatar sets the new one. The last
        // round's avatar is left to TearDown.
        orvane::DestroyAvatarConstant(m_Avatar, m_Heap);
        MakeAvatar(c.human);
        std::vector<LayerSource*> sources;
        AnimationLayerMixerPlayable* mixer = MixerOf(sources, 2);
        // Zero-filled, so the case with a count of 0 copies nothing and still hands over a valid
        // array.
        orvane::SkeletonMaskElement copy[2] = {};
        std::copy(c.elements, c.elements + c.count, copy);
        orvane::SkeletonMask* mask = orvane::CreateSkeletonMask(c.count, copy, m_Heap);
        // Both layers get the same mask, so the different root-motion answers below come from the
        // layer's position alone.
        mixer->SetLayerMasks(0, orvane::HumanPoseFullMask(), mask);
        mixer->SetLayerMasks(1, orvane::HumanPoseFullMask(), mask);
        orvane::DestroySkeletonMask(mask, m_Heap); // the layers keep copies
        mixer->Allocate(m_Context);
        const orvane::ValueArrayMask& layerMask = *mixer->GetLayerMask(1);
        // Same order as the mask column of the table. Only the positions have more than one index
        // here.
        const bool entries[] = { layerMask.m_FloatValues[0],    layerMask.m_IntValues[0],      layerMask.m_PositionValues[0], layerMask.m_QuaternionValues[0],
                                 layerMask.m_ScaleValues[0], layerMask.m_PositionValues[1], layerMask.m_PositionValues[2] };
        EXPECT_EQ(c.mask, std::vector<bool>(entries, entries + 7));
        EXPECT_TRUE(mixer->GetLayerRootMotion(0)) << "layer 0 always";
        EXPECT_EQ(c.rootMotion, mixer->GetLayerRootMotion(1));
    }
}

TEST_F(AnimationLayerMixerPlayableTests, LayersFollowTheInputCount)
{
    AnimationPlayable* root = Make();
    AnimationLayerMixerPlayable* mixer = Make<AnimationLayerMixerPlayable>();
    ASSERT_TRUE(PlayableGraph::Connect(mixer, 0, root, -1));
    mixer->Allocate(m_Context);
    // Clears the mark left by the wiring above, so that finding it set again later proves the
    // layer change travelled up to the output.
    root->SetSubtreeChanged(false);
    // The qualified call bypasses the mixer's override, so the inputs grow while the layers do not
    // hear of it.
    mixer->Playable::SetInputCount(3);
    EXPECT_EQ(0u, mixer->GetLayerCount()) << "not yet told";
    // Index 5 is past the three inputs: the setter first grows the layers to 3 and then drops the
    // write, which is why the flags checked below are still 0.
    mixer->SetLayerAdditive(5, true);
    ASSERT_EQ(3u, mixer->GetLayerCount());
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(0, mixer->GetLayer(i)->additive);
        EXPECT_EQ(0.0f, mixer->GetLayerWeight(i));
        EXPECT_EQ(nullptr, mixer->GetLayer(i)->skeletonMask);
    }
    EXPECT_TRUE(mixer->NeedsAllocation());
    EXPECT_TRUE(root->IsSubtreeChanged());
    // Goes through the override this time, so the layers shrink together with the inputs and no
    // setter is needed.
    mixer->SetInputCount(1);
    EXPECT_EQ(1u, mixer->GetLayerCount());
}

class StateMachineMixerTests : public AnimationLayerMixerPlayableTests
{
protected:
    // {current tree, next tree, pose} in mode 2.
    AnimationStateMachineMixerPlayable* Layer()
    {
        AnimationStateMachineMixerPlayable* mixer = Make<AnimationStateMachineMixerPlayable>();
        m_Current = Make();
        m_Next = Make();
        m_Pose = Make<AnimationPosePlayable>();
        // The cast gives the braced list a single element type, without which it could not be
        // deduced. The order of the list fixes the slots: 0, 1 and 2.
        for (AnimationPlayable* input : { m_Current, m_Next, static_cast<AnimationPlayable*>(m_Pose) })
            EXPECT_TRUE(PlayableGraph::Connect(input, 0, mixer, -1));
        return mixer;
    }
    // Lists the sources by slot, so a test can compare the whole order at once instead of slot by
    // slot.
    std::vector<Playable*> Inputs(const Playable& mixer) const
    {
        std::vector<Playable*> inputs;
        for (int32_t i = 0; i < mixer.GetInputCount(); ++i)
            inputs.push_back(mixer.GetInput(i).source);
        return inputs;
    }

    AnimationPlayable* m_Current = nullptr;
    AnimationPlayable* m_Next = nullptr;
    AnimationPosePlayable* m_Pose = nullptr;
};

// Interrupting exchanges slots 0 and 2, giving {pose, next, current}. Completion must then do more
// than exchange 0 and 1: the next tree moves to 0, the old current tree to 1 and the pose back to
// 2.
TEST_F(StateMachineMixerTests, AnInterruptionHoldsThePoseAtInputZeroAndItsCompletionRestoresModeTwo)
{
    AnimationStateMachineMixerPlayable* mixer = Layer();
    EXPECT_EQ(2, mixer->GetMode());
    EXPECT_EQ(m_Pose, mixer->GetActivePlayable());
    mixer->Interrupt(true, true);
    EXPECT_EQ((std::vector<Playable*>{ m_Pose, m_Next, m_Current }), Inputs(*mixer));
    EXPECT_EQ(0.0f, mixer->GetInputWeight(2));
    EXPECT_EQ(0, mixer->GetMode());
    EXPECT_TRUE(m_Pose->GetIKOnFeet());
    // The slot counts as empty although a playable sits at input 0, because that playable is the
    // held pose and not a state's tree.
    EXPECT_TRUE(mixer->IsCurrentSlotEmpty());
    EXPECT_FALSE(mixer->HasInputsChanged());
    EXPECT_EQ(m_Pose, mixer->GetStatePlayable(true));

    mixer->SwapAfterTransition();
    EXPECT_EQ((std::vector<Playable*>{ m_Next, m_Current, m_Pose }), Inputs(*mixer));
    EXPECT_EQ(2, mixer->GetMode());
    EXPECT_FALSE(m_Pose->GetIKOnFeet());
    EXPECT_EQ(0.0f, mixer->GetInputWeight(1));
    EXPECT_EQ(0.0f, mixer->GetInputWeight(2));
    // The reordering must also keep the link from the source's side: the pose still names the
    // mixer as its output.
    EXPECT_EQ(static_cast<Playable*>(mixer), m_Pose->GetOutput(0));
}

// Without an interruption the pose stays at slot 2 and only the two trees change places. The old
// tree, now at slot 1, is left ready for reuse, with its clips at weight 0.
TEST_F(StateMachineMixerTests, ACompletedTransitionSwapsTheStatesAndEmptiesTheOldTree)
{
    AnimationStateMachineMixerPlayable* mixer = Layer();
    // The old tree: two clip inputs and its pose input.
    AnimationClipPlayable* clips[2] = { Make<AnimationClipPlayable>(), Make<AnimationClipPlayable>() };
    for (AnimationClipPlayable* clip : clips)
        ASSERT_TRUE(PlayableGraph::Connect(clip, 0, m_Current, -1));
    // Connected last, so it is input 2 of the old tree, the one expected to end at weight 1.
    ASSERT_TRUE(PlayableGraph::Connect(Make<AnimationPosePlayable>(), 0, m_Current, -1));
    mixer->SwapAfterTransition();
    EXPECT_EQ((std::vector<Playable*>{ m_Next, m_Current, m_Pose }), Inputs(*mixer));
    EXPECT_EQ(2, mixer->GetMode());
    EXPECT_EQ(0.0f, m_Current->GetInputWeight(0));
    EXPECT_EQ(0.0f, m_Current->GetInputWeight(1));
    EXPECT_EQ(1.0f, m_Current->GetInputWeight(2)) << "its pose input";
    EXPECT_EQ(0.0f, mixer->GetInputWeight(1));
    // A mode of -1 is ignored: the mixer stays in mode 2.
    mixer->SetMode(-1);
    EXPECT_EQ(2, mixer->GetMode());
}
} // namespace
