/*
 * Advances two sample counters, one purely at the wall-clock rate and one that is also pulled
 * towards the audio clock. UpdateDSP works from the realDeltaTime already in the struct and moves
 * both counters through Advance, which keeps the part below one sample for the next call. Reset
 * returns the tracking fields to zero, and that zero makes the next UpdateDSP read the format and
 * seed dspPosition again.
 */
#include "Runtime/Director/Core/DirectorClock.h"

#include "Runtime/Interfaces/IAudio.h"

#include <algorithm>
#include <cmath>

namespace
{
// Adds value's whole part to position and its fraction to fraction, carrying at 1.
void Advance(uint64_t& position, double& fraction, double value)
{
    const double whole = std::floor(value);
    position += static_cast<uint64_t>(whole);
    fraction += value - whole;
    if (fraction > 1.0)
    {
        position += 1;
        fraction -= 1.0;
    }
}
} // namespace

void DirectorClock::UpdateDSP(IAudio* audio)
{
    if (audio == nullptr)
    {
        Reset();
        return;
    }
    if (sampleRate == 0)
        sampleRate = static_cast<uint32_t>(std::max(audio->GetOutputSampleRate(), 0));
    if (bufferSize == 0)
        bufferSize = static_cast<uint32_t>(std::max(audio->GetDSPBufferSize(), 0));
    const uint64_t now = audio->GetDSPClock();
    if (lastDspClock == 0)
        lastDspClock = now;

    double expected = static_cast<double>(sampleRate) * realDeltaTime;
    if (expected > 0)
        Advance(realPosition, realPositionFraction, expected);
    const uint64_t distance = now > realPosition ? now - realPosition : realPosition - now;
    if (distance > 2 * static_cast<uint64_t>(bufferSize))
    {
        realPosition = now;
        realPositionFraction = 0;
    }
    if (dspPosition == 0)
    {
        dspPositionFraction = 0;
        dspDrift = 0;
        expected = 0;
        dspPosition = now;
    }
    // A repeated clock reading says nothing new, so the old drift stands. Otherwise the 32-bit
    // difference is read as signed, which makes the drift negative when the position is ahead.
    const double drift = now == lastDspClock ? dspDrift
        : 0.5 * dspDrift + 0.5 * static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(now - dspPosition)));
    dspDrift = drift;
    const double correction = std::fabs(drift) > static_cast<double>(bufferSize / 2) ? drift * realDeltaTime * 0.5 : 0.0;
    // Clamped because Advance casts to unsigned: a large negative correction holds the position
    // still.
    const double advance = std::max(expected + correction, 0.0);
    Advance(dspPosition, dspPositionFraction, advance);
    dspDeltaTime = sampleRate != 0 ? static_cast<float>(advance / sampleRate) : 0.0f;
    lastDspClock = now;
}

void DirectorClock::Reset()
{
    dspDeltaTime = 0;
    dspPosition = 0;
    dspPositionFraction = 0;
    dspDrift = 0;
    realPosition = 0;
    realPositionFraction = 0;
    sampleRate = 0;
    bufferSize = 0;
    lastDspClock = 0;
}
