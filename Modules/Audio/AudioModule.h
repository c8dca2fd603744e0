#pragma once
// The audio module's load and unload, and the three player-loop cells it fills while loaded.
// Loading makes the module's IAudio and stores it in the interface slot, and hands the audio
// configuration notice to the scripts' AudioSettings; unloading undoes both, clears the cells
// and frees the interface. Main thread.

struct AudioPlayerLoopHooks
{
    // "AudioFixedUpdate": the fixed step, while the world plays.
    void (*fixedUpdate)(bool worldPlaying) = nullptr;
    // "UpdateAudio": the frame update, with the player's pause state and the frame's scaled and
    // unscaled seconds (the module sits below the time manager).
    void (*update)(bool playerPaused, float deltaTime, float unscaledDeltaTime) = nullptr;
    // "UpdateVideoTextures": the video players' frame notice, on rendered frames.
    void (*updateVideoTextures)(bool frameRendering) = nullptr;
};

// Null cells while the module is not loaded; the player loop skips them then.
const AudioPlayerLoopHooks& GetAudioPlayerLoopHooks();

// Each acts once: loading twice, or unloading what is not loaded, does nothing.
void LoadAudioModule();
void UnloadAudioModule();
bool IsAudioModuleLoaded();
