#pragma once
// Sound-layer tests: a started audio manager on the memory output with the file system and the
// read manager, WAV files written to a scratch folder, and a clip for sounds to belong to.

#include "Modules/Audio/Public/AudioManagerTestFixture.h"
#include "Modules/Audio/Public/sound/ISampleClip.h"
#include "Platform/AudioKit/AudioKitTypes.h"
#include "Runtime/Serialize/StreamedResource.h"
#include "TestSupport/Core/ScratchFolder.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class SoundManager;

// A sound's own file hooks over one byte array whose reads wait while the gate is shut (a slow
// disk the kit's loader thread waits on). Starts open.
class GatedFile
{
public:
    void SetOpen(bool open);
    // Sets the four hooks and the user data of info.
    void InstallIn(AudioKit::CreateSoundInfo& info);

    std::string bytes;

private:
    static AudioKit::Result OpenHook(const char*, uint32_t* size, void** handle, void* userData);
    static AudioKit::Result CloseHook(void*, void*);
    static AudioKit::Result ReadHook(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead, void*);
    static AudioKit::Result SeekHook(void* handle, uint32_t position, void*);

    std::mutex m_Lock;
    std::condition_variable m_Opened;
    bool m_Open = true;
    uint32_t m_Position = 0;
};

class TestSampleClip : public ISampleClip
{
public:
    TestSampleClip();
    ~TestSampleClip();
    WeakPtr<ISampleClip>::SharedData* GetClipWeakData() override { return m_Weak; }
    int32_t GetClipInstanceID() const override { return 4321; }
    const StreamedResource& GetClipResource() const override { return m_Resource; }
    bool HasLegacyData() const override { return false; }
    int32_t GetCompressionFormat() const override { return m_CompressionFormat; }
    float GetLengthSeconds() const override { return m_Length; }
    int32_t GetFrequency() const override { return 48000; }
    void ReleaseSoundIfSame(const SoundHandle& handle) override;
    bool GetPreloadAudioData() const override { return false; }
    void RestoreFromDisk() override { GetModifiedClipsNode().RemoveFromList(); }
    bool UnloadSound() override { GetModifiedClipsNode().RemoveFromList(); return true; }

    StreamedResource m_Resource;
    int32_t m_CompressionFormat = 0;
    float m_Length = 0.0f;
    SoundHandle* m_Sound = nullptr; // the clip's handle, when a test gives it one
    int m_ReleaseCalls = 0;

private:
    WeakPtr<ISampleClip>::SharedData* m_Weak;
};

class SoundTest : public AudioManagerTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A 16-bit mono WAV of the samples at 48 kHz; its resource spans the whole file.
    StreamedResource WriteWav(const char* name, const std::vector<float>& samples);
    // Updates the sound manager and the kit until done() or 5 s pass.
    template<class Done>
    bool UpdateUntil(Done done);

    SoundManager* m_Sounds = nullptr;
    AudioManager* m_Audio = nullptr;
    ScratchFolder m_Scratch;
    // Outlives the kit system (closed by TearDown), whose loader may still read it.
    GatedFile m_GatedFile;
};

bool UpdateSoundsOnce(SoundManager* sounds);
// A saw of frames samples in -0.25..0.25 (period 200).
std::vector<float> Ramp(int frames);

template<class Done>
bool SoundTest::UpdateUntil(Done done)
{
    for (int i = 0; i < 5000; ++i)
    {
        if (done())
            return true;
        UpdateSoundsOnce(m_Sounds);
    }
    return done();
}
