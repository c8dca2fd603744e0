/*
 * Parses one "name=value" line and stores the value in the AudioManager field of that name. The
 * name is looked up in tables of member pointers, one per value type, and the table that holds it
 * picks the reader for the text. The plugin names are plain strings and are handled apart.
 */
#include "Tools/DataBuilder/AudioSettingsOverrides.h"

#include "Modules/Audio/Public/AudioManager.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
    bool ReadInt(const std::string& text, int32_t& value)
    {
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an older error would
        // otherwise refuse a good number.
        errno = 0;
        const long read = std::strtol(text.c_str(), &end, 10);
        // The whole text must be a number: "44100x" stops at the x. Empty text needs its own test,
        // since the end pointer then already stands on the terminator. The range test catches what
        // a 64-bit long holds but an int32_t does not, such as 99999999999.
        if (text.empty() || *end != '\0' || errno != 0 || read < INT32_MIN || read > INT32_MAX)
            return false;
        value = int32_t(read);
        return true;
    }

    bool ReadFloat(const std::string& text, float& value)
    {
        char* end = nullptr;
        const float read = std::strtof(text.c_str(), &end);
        // "nan", "inf" and a value past the float range (read as infinity) are no setting.
        if (text.empty() || *end != '\0' || !std::isfinite(read))
            return false;
        value = read;
        return true;
    }

    bool ReadBool(const std::string& text, bool& value)
    {
        if (text == "1" || text == "true")
            value = true;
        else if (text == "0" || text == "false")
            value = false;
        else
            return false;
        return true;
    }
}

bool ApplyAudioSettingOverride(AudioManager& s, const std::string& line, std::string& error)
{
    const size_t equals = line.find('=');
    // Without an equals sign the position is npos and substr takes the whole line, so a known name
    // lacking a value can still be told from an unknown name. Only the first sign splits; later
    // ones belong to the value.
    const std::string name = line.substr(0, equals);
    const std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
    struct IntField
    {
        const char* name;
        int32_t AudioManager::*field;
    };
    // Names must match exactly, including case and spaces. A further integer setting needs just a
    // row here.
    const IntField ints[] = { { "Default Speaker Mode", &AudioManager::m_DefaultSpeakerMode }, { "m_SampleRate", &AudioManager::m_SampleRate },
                              { "m_DSPBufferSize", &AudioManager::m_DSPBufferSize }, { "m_VirtualVoiceCount", &AudioManager::m_VirtualVoiceCount },
                              { "m_RealVoiceCount", &AudioManager::m_RealVoiceCount },
                              { "m_RequestedDSPBufferSize", &AudioManager::m_RequestedDSPBufferSize } };
    const std::pair<const char*, float AudioManager::*> floats[] = { { "m_Volume", &AudioManager::m_Volume },
                                                                     { "Rolloff Scale", &AudioManager::m_RolloffScale },
                                                                     { "Doppler Factor", &AudioManager::m_DopplerFactor } };
    const std::pair<const char*, bool AudioManager::*> bools[] = { { "m_DisableAudio", &AudioManager::m_DisableAudio },
                                                                   { "m_VirtualizeEffects", &AudioManager::m_VirtualizeEffects } };
    bool known = false, read = false;
    for (const IntField& field : ints)
        if (name == field.name)
            known = true, read = ReadInt(value, s.*field.field);
    for (const auto& [fieldName, field] : floats)
        if (name == fieldName)
            known = true, read = ReadFloat(value, s.*field);
    for (const auto& [fieldName, field] : bools)
        if (name == fieldName)
            known = true, read = ReadBool(value, s.*field);
    if (name == "m_SpatializerPlugin")
        known = read = true, s.m_SpatializerPlugin = value.c_str();
    if (name == "m_AmbisonicDecoderPlugin")
        known = read = true, s.m_AmbisonicDecoderPlugin = value.c_str();
    // An unknown name is reported ahead of a bad value, and error is left untouched on success.
    if (!known)
        error = "no audio setting is named \"" + name + "\"";
    else if (equals == std::string::npos || !read)
        error = "the audio setting \"" + name + "\" does not take \"" + value + "\"";
    return known && read && equals != std::string::npos;
}
