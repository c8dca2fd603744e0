// Audio playables: the walk over an output's tree (weights, audio ancestors, ports, play states)
// and the release walk the manager runs before the sound system restarts.
#include "Modules/Audio/Public/AudioSourceTestSupport.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/Director/AudioPlayable.h"
#include "Modules/Audio/Public/Director/AudioPlayableOutput.h"
#include "Modules/Audio/Public/Director/AudioPlayableTraversal.h"
#include "Modules/Audio/Public/AudioManagerTestFixture.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <string>
#include <vector>

namespace
{
// An audio playable with a name, noting each release it is asked for.
class TestAudioPlayable : public AudioPlayable
{
public:
    explicit TestAudioPlayable(int32_t kind) : AudioPlayable(kind) {}
    void ReleaseResources(AudioKit::System* system) override
    {
        Releases().push_back(name + (system != nullptr ? "" : " (no system)"));
        // Called last because it may destroy this playable; no member is touched after it returns.
        if (onRelease)
            onRelease();
    }
    // One list shared by all instances, so the notes outlive the playables. It also outlives a
    // test, which is why SetUp clears it.
    static std::vector<std::string>& Releases()
    {
        static std::vector<std::string> releases;
        return releases;
    }

    std::string name;
    // A plain function pointer: only lambdas without captures convert to it, so a callback reaches
    // its data through statics.
    void (*onRelease)() = nullptr;
};

// One visitor call reduced to values. Names replace the pointers, so a recorded list stays
// readable after its playables are gone and compares as a whole.
struct Visit
{
    std::string playable;
    std::string ancestor;
    float weight;
    float chainWeight;
    bool mixed;
    bool playing;
    // Compares the floats exactly. The expected weights allow this because the products only halve
    // a value or multiply by 1: 0.5f * 0.4f is exactly 0.2f.
    bool operator==(const Visit& other) const = default;
};

std::string NameOf(const Playable* playable)
{
    // "-" marks no playable, as for the root's ancestor, and "?" one that is not of the test type.
    const TestAudioPlayable* audio = dynamic_cast<const TestAudioPlayable*>(playable);
    return audio != nullptr ? audio->name : playable == nullptr ? "-" : "?";
}

std::vector<Visit> WalkFrom(Playable* root, int32_t port = -1)
{
    std::vector<Visit> visits;
    AudioPlayableTraversal::Visitor visitor;
    visitor.userData = &visits;
    visitor.preVisit = [](void* user, const AudioPlayableTraversal& frame) {
        // Both play flags are folded into one, so a visit counts as playing only when the two
        // copies agree on true.
        static_cast<std::vector<Visit>*>(user)->push_back(
            {NameOf(frame.playable), NameOf(frame.audioAncestor), frame.weight, frame.chainWeight, frame.mixed, frame.playing && frame.playingTree});
    };
    visitor.postVisit = [](void* user, const AudioPlayableTraversal& frame) {
        // Post visits record the name alone; the zeros and false are fillers that the expected
        // lists repeat.
        static_cast<std::vector<Visit>*>(user)->push_back({"post " + NameOf(frame.playable), "", 0, 0, false, false});
    };
    AudioPlayableTraversal start;
    start.playable = root;
    start.port = port;
    AudioPlayableTraversal::Walk(visitor, start);
    return visits;
}

class AudioPlayableTests : public AudioSourceTest
{
protected:
    void SetUp() override
    {
        AudioSourceTest::SetUp();
        TestAudioPlayable::Releases().clear();
        m_Graph = GetDirectorManager().CreateGraph("audio");
    }
    void TearDown() override
    {
        // The graph is destroyed and pending changes are flushed before the base teardown, so its
        // playables and outputs do not outlive the audio fixture.
        GetDirectorManager().DestroyGraph(m_Graph->GetHandle());
        GetDirectorManager().FlushPendingChanges();
        AudioSourceTest::TearDown();
    }

    TestAudioPlayable* Audio(const char* name)
    {
        TestAudioPlayable* playable = m_Graph->CreatePlayable<TestAudioPlayable>(AudioPlayable::kKindAudio);
        playable->name = name;
        return playable;
    }
    // source feeds target's next input with the weight.
    void Feed(Playable* source, Playable* target, float weight)
    {
        // Target port -1 appends an input, so the weight goes to the last one. A failed assertion
        // returns from this helper only; the test itself runs on.
        ASSERT_TRUE(PlayableGraph::Connect(source, 0, target, -1));
        target->SetInputWeight(target->GetInputCount() - 1, weight);
    }

    PlayableGraph* m_Graph = nullptr;
};
} // namespace

// The plain playable passes weights on: lower gets 0.5 * 0.4 = 0.2. Below an audio playable the
// weight starts afresh, so paused has 0.5, while its chain weight goes on through lower's single
// input: 0.2 * 0.5 = 0.1. Lower counts as mixed because top has two inputs, paused does not
// because lower has one. A paused playable is still visited.
TEST_F(AudioPlayableTests, TheWalkCarriesWeightsAncestorsAndPlayStates)
{
    // top <-0.5- plain <-0.4- lower <-0.5- paused
    //  \<-0.25- side
    TestAudioPlayable* top = Audio("top");
    Playable* plain = m_Graph->CreatePlayable<Playable>(0);
    TestAudioPlayable* lower = Audio("lower");
    TestAudioPlayable* paused = Audio("paused");
    TestAudioPlayable* side = Audio("side");
    Feed(plain, top, 0.5f);
    Feed(side, top, 0.25f);
    Feed(lower, plain, 0.4f);
    Feed(paused, lower, 0.5f);
    paused->Pause();

    EXPECT_EQ(WalkFrom(top), (std::vector<Visit>{
                                 {"top", "-", 1.0f, 1.0f, false, true},
                                 {"lower", "top", 0.2f, 0.2f, true, true},
                                 {"paused", "lower", 0.5f, 0.1f, false, false},
                                 {"post paused", "", 0, 0, false, false},
                                 {"post lower", "", 0, 0, false, false},
                                 {"side", "top", 0.25f, 0.25f, true, true},
                                 {"post side", "", 0, 0, false, false},
                                 {"post top", "", 0, 0, false, false},
                             }))
        << "the plain playable is walked through, not visited";

    // One port: only that input; a port outside the inputs: none, the node still visited.
    EXPECT_EQ(WalkFrom(top, 1).size(), 4u);
    // Inputs are numbered in the order they were fed: plain is 0 and side is 1.
    EXPECT_EQ(WalkFrom(top, 1)[1].playable, "side");
    EXPECT_EQ(WalkFrom(top, 7), (std::vector<Visit>{{"top", "-", 1.0f, 1.0f, false, true}, {"post top", "", 0, 0, false, false}}));
    EXPECT_TRUE(WalkFrom(nullptr).empty());
}

// The walk enters a, then b, and stops at b's input because a is already on the path. Two pre
// visits and two post visits make 4.
TEST_F(AudioPlayableTests, ALoopOfPlayablesIsNotFollowedRound)
{
    TestAudioPlayable* a = Audio("a");
    TestAudioPlayable* b = Audio("b");
    Feed(b, a, 1.0f);
    Feed(a, b, 1.0f);
    EXPECT_EQ(WalkFrom(a).size(), 4u);
}

TEST_F(AudioPlayableTests, AReloadReleasesEveryOwnedGroupOnceAndLogsAFailedRelease)
{
    AudioKit::System* system = m_Audio->GetFMODSystem();
    // The groups under the master before the test adds its own; the list must be the same again
    // after the reload.
    const std::vector<std::string> ownGroups = ChildGroupNames(m_Audio->GetChannelGroup_FMODMaster());
    AudioPlayableOutput* output = m_Graph->CreateOutput<AudioPlayableOutput>("out");
    TestAudioPlayable* mixer = Audio("mixer");
    TestAudioPlayable* first = Audio("first");
    TestAudioPlayable* second = Audio("second");
    Feed(first, mixer, 1.0f);
    Feed(second, mixer, 1.0f);
    ASSERT_TRUE(output->SetSourcePlayable(mixer));
    for (TestAudioPlayable* playable : {first, second})
    {
        ASSERT_EQ(AudioKit::ResultOk, system->CreateChannelGroup(playable->name.c_str(), &playable->m_ChannelGroup));
        playable->m_OwnsChannelGroup = true;
    }
    // Only the two inputs own a group. The mixer owns none, though the walk visits it too.
    EXPECT_EQ(ChildGroupNames(m_Audio->GetChannelGroup_FMODMaster()).size(), ownGroups.size() + 2);
    // The second group is gone already: its release fails (the kit answers a stale handle).
    AudioKit::ChannelGroup stale = second->m_ChannelGroup;
    // Released through a copy of the handle, so the playable still holds its own and still claims
    // ownership. That makes the walk attempt a second release, which must fail.
    ASSERT_EQ(AudioKit::ResultOk, stale.Release());

    TestLogCapture log;
    // The new sample rate followed by the awake call makes the manager restart its sound system,
    // which triggers the release walk.
    m_Audio->SetSampleRate(44100);
    m_Audio->AwakeFromLoad(0);
    ASSERT_NE(m_Audio->GetFMODSystem(), nullptr);
    // Release requests come on the way down, so the mixer precedes its inputs. No name carries "
    // (no system)": the old system was still there during the walk.
    EXPECT_EQ(TestAudioPlayable::Releases(), (std::vector<std::string>{"mixer", "first", "second"}));
    EXPECT_TRUE(output->AreResourcesReleased());
    for (TestAudioPlayable* playable : {first, second})
    {
        // Holds for the failed release as well, since the walk forgets the group whatever the kit
        // answers.
        EXPECT_FALSE(playable->m_OwnsChannelGroup);
        EXPECT_FALSE(bool(playable->m_ChannelGroup));
    }
    EXPECT_EQ(ChildGroupNames(m_Audio->GetChannelGroup_FMODMaster()), ownGroups);
    const std::vector<std::string> errors = log.Errors();
    // One error, from the second group; the first release succeeds and the mixer has nothing to
    // release.
    ASSERT_EQ(errors.size(), 1u);
    // Finding the text at position 0 means the message starts with it. The line number after the
    // bracket is left open.
    EXPECT_EQ(errors[0].rfind("./Modules/Audio/Public/Director/AudioPlayable.cpp(", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(") : Error executing curr->m_ChannelGroup->release() ("), std::string::npos) << errors[0];
}

// The output keeps a handle to its source, which no longer resolves once the playable is
// destroyed. The release then returns before the walk, leaving the flag false.
TEST_F(AudioPlayableTests, AnOutputWhoseSourceWasDestroyedReleasesNothing)
{
    AudioPlayableOutput* output = m_Graph->CreateOutput<AudioPlayableOutput>("out");
    TestAudioPlayable* source = Audio("source");
    ASSERT_TRUE(output->SetSourcePlayable(source));
    m_Graph->DestroyPlayable(source->GetHandle());
    output->ReleaseResources();
    EXPECT_TRUE(TestAudioPlayable::Releases().empty());
    EXPECT_FALSE(output->AreResourcesReleased());
    EXPECT_EQ(output->GetTarget(), 0);
    output->SetReferenceObject(nullptr);
    EXPECT_EQ(output->GetTarget(), 0);
}

// The walk checks the playable's handle after each pre visit. Once doomed is gone it returns
// without looking at the inputs, so below is never asked, and top, which still resolves, finishes
// normally.
TEST_F(AudioPlayableTests, AReleaseThatDestroysItsPlayableEndsItsBranch)
{
    AudioPlayableOutput* output = m_Graph->CreateOutput<AudioPlayableOutput>("out");
    TestAudioPlayable* top = Audio("top");
    TestAudioPlayable* doomed = Audio("doomed");
    TestAudioPlayable* below = Audio("below");
    Feed(doomed, top, 1.0f);
    Feed(below, doomed, 1.0f);
    ASSERT_TRUE(output->SetSourcePlayable(top));
    // Statics, because the callback cannot capture; they are set again before the release uses
    // them.
    static PlayableGraph* s_Graph;
    static PlayableHandle s_Doomed;
    s_Graph = m_Graph;
    s_Doomed = doomed->GetHandle();
    // Destroys the playable inside its own release call, while the walk is still standing on it.
    doomed->onRelease = [] { s_Graph->DestroyPlayableNow(s_Doomed); };
    output->ReleaseResources();
    EXPECT_EQ(TestAudioPlayable::Releases(), (std::vector<std::string>{"top", "doomed"}));
    // The flag tells that the walk ran, not that every playable in the tree was reached.
    EXPECT_TRUE(output->AreResourcesReleased());
}
