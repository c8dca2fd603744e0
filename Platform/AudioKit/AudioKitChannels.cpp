/*
 * Starts, changes and ends channels, each a slot in a fixed table that callers reach through a
 * handle of index and generation. A call finds the record under the system's lock, changes it and
 * queues a command that carries the change to the mixer. The mixer answers through two atomic
 * words, state and position, tagged with the generation so that news of an earlier channel in the
 * slot is ignored. Starting takes a slot from the free list and links its head node to the master
 * group; ending runs the user's callback first, then undoes the links and counts and gives the
 * slot back.
 */
#include "Platform/AudioKit/AudioKitInternal.h"
#include "Platform/AudioKit/AudioKitTestHooks.h"

#include <algorithm>
#include <cmath>

namespace AudioKit
{
namespace
{
// A handle is good only while its generation equals the record's. If slot 3 played as generation
// 7, ended and now plays as 8, the handle {3, 7} finds nothing. Free slots hold 0, which is why a
// handle with 0 is refused before the comparison.
ChannelRecord* FindChannel(SystemState& s, const HandleId& id)
{
    if (!s.initialized || id.generation == 0 || id.index >= uint32_t(s.maxChannels))
        return nullptr;
    ChannelRecord* channel = &s.channels[id.index];
    return channel->generation == id.generation ? channel : nullptr;
}

// The callable gets the system, the record and the held lock; the lock is there for calls that
// have to run user callbacks.
template <class Fn>
Result WithChannel(const HandleId& id, Fn fn)
{
    return WithRecord(id, FindChannel, fn);
}

// A parameter change: validated first, so a refused value changes nothing.
template <class Fn>
Result SetParam(const HandleId& id, Fn change)
{
    // Range checks are the caller's, done before this. The mixer is sent the channel's whole
    // parameter set, not just the field that changed.
    return WithChannel(id, [&](SystemState& s, ChannelRecord& c, auto&) {
        change(c.params);
        PushChannelParams(s, &c);
        return ResultOk;
    });
}

// The null check comes before the lookup, so a null pointer with a dead handle gives
// ResultInvalidParam. With a dead handle the output is left as it was.
template <class T, class Fn>
Result GetParam(const HandleId& id, T* out, Fn read)
{
    if (out == nullptr)
        return ResultInvalidParam;
    return WithChannel(id, [&](SystemState&, ChannelRecord& c, auto&) {
        *out = read(c);
        return ResultOk;
    });
}

// The node that feeds the group: the unit added last, or the channel's own head while no unit has
// been added.
NodeRecord* TopOf(ChannelRecord& c) { return c.chain.empty() ? c.head : c.chain.back(); }

// Counts a sound channel towards the converters of its channel count and makes one when fewer
// exist than such channels play, up to the real voices' count: the mixer's pool then always
// has one for each real voice. Made here, off the mixer thread, as converters allocate. Out of
// memory the voice plays through the linear interpolator while no converter is free.
void CountResampled(SystemState& s, ChannelRecord& c, int channels)
{
    if (s.resampler == ResamplerLinear)
        return;
    // Noted even if making a converter fails below, because EndChannel uses it to lower the same
    // count that is raised here.
    c.resamplerChannels = channels;
    const int playing = ++s.resampledPlaying[channels];
    // With 32 real voices, a third stereo channel when 2 converters exist gives min(3, 32) = 3 and
    // makes one; a 40th when 32 exist makes none.
    if (s.resamplersMade[channels] >= std::min(playing, s.softwareChannels))
        return;
    VoiceResampler* made = NewResampler(channels);
    // The playing count stays raised, so the next channel with this many channels sees the
    // shortage and tries again.
    if (made == nullptr)
        return;
    // The converter belongs to the system and not to the channel: it stays in the pool when the
    // channel ends.
    s.resamplers.push_back(made);
    ++s.resamplersMade[channels];
    Command add(CommandKind::ResamplerAdd);
    add.resampler = made;
    s.Push(add);
}

// Exactly one of sound and source is given. The voice and the head node are made before a slot is
// taken, so running out of memory leaves the table and the counts untouched. The caller holds the
// lock.
Result StartChannel(SystemState& s, SoundRecord* sound, NodeRecord* source, bool paused, Channel* out)
{
    if (s.freeChannels.empty())
        return ResultNoFreeChannel;
    // A stream or compressed sample plays a voice of its own, decoded by the loader.
    DecodeVoice* voice = nullptr;
    if (sound != nullptr && sound->decodes && (voice = NewVoice(s, *sound, 0, (sound->mode & (ModeLoopNormal | ModeLoopBidi)) != 0)) == nullptr)
        return ResultMemory;
    NodeRecord* head = NewNode(s, NodeKind::ChannelHead);
    if (head == nullptr)
    {
        // Cancelled directly and not through DropVoice, which would lower a live count that has
        // not been raised yet.
        if (voice != nullptr)
            CancelVoice(s, voice);
        return ResultMemory;
    }
    if (voice != nullptr)
    {
        // PlaySound reads this count to refuse a second channel for a stream, so it goes up only
        // once the start can no longer run out of memory.
        ++sound->liveVoices;
        sound->lastVoice = voice;
    }
    ChannelRecord* c = &s.channels[s.freeChannels.back()];
    s.freeChannels.pop_back();
    ++s.channelsInUse;
    // A new generation for each use of the slot keeps handles to its earlier channels dead.
    c->generation = s.NextGeneration();
    c->ending = false;
    c->userData = nullptr;
    c->callback = nullptr;
    c->sound = sound;
    c->voice = voice;
    c->source = source;
    c->head = head;
    c->chain.clear();
    c->params = ChannelParams();
    if (sound != nullptr)
    {
        c->params.frequency = sound->frequency;
        c->params.priority = sound->priority;
        // Only the loop, space and software bits pass to the channel, where SetMode may change
        // them without touching the sound.
        c->params.mode = sound->mode & (ModeLoopOff | ModeLoopNormal | ModeLoopBidi | Mode2D | Mode3D | ModeSoftware);
    }
    else
        c->params.frequency = float(s.sampleRate);
    // A channel is in some group from its first moment; SetChannelGroup moves it later.
    c->params.group = s.master;
    c->paused = paused;
    std::fill(std::begin(c->delays), std::end(c->delays), 0);
    c->serial = ++s.serialCounter;
    c->reverb = ReverbChannelProperties();
    // Zero means not counted. It must be set before CountResampled, which leaves it alone when the
    // system resamples linearly.
    c->resamplerChannels = 0;
    // A unit starts at the output's rate and needs no converter yet. It takes over the feed buffer
    // that an earlier channel may have left in this slot, since EndChannel keeps it.
    if (sound != nullptr)
        CountResampled(s, *c, sound->channels);
    else
        c->params.unitFeed = c->unitFeed;
    head->channel = c;
    if (source != nullptr)
        Connect(s, source, head, nullptr);
    Connect(s, head, s.master->unit, nullptr);
    ++s.master->channelCount;
    // The generation sits in the upper 32 bits and the flags below it. Writing the word anew also
    // clears an ended or virtual flag left by the slot's last channel.
    c->state.store(uint64_t(c->generation) << 32, std::memory_order_relaxed);
    c->position.store(PositionWord(c->generation, 0), std::memory_order_relaxed);

    // Queued before the parameters, which refer to a channel the mixer must have been told of.
    Command start(CommandKind::ChannelStart);
    start.start = {c, c->generation, sound, voice, head, c->serial, 0, paused};
    s.Push(start);
    PushChannelParams(s, c);
    *out = Channel(HandleId{&s, c->index, c->generation});
    return ResultOk;
}
} // namespace

// Called after a change to the channel's parameters, with the lock held. It serves both readers of
// the loop mode: the loader through the voice's flag, the mixer through the command.
void PushChannelParams(SystemState& s, ChannelRecord* channel)
{
    // The loader decodes a voice's loop as the channel's mode says now.
    if (DecodeVoice* voice = channel->voice)
        voice->loop.store((channel->params.mode & (ModeLoopNormal | ModeLoopBidi)) != 0, std::memory_order_relaxed);
    Command command(CommandKind::ChannelParams);
    command.channelParams.channel = channel;
    command.channelParams.params = channel->params;
    s.Push(command);
}

void MoveChannelToGroup(SystemState& s, ChannelRecord* channel, GroupRecord* group)
{
    GroupRecord* old = channel->params.group;
    // Moving to the same group would only break and remake the link.
    if (old == group)
        return;
    // Only the link from the top node moves; the units below it stay joined to each other and to
    // the head.
    NodeRecord* top = TopOf(*channel);
    if (ConnectionRecord* c = ConnectionInto(top, old->unit))
        Disconnect(s, c);
    Connect(s, top, group->unit, nullptr);
    // The counts follow the channel, so that EndChannel can later lower the count of whichever
    // group it is in then.
    --old->channelCount;
    ++group->channelCount;
    channel->params.group = group;
    PushChannelParams(s, channel);
}

// Lock held: the channel stops using its voice (the mixer is told by the caller's command).
void DropVoice(SystemState& s, ChannelRecord* channel, DecodeVoice* voice)
{
    if (SoundRecord* sound = channel->sound)
    {
        --sound->liveVoices;
        // Read before the voice is cancelled, since the sound is where a decoding error outlives
        // its voice. A voice without an error does not wipe out an earlier one.
        const Result error = Result(voice->error.load(std::memory_order_relaxed));
        if (error != ResultOk)
            sound->streamError = error;
        // A newer voice of the same sound may have taken this place, and then it stays.
        if (sound->lastVoice == voice)
            sound->lastVoice = nullptr;
    }
    CancelVoice(s, voice);
    channel->voice = nullptr;
}

// Ends a channel once. It returns false if the channel is already ending, which is what a Stop
// from inside the end callback meets. The lock is passed in because the callback makes calls that
// need it, so the record may have changed by the time the callback returns.
bool EndChannel(SystemState& s, std::unique_lock<std::mutex>& held, ChannelRecord* channel)
{
    if (channel->ending)
        return false;
    channel->ending = true;
    // Kept aside to tell afterwards whether the slot still holds the same channel.
    uint32_t generation = channel->generation;
    // The callback runs with the handle still valid (it reads the user data); it may release
    // anything, this channel's group and sound included.
    if (ChannelCallback callback = channel->callback)
    {
        Channel handle(HandleId{&s, channel->index, generation});
        CallOut(s, held, [&] { return callback(handle, ChannelEnd, nullptr, nullptr); });
    }
    if (!s.initialized || channel->generation != generation)
        return true; // the system closed from inside the callback
    Command stop(CommandKind::ChannelStop);
    stop.channel = channel;
    s.Push(stop);
    // The user's units are unlinked but not released. Clearing their channel lets AddDSP accept
    // them on another one.
    for (NodeRecord* unit : channel->chain)
    {
        DisconnectNode(s, unit, true, true);
        unit->channel = nullptr;
    }
    channel->chain.clear();
    if (DecodeVoice* voice = channel->voice)
        DropVoice(s, channel, voice);
    // The head was made by StartChannel for this channel alone, so it is released with it.
    ReleaseNodeLocked(s, channel->head);
    channel->head = nullptr;
    // The group is looked up only now, as the callback may have moved the channel to another one.
    --channel->params.group->channelCount;
    if (channel->resamplerChannels != 0)
        --s.resampledPlaying[channel->resamplerChannels];
    channel->resamplerChannels = 0;
    // From here on old handles find nothing. Until this line they still worked, the callback's
    // included.
    channel->generation = 0;
    channel->ending = false;
    channel->sound = nullptr;
    channel->source = nullptr;
    channel->callback = nullptr;
    channel->userData = nullptr;
    // Given back last, when the record is empty. The list is used from its end, so this slot is
    // the next one taken.
    s.freeChannels.push_back(channel->index);
    --s.channelsInUse;
    return true;
}

// The output handle is emptied once its pointer is known to be good, so a later failure leaves the
// caller with an empty handle and not an old one.
Result System::PlaySound(int channelIndex, Sound sound, bool paused, Channel* channel)
{
    if (channel == nullptr)
        return ResultInvalidParam;
    *channel = Channel();
    if (channelIndex != -1)
        return ResultUnsupported;
    // Checked before the lookup, because an id from another system could match an unrelated sound
    // in this one's table.
    if (sound.Id().system != m_State)
        return ResultInvalidHandle;
    TestHooks::LogCall("PlaySound %d", int(paused));
    std::lock_guard<std::mutex> held(m_State->lock);
    if (!m_State->initialized)
        return ResultNotInitialized;
    SoundRecord* record = m_State->sounds.Find(sound.Id());
    // A sound on its way out can still be found while its channels are being ended, but must not
    // gain a new one.
    if (record == nullptr || record->releasing)
        return ResultInvalidHandle;
    if (record->openState == OpenStateLoading)
        return ResultNotReady; // a non-blocking open still running: asked again later
    if (record->openState == OpenStateError)
        return record->openResult;
    if (record->stream && record->liveVoices > 0)
        return ResultInvalidCall; // a stream plays on one channel at a time
    return StartChannel(*m_State, record, nullptr, paused, channel);
}

// Plays a unit as the source of a channel. There is no sound behind it, so the channel has no
// length and its rate starts as the output's.
Result System::PlayDSP(int channelIndex, Dsp dsp, bool paused, Channel* channel)
{
    if (channel == nullptr)
        return ResultInvalidParam;
    *channel = Channel();
    if (channelIndex != -1)
        return ResultUnsupported;
    if (dsp.Id().system != m_State)
        return ResultInvalidHandle;
    TestHooks::LogCall("PlayDSP %d", int(paused));
    std::lock_guard<std::mutex> held(m_State->lock);
    if (!m_State->initialized)
        return ResultNotInitialized;
    NodeRecord* node = m_State->nodes.Find(dsp.Id());
    if (node == nullptr || node->released)
        return ResultInvalidHandle;
    // Nodes such as a channel's own head have handles too, but only plain units may be played.
    if (node->kind != NodeKind::Unit)
        return ResultInvalidParam;
    return StartChannel(*m_State, nullptr, node, paused, channel);
}

Result Channel::SetUserData(void* userData)
{
    return WithChannel(m_Id, [&](SystemState&, ChannelRecord& c, auto&) {
        c.userData = userData;
        return ResultOk;
    });
}

Result Channel::GetUserData(void** userData) const
{
    return GetParam(m_Id, userData, [](ChannelRecord& c) { return c.userData; });
}

// Null takes the callback away; the channel then ends without telling anyone.
Result Channel::SetCallback(ChannelCallback callback)
{
    return WithChannel(m_Id, [&](SystemState&, ChannelRecord& c, auto&) {
        c.callback = callback;
        return ResultOk;
    });
}

Result Channel::SetFrequency(float frequency)
{
    TestHooks::LogCall("Channel.SetFrequency %g", double(frequency));
    if (!std::isfinite(frequency))
        return ResultInvalidFloat;
    return WithChannel(m_Id, [&](SystemState& s, ChannelRecord& c, auto&) {
        // A unit played at another rate is resampled: its converter and feed are made here, off
        // the mixer thread (out of memory it plays at the output's rate).
        if (c.source != nullptr && frequency != float(s.sampleRate) && s.resampler != ResamplerLinear)
        {
            // Made once for the slot and kept for its later channels.
            if (c.unitFeed == nullptr)
            {
                const size_t floats = size_t(UnitFeedCapacity(s.blockLength)) * size_t(s.outputChannels);
                c.unitFeed = static_cast<float*>(KitAllocate(floats * sizeof(float), MemoryOther));
            }
            // A channel is counted once however often its frequency changes, because EndChannel
            // takes off only one.
            if (c.unitFeed != nullptr && c.resamplerChannels == 0)
                CountResampled(s, c, s.outputChannels);
            c.params.unitFeed = c.unitFeed;
        }
        c.params.frequency = frequency;
        PushChannelParams(s, &c);
        return ResultOk;
    });
}

Result Channel::GetFrequency(float* frequency) const
{
    return GetParam(m_Id, frequency, [](ChannelRecord& c) { return c.params.frequency; });
}

Result Channel::SetVolume(float volume)
{
    TestHooks::LogCall("Channel.SetVolume %g", double(volume));
    if (!std::isfinite(volume))
        return ResultInvalidFloat;
    // Negative volumes become 0 and there is no upper limit: -0.5 is stored as 0, 1.5 stays 1.5.
    return SetParam(m_Id, [&](ChannelParams& p) { p.volume = std::max(volume, 0.0f); });
}

Result Channel::GetVolume(float* volume) const
{
    return GetParam(m_Id, volume, [](ChannelRecord& c) { return c.params.volume; });
}

Result Channel::SetPan(float pan)
{
    TestHooks::LogCall("Channel.SetPan %g", double(pan));
    if (!std::isfinite(pan))
        return ResultInvalidFloat;
    return SetParam(m_Id, [&](ChannelParams& p) { p.pan = std::clamp(pan, -1.0f, 1.0f); });
}

Result Channel::GetPan(float* pan) const
{
    return GetParam(m_Id, pan, [](ChannelRecord& c) { return c.params.pan; });
}

Result Channel::Set3DPanLevel(float level)
{
    TestHooks::LogCall("Channel.Set3DPanLevel %g", double(level));
    if (!std::isfinite(level))
        return ResultInvalidFloat;
    return SetParam(m_Id, [&](ChannelParams& p) { p.panLevel = std::clamp(level, 0.0f, 1.0f); });
}

Result Channel::Get3DPanLevel(float* level) const
{
    return GetParam(m_Id, level, [](ChannelRecord& c) { return c.params.panLevel; });
}

// Two things can hold a channel paused: the caller's flag in the record and the clock's bit in the
// state word. This call settles both, and GetPaused reports either.
Result Channel::SetPaused(bool paused)
{
    TestHooks::LogCall("Channel.SetPaused %d", int(paused));
    return WithChannel(m_Id, [&](SystemState& s, ChannelRecord& c, auto&) {
        c.paused = paused;
        // A pause the clock made is over once the caller says otherwise.
        c.state.fetch_and(~uint64_t(ChannelStatePausedByClock));
        Command command(CommandKind::ChannelPaused);
        command.channelPaused.channel = &c;
        command.channelPaused.paused = paused;
        s.Push(command);
        return ResultOk;
    });
}

Result Channel::GetPaused(bool* paused) const
{
    return GetParam(m_Id, paused, [](ChannelRecord& c) {
        uint64_t state = c.state.load(std::memory_order_acquire);
        // The clock's bit counts only if the word was written for this generation.
        return c.paused || ((state >> 32) == c.generation && (state & ChannelStatePausedByClock) != 0);
    });
}

Result Channel::SetMute(bool mute)
{
    TestHooks::LogCall("Channel.SetMute %d", int(mute));
    return SetParam(m_Id, [&](ChannelParams& p) { p.mute = mute; });
}

Result Channel::GetMute(bool* mute) const
{
    return GetParam(m_Id, mute, [](ChannelRecord& c) { return c.params.mute; });
}

Result Channel::SetPriority(int priority)
{
    TestHooks::LogCall("Channel.SetPriority %d", priority);
    // Values outside 0 to 256 are refused, not clamped as volume and pan are.
    if (priority < 0 || priority > 256)
        return ResultInvalidParam;
    return SetParam(m_Id, [&](ChannelParams& p) { p.priority = priority; });
}

Result Channel::GetPriority(int* priority) const
{
    return GetParam(m_Id, priority, [](ChannelRecord& c) { return c.params.priority; });
}

// Changes the loop and space settings independently: a group of bits left out of the mode keeps
// its present value.
Result Channel::SetMode(uint32_t mode)
{
    TestHooks::LogCall("Channel.SetMode 0x%x", mode);
    const uint32_t loops = mode & (ModeLoopOff | ModeLoopNormal | ModeLoopBidi);
    const uint32_t spaces = mode & (Mode2D | Mode3D);
    // Taking one from a number and masking clears its lowest set bit, so anything left means two
    // loop modes at once: binary 110 & 101 = 100 is refused, 100 & 011 = 0 passes.
    if ((loops & (loops - 1)) != 0 || spaces == (Mode2D | Mode3D))
        return ResultInvalidParam;
    return SetParam(m_Id, [&](ChannelParams& p) {
        if (loops != 0)
            p.mode = (p.mode & ~uint32_t(ModeLoopOff | ModeLoopNormal | ModeLoopBidi)) | loops;
        if (spaces != 0)
            p.mode = (p.mode & ~uint32_t(Mode2D | Mode3D)) | spaces;
        // The software bit can be added here but not taken away.
        p.mode |= mode & ModeSoftware;
    });
}

Result Channel::GetMode(uint32_t* mode) const
{
    return GetParam(m_Id, mode, [](ChannelRecord& c) { return c.params.mode; });
}

Result Channel::Set3DAttributes(const Vector3* position, const Vector3* velocity)
{
    TestHooks::LogCall("Channel.Set3DAttributes");
    if (!IsFinite(position) || !IsFinite(velocity))
        return ResultInvalidFloat;
    // Each vector is written only if given, so a caller can move a channel and keep its velocity.
    return SetParam(m_Id, [&](ChannelParams& p) {
        if (position != nullptr)
            p.position = *position;
        if (velocity != nullptr)
            p.velocity = *velocity;
    });
}

Result Channel::Get3DAttributes(Vector3* position, Vector3* velocity) const
{
    return WithChannel(m_Id, [&](SystemState&, ChannelRecord& c, auto&) {
        if (position != nullptr)
            *position = c.params.position;
        if (velocity != nullptr)
            *velocity = c.params.velocity;
        return ResultOk;
    });
}

Result Channel::Set3DMinMaxDistance(float minDistance, float maxDistance)
{
    TestHooks::LogCall("Channel.Set3DMinMaxDistance %g %g", double(minDistance), double(maxDistance));
    if (!std::isfinite(minDistance) || !std::isfinite(maxDistance))
        return ResultInvalidFloat;
    // Equal distances are allowed: 5 and 5 pass, 5 and 4 are refused, and neither value is stored
    // then.
    if (minDistance < 0.0f || maxDistance < minDistance)
        return ResultInvalidParam;
    return SetParam(m_Id, [&](ChannelParams& p) {
        p.minDistance = minDistance;
        p.maxDistance = maxDistance;
    });
}

Result Channel::Get3DMinMaxDistance(float* minDistance, float* maxDistance) const
{
    return WithChannel(m_Id, [&](SystemState&, ChannelRecord& c, auto&) {
        if (minDistance != nullptr)
            *minDistance = c.params.minDistance;
        if (maxDistance != nullptr)
            *maxDistance = c.params.maxDistance;
        return ResultOk;
    });
}

Result Channel::Set3DSpread(float degrees)
{
    TestHooks::LogCall("Channel.Set3DSpread %g", double(degrees));
    if (!std::isfinite(degrees))
        return ResultInvalidFloat;
    // Clamped, as the sound layer counts on for a spread it buffered raw.
    const float clamped = std::min(std::max(degrees, 0.0f), 360.0f);
    return SetParam(m_Id, [&](ChannelParams& p) { p.spread = clamped; });
}

Result Channel::Get3DSpread(float* degrees) const
{
    return GetParam(m_Id, degrees, [](ChannelRecord& c) { return c.params.spread; });
}

Result Channel::SetChannelGroup(ChannelGroup group)
{
    TestHooks::LogCall("Channel.SetChannelGroup");
    // The group's index means something only in its own system's table.
    if (group.Id().system != m_Id.system)
        return ResultInvalidHandle;
    return WithChannel(m_Id, [&](SystemState& s, ChannelRecord& c, auto&) {
        GroupRecord* record = s.groups.Find(group.Id());
        if (record == nullptr)
            return ResultInvalidHandle;
        MoveChannelToGroup(s, &c, record);
        return ResultOk;
    });
}

Result Channel::GetChannelGroup(ChannelGroup* group) const
{
    return GetParam(m_Id, group, [&](ChannelRecord& c) {
        GroupRecord* g = c.params.group;
        return ChannelGroup(HandleId{m_Id.system, g->index, g->generation});
    });
}

Result Channel::SetDelay(int32_t delayType, uint32_t high, uint32_t low)
{
    TestHooks::LogCall("Channel.SetDelay %d %u %u", delayType, high, low);
    if (delayType < 0 || delayType >= DelayTypeCount)
        return ResultInvalidParam;
    return WithChannel(m_Id, [&](SystemState& s, ChannelRecord& c, auto&) {
        // The two halves make one 64-bit clock: high 1 and low 2 give 4294967298. GetDelay splits
        // it again the same way.
        uint64_t clock = (uint64_t(high) << 32) | low;
        c.delays[delayType] = clock;
        if (delayType != DelayEndMs)
        {
            Command command(CommandKind::ChannelDelay);
            command.channelDelay.channel = &c;
            command.channelDelay.type = delayType;
            command.channelDelay.clock = clock;
            s.Push(command);
        }
        return ResultOk;
    });
}

Result Channel::GetDelay(int32_t delayType, uint32_t* high, uint32_t* low) const
{
    if (delayType < 0 || delayType >= DelayTypeCount)
        return ResultInvalidParam;
    return WithChannel(m_Id, [&](SystemState&, ChannelRecord& c, auto&) {
        if (high != nullptr)
            *high = uint32_t(c.delays[delayType] >> 32);
        if (low != nullptr)
            *low = uint32_t(c.delays[delayType]);
        return ResultOk;
    });
}

Result Channel::SetReverbProperties(const ReverbChannelProperties* properties)
{
    TestHooks::LogCall("Channel.SetReverbProperties");
    if (properties == nullptr)
        return ResultInvalidParam;
    return WithChannel(m_Id, [&](SystemState&, ChannelRecord& c, auto&) {
        c.reverb = *properties;
        return ResultOk;
    });
}

Result Channel::GetReverbProperties(ReverbChannelProperties* properties) const
{
    return GetParam(m_Id, properties, [](ChannelRecord& c) { return c.reverb; });
}

// Takes one of three ways: a unit is told through its callback, a decoded sound gets a new voice,
// and any other sound has its place moved by a command.
Result Channel::SetPosition(uint32_t position, uint32_t timeUnit)
{
    TestHooks::LogCall("Channel.SetPosition %u %u", position, timeUnit);
    if (!KnownUnit(timeUnit))
        return ResultInvalidParam;
    return WithChannel(m_Id, [&](SystemState& s, ChannelRecord& c, auto& held) {
        if (c.source != nullptr)
        {
            // A unit played as a channel seeks through its own callback.
            auto callback = c.source->description.setPosition;
            // A unit without the callback has nothing to seek, which counts as success.
            if (callback == nullptr)
                return ResultOk;
            DspState* state = &c.source->state;
            return CallOut(s, held, [&] { return callback(state, position); });
        }
        SoundRecord* sound = c.sound;
        const uint64_t frame = FramesFrom(position, timeUnit, *sound);
        // The last valid frame is frames - 1: in a sound of 100 frames 99 passes and 100 is
        // refused. An empty sound refuses every position.
        if (frame >= sound->frames)
            return ResultInvalidPosition;
        if (DecodeVoice* voice = c.voice)
        {
            // A decoded voice seeks by starting over at the frame: a new voice replaces it. Not
            // before the current one has decoded anything (asked again later).
            if (voice->written.load(std::memory_order_acquire) == 0 && !voice->ended.load(std::memory_order_acquire))
                return ResultNotReady;
            // Made before the old voice is dropped, so that when memory runs out the channel plays
            // on as it was.
            DecodeVoice* next = NewVoice(s, *sound, frame, (c.params.mode & (ModeLoopNormal | ModeLoopBidi)) != 0);
            if (next == nullptr)
                return ResultMemory;
            // DropVoice lowers the live count and clears the channel's voice, so the new voice can
            // be entered only after it.
            DropVoice(s, &c, voice);
            ++sound->liveVoices;
            sound->lastVoice = next;
            c.voice = next;
            c.position.store(PositionWord(c.generation, int64_t(frame)), std::memory_order_relaxed);
            Command command(CommandKind::ChannelVoice);
            command.channelVoice.channel = &c;
            command.channelVoice.voice = next;
            s.Push(command);
            return ResultOk;
        }
        // Stored here as well as sent, so that GetPosition gives the new place before the mixer
        // has taken the command.
        c.position.store(PositionWord(c.generation, int64_t(frame)), std::memory_order_relaxed);
        Command command(CommandKind::ChannelPosition);
        command.channelPosition.channel = &c;
        command.channelPosition.frame = int64_t(frame);
        s.Push(command);
        return ResultOk;
    });
}

Result Channel::GetPosition(uint32_t* position, uint32_t timeUnit) const
{
    if (position == nullptr)
        return ResultInvalidParam;
    return WithChannel(m_Id, [&](SystemState&, ChannelRecord& c, auto&) {
        uint64_t word = c.position.load(std::memory_order_acquire);
        // The upper 24 bits hold the low part of the generation and the rest the frame, so
        // generation 0x1000005 is compared as 5. A word from another generation reads as frame 0.
        uint64_t frame = (word >> 40) == (c.generation & 0xFFFFFF) ? word & kPositionFrameMask : 0;
        // Frames need no sound to convert with, so this is the one unit that also works for a
        // channel playing a unit.
        if (timeUnit == TimeUnitPcm)
            *position = uint32_t(frame);
        else if (KnownUnit(timeUnit) && c.sound != nullptr)
            *position = FramesTo(frame, timeUnit, *c.sound);
        else
            return ResultInvalidParam;
        return ResultOk;
    });
}

// False once the mixer has flagged the end or EndChannel has begun, while the handle itself is
// still good. A paused channel still counts as playing.
Result Channel::IsPlaying(bool* playing) const
{
    return GetParam(m_Id, playing, [](ChannelRecord& c) {
        uint64_t state = c.state.load(std::memory_order_acquire);
        return !c.ending && !((state >> 32) == c.generation && (state & ChannelStateEnded) != 0);
    });
}

Result Channel::IsVirtual(bool* isVirtual) const
{
    return GetParam(m_Id, isVirtual, [](ChannelRecord& c) {
        uint64_t state = c.state.load(std::memory_order_acquire);
        return (state >> 32) == c.generation && (state & ChannelStateVirtual) != 0;
    });
}

Result Channel::GetCurrentSound(Sound* sound) const
{
    return GetParam(m_Id, sound, [&](ChannelRecord& c) {
        // A channel that plays a unit succeeds with an empty sound.
        return c.sound != nullptr ? Sound(HandleId{m_Id.system, c.sound->index, c.sound->generation}) : Sound();
    });
}

Result Channel::GetDSPHead(Dsp* head) const
{
    return GetParam(m_Id, head, [&](ChannelRecord& c) {
        NodeRecord* top = TopOf(c);
        return Dsp(HandleId{m_Id.system, top->index, top->generation});
    });
}

Result Channel::AddDSP(Dsp dsp, DspConnection* connection)
{
    if (dsp.Id().system != m_Id.system)
        return ResultInvalidHandle;
    return WithChannel(m_Id, [&](SystemState& s, ChannelRecord& c, auto&) {
        NodeRecord* unit = s.nodes.Find(dsp.Id());
        if (unit == nullptr || unit->released)
            return ResultInvalidHandle;
        // A unit can sit in one channel's chain at a time, since its record has room for only one
        // owner.
        if (unit->kind != NodeKind::Unit || unit->channel != nullptr)
            return ResultInvalidParam;
        NodeRecord* top = TopOf(c);
        ConnectionRecord* made = nullptr;
        Result result = InsertAbove(s, &top, unit, &made);
        if (result != ResultOk)
            return result;
        // The unit becomes the new top, so the next one goes above it and a change of group moves
        // its link. On a failed insert the chain has not been touched.
        c.chain.push_back(unit);
        unit->channel = &c;
        if (connection != nullptr)
            *connection = DspConnection(HandleId{&s, made->index, made->generation});
        return ResultOk;
    });
}

// Runs the end callback before it returns. EndChannel's answer is not passed on, so stopping from
// inside that callback is a success that does nothing; afterwards the handle is dead.
Result Channel::Stop()
{
    return WithChannel(m_Id, [&](SystemState& s, ChannelRecord& c, auto& held) {
        EndChannel(s, held, &c);
        return ResultOk;
    });
}
} // namespace AudioKit
