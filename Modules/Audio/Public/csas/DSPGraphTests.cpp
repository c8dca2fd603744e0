// The DSP graph's commands and events: connections with their refusals, parameter keys, the
// cleanup handshake, the factory's table, sample-provider slots, update requests, node events.
#include "Modules/Audio/Public/csas/DSPGraphTestFixture.h"

#include "Modules/Audio/Public/csas/DSPBasicJobs.h"
#include "Modules/Audio/Public/csas/DSPGraphFactory.h"
#include "Modules/Audio/Public/provider/AudioSampleProvider.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

namespace
{
// A node of one output port (and one input port when channelsIn > 0).
AudioHandle MakeNode(DSPCommandBlock& block, int32_t channelsIn, int32_t channelsOut, int32_t format = 2)
{
    const AudioHandle node = block.CreateNode(DSPProbeTestJob());
    if (channelsIn > 0)
        block.AddInputPort(node, channelsIn, format);
    block.AddOutputPort(node, channelsOut, format);
    return node;
}
} // namespace

TEST_F(DSPGraphTest, ConnectRefusesIncompatibleDuplicateAndCyclicConnections)
{
    AudioHandle a, b, mono;
    {
        DSPCommandBlock block(*m_Graph);
        a = MakeNode(block, 2, 2);
        b = MakeNode(block, 2, 2);
        mono = MakeNode(block, 1, 1);
    }
    // Run now, so that a refusal logged below comes from the one connection under test. The live
    // nodes are the root and these three.
    m_Graph->ExecuteCommands();
    ASSERT_EQ(LiveNodeCount(), 4);
    const AudioHandle root = m_Graph->GetRootNode();

    struct Case
    {
        const char* name;
        AudioHandle source;
        AudioHandle destination;
        const char* error; // null: made
    };
    const char* cycle = "Trying to connect two nodes that would result in a DSP cycle, aborting!";
    // The rows build on each other and must keep their order. A to B has to exist for its repeat
    // to be refused and for B to A to close a loop; B to root then makes root to A close the
    // longer loop A, B, root, A.
    const Case cases[] = {
        {"2 channels into 1", a, mono, "Trying to connect incompatible DSP ports together, aborting!\n\nInput: 1 channel, format=2.\nOutput: 2 channels, format=2.\n"},
        {"1 channel into 2", mono, b, "Trying to connect incompatible DSP ports together, aborting!\n\nInput: 2 channels, format=2.\nOutput: 1 channel, format=2.\n"},
        {"A to B", a, b, nullptr},
        {"A to B again", a, b, "Trying to make DSPNode connection that already exists, aborting!"},
        {"B to A", b, a, cycle},
        {"A to A", a, a, cycle},
        {"B to root", b, root, nullptr},
        {"root to A", root, a, cycle},
    };
    int32_t made = 0;
    for (const Case& c : cases)
    {
        AudioHandle connection;
        {
            DSPCommandBlock block(*m_Graph);
            // Connect hands out a handle before the command has run, so a refusal shows after
            // ExecuteCommands: in the log, and in the handle no longer being valid.
            connection = block.Connect(c.source, 0, c.destination, 0);
        }
        m_Graph->ExecuteCommands();
        const std::vector<std::string> log = TakeLog();
        if (c.error == nullptr)
        {
            ++made;
            EXPECT_TRUE(log.empty()) << c.name;
            EXPECT_TRUE(connection.IsValid()) << c.name;
        }
        else
        {
            ASSERT_EQ(log.size(), 1u) << c.name;
            EXPECT_EQ(log[0], c.error) << c.name;
            EXPECT_FALSE(connection.IsValid()) << c.name << ": nothing was made";
        }
        EXPECT_EQ(LiveConnectionCount(), made) << c.name;
    }
}

TEST_F(DSPGraphTest, DisconnectAndDestroyFreeConnectionsAndHandles)
{
    AudioHandle a, b, ab, broot;
    {
        DSPCommandBlock block(*m_Graph);
        a = MakeNode(block, 2, 2);
        b = MakeNode(block, 2, 2);
        ab = block.Connect(a, 0, b, 0);
        broot = block.Connect(b, 0, m_Graph->GetRootNode(), 0);
    }
    Mix();
    EXPECT_EQ(m_Graph->GetTraversalOrder().size(), 3u);
    {
        DSPCommandBlock block(*m_Graph);
        block.DisconnectNodes(a, 0, b, 0);
        // The first command removed the connection, so this one finds none and logs. Commands in a
        // block see the effect of those before them.
        block.DisconnectNodes(a, 0, b, 0);
    }
    m_Graph->ExecuteCommands();
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"DisconnectNodes failed to do disconnection"});
    EXPECT_FALSE(ab.IsValid());
    EXPECT_TRUE(m_Graph->GetTraversalOrder().empty()) << "recomputed at the next mix";
    {
        DSPCommandBlock block(*m_Graph);
        // Destroying b also removes its connection to the root. The second DestroyNode is an
        // error, while Disconnect on the dead connection stays silent, unlike DisconnectNodes
        // above.
        block.DestroyNode(b);
        block.DestroyNode(b);
        block.Disconnect(broot); // gone with b: nothing happens
    }
    m_Graph->ExecuteCommands();
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"Invalid DSP node handle when trying to destroy it"});
    EXPECT_FALSE(broot.IsValid());
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(LiveConnectionCount(), 0);
    // -1 ends a connection list, so the root at index 0 has no input left. The nodes still alive
    // are the root and a.
    EXPECT_EQ(m_Graph->GetNodes()[0].firstInput, -1);
    EXPECT_EQ(LiveNodeCount(), 2);
}

TEST_F(DSPGraphTest, KeysMustBeConsecutiveAndNotInThePast)
{
    AudioHandle node;
    {
        DSPCommandBlock block(*m_Graph);
        node = block.CreateNode(DSPConstantTestJob(), DSPConstantTestJob::kParameters, 1);
        block.AddOutputPort(node, 2, 2);
    }
    Mix();
    Mix();
    const uint64_t now = m_Graph->GetDSPClock();
    ASSERT_EQ(now, 2 * kFrames);
    const char* past = "Scheduling float key for DSP clock in the past";
    const char* order = "Adding non-consecutive change key to parameter, aborting.";
    {
        DSPCommandBlock block(*m_Graph);
        // With the clock at 32: 31 is past and refused, 32 is accepted, as is 42. A second 42 and
        // then 37 are refused for not lying after the last key. 52 is sustained, so its 0 is
        // replaced by 6. The last two fail on the job type and on the index, as the node has one
        // parameter.
        block.AddParameterKey<DSPConstantTestJob>(node, 0, now - 1, 5.0f);
        block.AddParameterKey<DSPConstantTestJob>(node, 0, now, 5.0f);
        block.AddParameterKey<DSPConstantTestJob>(node, 0, now + 10, 6.0f);
        block.AddParameterKey<DSPConstantTestJob>(node, 0, now + 10, 7.0f);
        block.AddParameterKey<DSPConstantTestJob>(node, 0, now + 5, 7.0f);
        block.AddParameterKey<DSPConstantTestJob>(node, 0, now + 20, 0.0f, true);
        block.AddParameterKey<DSPSineJob>(node, 0, now + 30, 1.0f);
        block.AddParameterKey<DSPConstantTestJob>(node, 3, now + 30, 1.0f);
    }
    // ExecuteCommands runs the commands without mixing, so the clock stays at 32 and no key is
    // reached and released before the list is read.
    m_Graph->ExecuteCommands();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{past, order, order, "Using incorrect DSPNode for given IAudioJob implementation.",
                             "DSPNode parameter index 3 out of range (1 parameters)"}));
    const DSPNode* record = Node(node);
    ASSERT_NE(record, nullptr);
    std::vector<std::pair<uint64_t, float>> keys;
    for (int32_t k = record->parameters[0].firstKey; k >= 0; k = m_Graph->GetKeys()[k].next)
        keys.emplace_back(m_Graph->GetKeys()[k].clock, m_Graph->GetKeys()[k].value[0]);
    EXPECT_EQ(keys, (std::vector<std::pair<uint64_t, float>>{{now, 5.0f}, {now + 10, 6.0f}, {now + 20, 6.0f}})) << "a sustained key repeats the last value";

    {
        DSPCommandBlock block(*m_Graph);
        block.SetParameter<DSPConstantTestJob>(node, 0, 3.0f);
    }
    m_Graph->ExecuteCommands();
    EXPECT_EQ(record->parameters[0].firstKey, -1) << "length 0 clears the keys";
    EXPECT_EQ(record->parameters[0].value[0], 3.0f);
    // Counts over the whole pool, so a key unlinked from the parameter but left marked as in use
    // would show.
    int32_t used = 0;
    for (const DSPParameterKey& key : m_Graph->GetKeys())
        used += key.inUse;
    EXPECT_EQ(used, 0) << "released to the pool";
}

TEST_F(DSPGraphTest, KeyPoolGrowsBy128)
{
    AudioHandle node;
    {
        DSPCommandBlock block(*m_Graph);
        node = block.CreateNode(DSPConstantTestJob(), DSPConstantTestJob::kParameters, 1);
        // One key more than a growth step holds: the first 128 fill the pool's first growth and
        // the last one brings it to 256. The clocks rise from 10 to 138, so none is refused.
        for (uint64_t k = 0; k < 129; ++k)
            block.AddParameterKey<DSPConstantTestJob>(node, 0, 10 + k, 1.0f);
    }
    m_Graph->ExecuteCommands();
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(m_Graph->GetKeys().size(), 256u);
}

TEST_F(DSPGraphTest, LeavingPlayModeDestroysEveryNodeButTheRoot)
{
    {
        DSPCommandBlock block(*m_Graph);
        const AudioHandle a = MakeNode(block, 2, 2);
        MakeNode(block, 0, 2);
        block.Connect(a, 0, m_Graph->GetRootNode(), 0);
    }
    m_Graph->ExecuteCommands();
    ASSERT_EQ(LiveNodeCount(), 3);
    // The callback alone destroys nothing. It takes a mix, an event pass on the main thread and a
    // second mix, which is why the count is still 3 after the first mix and drops to 1 after the
    // second.
    GlobalCallbacks::Get().ExitPlayMode().Invoke();
    Mix(); // 17 answered with 18
    EXPECT_EQ(LiveNodeCount(), 3);
    m_Graph->ProcessEvents(); // 18 queues 16
    Mix();
    EXPECT_EQ(LiveNodeCount(), 1);
    EXPECT_EQ(LiveConnectionCount(), 0);
    // The two are a and the node without connections: being unreachable from the root does not
    // spare a node, and the root itself is not counted.
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"Destroyed 2 DSPNodes that were not cleaned up. Memory leak may result."});
    EXPECT_TRUE(m_Graph->GetRootNode().IsValid());
}

TEST_F(DSPGraphTest, AGraphDestroyedWithTheCleanupAnswerStillQueuedFreesTheClearItQueues)
{
    GlobalCallbacks::Get().ExitPlayMode().Invoke();
    Mix(); // 17 answered with 18, not yet processed
    // The tear-down destroys the graph: its event pass queues a clear no one runs, which the
    // leak check at exit holds it to free.
}

TEST_F(DSPGraphTest, DisposeQueuesAClearAndDropsPendingNodeEvents)
{
    AudioHandle probe;
    {
        DSPCommandBlock block(*m_Graph);
        probe = MakeNode(block, 2, 2);
        block.Connect(probe, 0, m_Graph->GetRootNode(), 0);
        block.UpdateJob<DSPProbeTestJob>(probe, int32_t(7));
    }
    int calls = 0;
    m_Graph->AddNodeEventHandler(7, [](void* count, AudioHandle, const void*) { ++*static_cast<int*>(count); }, &calls);
    Mix();
    Mix();
    // The two mixes left two events waiting. This callback drops them and logs how many, without
    // calling the handler.
    GlobalCallbacks::Get().BeforeScriptDomainUnload().Invoke();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"DSPGraph ignored 2 node events while clearing."});
    // The callback itself queued the clear, so one mix is enough here, with no event pass in
    // between as on leaving play mode.
    Mix();
    EXPECT_EQ(LiveNodeCount(), 1);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"Destroyed 1 DSPNodes that were not cleaned up. Memory leak may result."});
}

TEST_F(DSPGraphTest, NodeEventsReachTheirKeysHandlersInOrderOnProcessEvents)
{
    AudioHandle probe;
    {
        DSPCommandBlock block(*m_Graph);
        probe = MakeNode(block, 2, 2);
        block.Connect(probe, 0, m_Graph->GetRootNode(), 0);
        block.UpdateJob<DSPProbeTestJob>(probe, int32_t(3));
    }
    struct Seen
    {
        std::vector<std::string> calls;
    } seen;
    // Handlers of one key run in the order they were added, and an event goes through all of them
    // before the next event. The data is the block's clock, so the two mixes give 0 and 16.
    m_Graph->AddNodeEventHandler(3, [](void* s, AudioHandle, const void* data) {
        static_cast<Seen*>(s)->calls.push_back("first@" + std::to_string(*static_cast<const uint64_t*>(data)));
    }, &seen);
    m_Graph->AddNodeEventHandler(4, [](void* s, AudioHandle, const void*) { static_cast<Seen*>(s)->calls.push_back("other key"); }, &seen);
    m_Graph->AddNodeEventHandler(3, [](void* s, AudioHandle, const void* data) {
        static_cast<Seen*>(s)->calls.push_back("second@" + std::to_string(*static_cast<const uint64_t*>(data)));
    }, &seen);
    Mix();
    Mix();
    EXPECT_TRUE(seen.calls.empty()) << "only on the main thread's processing";
    m_Graph->ProcessEvents();
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"first@0", "second@0", "first@16", "second@16"}));
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(DSPGraphTest, AHandlerMayDestroyTheGraph)
{
    AudioHandle probe;
    {
        DSPCommandBlock block(*m_Graph);
        probe = MakeNode(block, 2, 2);
        block.Connect(probe, 0, m_Graph->GetRootNode(), 0);
        block.UpdateJob<DSPProbeTestJob>(probe, int32_t(1));
    }
    Mix();
    Mix();
    int calls = 0;
    struct Context
    {
        AudioHandle graph;
        int* calls;
    } context{m_Handle, &calls};
    // The first event's handler counts 1 and destroys the graph while ProcessEvents is still on
    // the stack. The destruction processes the remaining event, which counts 2 and calls
    // DestroyGraph again, this time on a handle that no longer leads to a graph.
    m_Graph->AddNodeEventHandler(1, [](void* c, AudioHandle, const void*) {
        ++*static_cast<Context*>(c)->calls;
        DSPGraphFactory::Get().DestroyGraph(static_cast<Context*>(c)->graph);
    }, &context);
    m_Graph->ProcessEvents();
    EXPECT_EQ(calls, 2) << "the destruction processed the second event, whose handler found the graph gone";
    // m_Graph must not be used from here on, so the question goes to the factory by handle. The
    // tear-down's DestroyGraph gets the same stale handle.
    EXPECT_EQ(DSPGraphFactory::Get().GetGraph(m_Handle), nullptr);
}

TEST_F(DSPGraphTest, UpdateRequestsReportTheOutcome)
{
    AudioHandle probe;
    {
        DSPCommandBlock block(*m_Graph);
        probe = MakeNode(block, 2, 2);
    }
    struct Outcome
    {
        DSPGraph* graph;
        std::vector<int> failed;
    } outcome{m_Graph, {}};
    auto callback = [](void* o, AudioHandle request) {
        Outcome& out = *static_cast<Outcome*>(o);
        bool failed = false;
        EXPECT_NE(out.graph->GetUpdateRequestData(request, &failed), nullptr);
        out.failed.push_back(failed ? 1 : 0);
    };
    const AudioHandle good = m_Graph->CreateUpdateRequest(callback, &outcome);
    const AudioHandle bad = m_Graph->CreateUpdateRequest(callback, &outcome);
    {
        DSPCommandBlock block(*m_Graph);
        block.UpdateJob<DSPProbeTestJob>(probe, int32_t(9), good);
        // The probe was made with another job type. Both jobs take an int32_t update, so it is the
        // job type that gives the mismatch away.
        block.UpdateJob<DSPConstantTestJob>(probe, int32_t(9), bad);
    }
    m_Graph->ExecuteCommands();
    m_Graph->ProcessEvents();
    EXPECT_EQ(outcome.failed, (std::vector<int>{0, 1}));
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"DSPNode passed to UpdateAudioJob does not match generic signature of method"});
    // A request outlives its callback and stays until it is disposed of, which the caller does for
    // the failed one as well.
    m_Graph->DisposeUpdateRequest(good);
    EXPECT_FALSE(good.IsValid());
    m_Graph->DisposeUpdateRequest(bad);
}

TEST_F(DSPGraphTest, CommandsOnDestroyedObjectsAreRefusedWithTheirMessages)
{
    AudioHandle node, connection;
    {
        DSPCommandBlock block(*m_Graph);
        node = MakeNode(block, 2, 2);
        connection = block.Connect(node, 0, m_Graph->GetRootNode(), 0);
    }
    m_Graph->ExecuteCommands();
    {
        DSPCommandBlock block(*m_Graph);
        // The connection goes with the node, so both handles are stale for the commands below.
        block.DestroyNode(node);
    }
    m_Graph->ExecuteCommands();
    ASSERT_TRUE(TakeLog().empty());
    {
        DSPCommandBlock block(*m_Graph);
        // Each command fails with a message and does not stop those after it, so eight commands
        // give eight lines in the same order. The node was made without parameters, yet the
        // complaint is about the handle, which is checked first.
        block.SetParameter<DSPProbeTestJob>(node, 0, 1.0f);
        block.AddParameterKey<DSPProbeTestJob>(node, 0, 100, 1.0f);
        block.UpdateJob<DSPProbeTestJob>(node, int32_t(1));
        block.SetAttenuation(connection, 0.5f);
        block.AddAttenuationKey(connection, 100, 0.5f);
        block.AddInputPort(node, 2, 2);
        block.SetSampleProvider(node, 0, 0, 0);
        block.RemoveSampleProvider(node, 0, 0);
    }
    m_Graph->ExecuteCommands();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{
                             "Invalid DSP node handle when updating DSPNode parameter keys",
                             "Invalid DSP node handle when updating DSPNode parameter keys",
                             "Invalid DSP node handle when updating DSPNode job",
                             "Invalid DSP connection handle when updating attenuation",
                             "Invalid DSP connection handle when updating attenuation keys",
                             "Invalid DSP node handle trying to add ports",
                             "Invalid DSP node handle when adding sample provider",
                             "Invalid DSP sample provider handle when trying to destroy it",
                         }));
}

TEST_F(DSPGraphTest, SampleProviderSlotsHoldCountedReferences)
{
    const uint32_t first = AudioSampleProvider::Create(2, kRate);
    const uint32_t second = AudioSampleProvider::Create(2, kRate);
    AudioSampleProvider* held = nullptr;
    // Create leaves one reference with the registry and Acquire adds the test's own, hence 2.
    ASSERT_TRUE(AudioSampleProvider::Acquire(first, held));
    ASSERT_EQ(held->GetRefCount(), 2);
    AudioHandle node;
    // As the sizes below show, {false, 0} gives one slot, {true, 0} an array that starts empty and
    // {true, 2} one that starts with two slots.
    const DSPSampleProviderArrayDescription arrays[] = {{false, 0}, {true, 0}, {true, 2}};
    {
        DSPCommandBlock block(*m_Graph);
        node = block.CreateNode(DSPProbeTestJob(), nullptr, 0, arrays, 3);
    }
    m_Graph->ExecuteCommands();
    const DSPNode* record = Node(node);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->providerArrays.size(), 3u);
    EXPECT_EQ(record->providerArrays[0].size(), 1u);
    EXPECT_EQ(record->providerArrays[1].size(), 0u);
    EXPECT_EQ(record->providerArrays[2].size(), 2u);

    {
        DSPCommandBlock block(*m_Graph);
        // Array 1 in steps: empty, still empty after the refused insert, then [first], then
        // [second, first]. Array 0 has one slot, so index 0 can be set and index 1 can't. An index
        // of -1 appends on insert and clears the array on removal.
        block.RemoveSampleProvider(node, 1, -1);          // empty already: silent
        block.InsertSampleProvider(node, first, 1, 0);    // at the size: refused
        block.InsertSampleProvider(node, first, 1, -1);   // appends
        block.InsertSampleProvider(node, second, 1, 0);   // before it
        block.SetSampleProvider(node, first, 0, 0);
        block.SetSampleProvider(node, first, 0, 1);       // outside: refused
    }
    m_Graph->ExecuteCommands();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Trying to insert provider at index 0 in array of size 0",
                             "Trying to set provider at index 1 in array of size 1"}));
    ASSERT_EQ(record->providerArrays[1].size(), 2u);
    EXPECT_EQ(record->providerArrays[1][0]->GetID(), second);
    EXPECT_EQ(record->providerArrays[1][1], held);
    EXPECT_EQ(record->providerArrays[0][0], held);
    EXPECT_EQ(held->GetRefCount(), 4) << "ours, the registry's and two slots";

    {
        DSPCommandBlock block(*m_Graph);
        // Removing with -1 frees both slots of array 1 and with them one reference to held, 4 to
        // 3. The slot in array 0 keeps its own until the node is destroyed, which brings the count
        // to 2.
        block.RemoveSampleProvider(node, 1, -1);
    }
    m_Graph->ExecuteCommands();
    EXPECT_EQ(record->providerArrays[1].size(), 0u);
    EXPECT_EQ(held->GetRefCount(), 3);
    {
        DSPCommandBlock block(*m_Graph);
        block.DestroyNode(node);
    }
    m_Graph->ExecuteCommands();
    EXPECT_EQ(held->GetRefCount(), 2);
    EXPECT_TRUE(TakeLog().empty());
    SharedObject::Release(held);
    AudioSampleProvider::Remove(first);
    AudioSampleProvider::Remove(second);
}

// Plain TEST without the fixture, since a graph made by SetUp would take a slot and shift the
// payloads checked here.
TEST(DSPGraphFactory, ANewGraphTakesTheLastEmptySlotAndShutdownReportsSurvivors)
{
    TestLogCapture log;
    DSPGraphFactory& factory = DSPGraphFactory::Get();
    const AudioHandle a = factory.CreateGraph(2, 2, 16, 48000, 1);
    const AudioHandle b = factory.CreateGraph(2, 2, 16, 48000, 1);
    const AudioHandle c = factory.CreateGraph(2, 2, 16, 48000, 1);
    EXPECT_EQ(c.GetPayload(), 2);
    factory.DestroyGraph(a);
    factory.DestroyGraph(b);
    EXPECT_FALSE(a.IsValid());
    EXPECT_EQ(factory.GetGraph(a), nullptr);
    // Slots 0 and 1 are empty and 2 is taken by c. The new graph takes 1, the last empty one, and
    // the table stays at three slots.
    const AudioHandle d = factory.CreateGraph(1, 1, 16, 48000, 1);
    EXPECT_EQ(d.GetPayload(), 1);
    EXPECT_EQ(factory.GetSlotCount(), 3);
    EXPECT_EQ(factory.GetGraph(d)->GetOutputChannels(), 1);
    EXPECT_TRUE(log.Errors().empty());
    // The player's object clean-up shuts the factory down.
    GlobalCallbacks::Get().AfterObjectCleanup().Invoke();
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"One or more DSPGraph's still exists on shutdown, destroy all graphs before program shutdown"});
    EXPECT_EQ(DSPGraphFactory::Get().GetSlotCount(), 0) << "the next use makes a new factory";
    // Raised after the shutdown to check that no destroyed graph still answers it.
    GlobalCallbacks::Get().ExitPlayMode().Invoke();
    // Get above made a new factory, which has to be shut down too. It is empty, so the error count
    // stays at 1.
    DSPGraphFactory::Shutdown();
    EXPECT_EQ(log.Errors().size(), 1u);
}
