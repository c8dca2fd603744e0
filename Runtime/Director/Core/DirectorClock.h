#pragma once
// DirectorClock: one time sample of the director (the frame's or the fixed step's) with the DSP
// clock tracking that DSP-mode graphs advance by. Main thread.

#include <cstdint>

class IAudio;

struct DirectorClock
{
    float deltaTime = 0;     // seconds, scaled
    float realDeltaTime = 0; // wall-clock seconds since the previous frame
    float dspDeltaTime = 0;  // seconds the DSP-following position advanced
    uint64_t dspPosition = 0; // samples
    double dspPositionFraction = 0;
    double dspDrift = 0;      // samples the audio clock runs ahead of dspPosition, smoothed
    uint64_t realPosition = 0; // samples at the wall-clock rate
    double realPositionFraction = 0;
    uint32_t sampleRate = 0;
    uint32_t bufferSize = 0;
    uint64_t lastDspClock = 0;

    // Follows the audio clock at the wall-clock rate, pulled towards it once the drift exceeds
    // half a buffer; without audio every sample field is zero.
    void UpdateDSP(IAudio* audio);
    // Zeroes dspDeltaTime and everything from dspPosition on.
    void Reset();
};
