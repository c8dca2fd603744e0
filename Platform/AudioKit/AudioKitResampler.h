#pragma once
// Band-limited resampling of a voice through libsamplerate's windowed-sinc converter. The mixer
// feeds a converter the voice's frames in the order they play (loops wrapped, backwards
// reversed, silence past the ends: a tape) and takes the frames of a block out. The converter's
// output lines up with its input (it makes up for its own delay), so the voice's cursor,
// advanced by the step per frame out, is the position heard while the converter reads ahead.
//
// Converters allocate when made, so they are made off the mixer thread and handed to the mixer,
// which keeps them in a pool per channel count and lends one to each real voice that resamples.
// Resetting one and resampling allocate nothing.
#include <cstdint>

struct SRC_STATE_tag;

namespace AudioKit
{
struct VoiceResampler
{
    SRC_STATE_tag* state = nullptr;
    int channels = 1;
    VoiceResampler* next = nullptr; // the mixer's pool
};

// Any thread but the mixer's; null when out of memory.
VoiceResampler* NewResampler(int channels);
void FreeResampler(VoiceResampler* resampler);

// The steps (input frames per output frame) the converter takes.
constexpr double kMinResampleStep = 1.0 / 256.0;
constexpr double kMaxResampleStep = 256.0;

// A voice's frames in play order. Peek points at up to want frames (in the sound, the ring, or
// scratch it fills), 0 when none is there yet (a stream the loader has not caught up with);
// Advance passes the frames the converter took.
class VoiceTape
{
public:
    virtual uint32_t Peek(const float** frames, uint32_t want) = 0;
    virtual void Advance(uint32_t frames) = 0;

protected:
    ~VoiceTape() = default;
};

// Mixer thread, allocation-free. Reset forgets what the converter heard: the next frame fed is
// the first of a new tape.
void ResetResampler(VoiceResampler& resampler);
// Makes frames output frames into out (frames x channels) at step input frames per output
// frame (kMinResampleStep..kMaxResampleStep); fewer only when the tape ran dry.
uint32_t Resample(VoiceResampler& resampler, double step, VoiceTape& tape, float* out, uint32_t frames);
} // namespace AudioKit
