/*
 * Turns process-wide start settings into plain values for the audio start. The "audio-output" boot
 * option becomes an output type with an optional file path, player settings become session data,
 * and the run checks combine with the boot data into one interactive flag. An absent or unknown
 * input leaves the struct's own defaults in place, so callers get a usable result.
 */
#include "Modules/Audio/Public/AudioStartOptions.h"

#include "Platform/AudioKit/AudioKitTypes.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/Core/BootConfig/BootConfigParameter.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/Argv.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Modules/Audio/Public/AudioStartOptions"

namespace
{
    BootConfigParameter<const char*> s_AudioOutput("audio-output", nullptr);
    const char kWavPrefix[] = "wav:";
}

AudioOutputChoice ParseAudioOutputOption(const char* value)
{
    AudioOutputChoice choice;
    if (value == nullptr)
        return choice;
    if (std::strcmp(value, "memory") == 0)
        choice.outputType = AudioKit::OutputMemory;
    else if (std::strcmp(value, "none") == 0)
        choice.outputType = AudioKit::OutputNoSound;
    else if (std::strncmp(value, kWavPrefix, sizeof(kWavPrefix) - 1) == 0 && value[sizeof(kWavPrefix) - 1] != '\0')
    {
        // Takes the text after the prefix: sizeof counts the closing zero, so it is 5 - 1 = 4 and
        // "wav:out.wav" gives "out.wav". A bare "wav:" ends in the warning.
        choice.outputType = AudioKit::OutputWaveFile;
        choice.wavPath = value + sizeof(kWavPrefix) - 1;
    }
    else
    {
        TRELM_WARNING("The boot option audio-output=%s is not one of memory, wav:<file> or none: the audio device is used.", value);
    }
    return choice;
}

AudioOutputChoice GetBootAudioOutput()
{
    return ParseAudioOutputOption(s_AudioOutput.Get());
}

bool IsInteractiveSession()
{
    return IsInteractiveRun() && !IsHeadless() && !GetBootConfigData().HasKey("batchmode");
}

AudioSessionData AudioSessionFromPlayerSettings(const PlayerSettings* player)
{
    AudioSessionData session;
    if (player == nullptr)
        return session;
    // Recording wins over muting: with both set the category is 4, yet mixWithOthers is still 0.
    session.category = player->prepareIOSForRecording ? 4 : player->muteOtherAudioSources ? 2 : 1;
    session.forceSpeakerOutput = player->forceIOSSpeakersWhenRecording ? 1 : 0;
    session.mixWithOthers = player->muteOtherAudioSources ? 0 : 1;
    return session;
}
