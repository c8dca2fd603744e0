#include "Modules/Audio/AudioModule.h"

#include "Modules/Audio/AudioModuleRegistration.h"
#include "Modules/Audio/AudioScriptingClasses.h"
#include "Modules/Audio/Public/AudioConfigurationHooks.h"
#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Modules/Audio/Public/clip/AudioTypeFromURL.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

#include <iterator>

namespace AudioModuleState
{
// Forwards everything to the audio manager of slot 3; it holds nothing of its own.
class AudioModule final : public IAudio
{
public:
    void SetScriptPause(bool paused) override
    {
        if (AudioManager* audio = GetAudioManagerPtr())
            audio->SetScriptPause(paused);
    }
    void SetApplicationPause(bool paused) override
    {
        if (AudioManager* audio = GetAudioManagerPtr())
            audio->SetApplicationPause(paused);
    }
    void FixedUpdate() override
    {
        if (AudioManager* audio = GetAudioManagerPtr())
            audio->FixedUpdate();
    }
    void Update(bool playerPaused, float deltaTime, float unscaledDeltaTime) override
    {
        AudioManager* audio = GetAudioManagerPtr();
        if (audio == nullptr)
            return;
        audio->Update(playerPaused, deltaTime, unscaledDeltaTime);
        // The update may have closed the system (and the sound manager with it).
        if (GetAudioManagerPtr() != nullptr)
            if (SoundManager* sounds = GetSoundManager())
                sounds->Update();
    }
    uint64_t GetDSPClock() override
    {
        const AudioManager* audio = GetAudioManagerPtr();
        return audio != nullptr ? audio->GetDSPClock() : 0;
    }
    int GetOutputSampleRate() override
    {
        const AudioManager* audio = GetAudioManagerPtr();
        return audio != nullptr ? audio->GetOutputSampleRate() : 0;
    }
    int GetDSPBufferSize() override
    {
        const AudioManager* audio = GetAudioManagerPtr();
        return audio != nullptr ? audio->GetDSPBufferSize() : 0;
    }

    // No video player class exists in this engine: the list they would walk is always empty.
    void NotifyVideoPlayersQuit() override {}
    void NotifyVideoPlayersFrame() override {}
    void NotifyVideoPlayersSceneLoaded() override {}
    void NotifyVideoPlayersD() override {}
    void NotifyVideoPlayersE() override {}

    AudioClip* CreateStreamedClip(IWWWStream* stream, const char* url, bool streamed, bool is3D, int32_t audioType) override
    {
        return AudioClip::CreateStreamedClip(stream, url, streamed, is3D, audioType);
    }
    bool IsURLTypeSupported(const char* path) override { return IsKnownNonMPEGType(path); }

    AudioCustomFilter* CreateCustomFilter(MonoBehaviour* behaviour) override { return new AudioCustomFilter(behaviour); }
    void DestroyCustomFilter(AudioCustomFilter* filter) override { delete filter; }
    bool GetOrCreateCustomFilterDSP(AudioCustomFilter* filter, AudioKit::Dsp* dsp) override
    {
        *dsp = filter != nullptr ? filter->GetDSP() : AudioKit::Dsp();
        return bool(*dsp);
    }
    bool GetCustomFilterDSP(AudioCustomFilter* filter, AudioKit::Dsp* dsp) override
    {
        *dsp = filter != nullptr ? filter->GetDSPIfMade() : AudioKit::Dsp();
        return bool(*dsp);
    }
    void SetCustomFilterEnabled(AudioCustomFilter* filter, bool enabled) override
    {
        if (filter != nullptr)
            filter->SetEnabled(enabled);
    }
    void SetCustomFilterGeneratorSource(AudioCustomFilter* filter, AudioSource* source) override
    {
        if (filter != nullptr)
            filter->SetGeneratorSource(source);
    }
    AudioKit::Result SetDSPBypass(AudioKit::Dsp& dsp, bool bypass) override { return dsp.SetBypass(bypass); }

    void ApplySettings(int mode) override
    {
        if (AudioManager* audio = GetAudioManagerPtr())
            audio->AwakeFromLoad(mode);
    }
    bool SelectOutputDevice(const DeviceId* id) override
    {
        AudioManager* audio = GetAudioManagerPtr();
        return audio != nullptr && audio->SelectOutputDevice(id);
    }
    void SetRequestedOutputDevice(const DeviceId* id) override
    {
        if (AudioManager* audio = GetAudioManagerPtr())
            audio->SetRequestedOutputDevice(id);
    }
    int GetNumOutputDrivers() override
    {
        const AudioManager* audio = GetAudioManagerPtr();
        return audio != nullptr ? audio->GetNumOutputDrivers() : 0;
    }
    bool IsAudioDisabled() override
    {
        const AudioManager* audio = GetAudioManagerPtr();
        return audio == nullptr || audio->IsAudioDisabled();
    }
};

bool s_Loaded = false;
AudioModule* s_Module = nullptr;

// The cells ask the slot again: a caller may have swapped the interface since loading.
IAudio* LoadedAudio()
{
    return s_Loaded ? GetIAudio() : nullptr;
}

void FixedUpdateCell(const ModuleFrame& frame)
{
    if (frame.worldPlaying)
        if (IAudio* audio = LoadedAudio())
            audio->FixedUpdate();
}

void UpdateCell(const ModuleFrame& frame)
{
    if (IAudio* audio = LoadedAudio())
        audio->Update(frame.playerPaused, frame.deltaTime, frame.unscaledDeltaTime);
}

// Every device of this engine can render, so a rendered frame is all the notice waits for.
void UpdateVideoTexturesCell(const ModuleFrame& frame)
{
    if (frame.rendering)
        if (IAudio* audio = LoadedAudio())
            audio->NotifyVideoPlayersFrame();
}

const ModuleCell kCells[] = {
    {"FixedUpdate/AudioFixedUpdate", &FixedUpdateCell},
    {"PostLateUpdate/UpdateAudio", &UpdateCell},
    {"PostLateUpdate/UpdateVideoTextures", &UpdateVideoTexturesCell},
};

const void* InterfaceSlot() { return GetIAudio(); }
// The script side of the configuration-changed notice: AudioSettings' invoker, called by name.
// Nothing without the audio module's script image (no scripts, or a build without them).
void InvokeAudioSettingsNotice(bool deviceWasChanged)
{
    ScriptingMethodPtr invoker = GetAudioScriptingMethod(AudioScriptingClassSlot::kAudioSettings_InvokeOnAudioConfigurationChanged);
    if (invoker == nullptr)
        return;
    ScriptingInvocation invocation(invoker);
    invocation.AddBoolean(deviceWasChanged);
    invocation.Invoke();
}
} // namespace AudioModuleState

namespace
{
    const ComponentRequirementPair kAudioPairs[] = { { "AudioListener", "Transform" }, { "AudioSource", "Transform" } };
}

const ModuleDescriptor kAudioModule = {.name = "Audio",
                                       .linkedRank = 2,
                                       .requirements = kAudioPairs,
                                       .requirementCount = std::size(kAudioPairs),
                                       .registerTypes = &RegisterAudioTypes,
                                       .load = &LoadAudioModule,
                                       .unload = &UnloadAudioModule,
                                       .interfaceSlot = &AudioModuleState::InterfaceSlot,
                                       .cells = AudioModuleState::kCells,
                                       .cellCount = std::size(AudioModuleState::kCells)};

void LoadAudioModule()
{
    namespace State = AudioModuleState;
    if (State::s_Loaded)
        return;
    State::s_Loaded = true;
    State::s_Module = TRELM_NEW(State::AudioModule, kMemAudio)();
    SetIAudio(State::s_Module);
    SetAudioConfigurationHooks({&State::InvokeAudioSettingsNotice});
}

void UnloadAudioModule()
{
    namespace State = AudioModuleState;
    if (!State::s_Loaded)
        return;
    State::s_Loaded = false;
    SetAudioConfigurationHooks({});
    SetIAudio(nullptr);
    TRELM_DELETE(State::s_Module, kMemAudio);
    State::s_Module = nullptr;
}

bool IsAudioModuleLoaded()
{
    return AudioModuleState::s_Loaded;
}
