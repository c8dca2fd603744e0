#pragma once
// DSPGraph: the engine's own mixing graph beside the audio kit. Nodes carry audio jobs, connections
// carry signal between node ports with an attenuation, and parameters and attenuations can be
// scheduled sample-accurately against the graph's DSP clock.
//
// Map:
//   command blocks .. CreateCommandBlock, AddCommand, CompleteCommandBlock (main thread)
//   commands ........ ExecuteCommands: the mixing thread, at the start of every mix (DSPGraph.cpp)
//   events .......... ProcessEvents: the main thread, once per frame; node event handlers
//   connections ..... Connect, FindConnection, Disconnect (DSPGraphConnection.cpp)
//   parameters ...... SetParameter, AddKey, the shared key pool (DSPGraphParameters.cpp)
//   mixing .......... BeginMix, ReadMix, the node jobs (DSPGraphMix.cpp)
//
// The main thread and the mixing thread meet only through the command, event and free entry
// queues (lock-free); node jobs run on the job system's workers, each after the nodes feeding it.
// Graphs are made and destroyed by the DSPGraphFactory.

#include "Modules/Audio/Public/csas/DSPGraphTypes.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Threads/SimpleLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class AtomicAudioHandleAllocator;
class AtomicQueue;
struct AtomicNode;

// Command types (payloads in DSPGraphCommands.h).
enum DSPCommandType : uint32_t
{
    kDSPCommandCreateNode = 0,
    kDSPCommandSetParameter = 1,
    kDSPCommandAddParameterKey = 2,
    kDSPCommandUpdateNodeJob = 3,
    kDSPCommandConnect = 6,
    kDSPCommandDisconnect = 7,
    kDSPCommandDisconnectNodes = 8,
    kDSPCommandSetAttenuation = 9,
    kDSPCommandAddAttenuationKey = 10,
    kDSPCommandDestroyNode = 11,
    kDSPCommandAddPort = 12,
    kDSPCommandAddSampleProvider = 13,
    kDSPCommandRemoveSampleProvider = 15,
    kDSPCommandClear = 16,
    kDSPCommandCleanupRequest = 17,
};

enum DSPEventType : uint32_t
{
    kDSPEventUpdateRequestFinished = 4,
    kDSPEventNode = 5,
    kDSPEventCleanupAnswer = 18,
};

// A callback run on the main thread for node events of one key: (user data, node, event data).
typedef void (*DSPNodeEventHandler)(void* userData, AudioHandle node, const void* eventData);
// A callback a node job defers to the end of its block (ReadMix, the output path's thread).
typedef void (*DSPDeferredCallback)(void* data);

class DSPGraph
{
public:
    DSPGraph(AudioHandle ownHandle, AtomicAudioHandleAllocator& handles);
    // Waits for the running mix, executes what is pending, processes the remaining events.
    ~DSPGraph();
    DSPGraph(const DSPGraph&) = delete;
    DSPGraph& operator=(const DSPGraph&) = delete;

    // Rate, block length and flag; one input and one output port of (channels, format) on the
    // root (connections into a root of another shape are removed). Between mixes only.
    void Initialize(int32_t format, int32_t channels, uint32_t bufferFrames, uint32_t sampleRate, int32_t flag);

    // ---- command blocks (main thread) --------------------------------------------------------
    AudioHandle CreateCommandBlock();
    // Appends a command to an open block; the payload (TRELM_MALLOC under kMemTempJobAsync) is
    // freed after execution. False (payload freed) for a block that is not open.
    bool AddCommand(const AudioHandle& block, uint32_t type, void* payload);
    // Sends the block's commands to the mixing side as one batch; the block handle is freed.
    void CompleteCommandBlock(const AudioHandle& block);
    // Queues a cleanup request (17): its answer (18) queues a clear of every node but the root.
    void RequestCleanup();
    // Queues a clear of every node but the root, waits for the running mix and processes the
    // events in clearing mode (update requests released, node events dropped).
    void Dispose();

    // ---- handles the front end names objects by ---------------------------------------------
    AtomicAudioHandleAllocator& GetHandleAllocator() { return m_Handles; }
    AudioHandle GetOwnHandle() const { return m_OwnHandle; }
    AudioHandle GetRootNode() const { return m_RootNode; }
    // An update request (event 4 invokes callback with its handle on the main thread).
    AudioHandle CreateUpdateRequest(void (*callback)(void* userData, AudioHandle request), void* userData);
    // The outcome an update request received; null before its event arrived.
    const void* GetUpdateRequestData(const AudioHandle& request, bool* failed = nullptr) const;
    // Frees the request, its callback and its stored data.
    void DisposeUpdateRequest(const AudioHandle& request);

    // ---- commands (the mixing thread) --------------------------------------------------------
    void ExecuteCommands();

    // ---- events (main thread) ----------------------------------------------------------------
    // clearing: update requests are released and node events dropped (counted and warned).
    void ProcessEvents(bool clearing = false);
    // Handlers of one key are called in the order registered.
    void AddNodeEventHandler(int32_t key, DSPNodeEventHandler handler, void* userData);
    void RemoveNodeEventHandler(int32_t key, DSPNodeEventHandler handler, void* userData);
    // A node job posting an event (any worker): the payload is copied.
    void PostNodeEvent(const AudioHandle& node, int32_t key, const void* data, uint32_t size);

    // ---- mixing (the output path's thread, DSPGraphMix.cpp) ----------------------------------
    // Starts one block: sampleCount = frames x output channels as the output asks.
    void BeginMix(uint32_t sampleCount);
    // Waits for the block and copies it into destination (sampleCount floats), then runs the
    // callbacks node jobs deferred. False (nothing copied) unless sampleCount is the block's.
    bool ReadMix(float* destination, uint32_t sampleCount);
    // A node job: callback(data) after the block, on the thread that reads the mix.
    static void DeferToEndOfBlock(DSPDeferredCallback callback, void* data);

    // ---- state ------------------------------------------------------------------------------
    uint64_t GetDSPClock() const { return m_DSPClock.load(std::memory_order_acquire); }
    uint32_t GetSampleRate() const { return m_SampleRate; }
    uint32_t GetBufferFrames() const { return m_BufferFrames; }
    uint32_t GetFramesThisMix() const { return m_FramesThisMix; }
    int32_t GetOutputChannels() const;
    const float* GetOutputBuffer() const { return m_OutputBuffer; }
    // The mixing side's tables: between mixes, on the mixing thread (and in tests).
    const dynamic_array<DSPNode>& GetNodes() const { return m_Nodes; }
    const dynamic_array<DSPConnection>& GetConnections() const { return m_Connections; }
    const dynamic_array<DSPParameterKey>& GetKeys() const { return m_Keys; }
    const dynamic_array<int32_t>& GetTraversalOrder() const { return m_TraversalOrder; }
    // The node a valid handle names, else null.
    DSPNode* ResolveNode(const AudioHandle& node);
    DSPConnection* ResolveConnection(const AudioHandle& connection);
    // Times each node's job ran (tests count work with them).
    uint32_t GetJobRunCount(int32_t nodeIndex) const;

    // ---- the mixing side's operations (commands call them) ------------------------------------
    void Connect(const AudioHandle& source, int32_t outputPort, const AudioHandle& destination, int32_t inputPort, const AudioHandle& connection);
    int32_t FindConnection(int32_t source, int32_t outputPort, int32_t destination, int32_t inputPort) const;
    void Disconnect(int32_t connection);
    void DestroyNode(int32_t node);
    void SetParameter(DSPParameter& parameter, const float value[4], uint32_t interpolationLength);
    void AddKey(DSPParameter& parameter, uint64_t clock, const float value[4], bool sustain);
    // Releases every key of the parameter.
    void ClearKeys(DSPParameter& parameter);

    // A command as it waits in a block and travels in a batch.
    struct Command;

private:
    friend struct DSPJobContext;
    struct CommandBlock;
    struct NodeEventHandler;
    struct MixJob;

    // Queue entries, recycled through the free entry queue.
    AtomicNode* TakeEntry();
    void ReturnEntry(AtomicNode* node);
    void PostEvent(uint32_t type, void* payload);
    void ExecuteCommand(uint32_t type, void* payload);
    // False when a callback destroyed the graph.
    // Frees queued commands without running them.
    void DiscardCommands();
    bool HandleEvent(const AudioHandle& own, uint32_t type, void* payload, bool clearing, int32_t& ignored);
    void CompleteSingleCommand(uint32_t type);
    bool IsReachable(int32_t from, int32_t to) const;
    int32_t TakeKey();
    void ClearNodes(bool warn);
    void RemoveConnectionsOf(int32_t node, bool inputs, bool outputs);
    // Mixing (DSPGraphMix.cpp).
    void ComputeTraversalOrder();
    void Visit(int32_t node, int32_t& maxFanIn);
    static void ExecuteNodeJob(void* userData);
    void RunNode(DSPNode& node);
    void RunDeferredCallbacks();
    // The mixing thread's wait for its block (also used while no mixing runs).
    void WaitForMix();
    // Another thread's wait for the block in flight, as BeginMix published it.
    void WaitForPublishedMix();

    AudioHandle m_OwnHandle;
    AtomicAudioHandleAllocator& m_Handles;
    AtomicQueue* m_CommandQueue;
    AtomicQueue* m_EventQueue;
    AtomicQueue* m_FreeEntries;

    dynamic_array<DSPNode> m_Nodes{kMemAudio};
    dynamic_array<DSPConnection> m_Connections{kMemAudio};
    dynamic_array<DSPParameterKey> m_Keys{kMemAudio};
    dynamic_array<DSPNodeUpdateRequest> m_UpdateRequests{kMemAudio};
    dynamic_array<CommandBlock*> m_CommandBlocks{kMemAudio};
    dynamic_array<int32_t> m_TraversalOrder{kMemAudio};
    dynamic_array<JobFence> m_FenceScratch{kMemAudio};
    dynamic_array<NodeEventHandler> m_NodeEventHandlers{kMemAudio};
    AudioHandle m_RootNode;

    uint32_t m_SampleRate = 0;
    uint32_t m_BufferFrames = 0;
    int32_t m_Flag = 0;
    std::atomic<uint64_t> m_DSPClock{0};
    uint32_t m_FramesThisMix = 0;
    // The root's fence of the block in flight, for threads other than the mixing one.
    SimpleLock m_PublishedFenceLock;
    JobFence m_PublishedFence;
    float* m_OutputBuffer = nullptr;
    size_t m_OutputBufferSamples = 0;

    // The deferred-work pair: node jobs add to the current one, ReadMix drains the other.
    AtomicQueue* m_DeferredWork[2] = {nullptr, nullptr};
    std::atomic<int32_t> m_CurrentDeferred{0};
    // Mismatch texts already logged by ReadMix.
    struct MismatchText
    {
        int32_t channels;
        uint32_t frames;
        uint32_t sampleCount;
        bool operator==(const MismatchText& other) const = default;
    };
    dynamic_array<MismatchText> m_LoggedMismatches{kMemAudio};
};
