// The graph's wiring: connections, remove, loops, groups moving, units played as channels.
#include "Platform/AudioKit/AudioKitDspTypes.h"
#include "Platform/AudioKit/AudioKitTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

using namespace AudioKit;
using namespace AudioKitTest;

namespace
{
// Adds shorthand to the kit fixture. The counters start at -1, so a getter that fails or writes
// nothing cannot pass for a unit with no connections.
class GraphTests : public KitFixture
{
protected:
    Dsp Unit(int32_t type = DspTypeMixer)
    {
        Dsp dsp;
        EXPECT_EQ(m_System->CreateDSPByType(type, &dsp), ResultOk);
        return dsp;
    }
    static int Inputs(Dsp dsp)
    {
        int count = -1;
        EXPECT_EQ(dsp.GetNumInputs(&count), ResultOk);
        return count;
    }
    static int Outputs(Dsp dsp)
    {
        int count = -1;
        EXPECT_EQ(dsp.GetNumOutputs(&count), ResultOk);
        return count;
    }
};

TEST_F(GraphTests, RemoveKeepsTheNeighboursConnected)
{
    Dsp a = Unit(), b = Unit(), c = Unit(), d = Unit();
    // a, b -> c -> d
    ASSERT_EQ(c.AddInput(a, nullptr), ResultOk);
    ASSERT_EQ(c.AddInput(b, nullptr), ResultOk);
    ASSERT_EQ(d.AddInput(c, nullptr), ResultOk);
    // Removing c should join each of its inputs to each of its outputs: two inputs times one
    // output gives d two inputs, a before b as they were added.
    ASSERT_EQ(c.Remove(), ResultOk);
    EXPECT_EQ(Inputs(c), 0);
    EXPECT_EQ(Outputs(c), 0);
    ASSERT_EQ(Inputs(d), 2);
    Dsp first, second;
    ASSERT_EQ(d.GetInput(0, &first, nullptr), ResultOk);
    ASSERT_EQ(d.GetInput(1, &second, nullptr), ResultOk);
    EXPECT_EQ(first, a);
    EXPECT_EQ(second, b);
    // Index 2 is one past the last input.
    EXPECT_EQ(d.GetInput(2, &first, nullptr), ResultInvalidParam);
}

// Covers a loop through several units and the shortest one, a unit feeding itself. The final count
// shows that a refused connection leaves nothing behind.
TEST_F(GraphTests, ConnectionsThatCloseALoopAreRefused)
{
    Dsp a = Unit(), b = Unit(), c = Unit();
    ASSERT_EQ(b.AddInput(a, nullptr), ResultOk);
    ASSERT_EQ(c.AddInput(b, nullptr), ResultOk);
    EXPECT_EQ(a.AddInput(c, nullptr), ResultDspLoop);
    EXPECT_EQ(a.AddInput(a, nullptr), ResultDspLoop);
    EXPECT_EQ(Inputs(a), 0);
}

TEST_F(GraphTests, DisconnectingByDirectionAndByPeer)
{
    Dsp a = Unit(), b = Unit(), c = Unit();
    DspConnection connection;
    ASSERT_EQ(b.AddInput(a, &connection), ResultOk);
    ASSERT_EQ(c.AddInput(b, nullptr), ResultOk);
    float level = 0.0f;
    ASSERT_EQ(connection.GetMix(&level), ResultOk);
    // A connection that nobody has adjusted passes its signal at full level.
    EXPECT_EQ(level, 1.0f);
    Dsp end;
    ASSERT_EQ(connection.GetInputUnit(&end), ResultOk);
    EXPECT_EQ(end, a);
    // Drops the b -> c side only; the a -> b connection must survive it.
    ASSERT_EQ(b.DisconnectAll(false, true), ResultOk);
    EXPECT_EQ(Inputs(b), 1);
    EXPECT_EQ(Inputs(c), 0);
    // Called on the feeding unit, so the match is found among its outputs and not its inputs.
    ASSERT_EQ(a.DisconnectFrom(b), ResultOk);
    EXPECT_EQ(Inputs(b), 0);
    // The handle outlived its connection and must be refused. Both units are still valid, which is
    // why the next call answers that they are not connected and not that a handle is bad.
    EXPECT_EQ(connection.GetMix(&level), ResultInvalidHandle);
    EXPECT_EQ(a.DisconnectFrom(b), ResultDspConnection);
    EXPECT_EQ(connection.SetMix(0.5f), ResultInvalidHandle);
}

TEST_F(GraphTests, MasterHeadFeedsTheOutputAndGroupsFeedTheMaster)
{
    Dsp head, root;
    ASSERT_EQ(m_Master.GetDSPHead(&head), ResultOk);
    // What the master's head feeds is the end of the graph, so root must have no outputs itself.
    ASSERT_EQ(head.GetOutput(0, &root, nullptr), ResultOk);
    EXPECT_EQ(Outputs(root), 0);
    ChannelGroup group;
    ASSERT_EQ(m_System->CreateChannelGroup("child", &group), ResultOk);
    Dsp groupHead;
    ASSERT_EQ(group.GetDSPHead(&groupHead), ResultOk);
    Dsp parent;
    ASSERT_EQ(groupHead.GetOutput(0, &parent, nullptr), ResultOk);
    EXPECT_EQ(parent, head);
    // A unit added to the master sits between its own unit and the output.
    Dsp unit = Unit(DspTypeGain);
    ASSERT_EQ(m_Master.AddDSP(unit, nullptr), ResultOk);
    Dsp below, above;
    ASSERT_EQ(unit.GetInput(0, &below, nullptr), ResultOk);
    ASSERT_EQ(unit.GetOutput(0, &above, nullptr), ResultOk);
    EXPECT_EQ(below, head);
    EXPECT_EQ(above, root);
    // The unit is already the head and has an output, so adding it again would make it feed
    // itself.
    EXPECT_EQ(m_Master.AddDSP(unit, nullptr), ResultDspLoop);
}

TEST_F(GraphTests, AddGroupReparentsAndReleaseHandsChildrenAndChannelsUp)
{
    ChannelGroup a, b, c;
    ASSERT_EQ(m_System->CreateChannelGroup("a", &a), ResultOk);
    ASSERT_EQ(m_System->CreateChannelGroup("b", &b), ResultOk);
    ASSERT_EQ(m_System->CreateChannelGroup("c", &c), ResultOk);
    ASSERT_EQ(a.AddGroup(b), ResultOk);
    ASSERT_EQ(b.AddGroup(c), ResultOk);
    // The parent chain is c, b, a at this point, so a under c would make a group its own ancestor.
    // The master can never be a child, as the next line checks.
    EXPECT_EQ(c.AddGroup(a), ResultInvalidParam); // its own ancestor
    EXPECT_EQ(a.AddGroup(ChannelGroup(m_Master.Id())), ResultInvalidParam);
    int count = 0;
    ASSERT_EQ(m_Master.GetNumGroups(&count), ResultOk);
    // Only a is still directly under the master; b and c were moved below it.
    EXPECT_EQ(count, 1);
    ASSERT_EQ(a.AddGroup(c), ResultOk); // from b to a
    ASSERT_EQ(a.GetNumGroups(&count), ResultOk);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(b.GetNumGroups(&count), ResultOk);
    EXPECT_EQ(count, 0);
    ChannelGroup parent;
    ASSERT_EQ(c.GetParentGroup(&parent), ResultOk);
    EXPECT_EQ(parent, a);
    char name[8] = {};
    ASSERT_EQ(c.GetName(name, sizeof(name)), ResultOk);
    EXPECT_STREQ(name, "c");

    const std::vector<float> sine = Sine(4096);
    Channel channel = Play(MakeSound(sine), true);
    ASSERT_EQ(channel.SetChannelGroup(c), ResultOk);
    // The two volumes differ so that the mix can tell which groups the channel still passes
    // through after c has gone.
    ASSERT_EQ(a.SetVolume(0.5f), ResultOk);
    ASSERT_EQ(c.SetVolume(0.25f), ResultOk);
    ASSERT_EQ(channel.SetPaused(false), ResultOk);
    ASSERT_EQ(c.Release(), ResultOk);
    ChannelGroup now;
    ASSERT_EQ(channel.GetChannelGroup(&now), ResultOk);
    EXPECT_EQ(now, a);
    ASSERT_EQ(a.GetNumChannels(&count), ResultOk);
    EXPECT_EQ(count, 1);
    std::vector<float> out = Mix(kBlock);
    // Only the volume of a may remain: 0.5 times cos(pi/4), about 0.354 of the source. If the
    // released group's 0.25 still applied, the factor would be about 0.088. The cosine is the
    // share that a centred mono sound gives each side.
    for (uint32_t i = 0; i < kBlock; ++i)
        ASSERT_NEAR(out[2 * i], sine[i] * 0.5 * std::cos(M_PI / 4.0), 1e-6) << i;
    EXPECT_EQ(m_Master.Release(), ResultInvalidParam);
}

// Generator callback: it ignores its input and writes the same sine to all channels. The frame
// counter lives in the test and is reached through pluginData; it advances once per frame, not
// once per sample, so the test can read how far the unit was pulled.
Result SineRead(DspState* state, const float*, float* out, uint32_t length, int, int channels)
{
    uint32_t* frame = static_cast<uint32_t*>(state->pluginData);
    for (uint32_t i = 0; i < length; ++i, ++*frame)
        for (int c = 0; c < channels; ++c)
            out[i * channels + c] = float(std::sin(2.0 * M_PI * 440.0 * double(*frame) / kRate));
    return ResultOk;
}

// Moves the same counter that SineRead advances, so the next block starts at the new position.
Result SeekTo(DspState* state, uint32_t position)
{
    *static_cast<uint32_t*>(state->pluginData) = position;
    return ResultOk;
}

TEST_F(GraphTests, UnitPlayedAsAChannelFollowsTheChannelsVolumeAndSeeks)
{
    uint32_t frame = 0;
    DspDescription description;
    std::strcpy(description.name, "generator");
    description.read = SineRead;
    description.setPosition = SeekTo;
    description.userData = &frame;
    Dsp generator;
    ASSERT_EQ(m_System->CreateDSP(&description, &generator), ResultOk);
    Channel channel;
    ASSERT_EQ(m_System->PlayDSP(-1, generator, true, &channel), ResultOk);
    ASSERT_EQ(channel.SetVolume(0.5f), ResultOk);
    ASSERT_EQ(channel.SetPosition(2000, TimeUnitPcm), ResultOk);
    // Checked before any mixing: the seek reaches the unit's callback during the SetPosition call
    // itself.
    EXPECT_EQ(frame, 2000u);
    // Paused: the unit is not pulled.
    Mix(kBlock);
    EXPECT_EQ(frame, 2000u);
    ASSERT_EQ(channel.SetPaused(false), ResultOk);
    std::vector<float> out = Mix(kBlock);
    for (uint32_t i = 0; i < kBlock; ++i)
    {
        // Starts at frame 2000, which shows that neither the seek nor the paused block moved the
        // counter. Both sides carry the full 0.5, without the cosine factor that mono sounds get
        // in the other tests.
        double expected = 0.5 * std::sin(2.0 * M_PI * 440.0 * double(2000 + i) / kRate);
        ASSERT_NEAR(out[2 * i], expected, 1e-6) << i;
        ASSERT_NEAR(out[2 * i + 1], expected, 1e-6) << i;
    }
    char name[32] = {};
    ASSERT_EQ(generator.GetInfo(name, nullptr, nullptr, nullptr, nullptr), ResultOk);
    EXPECT_STREQ(name, "generator");
}

TEST_F(GraphTests, ParametersAreCheckedAndReachTheirUnit)
{
    // Static because the callbacks are plain function pointers, so their lambdas cannot capture a
    // local.
    static float s_Set = 0.0f;
    DspParameterDescription parameters[1];
    parameters[0].min = -1.0f;
    parameters[0].max = 1.0f;
    std::strcpy(parameters[0].name, "depth");
    DspDescription description;
    description.numParameters = 1;
    description.parameters = parameters;
    description.setParameter = [](DspState*, int, float value) {
        s_Set = value;
        return ResultOk;
    };
    description.getParameter = [](DspState*, int, float* value, char* text) {
        *value = s_Set;
        std::strcpy(text, "set");
        return ResultOk;
    };
    Dsp dsp;
    ASSERT_EQ(m_System->CreateDSP(&description, &dsp), ResultOk);
    EXPECT_EQ(dsp.SetParameter(0, 0.5f), ResultOk);
    EXPECT_EQ(s_Set, 0.5f);
    // Infinity lies outside the range too, but must be reported as a bad float, which shows the
    // order of the checks.
    EXPECT_EQ(dsp.SetParameter(0, std::numeric_limits<float>::infinity()), ResultInvalidFloat);
    EXPECT_EQ(dsp.SetParameter(0, 2.0f), ResultInvalidParam);
    EXPECT_EQ(dsp.SetParameter(1, 0.0f), ResultInvalidParam);
    // None of the three refused calls may have reached the callback.
    EXPECT_EQ(s_Set, 0.5f);
    float value = 0.0f;
    char text[8] = {};
    ASSERT_EQ(dsp.GetParameter(0, &value, text, sizeof(text)), ResultOk);
    EXPECT_EQ(value, 0.5f);
    EXPECT_STREQ(text, "set");
    DspParameterDescription info;
    ASSERT_EQ(dsp.GetParameterInfo(0, &info), ResultOk);
    EXPECT_STREQ(info.name, "depth");

    Dsp gain = Unit(DspTypeGain);
    ASSERT_EQ(gain.SetParameter(0, 4.0f), ResultOk);
    // A null text with length 0 is allowed when only the number is wanted.
    ASSERT_EQ(gain.GetParameter(0, &value, nullptr, 0), ResultOk);
    EXPECT_EQ(value, 4.0f);
    // A type the kit does not have is refused, so its caller can say so; 0 is a pass-through.
    Dsp unknown;
    // The values lie just below the type table, just past its last entry at 14, and far outside
    // it.
    for (int32_t type : {-1, 15, 777})
    {
        EXPECT_EQ(m_System->CreateDSPByType(type, &unknown), ResultUnsupported) << type;
        EXPECT_FALSE(unknown) << type;
    }
    ASSERT_EQ(m_System->CreateDSPByType(DspTypeUnknown, &unknown), ResultOk);
    int count = -1;
    ASSERT_EQ(unknown.GetNumParameters(&count), ResultOk);
    EXPECT_EQ(count, 0);
    // DspTypeNone is refused as an argument, not reported as an unsupported type.
    EXPECT_EQ(m_System->CreateDSPByType(DspTypeNone, &unknown), ResultInvalidParam);
}

TEST_F(GraphTests, ChannelUnitsChainAboveTheVoiceAndLeaveWithTheChannel)
{
    const std::vector<float> sine = Sine(4096);
    Channel channel = Play(MakeSound(sine), true);
    Dsp gain = Unit(DspTypeGain);
    ASSERT_EQ(gain.SetParameter(0, 2.0f), ResultOk);
    ASSERT_EQ(channel.AddDSP(gain, nullptr), ResultOk);
    Dsp head;
    ASSERT_EQ(channel.GetDSPHead(&head), ResultOk);
    EXPECT_EQ(head, gain);
    ASSERT_EQ(channel.SetPaused(false), ResultOk);
    std::vector<float> out = Mix(kBlock);
    // The unit's gain of 2 times cos(pi/4) gives about 1.414 of the source, so the gain is applied
    // on top of the channel's own output.
    for (uint32_t i = 0; i < kBlock; ++i)
        ASSERT_NEAR(out[2 * i], 2.0 * sine[i] * std::cos(M_PI / 4.0), 1e-6) << i;
    ASSERT_EQ(channel.Stop(), ResultOk);
    // The unit outlives the channel, out of any chain.
    EXPECT_EQ(Inputs(gain), 0);
    // Both counts are read through the unit's own handle, so they also prove that it is still
    // valid after the channel stopped.
    EXPECT_EQ(Outputs(gain), 0);
}

TEST_F(GraphTests, CreateCallbackRunsInsideAndItsFailureLeavesNoUnit)
{
    static int s_Created;
    s_Created = 0;
    DspDescription description;
    // Fails or succeeds depending on the user data, which proves that pluginData is set before the
    // callback runs.
    description.create = [](DspState* state) {
        ++s_Created;
        return state->pluginData == nullptr ? ResultMemory : ResultOk;
    };
    Dsp dsp;
    // The callback's own code must come back to the caller, with the handle left empty.
    EXPECT_EQ(m_System->CreateDSP(&description, &dsp), ResultMemory);
    EXPECT_FALSE(dsp);
    int token = 0;
    description.userData = &token;
    ASSERT_EQ(m_System->CreateDSP(&description, &dsp), ResultOk);
    // One run per CreateDSP call, counting the one that failed.
    EXPECT_EQ(s_Created, 2);
    ASSERT_EQ(dsp.SetUserData(&token), ResultOk);
    void* data = nullptr;
    ASSERT_EQ(dsp.GetUserData(&data), ResultOk);
    EXPECT_EQ(data, &token);
}
// A parameter count whose copy the kit cannot hold answers the memory code and makes no unit.
TEST_F(GraphTests, AParameterCountTooLargeToCopyAnswersMemory)
{
    static int s_Released;
    s_Released = 0;
    DspParameterDescription parameter;
    DspDescription description;
    // Only one description exists behind this pointer, so the count has to be refused before
    // anything is copied; a copy would read far past it.
    description.parameters = &parameter;
    description.release = [](DspState*) {
        ++s_Released;
        return ResultOk;
    };
    Dsp dsp;
    // The second count is the smallest that no longer fits. Were a description 64 bytes, it would
    // be 67108863 + 1, and 67108864 times 64 is 4294967296, one above UINT32_MAX.
    for (int count : {std::numeric_limits<int>::max(), int(UINT32_MAX / sizeof(DspParameterDescription)) + 1})
    {
        description.numParameters = count;
        EXPECT_EQ(m_System->CreateDSP(&description, &dsp), ResultMemory) << count;
        EXPECT_FALSE(dsp);
    }
    // A block and an update give any retired unit the chance to run its release callback, so a
    // count of zero means that no unit was left behind.
    Mix(kBlock);
    ASSERT_EQ(m_System->Update(), ResultOk);
    EXPECT_EQ(s_Released, 0);
    int count = -1;
    Dsp head;
    ASSERT_EQ(m_Master.GetDSPHead(&head), ResultOk);
    ASSERT_EQ(head.GetNumInputs(&count), ResultOk);
    EXPECT_EQ(count, 0);
}
// A unit whose block is not finite, or whose read fails, is silenced for that block and named
// once from Update; a second channel plays on beside it, sample for sample.
struct Silencing
{
    // One entry per report: the unit's name and the result code given for it.
    std::vector<std::pair<std::string, int32_t>> reports;
};
// Global because the system callback is a plain function and has no capture to carry it.
Silencing g_Silencing;
// For this event data1 is the unit's name and data2 is a result code carried in the pointer's own
// bits, hence the cast through intptr_t. The name is copied into a string, so the test does not
// depend on how long the pointer stays valid. Other events are ignored.
Result RecordSilenced(System*, int32_t type, void* data1, void* data2)
{
    if (type == SystemUnitSilenced)
        g_Silencing.reports.emplace_back(static_cast<const char*>(data1), int32_t(reinterpret_cast<intptr_t>(data2)));
    return ResultOk;
}

TEST_F(GraphTests, AUnitThatFailsIsSilencedAloneAndNamedOnce)
{
    struct Case
    {
        const char* name;
        float written;
        Result returned;
        int32_t reported;
    };
    // The first two cases return ResultOk, so only their samples can give them away. The third
    // writes finite samples, so only its return code can.
    const Case cases[] = {
        {"writes NaN", std::numeric_limits<float>::quiet_NaN(), ResultOk, ResultInvalidFloat},
        {"writes inf", std::numeric_limits<float>::infinity(), ResultOk, ResultInvalidFloat},
        {"fails", 0.25f, ResultUnsupported, ResultUnsupported},
    };
    static float s_Written;
    static Result s_Returned;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start();
        // Emptied for each case, so the single report expected below belongs to that case alone.
        g_Silencing = {};
        ASSERT_EQ(m_System->SetCallback(&RecordSilenced), ResultOk);
        s_Written = c.written;
        s_Returned = c.returned;
        DspDescription description;
        std::snprintf(description.name, sizeof(description.name), "%s", c.name);
        description.read = [](DspState*, const float*, float* out, uint32_t length, int, int outChannels) {
            // Only samples 3, 10, 17 and so on carry the bad value; the rest are a plain 0.5. One
            // bad sample has to silence the whole block, and any 0.5 that slipped through would
            // show up as sound.
            for (size_t i = 0; i < size_t(length) * size_t(outChannels); ++i)
                out[i] = i % 7 == 3 ? s_Written : 0.5f;
            return s_Returned;
        };
        Dsp failing;
        ASSERT_EQ(m_System->CreateDSP(&description, &failing), ResultOk);
        // Four blocks of sound for three blocks of mixing, so neither sound ends during the test.
        // The two frequencies differ, so samples from the wrong sound would not match.
        const std::vector<float> left = Sine(4 * kBlock, 440.0), right = Sine(4 * kBlock, 1000.0);
        Channel heard = Play(MakeSound(left), true), silenced = Play(MakeSound(right), true);
        // Hard left and hard right keep the two channels apart in the output: the left side is
        // compared with its source at full level, and the right side can only hold what the
        // failing unit let through.
        ASSERT_EQ(heard.SetPan(-1.0f), ResultOk);
        ASSERT_EQ(silenced.SetPan(1.0f), ResultOk);
        ASSERT_EQ(silenced.AddDSP(failing, nullptr), ResultOk);
        ASSERT_EQ(heard.SetPaused(false), ResultOk);
        ASSERT_EQ(silenced.SetPaused(false), ResultOk);
        for (uint32_t block = 0; block < 3; ++block)
        {
            const std::vector<float> out = Mix(kBlock);
            for (uint32_t i = 0; i < kBlock; ++i)
            {
                ASSERT_NEAR(out[2 * i], left[block * kBlock + i], 1e-6) << "frame " << block * kBlock + i;
                // Compared exactly, not within a tolerance: a silenced block is true zero, and the
                // channel panned left adds nothing here.
                ASSERT_EQ(out[2 * i + 1], 0.0f) << "frame " << block * kBlock + i;
            }
            // Updated after each block, so a unit reported once per failing block would be seen
            // three times.
            ASSERT_EQ(m_System->Update(), ResultOk);
        }
        // Three silenced blocks, one report.
        ASSERT_EQ(g_Silencing.reports.size(), 1u);
        EXPECT_EQ(g_Silencing.reports[0].first, c.name);
        EXPECT_EQ(g_Silencing.reports[0].second, c.reported);
    }
}
} // namespace
