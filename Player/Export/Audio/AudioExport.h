#pragma once
// The internal calls of TrelmEngine.AudioSource, AudioClip and AudioListener: a source's
// settings, clip and output group, play, one-shots and stop, a clip's length and the listener's
// volume. Each checks its engine objects before the audio object is touched. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetAudioBindings();
