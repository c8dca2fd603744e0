// libFuzzer target: raw PCM from outside (a clip's bytes with the format fields that describe
// them) through CreateSound, then one block played from it. The first 16 bytes are the info's
// channels, rate, format, offset and mode choice; the rest is the data. Built with TRELM_FUZZ;
// run by tools/fuzz.
#include "Platform/AudioKit/AudioKitFuzzSystem.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 16)
        return 0;
    AudioKit::CreateSoundInfo info;
    info.numChannels = int8_t(data[0]);
    info.format = int8_t(data[1]);
    uint16_t rate;
    std::memcpy(&rate, data + 2, 2);
    info.defaultFrequency = int32_t(rate) * (data[4] & 3);
    std::memcpy(&info.fileOffset, data + 5, 4);
    const uint32_t mode = AudioKit::ModeOpenRaw | ((data[9] & 1) ? AudioKit::ModeOpenMemoryPoint : AudioKit::ModeOpenMemory) |
                          ((data[9] & 2) ? AudioKit::ModeLoopNormal : 0);
    const float frequency = float(int16_t(data[10] | data[11] << 8)) * 4.0f;
    // The data stays in its own buffer: point mode reads it in place.
    std::vector<uint8_t> bytes(data + 16, data + size);
    info.length = uint32_t(bytes.size());
    AudioKit::System* system = FuzzKitSystem();
    AudioKit::Sound sound;
    if (system->CreateSound(reinterpret_cast<const char*>(bytes.data()), mode, &info, &sound) != AudioKit::ResultOk)
    {
        if (sound)
            __builtin_trap(); // a refusal hands out no sound
        return 0;
    }
    uint32_t frames = 0;
    if (sound.GetLength(&frames, AudioKit::TimeUnitPcm) != AudioKit::ResultOk || frames == 0)
        __builtin_trap();
    AudioKit::Channel channel;
    system->PlaySound(-1, sound, true, &channel);
    channel.SetFrequency(frequency);
    channel.SetPaused(false);
    system->MixFrames(300);
    sound.Release();
    system->Update();
    return 0;
}
