#pragma once
// Overrides of the audio settings the player's "globalgamemanagers" holds (slot 3, written from
// NewUnstartedAudioManager: the defaults, nothing started) by stored field name, such as
// "m_DisableAudio=1" or "Default Speaker Mode=9". Overrides are stored as given, unclamped: the
// player's load repairs them, which is what such data tests. One thread.

#include <string>

class AudioManager;

// "name=value": false with error set for an unknown name or a value that does not read whole.
bool ApplyAudioSettingOverride(AudioManager& settings, const std::string& line, std::string& error);
