#pragma once
// The kit's records. Each record has a main side (what calls set and read, under the system's
// lock) and a mix side (touched only by the mixer thread, or by whoever holds the mixer when no
// thread runs). Calls change the main side and queue a Command; the mixer applies the commands
// at the start of each block. Records that calls release are freed once the mixer has applied
// the batch that let them go (the epochs below), never while it may still read them.
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/AudioKitDecoder.h"
#include "Platform/AudioKit/AudioKitResampler.h"
#include "Platform/AudioKit/AudioKitStreams.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

namespace AudioKit
{
class Output;

// ---- kit memory (through the hooks) -------------------------------------------------------
void* KitAllocate(size_t size, uint32_t memoryType);
void KitFree(void* block, uint32_t memoryType);
bool KitSystemsExist();
void KitSystemCountChanged(int delta);

template <class T>
struct KitAllocator
{
    using value_type = T;
    KitAllocator() = default;
    template <class U>
    KitAllocator(const KitAllocator<U>&) {}
    T* allocate(size_t count)
    {
        void* block = KitAllocate(count * sizeof(T), MemoryOther);
        if (block == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) { KitFree(block, MemoryOther); }
    template <class U>
    bool operator==(const KitAllocator<U>&) const { return true; }
};
template <class T>
using KitVector = std::vector<T, KitAllocator<T>>;

template <class T, class... Args>
T* KitNew(Args&&... args)
{
    void* block = KitAllocate(sizeof(T), MemoryOther);
    return block != nullptr ? new (block) T(static_cast<Args&&>(args)...) : nullptr;
}
template <class T>
void KitDelete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    KitFree(object, MemoryOther);
}

FileHooks StdioFileHooks();

// ---- records ---------------------------------------------------------------------------------
struct GroupRecord;
struct ChannelRecord;
struct ConnectionRecord;
struct SoundRecord;
struct EffectState;

enum class NodeKind : uint8_t
{
    Unit,         // a DSP from a description or a built-in type
    GroupUnit,    // a group's own summing unit
    ChannelHead,  // a channel's voice
    Output        // the root the master group feeds
};

struct NodeMix
{
    bool bypass = false;
    bool active = true;
};

struct NodeRecord
{
    uint32_t index = 0, generation = 0;
    NodeKind kind = NodeKind::Unit;
    int32_t type = 0; // built-in type, 0 for a description's unit
    DspDescription description;
    KitVector<DspParameterDescription> parameters;
    KitVector<float> parameterValues; // built-in units' parameters
    DspState state;
    void* userData = nullptr;
    NodeMix params;
    KitVector<ConnectionRecord*> inputs, outputs; // main side, in connection order
    GroupRecord* group = nullptr;     // GroupUnit
    ChannelRecord* channel = nullptr; // ChannelHead, and a unit added to a channel's chain
    bool released = false;

    // Mix side.
    NodeMix mix;
    ConnectionRecord* firstInput = nullptr;
    ConnectionRecord* firstOutput = nullptr;
    uint32_t outputCount = 0;
    uint64_t stamp = 0;  // the block whose output the buffer holds
    // A voice with one way out renders straight into a group's buffer: the group's buffer
    // holds such voices from this block on (directStamp), and the voice's head has no buffer of
    // its own this block (renderedDirect).
    uint64_t directStamp = 0;
    uint64_t renderedDirect = 0;
    // The last block the buffer held nothing but +0 for, over its first silentFrames frames;
    // only the clearing of a silent block, or a unit's read found to write nothing but +0,
    // sets them, and a block that writes the buffer otherwise leaves them behind.
    uint64_t silentStamp = 0;
    uint32_t silentFrames = 0;
    float* buffer = nullptr; // block length x output channels
    float state1[8] = {};    // built-in units' per-channel filter state
    EffectState* effect = nullptr; // a built-in effect's state (AudioKitEffects.h), made with the unit
    // A block the unit failed (its read's result, or ResultInvalidFloat for a non-finite
    // sample) was silenced: the mixer stores the first such result (atomic_ref), Update
    // reports it once through the system callback.
    int32_t fault = 0;
    bool faultReported = false; // main side, under the lock
};

struct ConnectionRecord
{
    uint32_t index = 0, generation = 0;
    NodeRecord* input = nullptr;
    NodeRecord* output = nullptr;
    float level = 1.0f;
    // Mix side: the output node's input list and the input node's output list.
    float mixLevel = 1.0f;
    ConnectionRecord* nextInput = nullptr;
    ConnectionRecord* previousInput = nullptr;
    ConnectionRecord* nextOutput = nullptr;
    ConnectionRecord* previousOutput = nullptr;
    bool linked = false;
};

struct GroupMix
{
    GroupRecord* parent = nullptr;
    float volume = 1.0f;
    float pitch = 1.0f;
    float audibility = 1.0f;
    bool mute = false;
};

struct GroupRecord
{
    uint32_t index = 0, generation = 0;
    char name[64] = {};
    GroupMix params;
    KitVector<GroupRecord*> children;
    int channelCount = 0;
    NodeRecord* unit = nullptr;  // sums the channels and child groups
    NodeRecord* head = nullptr;  // the top of its chain (the unit, or the last unit added)
    bool isMaster = false;

    // Mix side, with the effective values of this block (products up to the master).
    GroupMix mix;
    uint64_t stamp = 0;
    float effectiveVolume = 1.0f, effectivePitch = 1.0f, effectiveAudibility = 1.0f;
};

struct SoundRecord
{
    uint32_t index = 0, generation = 0;
    float* samples = nullptr; // frames x channels
    bool ownsSamples = true;
    uint32_t frames = 0;
    int channels = 1;
    float frequency = 48000.0f;
    int priority = 128;
    uint32_t mode = 0;
    uint32_t loopStart = 0, loopEnd = 0; // frames, inclusive
    int32_t type = 0;
    void* userData = nullptr;

    // Non-blocking opens start loading; the loader fills in the rest.
    OpenState openState = OpenStateReady;
    Result openResult = ResultOk;
    bool releasing = false;
    // Streams and compressed samples: no samples; each channel decodes a voice from the source.
    bool decodes = false;
    bool stream = false; // one channel at a time
    SoundSource source;
    uint8_t* keptBytes = nullptr; // a copy of the bytes the source reads (kit memory)
    uint32_t decodeFrames = 16384;
    int liveVoices = 0;
    DecodeVoice* lastVoice = nullptr; // a stream's current voice (open state, buffering)
    Result streamError = ResultOk;    // a stream's last read failure
};

struct ChannelParams
{
    float frequency = 48000.0f;
    float volume = 1.0f;
    float pan = 0.0f;
    float panLevel = 1.0f;
    bool mute = false;
    int priority = 128;
    uint32_t mode = Mode2D | ModeLoopOff;
    Vector3 position, velocity;
    float minDistance = 1.0f, maxDistance = 10000.0f;
    float spread = 0.0f;
    GroupRecord* group = nullptr;
    // A unit played at a frequency other than the output rate: its converter's feed (the slot's).
    float* unitFeed = nullptr;
};

// The state word the mixer publishes for a channel: the generation of the play it describes in
// the high half, flags in the low half.
enum ChannelStateBits : uint64_t
{
    ChannelStateEnded = 0x1,
    ChannelStateVirtual = 0x2,
    ChannelStatePausedByClock = 0x4
};

struct VoiceCursor
{
    int64_t frame = 0;
    uint32_t fraction = 0;
};

struct ChannelRecord
{
    uint32_t index = 0;
    uint32_t generation = 0; // 0: free
    bool ending = false;     // its end callback is running
    void* userData = nullptr;
    ChannelCallback callback = nullptr;
    SoundRecord* sound = nullptr;
    DecodeVoice* voice = nullptr; // a stream's or compressed sample's decoding
    NodeRecord* source = nullptr; // PlayDSP: the unit it plays
    NodeRecord* head = nullptr;   // its voice node
    KitVector<NodeRecord*> chain; // units added on top, in order
    ConnectionRecord* groupConnection = nullptr; // top of the chain into the group's unit
    int resamplerChannels = 0; // a sound's channel count, counted towards the converters made
    // The converter feed of a unit played at another rate: made the first time this slot needs
    // one, kept for the slot until the system closes.
    float* unitFeed = nullptr;
    ChannelParams params;
    bool paused = false;
    uint64_t delays[DelayTypeCount] = {};
    uint64_t serial = 0;
    ReverbChannelProperties reverb;

    // Mix side.
    ChannelParams mixParams;
    bool mixPaused = false;
    uint64_t mixDelays[DelayTypeCount] = {};
    bool mixActive = false;
    bool mixVirtual = false;
    bool mixPausedByClock = false;
    uint32_t mixActiveSlot = 0; // its place in the mixer's active list
    uint32_t mixGeneration = 0;
    SoundRecord* mixSound = nullptr;
    DecodeVoice* mixVoice = nullptr;
    NodeRecord* mixHead = nullptr;
    uint64_t mixSerial = 0;
    VoiceCursor cursor;
    // A real voice that resamples borrows a converter from the mixer's pool; the tape feeds it
    // from feedFrame (a sound frame, or the ring's count for a decoded voice) on, ahead of the
    // cursor by the converter's delay.
    VoiceResampler* mixResampler = nullptr;
    int64_t feedFrame = 0;
    bool feedBackwards = false;
    bool mixStartPending = true; // the first mixed frame decides a backwards start
    float mixGains[8] = {};      // this block's gain per output channel (real voices)
    uint32_t mixFrom = 0, mixTo = 0; // this block's frames of sound (DSP channels)
    // A unit channel at another rate: its step this block (1: as it is), and its converter's
    // feed, the unit's frames pulled ahead of the converter (filled before the first frame out).
    double mixUnitStep = 1.0;
    uint32_t unitFeedFrames = 0;
    bool unitFeedPrimed = false;

    // Published by the mixer.
    std::atomic<uint64_t> state{0};
    std::atomic<uint64_t> position{0}; // generation << 40 | frame
};

struct ReverbRecord
{
    uint32_t index = 0, generation = 0;
    bool active = true;
    Vector3 position;
    float minDistance = 1.0f, maxDistance = 10000.0f;
    ReverbProperties properties;
};

// A recorder of a registered output plug-in: its settings only (the output never switches to
// the plug-in).
struct RecorderRecord
{
    uint32_t index = 0, generation = 0;
    uint32_t plugin = 0;
    int32_t first = 0, second = 0;
};

struct ListenerParams
{
    Vector3 position, velocity;
    Vector3 forward{0.0f, 0.0f, 1.0f};
    Vector3 up{0.0f, 1.0f, 0.0f};
    float rolloffScale = 1.0f;
};

// Adds one frame, interpolated between frames a and b at a 32-bit fraction, times the gains
// from each of its channels to each output channel.
inline void AddInterpolated(const float* a, const float* b, uint32_t fraction, int channels, const float gains[8][8],
                            int outputChannels, float* out)
{
    const float t = float(double(fraction) * (1.0 / 4294967296.0));
    for (int k = 0; k < channels; ++k)
    {
        const float sample = fraction == 0 ? a[k] : a[k] + (b[k] - a[k]) * t;
        for (int c = 0; c < outputChannels; ++c)
            out[c] += sample * gains[k][c];
    }
}

// ---- handle tables --------------------------------------------------------------------------
template <class Record>
struct SlotTable
{
    struct Slot
    {
        Record* record = nullptr;
        uint32_t generation = 0;
    };
    KitVector<Slot> slots;
    KitVector<uint32_t> freeSlots;

    HandleId Add(SystemState* system, Record* record)
    {
        uint32_t index;
        if (!freeSlots.empty())
        {
            index = freeSlots.back();
            freeSlots.pop_back();
        }
        else
        {
            index = uint32_t(slots.size());
            slots.push_back({});
        }
        slots[index] = {record, record->generation};
        record->index = index;
        return {system, index, record->generation};
    }
    Record* Find(const HandleId& id) const
    {
        if (id.generation == 0 || id.index >= slots.size())
            return nullptr;
        const Slot& slot = slots[id.index];
        return slot.generation == id.generation ? slot.record : nullptr;
    }
    void Remove(Record* record)
    {
        slots[record->index] = {};
        freeSlots.push_back(record->index);
    }
    template <class Fn>
    void ForEach(Fn fn) const
    {
        for (const Slot& slot : slots)
            if (slot.record != nullptr)
                fn(slot.record);
    }
};

// ---- commands -------------------------------------------------------------------------------
enum class CommandKind : uint8_t
{
    ChannelStart,
    ChannelStop,
    ChannelParams,
    ChannelPaused,
    ChannelDelay,
    ChannelPosition,
    ChannelVoice,
    GroupParams,
    NodeParams,
    Connect,
    Disconnect,
    ConnectionLevel,
    Listener,
    ResamplerAdd
};

struct ChannelStartData
{
    ChannelRecord* channel;
    uint32_t generation;
    SoundRecord* sound;
    DecodeVoice* voice;
    NodeRecord* head;
    uint64_t serial;
    int64_t frame;
    bool paused;
};

struct Command
{
    Command() : start{} {}
    explicit Command(CommandKind k) : kind(k), start{} {}
    CommandKind kind = CommandKind::ChannelStop;
    union
    {
        ChannelStartData start;
        struct { ChannelRecord* channel; ChannelParams params; } channelParams;
        struct { ChannelRecord* channel; bool paused; } channelPaused;
        struct { ChannelRecord* channel; int type; uint64_t clock; } channelDelay;
        struct { ChannelRecord* channel; int64_t frame; } channelPosition;
        struct { ChannelRecord* channel; DecodeVoice* voice; } channelVoice;
        ChannelRecord* channel;
        struct { GroupRecord* group; GroupMix params; } groupParams;
        struct { NodeRecord* node; NodeMix params; } nodeParams;
        struct { ConnectionRecord* connection; float level; } connection;
        ListenerParams listener;
        VoiceResampler* resampler;
    };
};

enum class RetiredKind : uint8_t
{
    Node,
    Connection,
    Group,
    Sound,
    Voice
};

struct Retired
{
    RetiredKind kind;
    void* record;
    uint64_t epoch;
};

// ---- the system -----------------------------------------------------------------------------
struct MixerState
{
    uint64_t clock = 0;
    uint64_t stamp = 0;
    KitVector<ChannelRecord*> active;
    KitVector<ChannelRecord*> ranking;
    float* sum = nullptr;     // one block: the summed inputs of the unit being processed
    float* block = nullptr;   // one block: what the output gets
    float* resampled = nullptr; // one block of up to 8 channels: a converter's output
    float* tape = nullptr;      // kTapeFrames of up to 8 channels: frames fed backwards, silence
    VoiceResampler* converters[9] = {}; // free converters by channel count
    ListenerParams listener;
    uint32_t endedThisBlock = 0;
};

struct SystemState
{
    System* api = nullptr;
    mutable std::mutex lock;

    // Setup.
    int32_t outputType = OutputAutomatic;
    char outputPath[1024] = {};
    bool outputPaced = false;
    uint32_t streamBufferSize = 16384, streamBufferUnit = TimeUnitPcmBytes;
    int32_t speakerMode = SpeakerStereo;
    uint32_t blockLength = 1024;
    int blockCount = 4;
    int sampleRate = 48000;
    int maxInputChannels = 8;
    int resampler = ResamplerBandLimited;
    int softwareChannels = 64;
    int driver = 0;
    std::atomic<bool> sdlAudioHeld{false}; // see OutputDriverCount
    KitVector<OutputPluginDescription> outputPlugins;
    FileHooks fileHooks = StdioFileHooks();

    bool initialized = false;
    int maxChannels = 0;
    int outputChannels = 2;
    std::atomic<SystemCallback> systemCallback{nullptr};
    std::atomic<RolloffCallback> rolloffCallback{nullptr};
    float dopplerScale = 1.0f, distanceFactor = 1.0f;
    ListenerParams listener;

    uint32_t generationCounter = 0;
    uint64_t serialCounter = 0;
    SlotTable<NodeRecord> nodes;
    SlotTable<ConnectionRecord> connections;
    SlotTable<GroupRecord> groups;
    SlotTable<SoundRecord> sounds;
    SlotTable<ReverbRecord> reverbs;
    // Set-up objects: they outlive Close and go with Release.
    SlotTable<RecorderRecord> recorders;
    ChannelRecord* channels = nullptr; // maxChannels records
    KitVector<uint32_t> freeChannels;
    int channelsInUse = 0;
    GroupRecord* master = nullptr;
    NodeRecord* outputNode = nullptr;

    // Commands: calls append to pending; the mixer swaps it with applying.
    KitVector<Command> pending;
    KitVector<Command> applying;
    uint64_t pendingEpoch = 1;
    std::atomic<uint64_t> appliedEpoch{0};
    KitVector<Retired> retired;
    // Converters: every one made (freed at Close), and per channel count how many were made and
    // how many sound channels play (at most the real voices' count is made).
    KitVector<VoiceResampler*> resamplers;
    int resamplersMade[9] = {};
    int resampledPlaying[9] = {};

    LoaderState loader;
    MixerState mixer;
    std::atomic<uint64_t> publishedClock{0};
    std::atomic<uint32_t> endedCount{0};
    uint32_t endedSeen = 0;
    // Raised by the mixer when a unit first fails a block; Update reports the new ones.
    std::atomic<uint32_t> unitFaults{0};
    uint32_t unitFaultsSeen = 0;
    // Held by whoever mixes for a pumped output (MixFrames, or Update applying commands).
    std::mutex pumpLock;
    // User callbacks running on calling threads (the mixer's own are known by MixingOnThisThread).
    // The call that made one goes on with the system when it returns, so Release waits for none.
    std::atomic<int> callbacksRunning{0};

    Output* output = nullptr;
    // Held while the output is stopped and destroyed, and while Update asks it for its device
    // list without the system's lock; never by the mixer.
    std::mutex outputLock;
    KitVector<float> mixedFrames; // the memory output's last MixFrames
    uint32_t mixedFrameCount = 0;

    uint32_t NextGeneration() { return ++generationCounter == 0 ? ++generationCounter : generationCounter; }
    void Push(const Command& command) { pending.push_back(command); }
    void Retire(RetiredKind kind, void* record) { retired.push_back({kind, record, pendingEpoch}); }
};

constexpr uint32_t kTapeFrames = 4096;
// A unit played at another rate is pulled for the frames its converter needs: up to this many
// blocks a block (so every node's buffer holds as many), its step held to kMaxUnitStep; its feed
// keeps kUnitFeedLead frames beyond the block's need (the converter's look-ahead).
constexpr uint32_t kUnitPullBlocks = 2;
constexpr double kMaxUnitStep = 2.0;
constexpr uint32_t kUnitFeedLead = 512;
inline uint32_t UnitFeedCapacity(uint32_t blockLength) { return kUnitPullBlocks * blockLength * 2 + kUnitFeedLead; }

// The position word a channel publishes: 24 bits of its generation over 40 bits of frame.
constexpr uint64_t kPositionFrameMask = (uint64_t(1) << 40) - 1;
inline uint64_t PositionWord(uint32_t generation, int64_t frame)
{
    return (uint64_t(generation & 0xFFFFFF) << 40) | (uint64_t(frame < 0 ? 0 : frame) & kPositionFrameMask);
}

inline bool IsFinite(const Vector3* v)
{
    return v == nullptr || (__builtin_isfinite(v->x) && __builtin_isfinite(v->y) && __builtin_isfinite(v->z));
}

inline ConnectionRecord* ConnectionInto(NodeRecord* from, NodeRecord* to)
{
    for (ConnectionRecord* c : from->outputs)
        if (c->output == to)
            return c;
    return nullptr;
}

// Runs fn(system, record, held lock) on the live record a handle names, with the system's lock
// held; find(system, id) looks it up. A null, stale or foreign handle answers ResultInvalidHandle.
template <class Find, class Fn>
Result WithRecord(const HandleId& id, Find find, Fn fn)
{
    if (id.system == nullptr)
        return ResultInvalidHandle;
    std::unique_lock<std::mutex> held(id.system->lock);
    auto* record = find(*id.system, id);
    if (record == nullptr)
        return ResultInvalidHandle;
    return fn(*id.system, *record, held);
}

// Marks a user callback running on a calling thread for as long as it lives.
class CallbackScope
{
public:
    explicit CallbackScope(SystemState& s) : m_Count(s.callbacksRunning) { m_Count.fetch_add(1); }
    ~CallbackScope() { m_Count.fetch_sub(1); }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

private:
    std::atomic<int>& m_Count;
};

// A blocking open on a calling thread, whose file hooks may call the kit: the open goes on with
// the system when they return, so Release answers invalid call meanwhile (from any thread, as
// for every callback) and Close from this thread too.
class BlockingOpenScope
{
public:
    explicit BlockingOpenScope(SystemState& s) : m_Running(s), m_Outer(t_Opening) { t_Opening = &s; }
    ~BlockingOpenScope() { t_Opening = m_Outer; }
    BlockingOpenScope(const BlockingOpenScope&) = delete;
    BlockingOpenScope& operator=(const BlockingOpenScope&) = delete;
    static bool OpeningOnThisThread(const SystemState& s) { return t_Opening == &s; }

private:
    static inline thread_local const SystemState* t_Opening = nullptr;
    CallbackScope m_Running;
    const SystemState* m_Outer;
};

// Runs a user callback from a call holding the lock: released around it, taken again after.
template <class Fn>
auto CallOut(SystemState& s, std::unique_lock<std::mutex>& held, Fn fn)
{
    held.unlock();
    struct Relock
    {
        std::unique_lock<std::mutex>& held;
        ~Relock() { held.lock(); }
    } relock{held};
    CallbackScope running(s);
    return fn();
}

// ---- shared operations (System.cpp, Graph.cpp, Mixer.cpp) ----------------------------------
// All with the lock held unless said otherwise.
NodeRecord* NewNode(SystemState& s, NodeKind kind);
Result Connect(SystemState& s, NodeRecord* input, NodeRecord* output, ConnectionRecord** made);
void Disconnect(SystemState& s, ConnectionRecord* connection);
void DisconnectNode(SystemState& s, NodeRecord* node, bool inputs, bool outputs);
void ReleaseNodeLocked(SystemState& s, NodeRecord* node);
// Inserts unit above the head of a chain whose head is *head.
Result InsertAbove(SystemState& s, NodeRecord** head, NodeRecord* unit, ConnectionRecord** made);
void PushNodeParams(SystemState& s, NodeRecord* node);
void PushGroupParams(SystemState& s, GroupRecord* group);
void PushChannelParams(SystemState& s, ChannelRecord* channel);
void MoveChannelToGroup(SystemState& s, ChannelRecord* channel, GroupRecord* group);
// Ends a live channel: its end callback runs with the lock released (and re-taken). Returns
// false when the channel was already ending.
bool EndChannel(SystemState& s, std::unique_lock<std::mutex>& held, ChannelRecord* channel);
// Frees what the mixer let go; collects the release callbacks to run. Lock held.
void CollectRetired(SystemState& s, KitVector<NodeRecord*>& releasedUnits, bool everything);
void FinishReleasedUnits(SystemState& s, KitVector<NodeRecord*>& units); // lock not held
void FreeNode(NodeRecord* node);
void FreeSound(SoundRecord* sound);
// Sound positions and lengths in the time units (Sounds.cpp); bytes count the kept float samples.
bool KnownUnit(uint32_t unit);
uint64_t FramesFrom(uint32_t value, uint32_t unit, const SoundRecord& sound);
uint32_t FramesTo(uint64_t frames, uint32_t unit, const SoundRecord& sound);

// Voices (Voices.cpp), on the mixer thread. Renders a real (into its buffer) or virtual (into
// null) sound voice over frames [from, to) of a block at step source frames per output frame;
// false once a voice that does not loop has run off its sound or decoded voice.
bool RenderSoundVoice(SystemState& s, ChannelRecord* c, double step, const float gains[8][8], float* into, uint32_t from, uint32_t to);
// A converter joins the mixer's pool; a voice hands its own back (it ends, stops, plays virtual
// or seeks, and the next block starts a new tape).
void AddResampler(MixerState& m, VoiceResampler* resampler);
void ReturnResampler(MixerState& m, ChannelRecord* c);
// A converter for the voice from the pool (or the one it holds); false when none is free.
bool LendResampler(MixerState& m, ChannelRecord* c, int channels, bool backwards);

// The mixer (Mixer.cpp): mixes frames into out (frames x output channels), block by block.
// Called without the lock, on the mixer thread.
void MixInto(SystemState& s, float* out, uint32_t frames);
// True inside MixInto of s on this thread: a callback of the mix, which cannot stop its own output.
bool MixingOnThisThread(const SystemState& s);
// Applies queued commands now (lock not held; no mixer may run).
void ApplyCommands(SystemState& s);
} // namespace AudioKit
