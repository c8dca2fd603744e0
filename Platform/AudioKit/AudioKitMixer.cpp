#include "Platform/AudioKit/AudioKitDspTypes.h"
#include "Platform/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The mixer: one block at a time, on the mixer thread. It applies the queued commands, renders
// every playing voice into its head unit's buffer (virtual voices only advance), then pulls the
// graph from the output node: each unit sums its inputs (times their connection levels) and
// processes them once per block. Nothing here allocates or takes the system's lock outside
// ApplyCommands; user callbacks run with no lock held.
namespace AudioKit
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

void Link(ConnectionRecord* c)
{
    NodeRecord* out = c->output;
    c->previousInput = nullptr;
    c->nextInput = out->firstInput;
    if (out->firstInput != nullptr)
        out->firstInput->previousInput = c;
    out->firstInput = c;
    NodeRecord* in = c->input;
    c->previousOutput = nullptr;
    c->nextOutput = in->firstOutput;
    if (in->firstOutput != nullptr)
        in->firstOutput->previousOutput = c;
    in->firstOutput = c;
    ++in->outputCount;
    c->linked = true;
}

void Unlink(ConnectionRecord* c)
{
    if (!c->linked)
        return;
    if (c->previousInput != nullptr)
        c->previousInput->nextInput = c->nextInput;
    else
        c->output->firstInput = c->nextInput;
    if (c->nextInput != nullptr)
        c->nextInput->previousInput = c->previousInput;
    if (c->previousOutput != nullptr)
        c->previousOutput->nextOutput = c->nextOutput;
    else
        c->input->firstOutput = c->nextOutput;
    if (c->nextOutput != nullptr)
        c->nextOutput->previousOutput = c->previousOutput;
    --c->input->outputCount;
    c->linked = false;
}

void RemoveActive(MixerState& m, ChannelRecord* c)
{
    if (!c->mixActive)
        return;
    ChannelRecord* last = m.active.back();
    m.active[c->mixActiveSlot] = last;
    last->mixActiveSlot = c->mixActiveSlot;
    m.active.pop_back();
    c->mixActive = false;
}

// A voice hands its converter back to the pool (it ended, stopped, went virtual or restarts).
void ReturnResampler(MixerState& m, ChannelRecord* c)
{
    VoiceResampler* r = c->mixResampler;
    if (r == nullptr)
        return;
    r->next = m.converters[r->channels];
    m.converters[r->channels] = r;
    c->mixResampler = nullptr;
}

void Apply(SystemState& s, const Command& command)
{
    MixerState& m = s.mixer;
    switch (command.kind)
    {
    case CommandKind::ChannelStart:
    {
        const ChannelStartData& d = command.start;
        ChannelRecord* c = d.channel;
        RemoveActive(m, c);
        ReturnResampler(m, c);
        c->mixGeneration = d.generation;
        c->mixSound = d.sound;
        c->mixVoice = d.voice;
        c->mixHead = d.head;
        c->mixSerial = d.serial;
        c->cursor = {d.frame, 0};
        c->mixPaused = d.paused;
        std::fill(std::begin(c->mixDelays), std::end(c->mixDelays), 0);
        c->mixVirtual = false;
        c->mixPausedByClock = false;
        c->mixStartPending = true;
        c->mixFrom = c->mixTo = 0;
        c->mixActive = true;
        c->mixActiveSlot = uint32_t(m.active.size());
        m.active.push_back(c); // capacity: every channel
        break;
    }
    case CommandKind::ChannelStop:
        RemoveActive(m, command.channel);
        ReturnResampler(m, command.channel);
        command.channel->mixHead = nullptr;
        command.channel->mixSound = nullptr;
        command.channel->mixVoice = nullptr;
        break;
    case CommandKind::ChannelParams:
        command.channelParams.channel->mixParams = command.channelParams.params;
        break;
    case CommandKind::ChannelPaused:
        command.channelPaused.channel->mixPaused = command.channelPaused.paused;
        command.channelPaused.channel->mixPausedByClock = false;
        break;
    case CommandKind::ChannelDelay:
        command.channelDelay.channel->mixDelays[command.channelDelay.type] = command.channelDelay.clock;
        break;
    case CommandKind::ChannelPosition:
        command.channelPosition.channel->cursor = {command.channelPosition.frame, 0};
        command.channelPosition.channel->mixStartPending = false;
        ReturnResampler(m, command.channelPosition.channel); // the next frame starts a new tape
        break;
    case CommandKind::ChannelVoice:
        command.channelVoice.channel->mixVoice = command.channelVoice.voice;
        command.channelVoice.channel->cursor = {0, 0};
        command.channelVoice.channel->mixStartPending = false;
        ReturnResampler(m, command.channelVoice.channel);
        break;
    case CommandKind::GroupParams:
        command.groupParams.group->mix = command.groupParams.params;
        break;
    case CommandKind::NodeParams:
        command.nodeParams.node->mix = command.nodeParams.params;
        break;
    case CommandKind::Connect:
        command.connection.connection->mixLevel = command.connection.level;
        Link(command.connection.connection);
        break;
    case CommandKind::Disconnect:
        Unlink(command.connection.connection);
        break;
    case CommandKind::ConnectionLevel:
        command.connection.connection->mixLevel = command.connection.level;
        break;
    case CommandKind::Listener:
        m.listener = command.listener;
        break;
    case CommandKind::ResamplerAdd:
        command.resampler->next = m.converters[command.resampler->channels];
        m.converters[command.resampler->channels] = command.resampler;
        break;
    }
}

void UpdateEffective(GroupRecord* g, uint64_t stamp)
{
    if (g->stamp == stamp)
        return;
    g->stamp = stamp;
    float volume = g->mix.mute ? 0.0f : g->mix.volume;
    float pitch = g->mix.pitch;
    float audibility = g->mix.audibility;
    if (GroupRecord* parent = g->mix.parent)
    {
        UpdateEffective(parent, stamp);
        volume *= parent->effectiveVolume;
        pitch *= parent->effectivePitch;
        audibility *= parent->effectiveAudibility;
    }
    g->effectiveVolume = volume;
    g->effectivePitch = pitch;
    g->effectiveAudibility = audibility;
}

Vector3 Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Cross(const Vector3& a, const Vector3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The voice's volume and pan this block, 3-D direction and rolloff included.
void VoiceLevels(SystemState& s, ChannelRecord* c, float* volume, float* pan)
{
    const ChannelParams& p = c->mixParams;
    GroupRecord* g = p.group;
    *volume = p.mute ? 0.0f : p.volume * g->effectiveVolume;
    *pan = p.pan;
    if ((p.mode & Mode3D) == 0)
        return;
    const ListenerParams& l = s.mixer.listener;
    Vector3 relative = Sub(p.position, l.position);
    float distance = std::sqrt(Dot(relative, relative));
    Vector3 right = Cross(l.up, l.forward);
    float rightLength = std::sqrt(Dot(right, right));
    float pan3D = distance > 1e-6f && rightLength > 1e-6f ? Dot(relative, right) / (distance * rightLength) : 0.0f;
    // Spread pulls the direction towards the middle: 0 degrees a point, 180 both speakers
    // equal, 360 the image mirrored.
    pan3D *= std::cos(std::clamp(p.spread, 0.0f, 360.0f) * float(kPi / 360.0));
    *pan = std::clamp((1.0f - p.panLevel) * p.pan + p.panLevel * pan3D, -1.0f, 1.0f);
    float gain;
    if (RolloffCallback rolloff = s.rolloffCallback.load(std::memory_order_relaxed))
        gain = rolloff(Channel(HandleId{&s, c->index, c->mixGeneration}), distance);
    else
    {
        float d = std::min(distance, p.maxDistance);
        gain = d <= p.minDistance ? 1.0f : p.minDistance / (p.minDistance + l.rolloffScale * (d - p.minDistance));
    }
    *volume *= 1.0f + p.panLevel * (gain - 1.0f);
}

// Gains from each source channel to each output channel: equal-power pan for mono, balance for
// more channels (source channel k goes to output k; those beyond the output are dropped).
void VoiceGains(int sourceChannels, int outputChannels, float volume, float pan, float gains[8][8])
{
    for (int i = 0; i < sourceChannels; ++i)
        for (int o = 0; o < outputChannels; ++o)
            gains[i][o] = 0.0f;
    if (outputChannels == 1)
    {
        for (int i = 0; i < sourceChannels; ++i)
            gains[i][0] = volume / float(sourceChannels);
        return;
    }
    if (sourceChannels == 1)
    {
        float angle = (pan + 1.0f) * float(kPi / 4.0);
        gains[0][0] = volume * std::cos(angle);
        gains[0][1] = volume * std::sin(angle);
        return;
    }
    for (int i = 0; i < sourceChannels && i < outputChannels; ++i)
        gains[i][i] = volume;
    if (pan < 0.0f)
        gains[1][1] *= 1.0f + pan;
    else
        gains[0][0] *= 1.0f - pan;
}

struct VoiceSpan
{
    uint32_t from = 0, to = 0; // frames of the block the voice plays
    bool ends = false;         // its end delay falls in this block
    bool pauses = false;       // its pause delay falls in this block
};

VoiceSpan SpanOf(ChannelRecord* c, uint64_t blockStart, uint32_t frames)
{
    VoiceSpan span;
    if (c->mixPaused)
        return span;
    span.to = frames;
    const uint64_t blockEnd = blockStart + frames;
    uint64_t start = c->mixDelays[DelayDspClockStart];
    if (start > blockStart)
    {
        if (start >= blockEnd)
        {
            span.to = 0;
            return span;
        }
        span.from = uint32_t(start - blockStart);
    }
    uint64_t pause = c->mixDelays[DelayDspClockPause];
    if (pause != 0 && pause < blockEnd)
    {
        span.to = std::max(span.from, uint32_t(pause > blockStart ? pause - blockStart : 0));
        span.pauses = true;
    }
    uint64_t end = c->mixDelays[DelayDspClockEnd];
    if (end != 0 && end < blockEnd + 1)
    {
        span.to = std::min(span.to, std::max(span.from, uint32_t(end > blockStart ? end - blockStart : 0)));
        span.ends = true;
    }
    return span;
}

// A sound's loop as a voice plays it (a loop only with frames in it).
struct LoopSpan
{
    int64_t last = 0; // the sound's last frame
    bool loop = false;
    int64_t start = 0, end = 0, length = 0;
};

LoopSpan LoopOf(const SoundRecord* sound, const ChannelParams& p)
{
    LoopSpan l;
    l.last = int64_t(sound->frames) - 1;
    l.start = std::atomic_ref<const uint32_t>(sound->loopStart).load(std::memory_order_relaxed);
    l.end = std::min<int64_t>(std::atomic_ref<const uint32_t>(sound->loopEnd).load(std::memory_order_relaxed), l.last);
    l.length = l.end - l.start + 1;
    l.loop = (p.mode & (ModeLoopNormal | ModeLoopBidi)) != 0 && l.length > 0;
    return l;
}

// A frame past the loop's end (or, backwards, before its start) wrapped back into it.
int64_t WrapIntoLoop(const LoopSpan& l, int64_t frame, bool backwards)
{
    if (!l.loop)
        return frame;
    if (frame > l.end)
        return l.start + (frame - l.start) % l.length;
    if (backwards && frame < l.start)
        return l.end - (l.start - frame - 1) % l.length;
    return frame;
}

// Advances a cursor by one output frame, in 32.32 fixed point.
void StepCursor(VoiceCursor& cursor, int64_t stepFixed)
{
    const __int128 position = (__int128(cursor.frame) << 32) + cursor.fraction + stepFixed;
    cursor.frame = int64_t(position >> 32);
    cursor.fraction = uint32_t(uint64_t(position));
}

// Adds frames of sc channels, times the gains from each to each output channel.
void AddFrames(const float* __restrict in, size_t frames, int sc, const float gains[8][8], int outputChannels, float* __restrict o)
{
    // Sound data and the block never overlap; size_t indices let the loop vectorise.
    if (sc == 1 && outputChannels == 2)
    {
        const float left = gains[0][0], right = gains[0][1];
        for (size_t k = 0; k < frames; ++k)
        {
            o[2 * k] += in[k] * left;
            o[2 * k + 1] += in[k] * right;
        }
        return;
    }
    for (size_t k = 0; k < frames; ++k)
        for (int s = 0; s < sc; ++s)
            for (int c = 0; c < outputChannels; ++c)
                o[k * size_t(outputChannels) + size_t(c)] += in[k * size_t(sc) + size_t(s)] * gains[s][c];
}

// Renders (or, with out null, only advances) a sound voice over frames [from, to) by linear
// interpolation. Returns false when a voice that does not loop runs off its sound.
bool RenderVoice(const SoundRecord* sound, const ChannelParams& p, VoiceCursor& cursor, double step, const float gains[8][8],
                 int outputChannels, float* out, uint32_t from, uint32_t to)
{
    const int sc = sound->channels;
    const LoopSpan l = LoopOf(sound, p);
    const int64_t stepFixed = std::llround(step * 4294967296.0);
    const float* data = sound->samples;
    bool playing = true;
    if (stepFixed == (int64_t(1) << 32) && cursor.fraction == 0)
    {
        // The common case, a voice at the output rate: runs of frames up to the loop or sound
        // end, no interpolation.
        int64_t frame = cursor.frame;
        for (uint32_t i = from; i < to;)
        {
            if (frame < 0 || frame > l.last)
            {
                playing = false;
                break;
            }
            // Past the loop end (a seek put it there) it plays one frame, then wraps as below.
            const int64_t stop = !l.loop ? l.last : frame <= l.end ? l.end : frame;
            const uint32_t run = uint32_t(std::min<int64_t>(to - i, stop - frame + 1));
            if (out != nullptr)
                AddFrames(data + frame * sc, run, sc, gains, outputChannels, out + size_t(i) * size_t(outputChannels));
            i += run;
            frame = WrapIntoLoop(l, frame + run, false);
        }
        if (playing && (frame < 0 || frame > l.last))
            playing = false;
        cursor.frame = frame;
        return playing;
    }
    for (uint32_t i = from; i < to; ++i)
    {
        if (cursor.frame < 0 || cursor.frame > l.last)
        {
            playing = false;
            break;
        }
        if (out != nullptr)
        {
            const float* a = data + cursor.frame * sc;
            int64_t next = cursor.frame + 1;
            if (l.loop && next > l.end)
                next = l.start;
            const float* b = next <= l.last ? data + next * sc : a;
            AddInterpolated(a, b, cursor.fraction, sc, gains, outputChannels, out + size_t(i) * size_t(outputChannels));
        }
        StepCursor(cursor, stepFixed);
        cursor.frame = WrapIntoLoop(l, cursor.frame, stepFixed < 0);
    }
    if (playing && (cursor.frame < 0 || cursor.frame > l.last))
        playing = false;
    return playing;
}

// A sound's frames in play order from a voice's feed frame: forwards, or backwards through
// scratch; past the ends of a sound that does not loop, silence.
class SampleTape final : public VoiceTape
{
public:
    SampleTape(const SoundRecord* sound, const LoopSpan& loop, ChannelRecord* c, float* scratch)
        : m_Sound(sound), m_Loop(loop), m_Frame(c->feedFrame), m_Backwards(c->feedBackwards), m_Scratch(scratch)
    {
    }
    uint32_t Peek(const float** frames, uint32_t want) override
    {
        const int sc = m_Sound->channels;
        if (m_Frame < 0 || m_Frame > m_Loop.last)
        {
            const uint32_t n = std::min(want, kTapeFrames);
            std::memset(m_Scratch, 0, size_t(n) * size_t(sc) * sizeof(float));
            *frames = m_Scratch;
            return n;
        }
        const float* data = m_Sound->samples;
        if (!m_Backwards)
        {
            // As the linear path: up to the loop end, or one frame past it where a seek put it.
            const int64_t stop = !m_Loop.loop ? m_Loop.last : m_Frame <= m_Loop.end ? m_Loop.end : m_Frame;
            *frames = data + m_Frame * sc;
            return uint32_t(std::min<int64_t>(want, stop - m_Frame + 1));
        }
        const int64_t stop = !m_Loop.loop ? 0 : m_Frame >= m_Loop.start && m_Frame <= m_Loop.end ? m_Loop.start : m_Frame;
        const uint32_t n = uint32_t(std::min<int64_t>(std::min(want, kTapeFrames), m_Frame - stop + 1));
        for (uint32_t k = 0; k < n; ++k)
            std::memcpy(m_Scratch + size_t(k) * size_t(sc), data + (m_Frame - k) * sc, size_t(sc) * sizeof(float));
        *frames = m_Scratch;
        return n;
    }
    void Advance(uint32_t frames) override
    {
        if (m_Frame < 0 || m_Frame > m_Loop.last)
            return; // silence from here on
        m_Frame = WrapIntoLoop(m_Loop, m_Backwards ? m_Frame - frames : m_Frame + frames, m_Backwards);
    }

private:
    const SoundRecord* m_Sound;
    LoopSpan m_Loop;
    int64_t& m_Frame;
    bool m_Backwards;
    float* m_Scratch;
};

// A decoded voice's ring from the voice's feed count; silence once the decoder has ended and
// every frame was fed; nothing while the loader has not caught up.
class RingTape final : public VoiceTape
{
public:
    RingTape(const DecodeVoice& voice, int64_t written, bool ended, ChannelRecord* c, float* scratch)
        : m_Voice(voice), m_Written(written), m_Ended(ended), m_Frame(c->feedFrame), m_Scratch(scratch)
    {
    }
    uint32_t Peek(const float** frames, uint32_t want) override
    {
        if (m_Frame >= m_Written)
        {
            if (!m_Ended)
                return 0;
            const uint32_t n = std::min(want, kTapeFrames);
            std::memset(m_Scratch, 0, size_t(n) * size_t(m_Voice.channels) * sizeof(float));
            *frames = m_Scratch;
            return n;
        }
        const int64_t capacity = m_Voice.capacity;
        const int64_t slot = m_Frame % capacity;
        *frames = m_Voice.ring + slot * m_Voice.channels;
        return uint32_t(std::min<int64_t>({want, m_Written - m_Frame, capacity - slot}));
    }
    void Advance(uint32_t frames) override { m_Frame += frames; }

private:
    const DecodeVoice& m_Voice;
    int64_t m_Written;
    bool m_Ended;
    int64_t& m_Frame;
    float* m_Scratch;
};

// Lends a real voice a converter for this block: the one it holds, or one from the pool, which
// starts a tape at the cursor (its fraction dropped: the converter's first frame is a whole
// one). A change of direction starts a new tape too. False when the pool is empty.
bool LendResampler(MixerState& m, ChannelRecord* c, int channels, bool backwards)
{
    if (c->mixResampler != nullptr && c->feedBackwards != backwards)
        ReturnResampler(m, c);
    if (c->mixResampler != nullptr)
        return true;
    VoiceResampler* r = m.converters[channels];
    if (r == nullptr)
        return false;
    m.converters[channels] = r->next;
    r->next = nullptr;
    ResetResampler(*r);
    c->mixResampler = r;
    c->feedFrame = c->cursor.frame;
    c->feedBackwards = backwards;
    c->cursor.fraction = 0;
    return true;
}

// Renders a sound voice through its converter over frames [from, to); the cursor advances as
// the linear path's does, one step per frame out. False when a voice that does not loop runs
// off its sound.
bool RenderResampledSound(MixerState& m, ChannelRecord* c, double step, const float gains[8][8], int outputChannels, float* out,
                          uint32_t from, uint32_t to)
{
    const SoundRecord* sound = c->mixSound;
    const LoopSpan l = LoopOf(sound, c->mixParams);
    SampleTape tape(sound, l, c, m.tape);
    const uint32_t made = Resample(*c->mixResampler, std::fabs(step), tape, m.resampled, to - from);
    const int64_t stepFixed = std::llround(step * 4294967296.0);
    uint32_t heard = 0;
    for (; heard < made && c->cursor.frame >= 0 && c->cursor.frame <= l.last; ++heard)
    {
        StepCursor(c->cursor, stepFixed);
        c->cursor.frame = WrapIntoLoop(l, c->cursor.frame, stepFixed < 0);
    }
    AddFrames(m.resampled, heard, sound->channels, gains, outputChannels, out + size_t(from) * size_t(outputChannels));
    return c->cursor.frame >= 0 && c->cursor.frame <= l.last;
}

// The same for a decoded voice (forwards only): its cursor counts the ring's frames, which the
// ring keeps from the cursor on, so a new tape can start there.
bool RenderResampledVoice(MixerState& m, ChannelRecord* c, double step, const float gains[8][8], int outputChannels, float* out,
                          uint32_t from, uint32_t to)
{
    DecodeVoice& v = *c->mixVoice;
    // Ended first: once it is set, written is final.
    const bool ended = v.ended.load(std::memory_order_acquire);
    const int64_t written = int64_t(v.written.load(std::memory_order_acquire));
    RingTape tape(v, written, ended, c, m.tape);
    const uint32_t made = Resample(*c->mixResampler, step, tape, m.resampled, to - from);
    const int64_t stepFixed = std::llround(step * 4294967296.0);
    uint32_t heard = 0;
    for (; heard < made && !(ended && c->cursor.frame >= written); ++heard)
        StepCursor(c->cursor, stepFixed);
    AddFrames(m.resampled, heard, v.channels, gains, outputChannels, out + size_t(from) * size_t(outputChannels));
    v.consumed.store(uint64_t(std::min(c->cursor.frame, written)), std::memory_order_release);
    return !(ended && c->cursor.frame >= written);
}

// Renders a real or virtual sound voice with this block's step: band-limited where the system
// resamples so and a converter is free, else (and for voices held at step 0, or virtual ones)
// as the linear path does; a voice at exactly the output rate (forwards or backwards) plays its
// frames as they are until it first needs a converter.
bool RenderSoundVoice(SystemState& s, ChannelRecord* c, double step, const float gains[8][8], float* into, uint32_t from, uint32_t to)
{
    MixerState& m = s.mixer;
    const int outputChannels = s.outputChannels;
    const bool decoded = c->mixVoice != nullptr;
    const int channels = decoded ? c->mixVoice->channels : c->mixSound->channels;
    const bool moving = decoded ? step > 0.0 : step != 0.0;
    bool resampled = false;
    if (into != nullptr && moving && s.resampler != ResamplerLinear)
    {
        const bool asItIs = std::fabs(step) == 1.0 && c->cursor.fraction == 0;
        if (!asItIs || c->mixResampler != nullptr)
            resampled = LendResampler(m, c, channels, step < 0.0);
    }
    if (!resampled)
        return decoded ? RenderDecodeVoice(*c->mixVoice, c->cursor, step, gains, outputChannels, into, from, to)
                       : RenderVoice(c->mixSound, c->mixParams, c->cursor, step, gains, outputChannels, into, from, to);
    const double held = std::copysign(std::clamp(std::fabs(step), kMinResampleStep, kMaxResampleStep), step);
    return decoded ? RenderResampledVoice(m, c, held, gains, outputChannels, into, from, to)
                   : RenderResampledSound(m, c, held, gains, outputChannels, into, from, to);
}

// Ranks the running voices: the softwareChannels most important are real, the rest virtual.
void RankVoices(SystemState& s)
{
    MixerState& m = s.mixer;
    m.ranking.clear();
    for (ChannelRecord* c : m.active)
    {
        c->mixVirtual = false;
        if (!c->mixPaused)
            m.ranking.push_back(c);
    }
    const size_t real = size_t(s.softwareChannels);
    if (m.ranking.size() <= real)
        return;
    auto audibility = [](const ChannelRecord* c) {
        const ChannelParams& p = c->mixParams;
        return p.mute ? 0.0f : p.volume * p.group->effectiveVolume * p.group->effectiveAudibility;
    };
    std::nth_element(m.ranking.begin(), m.ranking.begin() + std::ptrdiff_t(real), m.ranking.end(),
                     [&](const ChannelRecord* a, const ChannelRecord* b) {
                         if (a->mixParams.priority != b->mixParams.priority)
                             return a->mixParams.priority < b->mixParams.priority;
                         float aa = audibility(a), ab = audibility(b);
                         if (aa != ab)
                             return aa > ab;
                         return a->mixSerial < b->mixSerial;
                     });
    for (size_t i = real; i < m.ranking.size(); ++i)
        m.ranking[i]->mixVirtual = true;
}

void MixVoices(SystemState& s, uint32_t frames)
{
    MixerState& m = s.mixer;
    const int outputChannels = s.outputChannels;
    for (ChannelRecord* c : m.active)
        UpdateEffective(c->mixParams.group, m.stamp);
    RankVoices(s);
    // Voices that play virtual lend their converters back before any real one asks for one.
    for (ChannelRecord* c : m.active)
        if (c->mixVirtual)
            ReturnResampler(m, c);
    for (size_t i = 0; i < m.active.size();)
    {
        ChannelRecord* c = m.active[i];
        VoiceSpan span = SpanOf(c, m.clock, frames);
        bool playing = true;
        NodeRecord* head = c->mixHead;
        if (c->mixSound != nullptr)
        {
            // With one way out into a group, the voice adds itself to the group's sum: no
            // buffer of its own to clear, fill and read back.
            head->stamp = m.stamp;
            ConnectionRecord* way = head->outputCount == 1 ? head->firstOutput : nullptr;
            NodeRecord* target = way != nullptr && way->output->kind == NodeKind::GroupUnit ? way->output : nullptr;
            float* dest = head->buffer;
            float level = 1.0f;
            if (target != nullptr)
            {
                if (target->directStamp != m.stamp)
                {
                    std::memset(target->buffer, 0, size_t(frames) * size_t(outputChannels) * sizeof(float));
                    target->directStamp = m.stamp;
                }
                head->renderedDirect = m.stamp;
                dest = target->buffer;
                level = way->mixLevel;
            }
            else
                std::memset(head->buffer, 0, size_t(frames) * size_t(outputChannels) * sizeof(float));
            if (span.from < span.to)
            {
                const ChannelParams& p = c->mixParams;
                double step = double(p.frequency) * double(p.group->effectivePitch) / double(s.sampleRate);
                if (c->mixStartPending && c->mixVoice == nullptr)
                {
                    // A backwards start from the beginning plays from the last frame.
                    if (step < 0.0 && c->cursor.frame == 0 && c->cursor.fraction == 0)
                        c->cursor.frame = int64_t(c->mixSound->frames) - 1;
                    c->mixStartPending = false;
                }
                float gains[8][8];
                float volume, pan;
                VoiceLevels(s, c, &volume, &pan);
                VoiceGains(c->mixSound->channels, outputChannels, volume * level, pan, gains);
                playing = RenderSoundVoice(s, c, step, gains, c->mixVirtual ? nullptr : dest, span.from, span.to);
            }
        }
        else if (!c->mixVirtual)
        {
            // A unit played as a channel renders when the graph pulls its head.
            c->mixFrom = span.from;
            c->mixTo = span.to;
        }
        else
            c->mixFrom = c->mixTo = 0;
        if (span.pauses)
        {
            c->mixPaused = true;
            c->mixPausedByClock = true;
            c->mixDelays[DelayDspClockPause] = 0;
        }
        bool ended = !playing || span.ends;
        uint64_t flags = (ended ? uint64_t(ChannelStateEnded) : 0) | (c->mixVirtual ? uint64_t(ChannelStateVirtual) : 0) |
                         (c->mixPausedByClock ? uint64_t(ChannelStatePausedByClock) : 0);
        const int64_t position = c->mixVoice != nullptr ? int64_t(VoiceSoundFrame(*c->mixVoice, c->cursor.frame)) : c->cursor.frame;
        c->position.store(PositionWord(c->mixGeneration, position), std::memory_order_relaxed);
        c->state.store((uint64_t(c->mixGeneration) << 32) | flags, std::memory_order_release);
        if (ended)
        {
            ++m.endedThisBlock;
            ReturnResampler(m, c);
            RemoveActive(m, c); // the last active voice moved into slot i
        }
        else
            ++i;
    }
}

void ProcessBuiltIn(SystemState& s, NodeRecord* node, const float* in, float* out, uint32_t frames)
{
    const int channels = s.outputChannels;
    const size_t count = size_t(frames) * size_t(channels);
    const float parameter =
        node->parameterValues.empty() ? 0.0f : std::atomic_ref<float>(node->parameterValues[0]).load(std::memory_order_relaxed);
    switch (node->type)
    {
    case DspTypeGain:
        for (size_t i = 0; i < count; ++i)
            out[i] = in[i] * parameter;
        break;
    case DspTypeLowPass:
    case DspTypeHighPass:
    {
        const float a = 1.0f - std::exp(float(-2.0 * kPi) * parameter / float(s.sampleRate));
        const bool high = node->type == DspTypeHighPass;
        for (uint32_t f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c)
            {
                float x = in[f * channels + c];
                float& y = node->state1[c];
                y += a * (x - y);
                out[f * channels + c] = high ? x - y : y;
            }
        break;
    }
    case DspTypeOscillator:
    {
        double phase = node->state1[0];
        const double increment = double(parameter) / double(s.sampleRate);
        for (uint32_t f = 0; f < frames; ++f)
        {
            float value = float(std::sin(2.0 * kPi * phase));
            for (int c = 0; c < channels; ++c)
                out[f * channels + c] = value;
            phase += increment;
            phase -= std::floor(phase);
        }
        node->state1[0] = float(phase);
        break;
    }
    default:
        std::memcpy(out, in, count * sizeof(float));
        break;
    }
}

const float* Evaluate(SystemState& s, NodeRecord* node, uint32_t frames);

bool RenderedInto(const NodeRecord* input, uint64_t stamp) { return input->kind == NodeKind::ChannelHead && input->renderedDirect == stamp; }

// Sums a unit's inputs into dest (times their levels); false when it has none. A group's own
// buffer may hold its direct voices already: the rest adds to them.
bool SumInputs(SystemState& s, NodeRecord* node, uint32_t frames, float* dest)
{
    const uint64_t stamp = s.mixer.stamp;
    const size_t count = size_t(frames) * size_t(s.outputChannels);
    bool any = dest == node->buffer && node->directStamp == stamp;
    for (ConnectionRecord* c = node->firstInput; c != nullptr; c = c->nextInput)
        if (!RenderedInto(c->input, stamp))
            Evaluate(s, c->input, frames);
    for (ConnectionRecord* c = node->firstInput; c != nullptr; c = c->nextInput)
    {
        if (RenderedInto(c->input, stamp))
            continue;
        const float* in = c->input->buffer;
        const float level = c->mixLevel;
        if (!any)
            for (size_t i = 0; i < count; ++i)
                dest[i] = in[i] * level;
        else
            for (size_t i = 0; i < count; ++i)
                dest[i] += in[i] * level;
        any = true;
    }
    if (!any)
        std::memset(dest, 0, count * sizeof(float));
    return any;
}

const float* Evaluate(SystemState& s, NodeRecord* node, uint32_t frames)
{
    MixerState& m = s.mixer;
    if (node->stamp == m.stamp)
        return node->buffer; // done this block (or on the stack: a loop reads last block's)
    node->stamp = m.stamp;
    const int channels = s.outputChannels;
    const size_t count = size_t(frames) * size_t(channels);
    float* out = node->buffer;
    switch (node->kind)
    {
    case NodeKind::ChannelHead:
    {
        // Sound voices filled their buffer already; here only units played as channels.
        ChannelRecord* c = node->channel;
        std::memset(out, 0, count * sizeof(float));
        if (c == nullptr || c->mixHead != node || c->mixFrom >= c->mixTo)
            return out;
        SumInputs(s, node, frames, m.sum);
        float volume, pan;
        VoiceLevels(s, c, &volume, &pan);
        float gains[8][8];
        VoiceGains(channels, channels, volume, pan, gains);
        for (uint32_t f = c->mixFrom; f < c->mixTo; ++f)
            for (int k = 0; k < channels; ++k)
                out[f * channels + k] = m.sum[f * channels + k] * gains[k][k];
        c->mixFrom = c->mixTo = 0;
        return out;
    }
    case NodeKind::GroupUnit:
    case NodeKind::Output:
        SumInputs(s, node, frames, out);
        return out;
    case NodeKind::Unit:
        break;
    }
    if (!node->mix.active)
    {
        std::memset(out, 0, count * sizeof(float));
        return out;
    }
    const bool processes = node->type != 0 || node->description.read != nullptr;
    if (node->mix.bypass || !processes)
    {
        SumInputs(s, node, frames, out);
        return out;
    }
    // The summed input is handed over as the output too, so a read that writes nothing passes it.
    SumInputs(s, node, frames, m.sum);
    std::memcpy(out, m.sum, count * sizeof(float));
    if (node->type != 0)
        ProcessBuiltIn(s, node, m.sum, out, frames);
    else
        node->description.read(&node->state, m.sum, out, frames, channels, channels);
    return out;
}

void MixBlock(SystemState& s, float* out, uint32_t frames)
{
    ApplyCommands(s);
    MixerState& m = s.mixer;
    ++m.stamp;
    const size_t count = size_t(frames) * size_t(s.outputChannels);
    std::memset(out, 0, count * sizeof(float));
    SystemCallback callback = s.systemCallback.load(std::memory_order_acquire);
    if (callback != nullptr)
        callback(s.api, SystemMixBegin, out, reinterpret_cast<void*>(uintptr_t(frames)));
    MixVoices(s, frames);
    const float* mixed = Evaluate(s, s.outputNode, frames);
    std::memcpy(out, mixed, count * sizeof(float));
    if (callback != nullptr)
        callback(s.api, SystemMixEnd, out, reinterpret_cast<void*>(uintptr_t(frames)));
    m.clock += frames;
    s.publishedClock.store(m.clock, std::memory_order_release);
    if (m.endedThisBlock != 0)
    {
        m.endedThisBlock = 0;
        s.endedCount.fetch_add(1, std::memory_order_release);
    }
}
} // namespace

void ApplyCommands(SystemState& s)
{
    uint64_t epoch;
    {
        std::lock_guard<std::mutex> held(s.lock);
        s.applying.swap(s.pending);
        epoch = s.pendingEpoch++;
    }
    for (const Command& command : s.applying)
        Apply(s, command);
    s.applying.clear();
    s.appliedEpoch.store(epoch, std::memory_order_release);
}

namespace
{
thread_local const SystemState* t_Mixing = nullptr;
} // namespace

bool MixingOnThisThread(const SystemState& s) { return t_Mixing == &s; }

void MixInto(SystemState& s, float* out, uint32_t frames)
{
    const SystemState* outer = t_Mixing;
    t_Mixing = &s;
    while (frames > 0)
    {
        uint32_t n = std::min(frames, s.blockLength);
        MixBlock(s, out, n);
        out += size_t(n) * size_t(s.outputChannels);
        frames -= n;
    }
    t_Mixing = outer;
}
} // namespace AudioKit
