/*
 * Carries a system from setup through mixing to teardown. The setup calls store choices until
 * Init, which turns them into channels, mixer buffers, a master group feeding an output node, a
 * running output and the loader thread. While it runs, Update and MixFrames end finished channels
 * or hand out mixed frames, collect retired records and report failed units. Close undoes Init in
 * the order output, channels, loader, records, and Release then frees the system itself. Shared
 * state sits behind the system's lock, which is dropped around callbacks and output starts and
 * stops; a second lock guards the output's lifetime and a third admits one pumping caller at a
 * time.
 */
#include "Platform/AudioKit/AudioKitInternal.h"
#include "Platform/AudioKit/AudioKitOutput.h"
#include "Platform/AudioKit/AudioKitTestHooks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace AudioKit
{
namespace
{
constexpr uint32_t kVersion = 0x00010000;
// Upper bound for both Init and SetSoftwareChannels. The lower bounds differ: Init needs at least
// 1 channel, while SetSoftwareChannels also takes 0.
constexpr int kMaxVirtualChannels = 4095;

// False for NaN and both infinities. Callers test this before their range checks, because a
// comparison such as value < 0 is false for NaN and would let it through.
bool Finite(float value) { return std::isfinite(value); }

// The getters' optional outputs: a null one is skipped.
template <class Out, class Value>
void StoreIfGiven(Out* out, const Value& value)
{
    if (out != nullptr)
        *out = value;
}

// A getter of one setting: a null output refused, the setting read under the system's lock.
template <class Out, class Value>
Result ReadLocked(std::mutex& lock, Out* out, const Value& setting)
{
    if (out == nullptr)
        return ResultInvalidParam;
    // The setting arrives by reference, so its value is first read in the assignment below, with
    // the lock held. Taken by value it would be read at the call, before the lock.
    std::lock_guard<std::mutex> held(lock);
    *out = setting;
    return ResultOk;
}

// Makes a group whose own unit is also the head of its chain, then feeds that head into the
// parent's unit. The master is made with a null parent and is left unconnected here; Init joins it
// to the output node. Null means out of memory. The unit is made before the group enters the
// table, so that failure leaves no half-built group to be found.
GroupRecord* NewGroupLocked(SystemState& s, const char* name, GroupRecord* parent)
{
    GroupRecord* group = KitNew<GroupRecord>();
    if (group == nullptr)
        return nullptr;
    group->generation = s.NextGeneration();
    std::strncpy(group->name, name != nullptr ? name : "", sizeof(group->name) - 1);
    group->unit = NewNode(s, NodeKind::GroupUnit);
    if (group->unit == nullptr)
    {
        KitDelete(group);
        return nullptr;
    }
    group->unit->group = group;
    group->head = group->unit;
    group->params.parent = parent;
    s.groups.Add(&s, group);
    if (parent != nullptr)
    {
        parent->children.push_back(group);
        Connect(s, group->head, parent->unit, nullptr);
    }
    PushGroupParams(s, group);
    return group;
}

// Frees every record at once: only when no mixer runs.
void FreeEverythingLocked(SystemState& s, std::unique_lock<std::mutex>& held)
{
    // The units are gathered first and removed in a second loop, so the node table does not change
    // while ForEach walks it.
    KitVector<NodeRecord*> units;
    s.nodes.ForEach([&](NodeRecord* node) {
        if (node->kind == NodeKind::Unit)
            units.push_back(node);
    });
    for (NodeRecord* node : units)
    {
        node->released = true;
        s.nodes.Remove(node);
    }
    // Queued commands are dropped, not applied: the records freed below are going away and no
    // mixer is left to act on them.
    s.pending.clear();
    s.applying.clear();
    CollectRetired(s, units, true);
    // FinishReleasedUnits is called without the system's lock, as in Update and MixFrames. The
    // callers have left initialized false by now, so a call such as CreateChannelGroup gets
    // ResultNotInitialized during this gap.
    held.unlock();
    FinishReleasedUnits(s, units);
    held.lock();
    s.nodes.ForEach([&](NodeRecord* node) { FreeNode(node); });
    s.connections.ForEach([](ConnectionRecord* connection) { KitDelete(connection); });
    s.groups.ForEach([](GroupRecord* group) { KitDelete(group); });
    s.sounds.ForEach(FreeSound);
    s.reverbs.ForEach([](ReverbRecord* reverb) { KitDelete(reverb); });
    // The loops above free the records but do not take them out of their tables, so the tables are
    // emptied here before something can look up a freed record. The recorders are not among them:
    // they outlast Close and are freed by System::Release.
    s.nodes = {};
    s.connections = {};
    s.groups = {};
    s.sounds = {};
    s.reverbs = {};
    // Init built the channels with placement new in one raw block, so each destructor is called by
    // hand before the block is freed. When that block could not be allocated, maxChannels is 0 and
    // the loop does not touch the null array.
    for (int i = 0; i < s.maxChannels; ++i)
    {
        KitFree(s.channels[i].unitFeed, MemoryOther);
        s.channels[i].~ChannelRecord();
    }
    KitFree(s.channels, MemoryOther);
    s.channels = nullptr;
    s.freeChannels = {};
    s.channelsInUse = 0;
    s.maxChannels = 0;
    s.master = nullptr;
    s.outputNode = nullptr;
    KitFree(s.mixer.sum, MemoryOther);
    KitFree(s.mixer.block, MemoryOther);
    KitFree(s.mixer.resampled, MemoryOther);
    KitFree(s.mixer.tape, MemoryOther);
    // Must follow the four frees above: the assignment overwrites the buffer pointers.
    s.mixer = MixerState();
    for (VoiceResampler* resampler : s.resamplers)
        FreeResampler(resampler);
    s.resamplers = {};
    std::fill(std::begin(s.resamplersMade), std::end(s.resamplersMade), 0);
    std::fill(std::begin(s.resampledPlaying), std::end(s.resampledPlaying), 0);
    s.mixedFrames = {};
    s.mixedFrameCount = 0;
}

// A driver of the output type chosen now (the query runs without the lock: SDL may be slow).
bool DriverOf(SystemState& s, int index, DriverInfo* info)
{
    int32_t type;
    {
        std::lock_guard<std::mutex> held(s.lock);
        type = s.outputType;
    }
    return OutputDriverInfo(s, type, index, info);
}

// Stops and destroys an output already taken out of the system (lock not held).
void RetireOutput(SystemState& s, Output* output)
{
    if (output == nullptr)
        return;
    // OutputDevicesChanged holds this lock from the moment it reads the output pointer until its
    // query returns. Waiting for it here keeps the output alive during that query, and a later
    // query reads the pointer the caller has already replaced with null.
    std::lock_guard<std::mutex> outputHeld(s.outputLock);
    output->Stop();
    DestroyOutput(output);
}

// Asks the output whether its devices changed, without the system's lock. An output being
// replaced right now is asked at the next Update.
bool OutputDevicesChanged(SystemState& s)
{
    // Only tried, so Update does not wait while an output is being stopped. The order is the
    // output lock first, then the system's, which is why RetireOutput must be called without the
    // system's lock.
    std::unique_lock<std::mutex> outputHeld(s.outputLock, std::try_to_lock);
    if (!outputHeld.owns_lock())
        return false;
    Output* output;
    {
        std::lock_guard<std::mutex> held(s.lock);
        output = s.output;
    }
    return output != nullptr && output->DeviceListChanged();
}

// EndChannel gets the held lock because it may have to let go of it for an end callback. Example:
// the callback of channel 5 starts a sound on channel 2, which this pass has already gone by;
// ending channel 5 set again, so the next pass ends channel 2. A channel marked ending is skipped,
// since its end is already under way, perhaps in the very callback that called Close.
void StopEveryChannelLocked(SystemState& s, std::unique_lock<std::mutex>& held)
{
    // End callbacks may start or stop channels: walk until a pass finds none live.
    for (bool again = true; again;)
    {
        again = false;
        for (int i = 0; i < s.maxChannels; ++i)
        {
            ChannelRecord* channel = &s.channels[i];
            if (channel->generation != 0 && !channel->ending)
            {
                EndChannel(s, held, channel);
                again = true;
            }
        }
    }
}
// A unit that failed a block, copied out under the lock: the callback may release it.
struct SilencedUnit
{
    char name[sizeof(DspDescription::name)];
    int32_t result;
};

// The units that failed a block since the last look, each once. Under the state's lock.
KitVector<SilencedUnit> TakeSilencedUnits(SystemState& s)
{
    KitVector<SilencedUnit> silenced;
    // A cheap way out for the usual case with no new fault. The counter is read before the walk,
    // so a fault counted during the walk makes it differ from the kept value and the next call
    // walks again; faultReported stops a unit already taken from being reported twice.
    const uint32_t faults = s.unitFaults.load(std::memory_order_acquire);
    if (faults == s.unitFaultsSeen)
        return silenced;
    s.unitFaultsSeen = faults;
    for (const auto& slot : s.nodes.slots)
    {
        NodeRecord* node = slot.record;
        if (node == nullptr || node->faultReported)
            continue;
        // The field is a plain integer; atomic_ref allows it to be read while another thread
        // stores to it.
        const int32_t fault = std::atomic_ref<int32_t>(node->fault).load(std::memory_order_relaxed);
        if (fault == 0)
            continue;
        node->faultReported = true;
        SilencedUnit entry{};
        // The whole field is copied and its last byte forced to zero, so the copy ends properly
        // even if the unit's name fills the field.
        std::memcpy(entry.name, node->description.name, sizeof(entry.name));
        entry.name[sizeof(entry.name) - 1] = 0;
        entry.result = fault;
        silenced.push_back(entry);
    }
    return silenced;
}

// Each one through the system callback, outside the lock.
void ReportSilencedUnits(SystemState& s, System* system, KitVector<SilencedUnit>& silenced)
{
    if (silenced.empty())
        return;
    // The callback is loaded once, so a SetCallback made from inside a report does not change who
    // gets the rest of this batch. With no callback set the batch is dropped: its units are
    // already marked as reported and will not come up again.
    if (SystemCallback callback = s.systemCallback.load())
        for (SilencedUnit& entry : silenced)
        {
            CallbackScope running(s);
            // The result code travels as the value of the pointer argument, so the receiver casts
            // it back to an integer and must not dereference it. The name points into this batch
            // and has to be copied if it is needed after the callback returns.
            callback(system, SystemUnitSilenced, entry.name, reinterpret_cast<void*>(intptr_t(entry.result)));
        }
}

} // namespace

Result CreateSystem(System** system)
{
    TestHooks::LogCall("CreateSystem");
    if (system == nullptr)
        return ResultInvalidParam;
    SystemState* state = KitNew<SystemState>();
    // The public object gets raw kit memory and is constructed further down by placement new;
    // Release mirrors this with an explicit destructor call and KitFree. If the state could not be
    // made, api is null too, so the one test below covers both failures.
    System* api = state != nullptr ? static_cast<System*>(KitAllocate(sizeof(System), MemoryOther)) : nullptr;
    if (api == nullptr)
    {
        KitDelete(state);
        *system = nullptr;
        return ResultMemory;
    }
    new (api) System(state);
    state->api = api;
    KitSystemCountChanged(1);
    *system = api;
    return ResultOk;
}

// A macro because it must do two things to its caller: declare the lock in the caller's scope, so
// it is held to the end of that method, and return from the method when the system is already
// initialized. The semicolon after the final return comes from the place of use.
#define KIT_SETUP_LOCK()                             \
    std::lock_guard<std::mutex> held(m_State->lock); \
    if (m_State->initialized)                        \
        return ResultInitialized

Result System::GetVersion(uint32_t* version) const
{
    if (version == nullptr)
        return ResultInvalidParam;
    *version = kVersion;
    return ResultOk;
}

Result System::SetStreamBufferSize(uint32_t size, uint32_t timeUnit)
{
    TestHooks::LogCall("SetStreamBufferSize %u %u", size, timeUnit);
    KIT_SETUP_LOCK();
    if (size == 0 || (timeUnit != TimeUnitMs && timeUnit != TimeUnitPcm && timeUnit != TimeUnitPcmBytes))
        return ResultInvalidParam;
    m_State->streamBufferSize = size;
    m_State->streamBufferUnit = timeUnit;
    return ResultOk;
}

Result System::GetStreamBufferSize(uint32_t* size, uint32_t* timeUnit) const
{
    std::lock_guard<std::mutex> held(m_State->lock);
    StoreIfGiven(size, m_State->streamBufferSize);
    StoreIfGiven(timeUnit, m_State->streamBufferUnit);
    return ResultOk;
}

Result System::SetOutput(int32_t outputType)
{
    TestHooks::LogCall("SetOutput %d", outputType);
    KIT_SETUP_LOCK();
    switch (outputType)
    {
    case OutputAutomatic:
    case OutputNoSound:
    case OutputMemory:
    case OutputWaveFile:
    case OutputSdl:
        m_State->outputType = outputType;
        // A driver index counts within one output type's list, so index 3 of the former type would
        // mean nothing in the new one. A caller must therefore choose the type first and the
        // driver second.
        m_State->driver = 0;
        return ResultOk;
    default:
        return ResultUnsupported;
    }
}

Result System::GetOutput(int32_t* outputType) const
{
    return ReadLocked(m_State->lock, outputType, m_State->outputType);
}

Result System::SetOutputFile(const char* path, bool paced)
{
    TestHooks::LogCall("SetOutputFile %s", path != nullptr ? path : "(null)");
    KIT_SETUP_LOCK();
    // The length must be below the field's size, which leaves room for the terminator that strcpy
    // writes. An empty path is refused because Init reads an empty stored path as no file chosen.
    if (path == nullptr || path[0] == '\0' || std::strlen(path) >= sizeof(m_State->outputPath))
        return ResultInvalidParam;
    std::strcpy(m_State->outputPath, path);
    m_State->outputPaced = paced;
    return ResultOk;
}

Result System::GetNumDrivers(int* count)
{
    if (count == nullptr)
        return ResultInvalidParam;
    int32_t type;
    {
        std::lock_guard<std::mutex> held(m_State->lock);
        type = m_State->outputType;
    }
    *count = OutputDriverCount(*m_State, type);
    return ResultOk;
}

Result System::GetDriverInfo(int index, char* name, int nameLength, Guid* id)
{
    DriverInfo info;
    if (!DriverOf(*m_State, index, &info))
        return ResultOutputDriver;
    // A length of zero or less writes nothing; without this test, zero minus one would become a
    // huge size_t. With nameLength 4, the name "Speakers" comes back as "Spe" and its terminator.
    if (name != nullptr && nameLength > 0)
    {
        std::strncpy(name, info.name, size_t(nameLength) - 1);
        name[nameLength - 1] = '\0';
    }
    StoreIfGiven(id, info.id);
    return ResultOk;
}

Result System::GetDriverCaps(int index, uint32_t* caps, int* outputRate, int32_t* speakerMode)
{
    DriverInfo info;
    if (!DriverOf(*m_State, index, &info))
        return ResultOutputDriver;
    StoreIfGiven(caps, info.caps);
    StoreIfGiven(outputRate, info.rate);
    StoreIfGiven(speakerMode, info.speakerMode);
    return ResultOk;
}

Result System::SetDriver(int index)
{
    TestHooks::LogCall("SetDriver %d", index);
    std::unique_lock<std::mutex> held(m_State->lock);
    SystemState& s = *m_State;
    if (index < 0 || index >= OutputDriverCount(s, s.outputType))
        return ResultOutputDriver;
    // Before Init the choice is only remembered; Init creates the output with it.
    if (!s.initialized)
    {
        s.driver = index;
        return ResultOk;
    }
    // Running: the output restarts on the new driver; the mix goes on where it was. Not from a
    // callback of the mix, whose thread the old output's stop waits for.
    if (MixingOnThisThread(s))
        return ResultInvalidCall;
    const bool failsToStart = TestHooks::DriverFailsToStart(s.outputType, index);
    // Taken out of the system before the lock is dropped, so the swap happens with no output
    // visible: MixFrames returns ResultInvalidCall and Update skips its pumped step. The old
    // output is stopped and destroyed before the new one is created, so the two do not run side by
    // side.
    Output* old = s.output;
    s.output = nullptr;
    held.unlock();
    RetireOutput(s, old);
    Result result = failsToStart ? ResultOutputInit : ResultOk;
    Output* output = failsToStart ? nullptr : CreateOutput(s, s.outputType, index, &result);
    if (output != nullptr)
    {
        result = output->Start();
        if (result != ResultOk)
        {
            DestroyOutput(output);
            output = nullptr;
        }
    }
    held.lock();
    s.output = output;
    // The index is kept only when the new output runs. After a failure the system stays
    // initialized without an output, GetDriver still gives the former index, and another SetDriver
    // can put an output in place.
    if (output != nullptr)
        s.driver = index;
    // If no output was made but the result still says ok, ResultOutputInit is returned, so a
    // missing output is not reported as success.
    return output != nullptr ? ResultOk : (result != ResultOk ? result : ResultOutputInit);
}

Result System::GetDriver(int* index) const
{
    return ReadLocked(m_State->lock, index, m_State->driver);
}

Result System::SetSpeakerMode(int32_t speakerMode)
{
    TestHooks::LogCall("SetSpeakerMode %d", speakerMode);
    KIT_SETUP_LOCK();
    if (SpeakerModeChannels(speakerMode) == 0)
        return ResultInvalidSpeakerMode;
    m_State->speakerMode = speakerMode;
    return ResultOk;
}

Result System::GetSpeakerMode(int32_t* speakerMode) const
{
    return ReadLocked(m_State->lock, speakerMode, m_State->speakerMode);
}

Result System::SetDSPBufferSize(uint32_t length, int count)
{
    TestHooks::LogCall("SetDSPBufferSize %u %d", length, count);
    KIT_SETUP_LOCK();
    if (length < 64 || length > 8192 || count < 2 || count > 16)
        return ResultInvalidParam;
    m_State->blockLength = length;
    m_State->blockCount = count;
    return ResultOk;
}

Result System::GetDSPBufferSize(uint32_t* length, int* count) const
{
    std::lock_guard<std::mutex> held(m_State->lock);
    StoreIfGiven(length, m_State->blockLength);
    StoreIfGiven(count, m_State->blockCount);
    return ResultOk;
}

Result System::SetSoftwareFormat(int sampleRate, int32_t format, int numOutputChannels, int maxInputChannels, int resampler)
{
    TestHooks::LogCall("SetSoftwareFormat %d", sampleRate);
    if (TestHooks::IsSampleRateRefused(sampleRate))
        return ResultInvalidParam;
    KIT_SETUP_LOCK();
    // The mixer works in float; the output channel count follows the speaker mode.
    if (sampleRate < 8000 || sampleRate > 192000 || (format != FormatPcmFloat && format != FormatPcm16 && format != FormatNone))
        return ResultInvalidParam;
    // Zero leaves the count to the speaker mode; another value must agree with the mode set so
    // far, so SetSpeakerMode has to come first. If the mode has 2 channels, 0 and 2 are accepted
    // and 6 gives ResultOutputFormat.
    if (numOutputChannels != 0 && numOutputChannels != SpeakerModeChannels(m_State->speakerMode))
        return ResultOutputFormat;
    if (maxInputChannels < 0 || maxInputChannels > 8)
        return ResultInvalidParam;
    if (resampler != ResamplerDefault && resampler != ResamplerLinear && resampler != ResamplerBandLimited)
        return ResultInvalidParam;
    m_State->sampleRate = sampleRate;
    // Defaults are resolved as they are stored: 0 input channels becomes 8, and the default
    // resampler becomes the band-limited one. GetSoftwareFormat then reports these values, not
    // what was passed in.
    m_State->maxInputChannels = maxInputChannels == 0 ? 8 : maxInputChannels;
    m_State->resampler = resampler == ResamplerDefault ? int(ResamplerBandLimited) : resampler;
    return ResultOk;
}

Result System::GetSoftwareFormat(int* sampleRate, int32_t* format, int* numOutputChannels, int* maxInputChannels, int* resampler, int* bits) const
{
    std::lock_guard<std::mutex> held(m_State->lock);
    StoreIfGiven(sampleRate, m_State->sampleRate);
    // The setter checks its format argument but does not store it, so after asking for FormatPcm16
    // the getter still says float, with 32 bits.
    StoreIfGiven(format, FormatPcmFloat);
    StoreIfGiven(numOutputChannels, SpeakerModeChannels(m_State->speakerMode));
    StoreIfGiven(maxInputChannels, m_State->maxInputChannels);
    StoreIfGiven(resampler, m_State->resampler);
    StoreIfGiven(bits, 32);
    return ResultOk;
}

Result System::SetSoftwareChannels(int count)
{
    TestHooks::LogCall("SetSoftwareChannels %d", count);
    KIT_SETUP_LOCK();
    if (count < 0 || count > kMaxVirtualChannels)
        return ResultInvalidParam;
    m_State->softwareChannels = count;
    return ResultOk;
}

Result System::GetSoftwareChannels(int* count) const
{
    return ReadLocked(m_State->lock, count, m_State->softwareChannels);
}

Result System::SetCallback(SystemCallback callback)
{
    TestHooks::LogCall("SetCallback");
    // The callback is atomic, so it can be replaced at any time without the system's lock, before
    // or after Init. ReportSilencedUnits and Update load it just before they use it.
    m_State->systemCallback.store(callback);
    return ResultOk;
}

Result System::Set3DRolloffCallback(RolloffCallback callback)
{
    TestHooks::LogCall("Set3DRolloffCallback");
    m_State->rolloffCallback.store(callback);
    return ResultOk;
}

Result System::RegisterOutputPlugin(const OutputPluginDescription* description, uint32_t* handle)
{
    TestHooks::LogCall("RegisterOutputPlugin %s", description != nullptr ? description->name : "(null)");
    if (description == nullptr || handle == nullptr)
        return ResultInvalidParam;
    std::lock_guard<std::mutex> held(m_State->lock);
    // The handle is the list's size after the push: the first plugin gets 1, the second 2. Zero is
    // therefore free to mean no plugin, and CreateOutputRecorder accepts 1 up to the current size.
    m_State->outputPlugins.push_back(*description);
    *handle = uint32_t(m_State->outputPlugins.size());
    return ResultOk;
}

Result System::CreateOutputRecorder(uint32_t pluginHandle, int32_t first, int32_t second, OutputRecorder* recorder)
{
    TestHooks::LogCall("CreateOutputRecorder %u %d %d", pluginHandle, first, second);
    if (recorder == nullptr)
        return ResultInvalidParam;
    std::lock_guard<std::mutex> held(m_State->lock);
    if (pluginHandle == 0 || pluginHandle > m_State->outputPlugins.size())
        return ResultInvalidHandle;
    // Recorders do not depend on Init: one can be made before it, and it stays through Close until
    // its own Release or the system's.
    RecorderRecord* record = KitNew<RecorderRecord>();
    if (record == nullptr)
        return ResultMemory;
    record->generation = m_State->NextGeneration();
    record->plugin = pluginHandle;
    record->first = first;
    record->second = second;
    *recorder = OutputRecorder(m_State->recorders.Add(m_State, record));
    return ResultOk;
}

Result System::GetOutputRecorderCount(int* count) const
{
    if (count == nullptr)
        return ResultInvalidParam;
    std::lock_guard<std::mutex> held(m_State->lock);
    int live = 0;
    m_State->recorders.ForEach([&](RecorderRecord*) { ++live; });
    *count = live;
    return ResultOk;
}

Result OutputRecorder::GetSettings(uint32_t* pluginHandle, int32_t* first, int32_t* second) const
{
    return WithRecord(m_Id, [](SystemState& s, const HandleId& i) { return s.recorders.Find(i); },
                      [&](SystemState&, RecorderRecord& r, auto&) {
                          StoreIfGiven(pluginHandle, r.plugin);
                          StoreIfGiven(first, r.first);
                          StoreIfGiven(second, r.second);
                          return ResultOk;
                      });
}

Result OutputRecorder::Release()
{
    TestHooks::LogCall("OutputRecorder.Release");
    return WithRecord(m_Id, [](SystemState& s, const HandleId& i) { return s.recorders.Find(i); },
                      [](SystemState& s, RecorderRecord& r, auto&) {
                          s.recorders.Remove(&r);
                          KitDelete(&r);
                          return ResultOk;
                      });
}

Result System::Init(int maxChannels, uint32_t, void*)
{
    TestHooks::LogCall("Init %d", maxChannels);
    std::unique_lock<std::mutex> held(m_State->lock);
    SystemState& s = *m_State;
    if (s.initialized)
        return ResultInitialized;
    if (maxChannels < 1 || maxChannels > kMaxVirtualChannels)
        return ResultInvalidParam;
    if (s.outputType == OutputWaveFile && s.outputPath[0] == '\0')
        return ResultOutputInit;
    if (TestHooks::IsOutputInitFailing(s.outputType) || TestHooks::DriverFailsToStart(s.outputType, s.driver))
        return ResultOutputInit;
    s.outputChannels = SpeakerModeChannels(s.speakerMode);
    // Floats in one block over the output channels: 1024 frames in stereo make 2048.
    size_t blockFloats = size_t(s.blockLength) * size_t(s.outputChannels);
    s.channels = static_cast<ChannelRecord*>(KitAllocate(sizeof(ChannelRecord) * size_t(maxChannels), MemoryOther));
    // Summed inputs: a unit played at another rate is pulled for up to kUnitPullBlocks blocks.
    s.mixer.sum = static_cast<float*>(KitAllocate(blockFloats * kUnitPullBlocks * sizeof(float), MemoryOther));
    s.mixer.block = static_cast<float*>(KitAllocate(blockFloats * sizeof(float), MemoryOther));
    // Room for 8 channels whatever the output has, because SetSoftwareFormat allows up to 8 input
    // channels.
    s.mixer.resampled = static_cast<float*>(KitAllocate(size_t(s.blockLength) * 8 * sizeof(float), MemoryOther));
    s.mixer.tape = static_cast<float*>(KitAllocate(size_t(kTapeFrames) * 8 * sizeof(float), MemoryOther));
    s.maxChannels = s.channels != nullptr ? maxChannels : 0;
    for (int i = 0; i < s.maxChannels; ++i)
    {
        new (&s.channels[i]) ChannelRecord();
        s.channels[i].index = uint32_t(i);
    }
    // Pushed from the highest index down, so the lowest ends up at the back: 3 channels are stored
    // as 2, 1, 0.
    for (int i = s.maxChannels - 1; i >= 0; --i)
        s.freeChannels.push_back(uint32_t(i));
    // Reserved up front so that these lists can grow to one entry per channel without allocating
    // during a mix.
    s.mixer.active.reserve(size_t(s.maxChannels));
    s.mixer.ranking.reserve(size_t(s.maxChannels));
    s.outputNode = NewNode(s, NodeKind::Output);
    s.master = NewGroupLocked(s, "master", nullptr);
    // The allocations are checked together once they have been tried, and FreeEverythingLocked
    // undoes those that succeeded. This has to come before the master is connected, which needs
    // both the master and the output node.
    if (s.channels == nullptr || s.mixer.sum == nullptr || s.mixer.block == nullptr || s.mixer.resampled == nullptr ||
        s.mixer.tape == nullptr || s.outputNode == nullptr || s.master == nullptr)
    {
        FreeEverythingLocked(s, held);
        return ResultMemory;
    }
    s.master->isMaster = true;
    Connect(s, s.master->head, s.outputNode, nullptr);
    // Set before the lock is dropped for the output's start, so a second Init or a setup call
    // arriving meanwhile gets ResultInitialized instead of changing settings in use.
    s.initialized = true;
    // Only the output's own thread (or the pumping caller) mixes from now on.
    Result result = ResultOk;
    Output* output = CreateOutput(s, s.outputType, s.driver, &result);
    held.unlock();
    if (output != nullptr)
    {
        result = output->Start();
        if (result != ResultOk)
        {
            DestroyOutput(output);
            output = nullptr;
        }
    }
    // The hold stays until the system closes even when the output does not need SDL (no device
    // found): stopping SDL's audio joins its device-watching thread, which ALSA's wakes only
    // every 100 ms, and that wait here held up the player's first frame.
    held.lock();
    // The loader has not been started at this point, so undoing Init means clearing the flag and
    // freeing the records. The setup choices are kept, and Init can be called again after changing
    // them.
    if (output == nullptr)
    {
        s.initialized = false;
        FreeEverythingLocked(s, held);
        return result != ResultOk ? result : ResultOutputInit;
    }
    s.output = output;
    StartLoader(s);
    return ResultOk;
}

Result System::Close()
{
    TestHooks::LogCall("Close");
    std::unique_lock<std::mutex> held(m_State->lock);
    SystemState& s = *m_State;
    // Closing a system that is not initialized succeeds, which lets Release call Close without
    // checking first.
    if (!s.initialized)
        return ResultOk;
    // Not while a pumped mix runs (a callback of it, or another thread), nor from a callback of a
    // threaded mix: stopping the output waits for the very thread that asks; nor from a file
    // hook of a blocking open, which goes on with the system.
    if (MixingOnThisThread(s) || OnLoaderThread(s) || BlockingOpenScope::OpeningOnThisThread(s))
        return ResultInvalidCall;
    // Held until Close returns, so MixFrames and the pumped step of Update cannot begin while the
    // records are taken apart.
    std::unique_lock<std::mutex> pump(s.pumpLock, std::try_to_lock);
    if (!pump.owns_lock())
        return ResultInvalidCall;
    // The order matters from here on. The output goes first so that no mixer thread uses the
    // channels; the channels end next, while the system still counts as initialized for their end
    // callbacks; the loader is joined after that; and the records are freed last, when neither
    // thread can read them.
    Output* output = s.output;
    s.output = nullptr;
    held.unlock();
    RetireOutput(s, output);
    ReleaseDriverHold(s);
    held.lock();
    StopEveryChannelLocked(s, held);
    s.initialized = false;
    // The loader closes what it holds on its way out (file hooks run there, no lock held).
    held.unlock();
    // Joins the loader, so the lock must be free: a file hook finishing on that thread may call
    // into the system and need it.
    StopLoader(s);
    held.lock();
    // A channel whose end callback closed the system kept its voice (the loader closed its
    // decoder on the way out).
    for (int i = 0; i < s.maxChannels; ++i)
        if (DecodeVoice* voice = s.channels[i].voice)
        {
            FreeVoice(voice);
            s.channels[i].voice = nullptr;
        }
    FreeEverythingLocked(s, held);
    // GetDSPClock does not check for initialization, so the clock is cleared to read 0 after a
    // close. The two ended counters are reset as a pair; clearing one alone would make them differ
    // and send the next Update through the channels for nothing.
    s.publishedClock.store(0);
    s.endedCount.store(0);
    s.endedSeen = 0;
    return ResultOk;
}

Result System::Release()
{
    // Update, for instance, goes on using the state after a report returns, so freeing it from
    // inside that callback would pull it from under the caller.
    TestHooks::LogCall("Release");
    // The call that made a callback goes on with the system when it returns.
    if (MixingOnThisThread(*m_State) || OnLoaderThread(*m_State) || m_State->callbacksRunning.load() > 0)
        return ResultInvalidCall;
    Result result = Close();
    if (result != ResultOk)
        return result;
    // Kept in a local because the member goes away with the object. The state is deleted before
    // the object's destructor runs, and nothing after KitFree may touch a member; the caller's
    // System pointer is dead once this returns ok.
    SystemState* state = m_State;
    // Close returns before its own call of this when the system is not initialized, so it is made
    // here as well.
    ReleaseDriverHold(*state);
    state->recorders.ForEach([](RecorderRecord* recorder) { KitDelete(recorder); });
    KitDelete(state);
    this->~System();
    KitFree(this, MemoryOther);
    KitSystemCountChanged(-1);
    return ResultOk;
}

Result System::Update()
{
    SystemState& s = *m_State;
    std::unique_lock<std::mutex> held(s.lock);
    if (!s.initialized)
        return ResultNotInitialized;
    // The pump lock is only tried: if a mix is running elsewhere, this step is skipped and the
    // rest of Update goes on.
    if (s.output != nullptr && s.output->IsPumped() && s.pumpLock.try_lock())
    {
        // No mixer thread: what calls changed takes effect now, so releases complete.
        held.unlock();
        ApplyCommands(s);
        s.pumpLock.unlock();
        held.lock();
        // The lock was dropped for ApplyCommands, so another thread may have closed the system in
        // between.
        if (!s.initialized)
            return ResultOk;
    }
    uint32_t ended = s.endedCount.load(std::memory_order_acquire);
    if (ended != s.endedSeen)
    {
        s.endedSeen = ended;
        // EndChannel may run an end callback that closes the system, which frees the channel
        // array; the test of initialized ends the loop then.
        for (int i = 0; i < s.maxChannels && s.initialized; ++i)
        {
            ChannelRecord* channel = &s.channels[i];
            uint64_t state = channel->state.load(std::memory_order_acquire);
            // The state word holds a generation in its upper 32 bits and flags in the lower ones.
            // If a channel has been reused as generation 8 while the word still says generation 7
            // ended, the generations differ and the new sound is left alone. A channel already
            // ending is skipped, so it is not ended twice.
            if (channel->generation != 0 && !channel->ending && (state >> 32) == channel->generation && (state & ChannelStateEnded) != 0)
                EndChannel(s, held, channel);
        }
    }
    KitVector<SilencedUnit> silenced = TakeSilencedUnits(s);
    KitVector<NodeRecord*> units;
    CollectRetired(s, units, false);
    held.unlock();
    FinishReleasedUnits(s, units);
    ReportSilencedUnits(s, this, silenced);
    // The test hook is asked only when the output itself reports no change. Both calls and the
    // callback run with the system's lock free, so the callback can query the drivers again.
    if (OutputDevicesChanged(s) || TestHooks::TakeDeviceListChange(&s))
        if (SystemCallback callback = s.systemCallback.load())
        {
            CallbackScope running(s);
            callback(this, SystemDeviceListChanged, nullptr, nullptr);
        }
    return ResultOk;
}

Result System::GetMasterChannelGroup(ChannelGroup* group) const
{
    if (group == nullptr)
        return ResultInvalidParam;
    std::lock_guard<std::mutex> held(m_State->lock);
    if (!m_State->initialized)
        return ResultNotInitialized;
    GroupRecord* master = m_State->master;
    *group = ChannelGroup(HandleId{m_State, master->index, master->generation});
    return ResultOk;
}

Result System::CreateChannelGroup(const char* name, ChannelGroup* group)
{
    TestHooks::LogCall("CreateChannelGroup %s", name != nullptr ? name : "(null)");
    if (group == nullptr)
        return ResultInvalidParam;
    std::lock_guard<std::mutex> held(m_State->lock);
    if (!m_State->initialized)
        return ResultNotInitialized;
    GroupRecord* made = NewGroupLocked(*m_State, name, m_State->master);
    if (made == nullptr)
        return ResultMemory;
    *group = ChannelGroup(HandleId{m_State, made->index, made->generation});
    return ResultOk;
}

Result System::GetChannelsPlaying(int* count) const
{
    // Works without Init too: the count is 0 after a close, because FreeEverythingLocked resets
    // it.
    return ReadLocked(m_State->lock, count, m_State->channelsInUse);
}

Result System::Set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    if (!Finite(dopplerScale) || !Finite(distanceFactor) || !Finite(rolloffScale))
        return ResultInvalidFloat;
    // Zero is allowed for the Doppler and rolloff scales but not for the distance factor, which
    // must be positive.
    if (dopplerScale < 0.0f || distanceFactor <= 0.0f || rolloffScale < 0.0f)
        return ResultInvalidParam;
    std::lock_guard<std::mutex> held(m_State->lock);
    m_State->dopplerScale = dopplerScale;
    m_State->distanceFactor = distanceFactor;
    // The rolloff scale is stored with the listener and reaches the mixer through the command
    // below; the other two values are kept in the system's state.
    m_State->listener.rolloffScale = rolloffScale;
    Command command(CommandKind::Listener);
    command.listener = m_State->listener;
    m_State->Push(command);
    return ResultOk;
}

Result System::Get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale) const
{
    std::lock_guard<std::mutex> held(m_State->lock);
    StoreIfGiven(dopplerScale, m_State->dopplerScale);
    StoreIfGiven(distanceFactor, m_State->distanceFactor);
    StoreIfGiven(rolloffScale, m_State->listener.rolloffScale);
    return ResultOk;
}

Result System::Set3DListenerAttributes(int listener, const Vector3* position, const Vector3* velocity, const Vector3* forward, const Vector3* up)
{
    if (listener != 0)
        return ResultInvalidParam;
    if (!IsFinite(position) || !IsFinite(velocity) || !IsFinite(forward) || !IsFinite(up))
        return ResultInvalidFloat;
    std::lock_guard<std::mutex> held(m_State->lock);
    ListenerParams& l = m_State->listener;
    if (position != nullptr)
        l.position = *position;
    if (velocity != nullptr)
        l.velocity = *velocity;
    if (forward != nullptr)
        l.forward = *forward;
    if (up != nullptr)
        l.up = *up;
    // The command carries the whole listener, not just what changed. A call that gives only a
    // position leaves the stored velocity, forward and up as they were and sends them again with
    // it.
    Command command(CommandKind::Listener);
    command.listener = l;
    m_State->Push(command);
    return ResultOk;
}

Result System::Get3DListenerAttributes(int listener, Vector3* position, Vector3* velocity, Vector3* forward, Vector3* up) const
{
    if (listener != 0)
        return ResultInvalidParam;
    std::lock_guard<std::mutex> held(m_State->lock);
    const ListenerParams& l = m_State->listener;
    StoreIfGiven(position, l.position);
    StoreIfGiven(velocity, l.velocity);
    StoreIfGiven(forward, l.forward);
    StoreIfGiven(up, l.up);
    return ResultOk;
}

Result System::GetDSPClock(uint32_t* high, uint32_t* low) const
{
    // One atomic load feeds both halves, so they belong to the same moment; two separate reads
    // could straddle a carry. A clock of 0x100000005 gives high 1 and low 5.
    uint64_t clock = m_State->publishedClock.load(std::memory_order_acquire);
    StoreIfGiven(high, uint32_t(clock >> 32));
    StoreIfGiven(low, uint32_t(clock));
    return ResultOk;
}

Result System::MixFrames(uint32_t frames)
{
    SystemState& s = *m_State;
    std::unique_lock<std::mutex> held(s.lock);
    if (!s.initialized)
        return ResultNotInitialized;
    if (s.output == nullptr || !s.output->IsPumped())
        return ResultInvalidCall;
    // Caps one request at 2^30 floats, which is 536870912 frames in stereo. The product is formed
    // in 64 bits so that it cannot wrap before the test.
    if (uint64_t(frames) * uint64_t(s.outputChannels) > (uint64_t(1) << 30))
        return ResultInvalidParam;
    if (!s.pumpLock.try_lock())
        return ResultInvalidCall; // from inside a callback of a mix, or two pumping threads
    // Resized only once the pump lock is held, so another pumping caller cannot move the buffer
    // while this mix writes through the raw pointer taken below.
    s.mixedFrames.resize(size_t(frames) * size_t(s.outputChannels));
    s.mixedFrameCount = frames;
    float* out = s.mixedFrames.data();
    Output* output = s.output;
    held.unlock();
    // Mixed now, as fast as asked: block by block, each once the loader has filled every
    // decoded voice's ring (a real-time output would have given it the time).
    for (uint32_t done = 0; done < frames;)
    {
        // With blocks of 1024 frames, a request for 2500 is mixed as 1024, 1024 and 452.
        const uint32_t n = std::min(frames - done, s.blockLength);
        WaitForVoicesFilled(s);
        MixInto(s, out + size_t(done) * size_t(s.outputChannels), n);
        done += n;
    }
    Result result = output->TakeFrames(out, frames);
    held.lock();
    // Given back before the released units are finished and the failures reported, so that work no
    // longer counts as part of the mix.
    s.pumpLock.unlock();
    KitVector<SilencedUnit> silenced = TakeSilencedUnits(s);
    KitVector<NodeRecord*> units;
    CollectRetired(s, units, false);
    held.unlock();
    FinishReleasedUnits(s, units);
    ReportSilencedUnits(s, this, silenced);
    return result;
}

Result System::GetMixedFrames(const float** samples, uint32_t* frames, int* channels) const
{
    std::lock_guard<std::mutex> held(m_State->lock);
    // Lends the system's own buffer without copying it. The pointer holds until the next
    // MixFrames, which may move or overwrite the samples, or until Close, which drops them.
    StoreIfGiven(samples, m_State->mixedFrames.data());
    StoreIfGiven(frames, m_State->mixedFrameCount);
    StoreIfGiven(channels, m_State->outputChannels);
    return ResultOk;
}

Result System::CreateReverb(Reverb* reverb)
{
    if (reverb == nullptr)
        return ResultInvalidParam;
    std::lock_guard<std::mutex> held(m_State->lock);
    if (!m_State->initialized)
        return ResultNotInitialized;
    ReverbRecord* record = KitNew<ReverbRecord>();
    if (record == nullptr)
        return ResultMemory;
    record->generation = m_State->NextGeneration();
    *reverb = Reverb(m_State->reverbs.Add(m_State, record));
    return ResultOk;
}

// ---- reverbs: stored only --------------------------------------------------------------------
namespace
{
template <class Fn>
Result WithReverb(const HandleId& id, Fn fn)
{
    // Narrows WithRecord to callers that need only the reverb itself; the system and the lock
    // argument are left out.
    return WithRecord(id, [](SystemState& s, const HandleId& i) { return s.reverbs.Find(i); },
                      [&](SystemState&, ReverbRecord& r, auto&) { return fn(r); });
}
} // namespace

Result Reverb::SetActive(bool active)
{
    return WithReverb(m_Id, [&](ReverbRecord& r) { r.active = active; return ResultOk; });
}
Result Reverb::GetActive(bool* active) const
{
    return WithReverb(m_Id, [&](ReverbRecord& r) { if (active) *active = r.active; return ResultOk; });
}
Result Reverb::Set3DAttributes(const Vector3* position, float minDistance, float maxDistance)
{
    if (!IsFinite(position) || !Finite(minDistance) || !Finite(maxDistance))
        return ResultInvalidFloat;
    return WithReverb(m_Id, [&](ReverbRecord& r) {
        // A null position keeps the stored one, while both distances are always replaced.
        if (position != nullptr)
            r.position = *position;
        r.minDistance = minDistance;
        r.maxDistance = maxDistance;
        return ResultOk;
    });
}
Result Reverb::Get3DAttributes(Vector3* position, float* minDistance, float* maxDistance) const
{
    return WithReverb(m_Id, [&](ReverbRecord& r) {
        StoreIfGiven(position, r.position);
        StoreIfGiven(minDistance, r.minDistance);
        StoreIfGiven(maxDistance, r.maxDistance);
        return ResultOk;
    });
}
Result Reverb::SetProperties(const ReverbProperties* properties)
{
    if (properties == nullptr)
        return ResultInvalidParam;
    return WithReverb(m_Id, [&](ReverbRecord& r) { r.properties = *properties; return ResultOk; });
}
Result Reverb::GetProperties(ReverbProperties* properties) const
{
    // Checked before the handle is looked up, so a null output gives ResultInvalidParam even on a
    // reverb already released. Get3DAttributes differs in that it skips null outputs.
    if (properties == nullptr)
        return ResultInvalidParam;
    return WithReverb(m_Id, [&](ReverbRecord& r) { *properties = r.properties; return ResultOk; });
}
Result Reverb::Release()
{
    // Uses WithRecord directly because it needs the system to take the reverb out of its table.
    // The removal comes before the delete, so the table does not keep a pointer to freed memory.
    return WithRecord(m_Id, [](SystemState& s, const HandleId& i) { return s.reverbs.Find(i); },
                      [](SystemState& s, ReverbRecord& r, auto&) {
                          s.reverbs.Remove(&r);
                          KitDelete(&r);
                          return ResultOk;
                      });
}
} // namespace AudioKit
