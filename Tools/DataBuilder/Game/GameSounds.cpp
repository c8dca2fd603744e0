#include "Tools/DataBuilder/Game/GameSounds.h"

#include "Scripts/Game/GameNames.h"

#include <algorithm>
#include <cmath>

namespace GameSounds
{
namespace
{
constexpr float kFadeSeconds = 0.005f;
// The theme's tones, each a third of its loop.
constexpr float kThemeTones[] = {392.0f, 494.0f, 587.0f};
} // namespace

const std::vector<Sound>& Sounds()
{
    static const std::vector<Sound> sounds = {
        {GameNames::kTrackTheme, kThemeTones[0], 2.0f, true},
        {GameNames::kClipClick, 1500.0f, 0.05f, false},
        {GameNames::kClipControl, 1100.0f, 0.04f, false},
        {GameNames::kClipClear, 880.0f, 0.25f, false},
        // Clear of the theme's tones, so the replays can tell the cue from the music.
        {GameNames::kClipPopup, 2640.0f, 0.15f, false},
        {GameNames::kClipGameOver, 220.0f, 0.8f, false},
        {GameNames::kClipLevelCleared, 1320.0f, 0.6f, false},
        {GameNames::kClipGameOverScreen, 330.0f, 0.5f, false},
        // Clear of the control's and the clear's tones, which the replays listen for.
        {GameNames::kClipLevelClearedScreen, 1760.0f, 0.5f, false},
    };
    return sounds;
}

std::vector<float> Samples(const Sound& sound)
{
    const size_t frames = size_t(std::lround(sound.seconds * kRate));
    const size_t fade = size_t(kFadeSeconds * kRate);
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i)
    {
        float frequency = sound.frequency;
        // The theme's tone changes at each third; each tone starts its own phase, so each third
        // is the same whole tone wherever it is heard.
        size_t start = 0;
        if (sound.music)
        {
            const size_t third = frames / 3;
            const size_t tone = std::min<size_t>(i / third, 2);
            frequency = kThemeTones[tone];
            start = tone * third;
        }
        const double t = double(i - start) / kRate;
        float gain = kLevel;
        if (!sound.music)
            gain *= std::min(1.0f, float(std::min(i, frames - 1 - i)) / float(fade));
        samples[i] = gain * float(std::sin(2.0 * M_PI * frequency * t));
    }
    return samples;
}
} // namespace GameSounds
