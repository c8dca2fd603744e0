#pragma once
// The internal calls of TrelmEngine.Audio.AudioMixer and AudioMixerGroup: a mixer's exposed
// parameters by name and a group's mixer. Each checks its engine object before the mixer is
// touched. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetAudioMixerBindings();
