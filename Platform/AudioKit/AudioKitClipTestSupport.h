#pragma once
// Clips for decoding tests: encoded in memory by libsndfile from known samples, and a file
// system of named byte arrays behind the kit's file hooks that logs every call.
#include "Platform/AudioKit/AudioKitTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace AudioKitTest
{
// A 16-bit sine (amplitude 0.5) of frames frames, channel c at hz * (c + 1).
std::vector<int16_t> SineShorts(uint32_t frames, int channels, int rate, double hz = 440.0);
std::vector<float> ShortsToFloats(const std::vector<int16_t>& shorts);

// libsndfile's encoding of the interleaved samples (format: SF_FORMAT_* major | subtype).
std::vector<uint8_t> EncodeShorts(int format, int channels, int rate, const std::vector<int16_t>& samples);
std::vector<uint8_t> EncodeFloats(int format, int channels, int rate, const std::vector<float>& samples, double quality = 0.5);

struct FileCall
{
    char kind;      // 'o' open, 'c' close, 'r' read, 's' seek
    uint32_t position; // read: where it began; seek: where to
    uint32_t size;     // read: bytes asked
};

// Files by name, read through hooks that log each call. failReadAt: a read reaching past that
// position fails (ResultFileBad), from then on.
class HookFiles
{
public:
    static HookFiles& Instance();
    void Reset();
    void Add(const std::string& name, std::vector<uint8_t> bytes);
    void FailReadsAt(uint32_t position);
    // Reads wait while held (a slow disk); Hold(false) lets them go.
    void Hold(bool hold);
    // Runs before each read, with no lock held (a hook that calls back into the kit).
    void OnRead(std::function<void()> action);
    std::vector<FileCall> Calls();
    int OpenCount();
    // Installs the hooks on a system, or in an info.
    void InstallOn(AudioKit::System* system);
    void InstallIn(AudioKit::CreateSoundInfo& info);

    static AudioKit::Result Open(const char* name, uint32_t* fileSize, void** handle, void* userData);
    static AudioKit::Result Close(void* handle, void* userData);
    static AudioKit::Result Read(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead, void* userData);
    static AudioKit::Result Seek(void* handle, uint32_t position, void* userData);

private:
    struct Handle
    {
        const std::vector<uint8_t>* bytes;
        uint32_t position;
    };
    std::mutex m_Lock;
    std::map<std::string, std::vector<uint8_t>> m_Files;
    std::vector<FileCall> m_Calls;
    uint32_t m_FailAt = UINT32_MAX;
    bool m_Hold = false;
    std::condition_variable m_Released;
    std::function<void()> m_OnRead;
    int m_Open = 0;
};
// A kit fixture whose system reads its files through HookFiles; no file may stay open.
class ClipFixture : public KitFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The sound's kept floats, through Lock.
    static std::vector<float> Samples(AudioKit::Sound sound);
    // Plays it panned (-1 hard left: the left output is the sound's mono samples exactly).
    AudioKit::Channel PlayPanned(AudioKit::Sound sound, float pan);
};
} // namespace AudioKitTest
