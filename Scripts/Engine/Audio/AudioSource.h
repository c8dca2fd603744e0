#pragma once
// TrelmEngine.AudioSource and AudioListener, with their base AudioBehaviour. Members forward to
// internal calls, which raise NullReferenceException for a null or destroyed source; the engine
// clamps volume and spatial blend to 0..1 and priority to 0..256, and refuses a pitch that is
// not finite (logged, unchanged). A null or destroyed clip or output group passes as none. Built here: Play with no delay, PlayOneShot at scale 1, Stop
// with the one-shots, and the one-shot's null-clip warning. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class AudioClip;
namespace Audio
{
class AudioMixerGroup;
}

class AudioBehaviour : public Behaviour
{
    TARNIX_CLASS(AudioBehaviour, Behaviour)
};

class AudioSource : public AudioBehaviour
{
    TARNIX_CLASS(AudioSource, AudioBehaviour)
public:
    float GetVolume();
    void SetVolume(float value);
    float GetPitch() { return GetPitch(this); }
    void SetPitch(float value) { SetPitch(this, value); }
    // Null when the source has no clip (or its clip was destroyed); null clears it.
    AudioClip* GetClip();
    void SetClip(AudioClip* clip);
    // Null when the source plays into the default output; null routes it there.
    Audio::AudioMixerGroup* GetOutputAudioMixerGroup();
    void SetOutputAudioMixerGroup(Audio::AudioMixerGroup* group);
    // From the start at the next audio update; a source already playing starts again.
    void Play() { PlayHelper(this, 0); }
    void PlayOneShot(AudioClip* clip) { PlayOneShot(clip, 1.0f); }
    // A null or destroyed clip logs a warning and plays nothing.
    void PlayOneShot(AudioClip* clip, float volumeScale);
    // The clip and every one-shot.
    void Stop() { Stop(true); }
    bool GetIsPlaying();
    void SetLoop(bool value);
    void SetPlayOnAwake(bool value);
    void SetSpatialBlend(float value);
    void SetPriority(int32_t value);

    // The internal calls that take the source as their first argument, and Stop's own.
    static float GetPitch(AudioSource* source);
    static void SetPitch(AudioSource* source, float pitch);
    // delay: samples at 44100 Hz; non-zero is deprecated (the engine warns).
    static void PlayHelper(AudioSource* source, uint64_t delay);
    static void PlayOneShotHelper(AudioSource* source, AudioClip* clip, float volumeScale);
    void Stop(bool stopOneShots);
};

class AudioListener : public AudioBehaviour
{
    TARNIX_CLASS(AudioListener, AudioBehaviour)
public:
    // The global listener volume, 0..1; no listener object needed.
    static float GetVolume();
};

void RegisterAudioSource(Tarnix::Image* module);
} // namespace TrelmEngine
