#pragma once
// What the audio manager's configuration-changed notice asks of the script side above (the
// scripts' AudioSettings): the audio module installs it when it loads. Main thread.

struct AudioConfigurationHooks
{
    // After the engine's own callbacks; null: no script side.
    void (*configurationChanged)(bool deviceWasChanged) = nullptr;
};

void SetAudioConfigurationHooks(const AudioConfigurationHooks& hooks);
