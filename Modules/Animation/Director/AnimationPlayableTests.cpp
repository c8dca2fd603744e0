/*
 * Checks how animation playables find, feed and notify each other across graphs that mix in
 * playables of other kinds. The tests build small graphs through the fixture's makers, then
 * compare what a recording clip, a logging target or the two pass callbacks observed. The pass
 * callbacks write to one log shared by the whole process, so it is emptied before a test begins.
 * Connections that form a cycle or use a second output port are cleared again at the end of their
 * test.
 */
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Director/AnimationOutputTarget.h"
#include "Modules/Animation/Director/AnimationPlayableRecords.h"
#include "Modules/Animation/Director/AnimationPlayableTestFixture.h"
#include "Modules/Animation/orvane/AnimationNodeState.h"

namespace
{
// Counts the evaluation passes it receives and the event weights handed to it.
class RecordingAnimationPlayable : public AnimationPlayable
{
public:
    using AnimationPlayable::AnimationPlayable;
    // Writes nothing to the stream: a test reads how often the walk arrived here, not what pose
    // came out.
    void ProcessAnimation(const AnimationPlayableBindingContext&, const AnimationPlayableInput&, AnimationPlayableStream&) override { ++poses; }
    // The list of events stays untouched; the incoming weight is what gets compared.
    void CollectAnimationEvents(dynamic_array<ClipEventWindow>&, float weight) override { eventWeights.push_back(weight); }

    int poses = 0;
    std::vector<float> eventWeights;
};

// Turns the calls an output makes on its target into strings, so that a test can compare their
// order as well as their number.
class TestTarget : public AnimationOutputTarget
{
public:
    void AddPlayableOutput(AnimationPlayableOutput&) override { log.push_back("add"); }
    void RemovePlayableOutput(AnimationPlayableOutput&) override { log.push_back("remove"); }
    // The port becomes part of the entry, so a notification for another port would fail the
    // comparison: port 0 gives "changed:0".
    void OnOutputSourceChanged(AnimationPlayableOutput&, int32_t port) override { log.push_back("changed:" + std::to_string(port)); }
    int32_t GetUpdateMode() const override { return updateMode; }
    // The destruction test passes this same number to OnObjectDestroyed; the two must stay equal.
    int32_t GetTargetInstanceID() const override { return 42; }

    // Changed by a test while the target is bound, to see when the output reads it again.
    int32_t updateMode = 0;
    std::vector<std::string> log;
};

// The passes are plain function pointers and carry no object to record into, so their log has to
// be reachable without one. Being a local static, it outlives a single test.
std::vector<std::string>& PassLog()
{
    static std::vector<std::string> log;
    return log;
}
// The number of outputs goes into the entry: one output handed over gives "forward:1".
void ForwardPass(PlayableOutput* const*, size_t count) { PassLog().push_back("forward:" + std::to_string(count)); }
void WritePass(PlayableOutput* const*, size_t count) { PassLog().push_back("write:" + std::to_string(count)); }

class AnimationPlayableTests : public AnimationPlayableFixture
{
protected:
    void SetUp() override
    {
        AnimationPlayableFixture::SetUp();
        // Entries from an earlier test would otherwise lead the log and break the exact
        // comparisons.
        PassLog().clear();
    }
    RecordingAnimationPlayable* Clip() { return Make<RecordingAnimationPlayable>(); }
    AnimationPlayable* Mixer() { return Make(); }
};

TEST_F(AnimationPlayableTests, EffectiveInputsSkipOtherKindsThroughTheConnectionsSourcePort)
{
    // The decoy sits at the script's input 0 and the clip at its input 1. A walk that ignored the
    // connection's source port would end at the decoy.
    AnimationPlayable* mixer = Mixer();
    RecordingAnimationPlayable* decoy = Clip();
    RecordingAnimationPlayable* clip = Clip();
    Playable* script = Script();
    script->ConnectInput(decoy, -1, 0);
    script->ConnectInput(clip, -1, 0);
    // A script playable without inputs: the walk enters it and finds nothing to go on to.
    Playable* empty = Script();
    // Input 0 reads the script playable at its port 1, so it sees the script's input 1.
    ASSERT_TRUE(mixer->ConnectInput(script, -1, 1));
    ASSERT_TRUE(mixer->ConnectInput(empty, -1, 0));
    ASSERT_TRUE(mixer->ConnectInput(clip, -1, 0));

    // Input 0 goes through the script, 1 ends in the empty one and 2 is direct. Inputs 3 and -1
    // lie outside the three connected ones and must give null rather than read past them.
    const struct
    {
        int32_t input;
        AnimationPlayable* expected;
    } cases[] = { { 0, clip }, { 1, nullptr }, { 2, clip }, { 3, nullptr }, { -1, nullptr } };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, mixer->GetEffectiveInput(c.input)) << "input " << c.input;

    AnimationPlayableBindingContext context;
    AnimationPlayableInput input;
    orvane::AnimationNodeState node;
    AnimationPlayableStream stream{ node };
    // The clip feeds inputs 0 and 2, so one pass over the mixer reaches it twice, while the decoy
    // is not reached at all.
    mixer->ProcessAnimation(context, input, stream);
    EXPECT_EQ(2, clip->poses);
    EXPECT_EQ(0, decoy->poses);
    // The port-1 connection was made by hand: drop it before the graph tears down.
    mixer->ClearInput(0);
}

TEST_F(AnimationPlayableTests, ACycleOfOtherKindsEndsBothWalksWithNull)
{
    AnimationPlayable* mixer = Mixer();
    Playable* a = Script();
    Playable* b = Script();
    // Makes b an input of a; the next line makes a an input of b. With neither being an animation
    // playable, a walk without an end condition would circle between them for good.
    ASSERT_TRUE(PlayableGraph::Connect(b, 0, a, -1));
    ASSERT_TRUE(b->ConnectInput(a, -1, 0));
    ASSERT_TRUE(mixer->ConnectInput(a, -1, 0));
    EXPECT_EQ(nullptr, mixer->GetEffectiveInput(0));

    // The output does its own walk from its source, so the same cycle is tried a second time from
    // there.
    m_Output->SetSourcePlayable(a);
    EXPECT_EQ(nullptr, m_Output->GetEffectiveSource());
    // Opens the cycle before the fixture takes the graph down.
    b->ClearInput(0);
    mixer->ClearInput(0);
}

TEST_F(AnimationPlayableTests, TheOutputsEffectiveSourceSkipsOtherKinds)
{
    AnimationPlayable* mixer = Mixer();
    Playable* script = Script();
    // The mixer lies one step below the script, so a source of either kind should lead to the same
    // mixer.
    ASSERT_TRUE(PlayableGraph::Connect(mixer, 0, script, -1));
    // Covers a source that is an animation playable itself, one that leads to it, one that leads
    // nowhere, and no source at all.
    const struct
    {
        Playable* source;
        AnimationPlayable* expected;
    } cases[] = { { mixer, mixer }, { script, mixer }, { Script(), nullptr }, { nullptr, nullptr } };
    for (const auto& c : cases)
    {
        m_Output->SetSourcePlayable(c.source);
        EXPECT_EQ(c.expected, m_Output->GetEffectiveSource());
    }
    // A new connection below the source reaches the output at the director's next sync.
    m_Output->SetSourcePlayable(script);
    // The output's source stays the script and just what lies below it goes away, so
    // SetSourcePlayable is not there to refresh the result.
    script->DisconnectInput(0);
    m_Output->OnConnectionsChanged();
    EXPECT_EQ(nullptr, m_Output->GetEffectiveSource());
}

// Expected weights are the input weight times the caller's: 0.5 * 0.8 = 0.4 for the first clip and
// 0.25 * 0.8 = 0.2 for the second. Both input weights are powers of two, so the float products are
// exact and may be compared with ==.
TEST_F(AnimationPlayableTests, EventsReachEachInputAtItsWeightTimesTheCallers)
{
    AnimationPlayable* mixer = Mixer();
    RecordingAnimationPlayable* first = Clip();
    RecordingAnimationPlayable* second = Clip();
    ASSERT_TRUE(PlayableGraph::Connect(first, 0, mixer, -1));
    ASSERT_TRUE(PlayableGraph::Connect(second, 0, mixer, -1));
    mixer->SetInputWeight(0, 0.5f);
    mixer->SetInputWeight(1, 0.25f);
    dynamic_array<ClipEventWindow> events(kMemTempAlloc);
    mixer->CollectAnimationEvents(events, 0.8f);
    EXPECT_EQ(std::vector<float>{ 0.4f }, first->eventWeights);
    EXPECT_EQ(std::vector<float>{ 0.2f }, second->eventWeights);
}

TEST_F(AnimationPlayableTests, ConnectingMarksInputsChangedAndCaptureClearsIt)
{
    AnimationPlayable* mixer = Mixer();
    EXPECT_FALSE(mixer->HasInputsChanged());
    // Asks for input 3 on a mixer that has none. The refused connection must leave the change mark
    // alone, as the next check shows.
    EXPECT_FALSE(mixer->ConnectInput(Clip(), 3, 0)) << "no such port";
    EXPECT_FALSE(mixer->HasInputsChanged());
    ASSERT_TRUE(PlayableGraph::Connect(Clip(), 0, mixer, -1));
    EXPECT_TRUE(mixer->HasInputsChanged());
    // A null stream is enough here, since the change mark has to clear even when there is no pose
    // to capture.
    mixer->CaptureOutput(AnimationPlayableBindingContext(), nullptr);
    EXPECT_FALSE(mixer->HasInputsChanged());

    // Sets the request first, so that the check after Allocate proves the request was consumed and
    // not merely absent.
    mixer->MarkForReallocation();
    mixer->Allocate(AnimationPlayableBindingContext());
    EXPECT_TRUE(mixer->IsAllocated());
    EXPECT_FALSE(mixer->NeedsAllocation());
    mixer->Deallocate();
    EXPECT_FALSE(mixer->IsAllocated());
}

TEST_F(AnimationPlayableTests, TheOutputRegistersWithItsTargetAndDropsItWhenDestroyed)
{
    TestTarget target;
    AnimationPlayable* mixer = Mixer();
    m_Output->SetTarget(&target);
    m_Output->SetSourcePlayable(mixer);
    m_Output->OnConnectionsChanged();
    // The target reports ID 42, so the destruction of object 7 must not detach it.
    m_Output->OnObjectDestroyed(7);
    EXPECT_EQ(&target, m_Output->GetTarget()) << "another object";
    m_Output->OnObjectDestroyed(42);
    EXPECT_EQ(nullptr, m_Output->GetTarget());
    // Compared as one sequence: an extra, missing or reordered call fails. The last "remove" shows
    // that the output also unregisters from a target it drops because of destruction.
    EXPECT_EQ((std::vector<std::string>{ "add", "remove", "add", "changed:0", "remove" }), target.log);
    // Losing the target leaves the source in place.
    EXPECT_EQ(mixer, m_Output->GetEffectiveSource());

    // A second target with an empty log separates the OnDestroy path from the destruction notice
    // tested above.
    TestTarget other;
    m_Output->SetTarget(&other);
    m_Output->OnDestroy();
    EXPECT_EQ(nullptr, m_Output->GetTarget());
    EXPECT_EQ((std::vector<std::string>{ "add", "remove" }), other.log);
}

TEST_F(AnimationPlayableTests, TheTargetsUpdateModePicksTheStagesAtTheNextTopologyChange)
{
    // Has to come before the frames below, whose log entries come from these two functions.
    AnimationPlayableOutput::SetUpdatePasses(&ForwardPass, &WritePass);
    TestTarget target;
    m_Output->SetTarget(&target);
    m_Output->SetSourcePlayable(Mixer());
    m_Graph->Play();
    RunFrame();
    EXPECT_EQ((std::vector<std::string>{ "forward:1", "write:1" }), PassLog()) << "the animation rows";

    PassLog().clear();
    // Changes the mode behind the output's back. With no topology change, the next frame must
    // still run the passes as before.
    target.updateMode = AnimationOutputTarget::kUpdateModePhysics;
    RunFrame();
    EXPECT_EQ((std::vector<std::string>{ "forward:1", "write:1" }), PassLog()) << "not rebuilt yet";

    PassLog().clear();
    // The new connection is the topology change that makes the output take up the mode set above.
    ASSERT_TRUE(PlayableGraph::Connect(Clip(), 0, m_Output->GetEffectiveSource(), -1));
    RunFrame();
    // The log now spans the frame and both stage callbacks. Passes still registered under the
    // former mode as well would add a second pair of entries.
    GetDirectorManager().RunStageCallbacks(0);
    GetDirectorManager().RunStageCallbacks(1);
    EXPECT_EQ((std::vector<std::string>{ "forward:1", "write:1" }), PassLog()) << "the physics rows only";
    // The target lives on this function's stack while the output belongs to the fixture, so the
    // output must let go before the function returns.
    m_Output->SetTarget(nullptr);
}
} // namespace
