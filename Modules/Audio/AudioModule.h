#pragma once
// The audio module's load and unload, and the three player-loop cells it fills. Loading makes
// the module's IAudio and stores it in the interface slot, and hands the audio configuration
// notice to the scripts' AudioSettings; unloading undoes both and frees the interface. Main
// thread.

#include "Runtime/Interfaces/ModuleDescriptor.h"

// Its row of the module table: the classes (RegisterAudioTypes), load and unload, the IAudio
// slot, and three cells, which do nothing while the module is not loaded:
//   "FixedUpdate/AudioFixedUpdate" ....... the fixed step, while the world plays
//   "PostLateUpdate/UpdateAudio" ......... the frame update, with the player's pause and the
//                                          frame's scaled and unscaled seconds
//   "PostLateUpdate/UpdateVideoTextures" . the video players' frame notice, on rendered frames
extern const ModuleDescriptor kAudioModule;

// Each acts once: loading twice, or unloading what is not loaded, does nothing.
void LoadAudioModule();
void UnloadAudioModule();
bool IsAudioModuleLoaded();
