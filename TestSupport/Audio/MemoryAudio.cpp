/*
 * Brings up the audio module with its output going to memory, makes clips of one constant sample
 * value and measures the peak of what is mixed. Start must come before Clip and MixPeak, which
 * need the manager and the file services it creates. Clip records instance IDs in m_Clips, and
 * Stop uses them to destroy the clips before it takes the module down.
 */
#include "TestSupport/Audio/MemoryAudio.h"

#include "Modules/Audio/AudioModule.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/AudioKitTestHooks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Tools/DataBuilder/AudioClipWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

namespace AudioTest
{
void MemoryAudio::Start()
{
    AudioKit::TestHooks::Reset();
    // Set before the module loads and the manager wakes, so that both already find the memory
    // output chosen.
    GetBootConfigData().Set("audio-output", "memory");
    CreateFileSystem();
    CreateAsyncReadManager();
    LoadAudioModule();
    m_Audio = NewUnstartedAudioManager();
    // The manager is in its slot before AwakeFromLoad, so code that looks it up by slot during the
    // start finds it.
    SetManagerBySlot(ManagerContext::kAudioManager, m_Audio);
    m_Audio->AwakeFromLoad(0);
}

void MemoryAudio::Stop()
{
    // IDs are kept instead of pointers, so a clip that is already destroyed resolves to null and
    // is skipped.
    for (int32_t id : m_Clips)
        if (::Object* clip = ::Object::IDToPointer(id))
            ::Object::DestroyObject(clip);
    m_Clips.clear();
    UnloadAudioModule();
    // The slot is emptied before the manager is destroyed, so it never holds a dangling pointer.
    SetManagerBySlot(ManagerContext::kAudioManager, nullptr);
    ::Object::DestroyObject(m_Audio);
    m_Audio = nullptr;
    AudioKit::TestHooks::Reset();
    DestroyAsyncReadManager();
    ReleaseFileSystem();
}

TrelmEngine::AudioClip* MemoryAudio::Clip(float level)
{
    AudioClipSamples input;
    input.frequency = 48000;
    // 48000 samples at 48000 Hz make exactly one second, which m_Length below must match.
    input.interleaved.assign(48000, level);
    std::vector<uint8_t> wav;
    EXPECT_EQ("", EncodeAudioClip(input, AudioClipPcm, &wav));
    // The count of clips so far numbers the file: clip0.wav, then clip1.wav. Stop clears the
    // count, so a later Start begins again at clip0.wav.
    const std::string path = m_Scratch.Path() + "/clip" + std::to_string(m_Clips.size()) + ".wav";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    ::AudioClip* clip = static_cast<::AudioClip*>(
        ::Object::CreateByType(::Object::GetTypeStatic(), ::AudioClip::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->m_Resource.m_Source = path.c_str();
    clip->m_Resource.m_Offset = 0;
    clip->m_Resource.m_Size = wav.size();
    clip->m_LoadType = 0;
    clip->m_Channels = 1;
    clip->m_Frequency = 48000;
    clip->m_Length = 1.0f;
    m_Clips.push_back(clip->GetInstanceID());
    return static_cast<TrelmEngine::AudioClip*>(Scripting::ScriptingWrapperFor(clip));
}

float MemoryAudio::MixPeak()
{
    RunModuleCell(kAudioModule, "PostLateUpdate/UpdateAudio", ModuleFrame());
    AudioKit::System* system = m_Audio->GetFMODSystem();
    EXPECT_EQ(AudioKit::ResultOk, system->MixFrames(1024));
    const float* samples = nullptr;
    uint32_t mixed = 0;
    int channels = 0;
    EXPECT_EQ(AudioKit::ResultOk, system->GetMixedFrames(&samples, &mixed, &channels));
    float peak = 0.0f;
    // The samples are interleaved, so 1024 frames of two channels are 2048 values. The absolute
    // value lets a level of -0.5 count as a peak of 0.5; with no frames the peak stays 0.
    for (size_t i = 0; i < size_t(mixed) * size_t(channels); ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}
} // namespace AudioTest
