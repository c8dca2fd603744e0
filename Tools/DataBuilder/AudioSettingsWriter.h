#pragma once
// The audio settings the player's "globalgamemanagers" holds (slot 3): the defaults, never
// awoken (the tool plays nothing), with overrides by stored field name for tests, such as
// "m_DisableAudio=1" or "Default Speaker Mode=9". Overrides are stored as given, unclamped: the
// player's load repairs them, which is what such data tests. One thread.

#include <string>

class AudioManager;

// The caller destroys it (Object::DestroyObject).
AudioManager* NewAudioSettings();
// "name=value": false with error set for an unknown name or a value that does not read whole.
bool ApplyAudioSettingOverride(AudioManager& settings, const std::string& line, std::string& error);
