#pragma once
// TrelmEngine.AudioSettings: the audio configuration-changed handler scripts set, and the
// invoker the engine calls by name when the output device or its settings changed. Main thread.
#include "Platform/Tarnix/Delegate.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class AudioSettings : public Tarnix::Object
{
    TARNIX_CLASS(AudioSettings, Tarnix::Object)
public:
    // void(bool deviceWasChanged)
    class AudioConfigurationChangedCallback : public Tarnix::MulticastDelegate
    {
        TARNIX_CLASS(AudioConfigurationChangedCallback, Tarnix::MulticastDelegate)
    };

    // Calls the handler with the flag when one is set. The engine lets a handler that changes
    // the configuration again re-enter once, no deeper.
    static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged);

    static inline AudioConfigurationChangedCallback* s_OnAudioConfigurationChanged = nullptr;
};

void RegisterAudioSettings(Tarnix::Image* module);
// The audio module's image "TrelmEngine.AudioModule.dll": sources, clips, the listener, mixers
// and their groups, the settings and the sample providers.
void RegisterAudioModule(Tarnix::Image* module);
} // namespace TrelmEngine
