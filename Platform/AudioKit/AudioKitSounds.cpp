#include "Platform/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace AudioKit
{
namespace
{
template <class Fn>
Result WithSound(const HandleId& id, Fn fn)
{
    return WithRecord(id, [](SystemState& s, const HandleId& i) { return s.sounds.Find(i); }, fn);
}

float ReadSample(const uint8_t* p, int32_t format)
{
    switch (format)
    {
    case FormatPcm8:
        return float(int(*p) - 128) / 128.0f; // unsigned, as WAV stores 8-bit
    case FormatPcm16:
        return float(int16_t(uint16_t(p[0] | (p[1] << 8)))) / 32768.0f;
    case FormatPcm24:
        return float(int32_t(uint32_t(p[0] << 8 | p[1] << 16 | p[2] << 24)) >> 8) / 8388608.0f;
    case FormatPcm32:
        return float(double(int32_t(uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24))) / 2147483648.0);
    default:
    {
        float value;
        std::memcpy(&value, p, sizeof(value));
        return value;
    }
    }
}
} // namespace

bool KnownUnit(uint32_t unit) { return unit == TimeUnitMs || unit == TimeUnitPcm || unit == TimeUnitPcmBytes; }

uint64_t FramesFrom(uint32_t value, uint32_t unit, const SoundRecord& sound)
{
    if (unit == TimeUnitMs)
        return uint64_t(double(value) * double(sound.frequency) / 1000.0);
    if (unit == TimeUnitPcmBytes)
        return value / (uint64_t(sound.channels) * sizeof(float));
    return value;
}

uint32_t FramesTo(uint64_t frames, uint32_t unit, const SoundRecord& sound)
{
    if (unit == TimeUnitMs) // a long sound at a low rate runs past 32 bits: the most they hold
        return uint32_t(std::min(double(frames) * 1000.0 / double(sound.frequency), double(UINT32_MAX)));
    if (unit == TimeUnitPcmBytes)
        return uint32_t(frames * uint64_t(sound.channels) * sizeof(float));
    return uint32_t(frames);
}

void FreeSound(SoundRecord* sound)
{
    if (sound->ownsSamples)
        KitFree(sound->samples, MemorySample);
    KitDelete(sound);
}

namespace
{
// Adds a sound over decoded float frames (lock held); on failure the samples are freed here.
Result AddSound(SystemState& s, float* samples, bool owns, uint32_t frames, int channels, float frequency, uint32_t mode,
                int32_t type, void* userData, Sound* out)
{
    SoundRecord* record = s.initialized ? KitNew<SoundRecord>() : nullptr;
    if (record == nullptr)
    {
        if (owns)
            KitFree(samples, MemorySample);
        return s.initialized ? ResultMemory : ResultNotInitialized;
    }
    record->generation = s.NextGeneration();
    record->samples = samples;
    record->ownsSamples = owns;
    record->frames = frames;
    record->channels = channels;
    record->frequency = frequency;
    record->mode = mode;
    if ((mode & (ModeLoopNormal | ModeLoopBidi | ModeLoopOff)) == 0)
        record->mode |= ModeLoopOff;
    if ((mode & (Mode2D | Mode3D)) == 0)
        record->mode |= Mode2D;
    record->loopStart = 0;
    record->loopEnd = frames - 1;
    record->type = type;
    record->userData = userData;
    *out = Sound(s.sounds.Add(&s, record));
    return ResultOk;
}

// PCM in memory described by the info, or an empty sound for Lock: kept as float (the mixer
// reads one format); point mode over float data reads the caller's samples in place.
Result CreateRawSound(SystemState& s, const char* data, uint32_t mode, const CreateSoundInfo* info, Sound* sound)
{
    const bool user = (mode & ModeOpenUser) != 0;
    if (info == nullptr || info->numChannels < 1 || info->numChannels > 8 || info->defaultFrequency <= 0 ||
        SampleFormatBits(info->format) == 0 || (!user && data == nullptr))
        return ResultInvalidParam;
    const uint64_t bytesPerFrame = uint64_t(SampleFormatBits(info->format) / 8) * uint64_t(info->numChannels);
    if (!user && info->fileOffset > info->length)
        return ResultInvalidParam;
    const uint64_t frames = (uint64_t(info->length) - (user ? 0 : info->fileOffset)) / bytesPerFrame;
    if (frames == 0)
        return ResultInvalidParam;
    const uint64_t floats = frames * uint64_t(info->numChannels);
    if (floats > UINT32_MAX / sizeof(float))
        return ResultMemory;
    const bool inPlace = (mode & ModeOpenMemoryPoint) != 0 && !user && info->format == FormatPcmFloat &&
                         (reinterpret_cast<uintptr_t>(data + info->fileOffset) % alignof(float)) == 0;
    float* samples = nullptr;
    if (inPlace)
        samples = reinterpret_cast<float*>(const_cast<char*>(data + info->fileOffset));
    else
    {
        samples = static_cast<float*>(KitAllocate(size_t(floats) * sizeof(float), MemorySample));
        if (samples == nullptr)
            return ResultMemory;
        if (user)
            std::memset(samples, 0, size_t(floats) * sizeof(float));
        else
        {
            const uint8_t* in = reinterpret_cast<const uint8_t*>(data) + info->fileOffset;
            const int step = SampleFormatBits(info->format) / 8;
            for (uint64_t i = 0; i < floats; ++i)
                samples[i] = ReadSample(in + i * uint64_t(step), info->format);
        }
    }
    std::lock_guard<std::mutex> held(s.lock);
    return AddSound(s, samples, !inPlace, uint32_t(frames), info->numChannels, float(info->defaultFrequency), mode,
                    user ? SoundTypeUser : SoundTypeRaw, info->userData, sound);
}
} // namespace

Result OpenSoundSource(SystemState& s, const char* nameOrData, uint32_t mode, const CreateSoundInfo* info, ByteSource& source)
{
    if (nameOrData == nullptr)
        return ResultInvalidParam;
    if ((mode & (ModeOpenMemory | ModeOpenMemoryPoint)) != 0)
    {
        // In memory the length is the data's; the offset skips its start.
        if (info == nullptr || info->fileOffset > info->length)
            return ResultInvalidParam;
        source.OpenMemory(reinterpret_cast<const uint8_t*>(nameOrData) + info->fileOffset, info->length - info->fileOffset);
        return ResultOk;
    }
    FileHooks hooks;
    if (info != nullptr && info->fileOpen != nullptr)
        hooks = {info->fileOpen, info->fileClose, info->fileRead, info->fileSeek, nullptr};
    else
    {
        std::lock_guard<std::mutex> held(s.lock);
        hooks = s.fileHooks;
    }
    hooks.userData = info != nullptr ? info->userData : nullptr;
    return source.OpenFile(nameOrData, hooks, info != nullptr ? info->fileOffset : 0, info != nullptr ? info->length : 0);
}

Result DecodeSample(SystemState& s, const char* nameOrData, uint32_t mode, const CreateSoundInfo* info, Sound* sound)
{
    Decoder decoder;
    Result result = OpenSoundSource(s, nameOrData, mode, info, decoder.Source());
    if (result == ResultOk)
        result = decoder.Open(mode, info);
    float* samples = nullptr;
    uint32_t frames = 0;
    if (result == ResultOk)
        result = DecodeAll(decoder, &samples, &frames);
    if (result != ResultOk)
        return result;
    const DecodedFormat& format = decoder.Format();
    std::lock_guard<std::mutex> held(s.lock);
    return AddSound(s, samples, true, frames, format.channels, float(format.rate), mode, format.type,
                    info != nullptr ? info->userData : nullptr, sound);
}

Result System::CreateSound(const char* nameOrData, uint32_t mode, const CreateSoundInfo* info, Sound* sound)
{
    if (sound == nullptr)
        return ResultInvalidParam;
    *sound = Sound();
    if (info != nullptr && info->size != sizeof(CreateSoundInfo))
        return ResultInvalidParam;
    const uint32_t kinds = mode & (ModeCreateStream | ModeCreateSample | ModeCreateCompressedSample);
    const bool memory = (mode & (ModeOpenMemory | ModeOpenMemoryPoint)) != 0;
    if ((kinds & (kinds - 1)) != 0 || ((mode & ModeOpenUser) != 0 && (kinds != 0 || memory)))
        return ResultInvalidParam;
    const int hooks = info == nullptr ? 0
                                      : (info->fileOpen != nullptr) + (info->fileClose != nullptr) + (info->fileRead != nullptr) +
                                            (info->fileSeek != nullptr);
    if (hooks != 0 && hooks != 4)
        return ResultInvalidParam;
    {
        std::lock_guard<std::mutex> held(m_State->lock);
        if (!m_State->initialized)
            return ResultNotInitialized;
    }
    if ((mode & ModeOpenUser) != 0 || ((mode & ModeOpenRaw) != 0 && memory && (kinds & ~ModeCreateSample) == 0 &&
                                       (mode & ModeNonBlocking) == 0))
        return CreateRawSound(*m_State, nameOrData, mode, info, sound);
    return DecodeSample(*m_State, nameOrData, mode, info, sound);
}

Result Sound::GetOpenState(OpenState* state, uint32_t* percentBuffered, bool* starving) const
{
    return WithSound(m_Id, [&](SystemState&, SoundRecord&, auto&) {
        if (state != nullptr)
            *state = OpenStateReady;
        if (percentBuffered != nullptr)
            *percentBuffered = 100;
        if (starving != nullptr)
            *starving = false;
        return ResultOk;
    });
}

Result Sound::GetNumSubSounds(int* count) const
{
    return WithSound(m_Id, [&](SystemState&, SoundRecord&, auto&) {
        if (count != nullptr)
            *count = 0;
        return ResultOk;
    });
}

Result Sound::GetSubSound(int, Sound* subSound) const
{
    return WithSound(m_Id, [&](SystemState&, SoundRecord&, auto&) {
        if (subSound != nullptr)
            *subSound = Sound();
        return ResultInvalidParam;
    });
}

Result Sound::SetUserData(void* userData)
{
    return WithSound(m_Id, [&](SystemState&, SoundRecord& s, auto&) {
        s.userData = userData;
        return ResultOk;
    });
}

Result Sound::GetUserData(void** userData) const
{
    if (userData == nullptr)
        return ResultInvalidParam;
    return WithSound(m_Id, [&](SystemState&, SoundRecord& s, auto&) {
        *userData = s.userData;
        return ResultOk;
    });
}

Result Sound::GetFormat(int32_t* type, int32_t* format, int* channels, int* bits) const
{
    return WithSound(m_Id, [&](SystemState&, SoundRecord& s, auto&) {
        if (type != nullptr)
            *type = s.type;
        if (format != nullptr)
            *format = FormatPcmFloat;
        if (channels != nullptr)
            *channels = s.channels;
        if (bits != nullptr)
            *bits = 32;
        return ResultOk;
    });
}

Result Sound::GetDefaults(float* frequency, int* priority) const
{
    return WithSound(m_Id, [&](SystemState&, SoundRecord& s, auto&) {
        if (frequency != nullptr)
            *frequency = s.frequency;
        if (priority != nullptr)
            *priority = s.priority;
        return ResultOk;
    });
}

Result Sound::GetLength(uint32_t* length, uint32_t timeUnit) const
{
    if (length == nullptr || !KnownUnit(timeUnit))
        return ResultInvalidParam;
    return WithSound(m_Id, [&](SystemState&, SoundRecord& s, auto&) {
        *length = FramesTo(s.frames, timeUnit, s);
        return ResultOk;
    });
}

Result Sound::Lock(uint32_t offset, uint32_t length, void** ptr1, void** ptr2, uint32_t* length1, uint32_t* length2)
{
    if (ptr1 == nullptr || length1 == nullptr)
        return ResultInvalidParam;
    return WithSound(m_Id, [&](SystemState&, SoundRecord& s, auto&) {
        const uint64_t total = uint64_t(s.frames) * uint64_t(s.channels) * sizeof(float);
        if (offset >= total || length == 0)
            return ResultInvalidParam;
        uint8_t* bytes = reinterpret_cast<uint8_t*>(s.samples);
        const uint64_t first = std::min<uint64_t>(length, total - offset);
        *ptr1 = bytes + offset;
        *length1 = uint32_t(first);
        const uint64_t rest = std::min<uint64_t>(length - first, total);
        if (ptr2 != nullptr)
            *ptr2 = rest > 0 ? bytes : nullptr;
        if (length2 != nullptr)
            *length2 = uint32_t(rest);
        return ResultOk;
    });
}

Result Sound::Unlock(void*, void*, uint32_t, uint32_t)
{
    return WithSound(m_Id, [&](SystemState&, SoundRecord&, auto&) { return ResultOk; });
}

Result Sound::SetLoopPoints(uint32_t start, uint32_t startUnit, uint32_t end, uint32_t endUnit)
{
    if (!KnownUnit(startUnit) || !KnownUnit(endUnit))
        return ResultInvalidParam;
    return WithSound(m_Id, [&](SystemState&, SoundRecord& s, auto&) {
        uint64_t first = FramesFrom(start, startUnit, s);
        uint64_t last = FramesFrom(end, endUnit, s);
        if (first > last || last >= s.frames)
            return ResultInvalidParam;
        // The mixer reads them while it plays the sound.
        std::atomic_ref<uint32_t>(s.loopStart).store(uint32_t(first), std::memory_order_relaxed);
        std::atomic_ref<uint32_t>(s.loopEnd).store(uint32_t(last), std::memory_order_relaxed);
        return ResultOk;
    });
}

Result Sound::GetLoopPoints(uint32_t* start, uint32_t startUnit, uint32_t* end, uint32_t endUnit) const
{
    if (!KnownUnit(startUnit) || !KnownUnit(endUnit))
        return ResultInvalidParam;
    return WithSound(m_Id, [&](SystemState&, SoundRecord& s, auto&) {
        if (start != nullptr)
            *start = FramesTo(s.loopStart, startUnit, s);
        if (end != nullptr)
            *end = FramesTo(s.loopEnd, endUnit, s);
        return ResultOk;
    });
}

Result Sound::SetMode(uint32_t mode)
{
    return WithSound(m_Id, [&](SystemState&, SoundRecord& s, auto&) {
        const uint32_t loops = ModeLoopOff | ModeLoopNormal | ModeLoopBidi;
        if ((mode & loops) != 0)
            s.mode = (s.mode & ~loops) | (mode & loops);
        if ((mode & (Mode2D | Mode3D)) != 0)
            s.mode = (s.mode & ~uint32_t(Mode2D | Mode3D)) | (mode & (Mode2D | Mode3D));
        return ResultOk;
    });
}

Result Sound::GetMode(uint32_t* mode) const
{
    if (mode == nullptr)
        return ResultInvalidParam;
    return WithSound(m_Id, [&](SystemState&, SoundRecord& s, auto&) {
        *mode = s.mode;
        return ResultOk;
    });
}

Result Sound::Release()
{
    return WithSound(m_Id, [&](SystemState& s, SoundRecord& sound, auto& held) {
        // Its channels end first (their callbacks may release more); then it goes.
        for (bool again = true; again;)
        {
            again = false;
            for (int i = 0; i < s.maxChannels; ++i)
            {
                ChannelRecord* channel = &s.channels[i];
                if (channel->generation != 0 && channel->sound == &sound && !channel->ending)
                {
                    EndChannel(s, held, channel);
                    again = true;
                }
            }
        }
        if (s.sounds.Find(m_Id) != &sound)
            return ResultOk; // released from inside a callback
        // A channel whose end callback released its sound stops reading it in this same batch.
        for (int i = 0; i < s.maxChannels; ++i)
            if (s.channels[i].sound == &sound)
            {
                Command stop(CommandKind::ChannelStop);
                stop.channel = &s.channels[i];
                s.Push(stop);
                s.channels[i].sound = nullptr;
            }
        s.sounds.Remove(&sound);
        s.Retire(RetiredKind::Sound, &sound);
        return ResultOk;
    });
}
} // namespace AudioKit
