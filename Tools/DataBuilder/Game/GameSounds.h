#pragma once
// The game's sounds, synthesised at data-build time: each effect of the sound shortcuts a sine of
// its own pitch and length with short fades, the theme a 2-second loop of three tones. Mono,
// 48 kHz, written as 16-bit PCM WAV clips.
#include <cstdint>
#include <vector>

namespace GameSounds
{
constexpr int kRate = 48000;
constexpr float kLevel = 0.25f;

struct Sound
{
    const char* name;
    float frequency; // Hz; the theme's first tone
    float seconds;
    bool music;
};

// Every clip: the theme first, then the effects.
const std::vector<Sound>& Sounds();
// The clip's samples, -1..1.
std::vector<float> Samples(const Sound& sound);
} // namespace GameSounds
