#pragma once
// TrelmEngine.Audio.AudioMixer and AudioMixerGroup: the script side of the mixer assets. A mixer's
// exposed parameters are set and read by name; an unknown name answers false and the engine
// warns. A null or destroyed mixer or group raises NullReferenceException. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
namespace Audio
{
class AudioMixer : public Object
{
    TARNIX_CLASS(AudioMixer, Object)
public:
    bool SetFloat(Tarnix::String* name, float value);
    // value: the override the scripts set, else the parameter's current value; untouched when
    // the answer is false.
    bool GetFloat(Tarnix::String* name, float& value);
};

class AudioMixerGroup : public Object
{
    TARNIX_CLASS(AudioMixerGroup, Object)
public:
    // The mixer the group belongs to; null when it resolves to none.
    AudioMixer* GetAudioMixer();
};

void RegisterAudioMixer(Tarnix::Image* module);
} // namespace Audio
} // namespace TrelmEngine
