#pragma once
// The data builder's mixers: an AudioMixer asset with its constant and a group asset per
// constant group (named as in the constant, children linked, the constant's GUIDs), written as
// given, since the player makes no constant of its own. The game's mixer: a master group whose
// linear gain unit's "gain" is exposed under the game scripts' name for it
// (GameNames::kVolumeParameter: the volume slider's 0..1, 1 by default), and a music
// group under it. Main thread.

#include "Modules/Audio/Public/mixer/AudioMixerConstantBuilder.h"

#include <string>
#include <vector>

class AudioMixer;
class AudioMixerGroup;

struct WrittenMixer
{
    AudioMixer* mixer = nullptr;
    // Group i of the constant; the master first.
    std::vector<AudioMixerGroup*> groups;
};

// The new objects (the caller adds them to its file and destroys them); none, with *error,
// when the constant is refused.
WrittenMixer WriteAudioMixer(const char* name, AudioMixerConstantBuilder& description, std::string* error);
void DestroyWrittenMixer(WrittenMixer& written);

// The game's mixer description; its groups.
enum GameMixerGroup : uint32_t
{
    kGameMixerMaster = 0,
    kGameMixerMusic = 1
};
AudioMixerConstantBuilder GameMixerDescription(const char* volumeParameter);
