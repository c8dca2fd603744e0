#pragma once
// Mixer tests: the started audio manager of the source tests, mixers built from a constant
// description, their group assets, sources routed into them and the rendered level.

#include "Modules/Audio/Public/AudioSourceTestSupport.h"
#include "Modules/Audio/Public/mixer/AudioMixerConstantBuilder.h"

#include <string>
#include <vector>

class AudioMixer;
class AudioMixerGroup;
class TestLogCapture;
struct Stored;

// Group g of a test mixer has GUID (0x100 + mixer number, g + 1, 0, 0).
GUID TestGroupGUID(uint32_t mixer, uint32_t group);
// A master group of 0 dB and one snapshot "Snapshot" (add more before building).
AudioMixerConstantBuilder TestMixerDescription(uint32_t mixer = 0);
bool Logged(const TestLogCapture& log, const char* text);
// The names of the root's fields in a stored type tree.
std::vector<std::string> StoredFieldNames(const Stored& stored);

class AudioMixerTest : public AudioSourceTest
{
protected:
    // A loaded mixer of the description, linked into the manager's list.
    AudioMixer& Mixer(AudioMixerConstantBuilder& description, const char* name = "Mixer");
    // The group asset of group index of mixer (GUID from the mixer's constant, zero without one).
    AudioMixerGroup& Group(AudioMixer& mixer, uint32_t group);
    // A source of a half-scale DC clip playing into group (null: the default output).
    AudioSource& PlayingSource(AudioMixerGroup* group);
    // The left channel's last sample after mixing frames and one update.
    float Level(uint32_t frames = 4 * 1024);
};
