// libFuzzer target: a clip's bytes from outside (WAV, AIFF, FLAC, Ogg or anything else) through
// CreateSound from memory, then a few blocks played from it. The first byte chooses how it is
// opened (sample, compressed sample or stream; blocking or not; looping); the rest is the clip.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Platform/AudioKit/AudioKitFuzzSystem.h"

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

// libsndfile 1.2.0 leaks the Vorbis info of an Ogg stream whose pages are whole but whose Vorbis
// headers it refuses (it returns before clearing it): not ours to free. Cut streams never reach
// it (the kit checks the pages first).
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint32_t kinds[] = {AudioKit::ModeCreateSample, AudioKit::ModeCreateCompressedSample, AudioKit::ModeCreateStream, 0};
    uint32_t mode = kinds[data[0] & 3] | AudioKit::ModeOpenMemory;
    if (data[0] & 4)
        mode |= AudioKit::ModeNonBlocking;
    if (data[0] & 8)
        mode |= AudioKit::ModeLoopNormal;
    // Its own buffer, so reads past the clip are caught.
    std::vector<uint8_t> bytes(data + 1, data + size);
    AudioKit::CreateSoundInfo info;
    info.length = uint32_t(bytes.size());
    AudioKit::System* system = FuzzKitSystem();
    AudioKit::Sound sound;
    static const char none = 0;
    const char* clip = bytes.empty() ? &none : reinterpret_cast<const char*>(bytes.data());
    if (system->CreateSound(clip, mode, &info, &sound) != AudioKit::ResultOk)
    {
        if (sound)
            __builtin_trap(); // a refusal hands out no sound
        return 0;
    }
    AudioKit::OpenState state = AudioKit::OpenStateLoading;
    for (int i = 0; i < 2000 && state == AudioKit::OpenStateLoading; ++i)
    {
        sound.GetOpenState(&state, nullptr, nullptr);
        if (state == AudioKit::OpenStateLoading)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    uint32_t frames = 0;
    if (state == AudioKit::OpenStateReady && (sound.GetLength(&frames, AudioKit::TimeUnitPcm) != AudioKit::ResultOk || frames == 0))
        __builtin_trap(); // a ready sound has frames
    AudioKit::Channel channel;
    if (system->PlaySound(-1, sound, false, &channel) == AudioKit::ResultOk)
    {
        system->MixFrames(700);
        channel.SetPosition(frames / 2, AudioKit::TimeUnitPcm);
        system->MixFrames(300);
    }
    sound.Release();
    system->Update();
    return 0;
}
