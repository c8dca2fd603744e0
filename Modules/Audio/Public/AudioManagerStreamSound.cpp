/*
 * Turns a download stream into a kit sound by describing the samples in a create info, installing
 * the stream's file hooks there, choosing the mode bits and passing it all to the sound manager,
 * with null as the answer when the system, the sound manager or the stream is missing or the load
 * fails.
 */
#include "Modules/Audio/Public/AudioManager.h"

#include "Modules/Audio/Public/clip/StreamFileCallbacks.h"
#include "Modules/Audio/Public/sound/SoundManager.h"

namespace
{
    constexpr int32_t kMpegSoundType = 13;
    constexpr int32_t kRawSoundType = 16;
}

SoundHandle::Instance* AudioManager::CreateStreamSound(IWWWStream* stream, int32_t soundType, int32_t format, int32_t frequency, int32_t channels,
    bool streamed, bool compressed, ISampleClip* clip)
{
    SoundManager* sounds = GetSoundManager();
    if (m_FMODSystem == nullptr || sounds == nullptr || stream == nullptr)
        return nullptr;
    AudioKit::CreateSoundInfo info;
    info.numChannels = channels;
    info.defaultFrequency = frequency;
    info.format = format;
    info.decodeBufferSize = 16384;
    info.suggestedSoundType = soundType;
    StreamFileCallbacks::InstallIn(info, stream);
    uint32_t mode = AudioKit::ModeLoopOff | AudioKit::Mode3D | AudioKit::ModeSoftware;
    mode |= soundType == kMpegSoundType ? AudioKit::ModeMpegSearch : AudioKit::ModeIgnoreTags;
    // The creation modes exclude each other and streamed is tested first, so a request that is
    // both streamed and compressed becomes a stream.
    mode |= streamed ? AudioKit::ModeCreateStream : compressed ? AudioKit::ModeCreateCompressedSample : AudioKit::ModeCreateSample;
    if (soundType == kRawSoundType)
        mode |= AudioKit::ModeOpenRaw;
    SoundHandle::Instance* instance = nullptr;
    // The name is a label only: the hooks reach the stream through the info's user data.
    if (sounds->LoadFMODSound(&instance, "download stream", mode, clip, 0, 0, &info) != AudioKit::ResultOk)
        return nullptr;
    return instance;
}
