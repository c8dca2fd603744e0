#include "Platform/AudioKit/AudioKitDspTypes.h"
#include "Platform/AudioKit/AudioKitEffects.h"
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
        c->mixUnitStep = 1.0;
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
        AddResampler(m, command.resampler);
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

void PrepareUnitStep(SystemState& s, ChannelRecord* c);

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
            PrepareUnitStep(s, c);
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
        // First-order Butterworth through the bilinear transform with the cutoff pre-warped:
        // exactly -3.01 dB at the cutoff, 0 dB at DC (low-pass) or at Nyquist (high-pass). The
        // cutoff stays below Nyquist, where the warp runs to infinity. Transposed direct form
        // II: one state value per channel.
        const double rate = double(s.sampleRate);
        const double cutoff = std::clamp(double(parameter), 1.0, 0.49 * rate);
        const double k = std::tan(kPi * cutoff / rate);
        const bool high = node->type == DspTypeHighPass;
        const float b0 = float(high ? 1.0 / (1.0 + k) : k / (1.0 + k));
        const float b1 = high ? -b0 : b0;
        const float a1 = float((k - 1.0) / (k + 1.0));
        for (uint32_t f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c)
            {
                const float x = in[f * channels + c];
                float& z = node->state1[c];
                const float y = b0 * x + z;
                z = b1 * x - a1 * y;
                out[f * channels + c] = y;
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
        if (node->effect != nullptr)
        {
            float parameters[kMaxBuiltInParameters] = {};
            for (size_t i = 0; i < node->parameterValues.size() && i < size_t(kMaxBuiltInParameters); ++i)
                parameters[i] = std::atomic_ref<float>(node->parameterValues[i]).load(std::memory_order_relaxed);
            ProcessEffect(*node->effect, parameters, in, out, frames);
        }
        else
            std::memcpy(out, in, count * sizeof(float));
        break;
    }
}

const float* Evaluate(SystemState& s, NodeRecord* node, uint32_t frames);

enum class BlockContent
{
    PositiveZeros,
    Finite,
    NotFinite,
};

// By bits, in one pass: +0 is the all-zero pattern, and a sample is not finite when its
// exponent is all ones (infinities and NaNs). Four samples a step in vector lanes.
BlockContent Classify(const float* samples, size_t count)
{
    typedef uint32_t Lanes __attribute__((vector_size(16)));
    const Lanes exponent = Lanes{} + 0x7F800000u;
    Lanes anyLanes = {};
    Lanes notFiniteLanes = {};
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        Lanes bits;
        std::memcpy(&bits, samples + i, sizeof(bits));
        anyLanes |= bits;
        notFiniteLanes |= Lanes((bits & exponent) == exponent);
    }
    uint32_t any = anyLanes[0] | anyLanes[1] | anyLanes[2] | anyLanes[3];
    uint32_t notFinite = notFiniteLanes[0] | notFiniteLanes[1] | notFiniteLanes[2] | notFiniteLanes[3];
    for (; i < count; ++i)
    {
        uint32_t bits;
        std::memcpy(&bits, samples + i, sizeof(bits));
        any |= bits;
        notFinite |= uint32_t((bits & 0x7F800000u) == 0x7F800000u);
    }
    if (notFinite != 0)
        return BlockContent::NotFinite;
    return any == 0 ? BlockContent::PositiveZeros : BlockContent::Finite;
}

// One unit's failure stays its own: its block is silence, a built-in filter forgets the
// non-finite state it would carry on with, and the rest of the mix plays on.
void SilenceFailedUnit(SystemState& s, NodeRecord* node, float* out, size_t count, Result result)
{
    std::memset(out, 0, count * sizeof(float));
    if (node->type != 0)
        std::memset(node->state1, 0, sizeof(node->state1));
    if (node->effect != nullptr)
        ClearEffectState(*node->effect);
    int32_t expected = 0;
    if (std::atomic_ref<int32_t>(node->fault).compare_exchange_strong(expected, int32_t(result), std::memory_order_relaxed))
        s.unitFaults.fetch_add(1, std::memory_order_release);
}

bool RenderedInto(const NodeRecord* input, uint64_t stamp) { return input->kind == NodeKind::ChannelHead && input->renderedDirect == stamp; }

// The node's block is silence: its buffer still holds the last block's, or is cleared.
void ClearSilentNode(uint64_t stamp, NodeRecord* node, uint32_t frames, int channels)
{
    if (node->silentStamp + 1 != stamp || node->silentFrames < frames)
    {
        std::memset(node->buffer, 0, size_t(frames) * size_t(channels) * sizeof(float));
        node->silentFrames = frames;
    }
    node->silentStamp = stamp;
}

bool ScalesToSilence(const ConnectionRecord* c, uint64_t stamp)
{
    return c->input->silentStamp == stamp && std::isfinite(c->mixLevel) && !std::signbit(c->mixLevel);
}

// Sums a unit's inputs into dest (times their levels); false when it has none. A group's own
// buffer may hold its direct voices already: the rest adds to them.
bool SumInputs(SystemState& s, NodeRecord* node, uint32_t frames, float* dest)
{
    const uint64_t stamp = s.mixer.stamp;
    const size_t count = size_t(frames) * size_t(s.outputChannels);
    bool any = dest == node->buffer && node->directStamp == stamp;
    bool silent = !any;
    bool inputs = false;
    for (ConnectionRecord* c = node->firstInput; c != nullptr; c = c->nextInput)
        if (!RenderedInto(c->input, stamp))
        {
            Evaluate(s, c->input, frames);
            inputs = true;
            silent = silent && ScalesToSilence(c, stamp);
        }
    // Silence times a finite non-negative level sums to +0 exactly: the idle groups' blocks are
    // cleared instead of summed.
    if (silent)
    {
        if (dest == node->buffer)
            ClearSilentNode(stamp, node, frames, s.outputChannels);
        else
            std::memset(dest, 0, count * sizeof(float));
        return inputs;
    }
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

// The unit's frames in its converter's feed, from the front.
class UnitFeedTape final : public VoiceTape
{
public:
    UnitFeedTape(const float* feed, uint32_t frames, int channels) : m_Feed(feed), m_Frames(frames), m_Channels(channels) {}
    uint32_t Peek(const float** frames, uint32_t want) override
    {
        *frames = m_Feed + size_t(m_Used) * size_t(m_Channels);
        return std::min(want, m_Frames - m_Used);
    }
    void Advance(uint32_t frames) override { m_Used = std::min(m_Frames, m_Used + frames); }
    uint32_t Used() const { return m_Used; }

private:
    const float* m_Feed;
    uint32_t m_Frames;
    int m_Channels;
    uint32_t m_Used = 0;
};

// A unit channel at a frequency other than the output rate takes a converter (a new one starts an
// empty feed); without one, or without a feed, it plays at the output's rate.
void PrepareUnitStep(SystemState& s, ChannelRecord* c)
{
    MixerState& m = s.mixer;
    const ChannelParams& p = c->mixParams;
    const double step = double(p.frequency) * double(p.group->effectivePitch) / double(s.sampleRate);
    const bool resamples = p.unitFeed != nullptr && std::isfinite(step) && step > 0.0 && std::fabs(step - 1.0) > 1e-9;
    if (!resamples)
    {
        if (c->mixUnitStep != 1.0)
            ReturnResampler(m, c);
        c->mixUnitStep = 1.0;
        return;
    }
    const bool fresh = c->mixResampler == nullptr;
    if (!LendResampler(m, c, s.outputChannels, false))
    {
        c->mixUnitStep = 1.0;
        return;
    }
    if (fresh)
    {
        c->unitFeedFrames = 0;
        c->unitFeedPrimed = false;
    }
    c->mixUnitStep = std::clamp(step, kMinResampleStep, kMaxUnitStep);
}

// Pulls the unit for what its converter needs this block (the first frames wait, silent, until
// the feed holds the converter's look-ahead), then resamples the block's frames out of the feed.
void RenderResampledUnit(SystemState& s, NodeRecord* node, ChannelRecord* c, float* out)
{
    MixerState& m = s.mixer;
    const int channels = s.outputChannels;
    float* feed = c->mixParams.unitFeed;
    const uint32_t span = c->mixTo - c->mixFrom;
    const uint32_t capacity = UnitFeedCapacity(s.blockLength);
    const uint32_t need = uint32_t(std::ceil(double(span) * c->mixUnitStep)) + kUnitFeedLead;
    const uint32_t pull = std::min({ need > c->unitFeedFrames ? need - c->unitFeedFrames : 0u, kUnitPullBlocks * s.blockLength,
                                     capacity - c->unitFeedFrames });
    if (pull > 0)
    {
        SumInputs(s, node, pull, m.sum);
        std::memcpy(feed + size_t(c->unitFeedFrames) * size_t(channels), m.sum, size_t(pull) * size_t(channels) * sizeof(float));
        c->unitFeedFrames += pull;
    }
    if (!c->unitFeedPrimed && c->unitFeedFrames < need)
        return;
    c->unitFeedPrimed = true;
    UnitFeedTape tape(feed, c->unitFeedFrames, channels);
    const uint32_t made = Resample(*c->mixResampler, c->mixUnitStep, tape, m.resampled, span);
    const uint32_t left = c->unitFeedFrames - tape.Used();
    std::memmove(feed, feed + size_t(tape.Used()) * size_t(channels), size_t(left) * size_t(channels) * sizeof(float));
    c->unitFeedFrames = left;
    float volume, pan;
    VoiceLevels(s, c, &volume, &pan);
    float gains[8][8];
    VoiceGains(channels, channels, volume, pan, gains);
    for (uint32_t f = 0; f < made; ++f)
        for (int k = 0; k < channels; ++k)
            out[(c->mixFrom + f) * channels + k] = m.resampled[f * channels + k] * gains[k][k];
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
        if (c == nullptr || c->mixHead != node || c->mixFrom >= c->mixTo)
        {
            ClearSilentNode(m.stamp, node, frames, channels);
            return out;
        }
        std::memset(out, 0, count * sizeof(float));
        if (c->mixUnitStep != 1.0 && c->mixResampler != nullptr)
        {
            RenderResampledUnit(s, node, c, out);
            c->mixFrom = c->mixTo = 0;
            return out;
        }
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
        ClearSilentNode(m.stamp, node, frames, channels);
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
    Result result = ResultOk;
    if (node->type != 0)
        ProcessBuiltIn(s, node, m.sum, out, frames);
    else
        result = node->description.read(&node->state, m.sum, out, frames, channels, channels);
    const BlockContent content = result == ResultOk ? Classify(out, count) : BlockContent::NotFinite;
    if (content == BlockContent::NotFinite)
        SilenceFailedUnit(s, node, out, count, result != ResultOk ? result : ResultInvalidFloat);
    // A unit passing silence on (the master unit while nothing plays) leaves its block silent:
    // the nodes it feeds clear theirs instead of summing it.
    if (content == BlockContent::PositiveZeros)
    {
        node->silentStamp = m.stamp;
        node->silentFrames = frames;
    }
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
