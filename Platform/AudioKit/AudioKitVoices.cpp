#include "Platform/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// One sound voice of a block, on the mixer thread: its frames as they are, linearly
// interpolated, or band-limited through a converter lent from the mixer's pool (the tapes below
// feed it the frames in play order). Nothing here allocates.
namespace AudioKit
{
void AddResampler(MixerState& m, VoiceResampler* resampler)
{
    resampler->next = m.converters[resampler->channels];
    m.converters[resampler->channels] = resampler;
}

// A voice hands its converter back to the pool (it ended, stopped, went virtual or restarts).
void ReturnResampler(MixerState& m, ChannelRecord* c)
{
    VoiceResampler* r = c->mixResampler;
    if (r == nullptr)
        return;
    AddResampler(m, r);
    c->mixResampler = nullptr;
}

namespace
{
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

} // namespace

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

namespace
{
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
} // namespace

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
} // namespace AudioKit
