// The kit system's life cycle: start with the output fall-backs, output set-up, the master
// unit and output groups, close, reload and applying the settings.
#include "Modules/Audio/Public/AudioManager.h"

#include "Modules/Audio/Public/AudioKitCallbacks.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManagerInternal.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/AudioStartOptions.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Modules/Audio/Public/csas/DSPGraphFactory.h"
#include "Modules/Audio/Public/provider/AudioSampleProviderChannel.h"
#include "Modules/Audio/Public/sound/SoundLayerChecks.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

// Starts, rebuilds and tears down the audio system around one kit system object held in
// m_FMODSystem. AwakeFromLoad is the entry for settings: it starts the system when there is none,
// reloads it when a setting differs from the one in use, then applies volume and rolloff.
// InitSoundSystem creates the object, walks SetupOutput through its fall-backs, then builds the
// master unit and groups. CloseSoundSystem undoes that in dependency order but keeps the object,
// so ReloadSoundSystem can start on it again. A lock and a generation count keep the loading
// thread off a sound manager that is about to go.
#define TRELM_LOG_SOURCE "Modules/Audio/Public/AudioManager"

namespace
{
    constexpr uint32_t kStreamBufferBytes = 64000;
    constexpr int kMaxInputChannels = 8;

    // The master unit counts output frames for effects and passes its input through.
    AudioKit::Result MasterUnitRead(AudioKit::DspState* state, const float* in, float* out, uint32_t length, int, int outChannels)
    {
        // This must be the m_HostData that CreateMasterUnitAndGroups put in the unit's
        // description, so the manager has to outlive the unit.
        AudioEffectHostData* host = static_cast<AudioEffectHostData*>(state->pluginData);
        // Relaxed order is enough because the counter publishes no other data. It counts frames,
        // not samples: a block of 1024 stereo frames adds 1024.
        host->dspTick.fetch_add(length, std::memory_order_relaxed);
        // The input channel count goes unread, so the copy relies on the input holding outChannels
        // channels. For 1024 frames of stereo it moves 1024 * 2 * 4 = 8192 bytes.
        std::memcpy(out, in, size_t(length) * size_t(outChannels) * sizeof(float));
        return AudioKit::ResultOk;
    }
}

// Turns a kit result into a bool so that start steps can be chained and stop at the first failure.
// The line is passed in because the log should point at the failing step, not at this helper.
bool AudioManager::CheckResult(AudioKit::Result result, const char* step, int line) const
{
    if (result == AudioKit::ResultOk)
        return true;
    TRELM_ERROR_AT_LINE(line, GetInstanceID(), "%s: \"%s\" (%d)", step,
        AudioKit::ResultText(result), int(result));
    return false;
}

// For calls whose failure does not end the start: it returns nothing, so callers carry on and must
// check the values they asked for themselves. Steps that have to succeed go through CheckResult.
void LogFailedAudioCall(AudioKit::Result result, const char* call, int line)
{
    LogSoundCallError(result, call, TRELM_LOG_SOURCE, line);
}

// Can run on a fresh manager or on a system that CloseSoundSystem closed; in the second case the
// object and its file hooks are reused. False can leave the system object in place, so a caller
// that needs to know whether one exists tests m_FMODSystem as well.
bool AudioManager::InitSoundSystem(int32_t outputType)
{
    // Set when even the silent output failed, so later starts give up here without trying the
    // devices again.
    if (m_DisableAudio)
        return false;
    // The kit has no debug output to configure (the debug level of a vendor build).
    if (m_FMODSystem == nullptr)
    {
        // Refused while another system of the process exists: that one's hooks stay.
        AudioKit::SetMemoryHooks(&AudioKitAllocate, &AudioKitReallocate, &AudioKitFree);
        // A local takes the new system, so a failed creation leaves m_FMODSystem null, which the
        // rest of the class reads as "no system".
        AudioKit::System* system = nullptr;
        if (!CheckResult(AudioKit::CreateSystem(&system), "FMOD failed to create System object ... ", __LINE__))
            return false;
        m_FMODSystem = system;
        // Paired with ClearAudioSystemOwner in ReleaseSystemObject; closing the system alone
        // leaves the owner set.
        SetAudioSystemOwner(this);
        LogFailedAudioCall(m_FMODSystem->SetFileSystem(&AudioKitFileOpen, &AudioKitFileClose, &AudioKitFileRead, &AudioKitFileSeek, -1),
            "m_FMODSystem->setFileSystem(...)", __LINE__);
    }
    uint32_t version = 0;
    LogFailedAudioCall(m_FMODSystem->GetVersion(&version), "m_FMODSystem->getVersion(&version)", __LINE__);

    // The output never switches to the plug-in, so its recorder records nothing; it is made and
    // released with the system all the same. A start that failed before its close left one.
    if (m_Recorder)
        m_Recorder.Release();
    // The chain stops at the first failure and returns with the system object kept, so the next
    // start skips creation and comes straight back to these steps.
    if (!CheckResult(m_FMODSystem->RegisterOutputPlugin(&RendererOutputPlugin(), &m_RendererOutputHandle),
            "FMOD failed to register internal output recorder ... ", __LINE__) ||
        !CheckResult(m_FMODSystem->CreateOutputRecorder(m_RendererOutputHandle, m_RecorderSettings[0], m_RecorderSettings[1], &m_Recorder),
            "FMOD failed to create internal output recorder ... ", __LINE__) ||
        !CheckResult(m_FMODSystem->SetStreamBufferSize(kStreamBufferBytes, AudioKit::TimeUnitPcmBytes),
            "FMOD failed to set stream buffer size ... ", __LINE__) ||
        !CheckResult(m_FMODSystem->SetCallback(&AudioSystemEventCallback), "FMOD failed to setup system callbacks ... ", __LINE__) ||
        !CheckResult(m_FMODSystem->Set3DRolloffCallback(&AudioKitRolloff), "FMOD failed to setup 3D rolloffs ... ", __LINE__))
        return false;

    // Without a device there is nothing to retry at the driver's rate.
    auto noDevice = [this] {
        int drivers = 0;
        // Counts as "no device" only when the query itself worked. If the query fails, the answer
        // is false and the retry at the driver's rate still goes ahead.
        return m_FMODSystem->GetNumDrivers(&drivers) == AudioKit::ResultOk && drivers < 1;
    };
    // Up to three tries. The requested output comes first at the chosen rate; if that fails and a
    // driver exists, the same output is tried at the driver's own rate; if that fails too, the
    // silent output is tried. With zero drivers the second try is skipped.
    if (!SetupOutput(false, outputType) && (noDevice() || !SetupOutput(true, outputType)))
    {
        if (!SetupOutput(false, AudioKit::OutputNoSound))
        {
            TRELM_ERROR_OBJECT(GetInstanceID(),
                "Unable to initalize any audio device (even FMOD nosound device), please check your audio drivers and/or hardware for malfunction");
            // Close comes before release, because closing still needs the system to take down
            // whatever was built on it. ReleaseSystemObject then nulls the pointer, which
            // AwakeFromLoad tests after a failed start.
            CloseSoundSystem();
            ReleaseSystemObject();
            m_DisableAudio = true;
            return false;
        }
        if (IsInteractiveSession())
        {
            printf_console("FMOD failed to initialize any audio devices, running on emulated software output with no sound. Please check your audio drivers and/or hardware for malfunction.\n");
            m_EmulatedOutput = true;
        }
        else
            printf_console("FMOD initialized on nosound output\n");
    }

    if (!CheckResult(m_FMODSystem->GetMasterChannelGroup(&m_ChannelGroup_FMODMaster), "FMOD failed to setup master channel groups ... ", __LINE__))
        return false;
    int rate = 0;
    LogFailedAudioCall(m_FMODSystem->GetSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr),
        "m_FMODSystem->getSoftwareFormat(&samplerate, NULL, NULL, NULL, NULL, NULL)", __LINE__);
    // The host data is filled before the master unit exists, since MasterUnitRead starts adding to
    // dspTick once the unit runs. Starting from the kit's clock keeps the two counts on the same
    // base.
    m_HostData.sampleRate.store(rate, std::memory_order_relaxed);
    m_HostData.dspBufferLength = uint32_t(GetDSPBufferSize());
    m_HostData.dspTick.store(GetDSPClock(), std::memory_order_relaxed);
    if (!CreateMasterUnitAndGroups())
        return false;
    // Has to follow the creation of the groups and the master unit, because it finds its way from
    // the head of the master group's finished chain.
    RerouteReverbDSP();

    // Records the settings this start was made from, so that AwakeFromLoad reloads only on a real
    // change. The buffer size here is the one the kit granted: if 500 was requested and the kit
    // gave 512, both m_DSPBufferSize and the active value are 512, and the request is compared
    // separately.
    m_ActiveDSPBufferSize = m_DSPBufferSize;
    m_ActiveSpeakerMode = m_DefaultSpeakerMode;
    m_ActiveSampleRate = m_SampleRate;
    m_ActiveVirtualVoices = m_VirtualVoiceCount;
    m_ActiveRealVoices = m_RealVoiceCount;
    // Null on the first start and after each close, so a manager is bound to the system it was
    // made for and is not carried across a reload.
    if (m_SoundManager == nullptr)
        m_SoundManager = TRELM_NEW(SoundManager, kMemAudio)(m_FMODSystem);
    PublishForLoadingThread(false);
    return true;
}

// Hands the sound manager to the loading thread, or takes it back. The write lock waits until no
// LoadingThreadSounds is alive, so the closing thread must not hold one itself.
void AudioManager::PublishForLoadingThread(bool closing)
{
    ReadWriteLock::AutoWriteLock held(m_LoadingThreadLock);
    // Grows on close only. A loader that kept the generation of an earlier visit can tell that its
    // sounds belonged to a system since closed.
    if (closing)
        ++m_SoundSystemGeneration;
    m_LoadingThreadSounds = closing || m_DisableAudio ? nullptr : m_SoundManager;
}

// Holds the read lock for the object's whole life, so the sound manager it saw cannot be deleted
// meanwhile. Keep it short-lived, since a close waits for it. The pointer is null while the system
// is closed or audio is disabled.
AudioManager::LoadingThreadSounds::LoadingThreadSounds(const AudioManager& audio) : m_Audio(audio)
{
    m_Audio.m_LoadingThreadLock.ReadLock();
    m_Sounds = m_Audio.m_LoadingThreadSounds;
    m_Generation = m_Audio.m_SoundSystemGeneration;
}

AudioManager::LoadingThreadSounds::~LoadingThreadSounds()
{
    m_Audio.m_LoadingThreadLock.ReadUnlock();
}

// Builds two branches under the master group, FX and NoFX, each with its UseVol group inside its
// IgnoreVol group. Volume set on an inner group therefore leaves sounds placed directly in the
// outer one alone.
bool AudioManager::CreateMasterUnitAndGroups()
{
    AudioKit::DspDescription master;
    std::strcpy(master.name, "MasterDSP");
    master.read = &MasterUnitRead;
    master.userData = &m_HostData;
    // The master unit is optional: if it cannot be made, the start goes on without it. The groups
    // below are required, and the first one that fails ends the start.
    if (m_FMODSystem->CreateDSP(&master, &m_MasterDSP) == AudioKit::ResultOk)
        LogFailedAudioCall(m_ChannelGroup_FMODMaster.AddDSP(m_MasterDSP, nullptr), "m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, NULL)", __LINE__);

    const char* const kStep = "FMOD failed to setup channel groups ... ";
    return CheckResult(m_FMODSystem->CreateChannelGroup("FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVolume), kStep, __LINE__) &&
           CheckResult(m_FMODSystem->CreateChannelGroup("FX_UseVol", &m_ChannelGroup_FX_UseVolume), kStep, __LINE__) &&
           CheckResult(m_FMODSystem->CreateChannelGroup("NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVolume), kStep, __LINE__) &&
           CheckResult(m_FMODSystem->CreateChannelGroup("NoFX_UseVol", &m_ChannelGroup_NoFX_UseVolume), kStep, __LINE__) &&
           CheckResult(m_ChannelGroup_FMODMaster.AddGroup(m_ChannelGroup_FX_IgnoreVolume), kStep, __LINE__) &&
           CheckResult(m_ChannelGroup_FX_IgnoreVolume.AddGroup(m_ChannelGroup_FX_UseVolume), kStep, __LINE__) &&
           CheckResult(m_ChannelGroup_FMODMaster.AddGroup(m_ChannelGroup_NoFX_IgnoreVolume), kStep, __LINE__) &&
           CheckResult(m_ChannelGroup_NoFX_IgnoreVolume.AddGroup(m_ChannelGroup_NoFX_UseVolume), kStep, __LINE__);
}

// One complete try at opening an output, from choosing it to Init. InitSoundSystem may call it
// several times on the same system object, so each call sets its state afresh. forceDriverRate
// skips the chosen rates and goes straight to the driver's.
bool AudioManager::SetupOutput(bool forceDriverRate, int32_t outputType)
{
    CheckConsistency();
    // Cleared before anything can fail, so a failed try does not leave the clock flags of an
    // earlier output behind.
    m_MixesOnFrameClock = false;
    m_OutputOnEngineClock = false;
    AudioOutputChoice choice;
    choice.outputType = outputType;
    // Only the automatic type consults the boot choice, which may also carry a WAV path. An
    // explicit type, such as the silent fall-back, is used as given.
    if (outputType == AudioKit::OutputAutomatic)
        choice = GetBootAudioOutput();
    const core::string outputStep = Format("FMOD was unable to select requested output: %d", int(choice.outputType));
    if (!CheckResult(m_FMODSystem->SetOutput(choice.outputType), outputStep.c_str(), __LINE__))
        return false;
    // Headless, the WAV is mixed on the frame clock so identical runs write identical files; a
    // person listening to a window run hears it paced by the wall clock.
    const bool paced = IsInteractiveSession();
    if (choice.outputType == AudioKit::OutputWaveFile &&
        !CheckResult(m_FMODSystem->SetOutputFile(choice.wavPath.c_str(), paced), outputStep.c_str(), __LINE__))
        return false;
    m_MixesOnFrameClock = choice.outputType == AudioKit::OutputWaveFile && !paced;
    m_OutputOnEngineClock = m_MixesOnFrameClock || paced || choice.outputType == AudioKit::OutputMemory;
    // Start time and mixed amount are reset together; a new start time with an old amount would
    // put the mix out of step with the clock.
    m_FrameClockStart = PlatformSecondsSinceStartup();
    m_FrameClockMixed = 0;

    int driverCount = 0;
    // Zero drivers fails the try even when the query succeeds, as there would be no driver to ask
    // for its rate and speaker mode below.
    if (!CheckResult(m_FMODSystem->GetNumDrivers(&driverCount), "FMOD failed to get number of drivers ... ", __LINE__) || driverCount < 1)
        return false;
    int driver = 0;
    if (!CheckResult(m_FMODSystem->GetDriver(&driver), "FMOD failed to get driver the current driver ... ", __LINE__))
        return false;
    int driverRate = 0;
    if (!CheckResult(m_FMODSystem->GetDriverCaps(driver, &m_DriverCaps, &driverRate, &m_DriverSpeakerMode),
            "FMOD failed to get driver capabilities ... ", __LINE__))
        return false;

    // Remembers the request apart from the granted size. AwakeFromLoad compares requests with
    // requests, so a kit that rounds the size does not cause a reload at each load.
    m_LastRequestedDSPBufferSize = m_RequestedDSPBufferSize;
    m_DSPBufferSize = m_RequestedDSPBufferSize;
    m_ActiveDSPBufferSize = m_RequestedDSPBufferSize;
    m_ActiveSpeakerMode = m_DefaultSpeakerMode;
    m_ActiveSampleRate = m_SampleRate;
    m_ActiveVirtualVoices = m_VirtualVoiceCount;
    m_ActiveRealVoices = m_RealVoiceCount;
    // Matrix-encoded surround plays on any driver; other modes go down to what the driver has.
    if (m_DefaultSpeakerMode != AudioKit::SpeakerMatrixSurround && m_DriverSpeakerMode < m_DefaultSpeakerMode)
        m_ActiveSpeakerMode = m_DriverSpeakerMode;
    AudioSessionData session = AudioSessionFromPlayerSettings(GetPlayerSettingsPtr());

    // Must come before Init, like the buffer size, format and voice count below. A refused mode
    // falls back to stereo, and the try fails only if stereo is refused too.
    if (m_FMODSystem->SetSpeakerMode(m_ActiveSpeakerMode) != AudioKit::ResultOk)
    {
        TRELM_WARNING_OBJECT(GetInstanceID(),
            "FMOD could not set speaker mode to the one specified in the project settings (%d). Falling back to stereo.", int(m_DefaultSpeakerMode));
        m_ActiveSpeakerMode = AudioKit::SpeakerStereo;
        if (!CheckResult(m_FMODSystem->SetSpeakerMode(AudioKit::SpeakerStereo), "FMOD failed to set speaker mode ... ", __LINE__))
            return false;
    }

    uint32_t bufferLength = 0;
    int bufferCount = 0;
    if (!CheckResult(m_FMODSystem->GetDSPBufferSize(&bufferLength, &bufferCount), "FMOD failed to get number of DSP buffers", __LINE__))
        return false;
    // Taken once, before this manager has changed the size. If the kit first reports 1024 and a
    // later run asks for 512, going back to a request of 0 still gives 1024, not the 512 left from
    // that run.
    if (m_DefaultDSPBufferLength == 0)
        m_DefaultDSPBufferLength = bufferLength;
    const uint32_t length = m_DSPBufferSize != 0 ? uint32_t(m_DSPBufferSize) : m_DefaultDSPBufferLength;
    if (!CheckResult(m_FMODSystem->SetDSPBufferSize(length, bufferCount), "FMOD failed to set DSP Buffer size ... ", __LINE__))
        return false;

    if (!SetupSampleRate(forceDriverRate, driverRate))
        return false;
    if (!CheckResult(m_FMODSystem->SetSoftwareChannels(m_RealVoiceCount), "FMOD failed to set software channel count ... ", __LINE__) ||
        !CheckResult(m_FMODSystem->Init(m_VirtualVoiceCount, 0, &session), "FMOD failed to initialize the output device.", __LINE__))
        return false;

    // Init may settle on another block size than the one asked for, so the real one is read back.
    // If the read fails, m_DSPBufferSize keeps the request.
    uint32_t blockSize = 0;
    const AudioKit::Result read = m_FMODSystem->GetDSPBufferSize(&blockSize, nullptr);
    LogFailedAudioCall(read, "m_FMODSystem->getDSPBufferSize(&blockSize, NULL)", __LINE__);
    if (read == AudioKit::ResultOk)
        m_DSPBufferSize = int32_t(blockSize);
    return true;
}

// Tries rates in order and stops at the first the kit accepts. With a custom rate of 48000, a kit
// rate of 44100 and a driver rate of 96000, it tries 48000, 44100, then 96000; when forced, it
// tries 96000 alone. Only a failure at the driver's rate fails the call.
bool AudioManager::SetupSampleRate(bool forceDriverRate, int driverRate)
{
    int softwareRate = 0;
    int32_t format = AudioKit::FormatNone;
    int resampler = 0;
    if (!CheckResult(m_FMODSystem->GetSoftwareFormat(&softwareRate, &format, nullptr, nullptr, &resampler, nullptr),
            "FMOD failed to get software format ... ", __LINE__))
        return false;
    // Every try keeps the format and resampler read and leaves the output channels to the kit.
    auto trySet = [&](int rate) { return m_FMODSystem->SetSoftwareFormat(rate, format, 0, kMaxInputChannels, resampler) == AudioKit::ResultOk; };
    // Zero means no custom rate, so the kit's own rate is the first try. SetupOutput copies the
    // setting into this field before calling here.
    const int customRate = m_ActiveSampleRate;
    if (!forceDriverRate)
    {
        if (customRate != 0)
        {
            if (trySet(customRate))
                return true;
            TRELM_WARNING_OBJECT(GetInstanceID(),
                "FMOD failed to set the software format to the custom sample rate %d, trying software fallback rate %d", customRate, softwareRate);
        }
        if (trySet(softwareRate))
            return true;
        TRELM_WARNING_OBJECT(GetInstanceID(),
            "FMOD failed to set the software format to the previously acquired software sample rate %d, trying device driver's system output rate %d",
            softwareRate, driverRate);
    }
    TRELM_WARNING_OBJECT(GetInstanceID(),
        "Forced to initialize FMOD to to the device driver's system output rate %d, this may impact performance and/or give inconsistent experiences compared to selected sample rate %d",
        driverRate, customRate != 0 ? customRate : softwareRate);
    return CheckResult(m_FMODSystem->SetSoftwareFormat(driverRate, format, 0, kMaxInputChannels, resampler),
        "FMOD failed to set the software format to the device driver's system output rate", __LINE__);
}

// Moves the kit's "SFX Reverb" units from beside the master head to an input two levels below it,
// so their output passes through the master chain. Any missing link ends the work early and leaves
// the routing as it was.
void AudioManager::RerouteReverbDSP()
{
    if (m_FMODSystem == nullptr || !m_ChannelGroup_FMODMaster)
        return;
    m_FMODSystem->Update();
    AudioKit::Dsp dspMaster;
    LogFailedAudioCall(m_ChannelGroup_FMODMaster.GetDSPHead(&dspMaster), "m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster)", __LINE__);
    if (!dspMaster)
        return;
    AudioKit::Dsp dspMasterParent;
    LogFailedAudioCall(dspMaster.GetOutput(0, &dspMasterParent, nullptr), "dspMaster->getOutput(0, &dspMasterParent, NULL)", __LINE__);
    AudioKit::Dsp dspTarget;
    LogFailedAudioCall(dspMaster.GetInput(0, &dspTarget, nullptr), "dspMaster->getInput(0, &dspTarget, NULL)", __LINE__);
    if (!dspMasterParent || !dspTarget)
        return;
    AudioKit::Dsp below;
    // Goes through a second handle so that a failed call leaves an empty target, which the test
    // below catches, instead of the unit one level too high.
    LogFailedAudioCall(dspTarget.GetInput(0, &below, nullptr), "dspTarget->getInput(0, &dspTarget, NULL)", __LINE__);
    dspTarget = below;
    if (!dspTarget)
        return;
    int numInputs = 0;
    LogFailedAudioCall(dspMasterParent.GetNumInputs(&numInputs), "dspMasterParent->getNumInputs(&numInputs)", __LINE__);
    for (int n = 0; n < numInputs; ++n)
    {
        AudioKit::Dsp dspToBeRerouted;
        LogFailedAudioCall(dspMasterParent.GetInput(n, &dspToBeRerouted, nullptr), "dspMasterParent->getInput(n, &dspToBeRerouted, NULL)", __LINE__);
        if (!dspToBeRerouted)
            continue;
        // Zeroed so that a failed GetInfo leaves an empty name, which does not match.
        char name[32] = {};
        LogFailedAudioCall(dspToBeRerouted.GetInfo(name, nullptr, nullptr, nullptr, nullptr), "dspToBeRerouted->getInfo(namebuf, NULL, NULL, NULL, NULL)", __LINE__);
        if (std::strcmp(name, "SFX Reverb") != 0)
            continue;
        // Drops the outputs but keeps the inputs: the reverb leaves its old parent and is still
        // fed by what sends to it.
        LogFailedAudioCall(dspToBeRerouted.DisconnectAll(false, true), "dspToBeRerouted->disconnectAll(false, true)", __LINE__);
        LogFailedAudioCall(dspTarget.AddInput(dspToBeRerouted, nullptr), "dspTarget->addInput(dspToBeRerouted, NULL)", __LINE__);
    }
}

namespace
{
    // By instance ID, looked up again before each call: a clip's reload or a source's awake may
    // destroy others.
    template<class T, class Call>
    void ForEachObjectOfType(Call call)
    {
        dynamic_array<int32_t> objects(kMemTempAlloc);
        Object::FindInstanceIDsOfType(T::GetTypeStatic(), objects);
        for (int32_t id : objects)
            if (T* object = dynamic_cast<T*>(Object::IDToPointer(id)))
                call(*object);
    }
}

// Takes down everything made on the system while the system is still open, then closes it. The
// order matters: loading thread first, then users of sounds and groups, then the groups, clips and
// sound manager. The system object survives for a restart; ReleaseSystemObject drops it.
void AudioManager::CloseSoundSystem()
{
    if (m_FMODSystem == nullptr)
        return;
    if (m_Recorder)
        m_Recorder.Release();
    m_Recorder = AudioKit::OutputRecorder();
    // Waits for the sounds the loading thread is making; it makes none on this system after.
    PublishForLoadingThread(true);
    // Sources go before the groups and clips below, so that none still plays through a group or on
    // a sound being released.
    ForEachObjectOfType<AudioSource>([](AudioSource& source) { source.Cleanup(); });
    ForEachObjectOfType<AudioListener>([](AudioListener& listener) { listener.ReleaseFilters(); });
    // The mixers keep their constants and build their runtimes again when next asked.
    ForEachObjectOfType<AudioMixer>([](AudioMixer& mixer) { mixer.TeardownRuntime(); });
    // Playables make their groups again against the next system. (Reverb zones would release
    // their kit objects here; this system has none.)
    ReleasePlayableOutputs();
    AudioSampleProviderChannel::ReleaseAll();
    // Each handle is emptied after its release. AwakeFromLoad tests the handles before setting
    // volumes, and a stale one would pass that test.
    for (AudioKit::ChannelGroup* group : { &m_ChannelGroup_FX_IgnoreVolume, &m_ChannelGroup_NoFX_IgnoreVolume, &m_ChannelGroup_FX_UseVolume,
                                           &m_ChannelGroup_NoFX_UseVolume })
    {
        if (*group)
            group->Release();
        *group = AudioKit::ChannelGroup();
    }
    if (m_MasterDSP)
        m_MasterDSP.Release();
    m_MasterDSP = AudioKit::Dsp();
    // Only forgotten, not released: it was obtained from the system by GetMasterChannelGroup and
    // goes with it.
    m_ChannelGroup_FMODMaster = AudioKit::ChannelGroup();
    // The clips give their sounds back; the sound manager then disposes of the rest.
    ForEachObjectOfType<AudioClip>([](AudioClip& clip) { clip.ReleaseSound(); });
    TRELM_DELETE(m_SoundManager, kMemAudio);
    m_SoundManager = nullptr;
    m_FMODSystem->Close();
    // The mixer thread has stopped: the graph may change or go now.
    m_MixedGraph.store(nullptr, std::memory_order_release);
    m_GraphMixBegun = false;
}

// Expects CloseSoundSystem to have run first, as it frees the object itself and nothing built on
// it.
void AudioManager::ReleaseSystemObject()
{
    if (m_FMODSystem == nullptr)
        return;
    m_FMODSystem->Release();
    m_FMODSystem = nullptr;
    ClearAudioSystemOwner(this);
}

// Closes and starts again on the same system object, then brings clips, sources and listener
// filters back. The output is chosen automatically again, whichever fall-back the last start ended
// on.
void AudioManager::ReloadSoundSystem()
{
    if (m_FMODSystem == nullptr)
        return;
    CloseSoundSystem();
    // The graph is kept: re-initialised for the new output, or destroyed when none starts.
    AudioHandle graph = m_DSPGraph;
    // The manager holds no graph while the system starts; the local handle keeps it until the new
    // output is known, so that it can be configured again or destroyed.
    SetDSPGraph(AudioHandle());
    if (InitSoundSystem(AudioKit::OutputAutomatic))
    {
        ConfigureDSPGraph(graph, false);
        SetDSPGraph(graph);
    }
    else
    {
        DSPGraphFactory::Get().DestroyGraph(graph);
    }
    // The script filters' buffers follow a raised DSP length or channel count before any
    // filter runs again.
    if (m_ScriptFilterBuffers != nullptr)
        GetScriptFilterBuffers();
    // Clips loaded from files load again (and with them their sounds), sources awake again,
    // the listeners' filters go back into their group; custom filters re-apply, reverb zones
    // start again here once they exist.
    ForEachObjectOfType<AudioClip>([](AudioClip& clip) { clip.RestoreFromDisk(); });
    // Sources wake after the clips are restored, because a source that plays on awake needs its
    // clip's sound.
    ForEachObjectOfType<AudioSource>([](AudioSource& source) { source.AwakeFromLoad(kDefaultAwakeFromLoad); });
    ApplyListenerFilters();
    // Set before the notice, since handlers may destroy this manager. For the same reason no
    // member may be touched after NotifyConfigurationChanged returns.
    m_ConfigChangedPending = true;
    NotifyConfigurationChanged();
}

// Runs on first load and again when settings are loaded anew. A first start records its settings
// as active, so the comparison below normally finds no difference and the system is not started
// twice.
void AudioManager::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    if (m_ReadFailed)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "The audio settings could not be read whole: audio is not started.");
        return;
    }
    if (m_DisableAudio)
        return;
    if (m_FMODSystem == nullptr)
    {
        InitSoundSystem(AudioKit::OutputAutomatic);
        m_ScriptPaused = false;
        if (m_FMODSystem == nullptr)
            return;
    }
    AudioHandle graph = m_DSPGraph;
    ConfigureDSPGraph(graph, true);
    SetDSPGraph(graph);
    // Any one difference forces a full reload, as these values are fixed when the output is
    // initialised. Volume and rolloff are absent because they can be set on a running system.
    if (m_ActiveSampleRate != m_SampleRate || m_ActiveDSPBufferSize != m_DSPBufferSize || m_ActiveSpeakerMode != m_DefaultSpeakerMode ||
        m_ActiveVirtualVoices != m_VirtualVoiceCount || m_ActiveRealVoices != m_RealVoiceCount ||
        m_RequestedDSPBufferSize != m_LastRequestedDSPBufferSize)
    {
        // The configuration notice at its end may destroy the manager.
        const int32_t instanceID = GetInstanceID();
        ReloadSoundSystem();
        // The registration test must come first: if the manager was destroyed, reading
        // m_FMODSystem would touch freed memory. Matching ID and pointer together rejects another
        // object that took either one.
        if (!Object::IsRegistered(instanceID, this) || m_FMODSystem == nullptr)
            return;
    }
    // Volume goes to the two UseVol groups only, so sounds in the IgnoreVol groups keep their
    // level. This also restores the volume after a reload, which makes new groups.
    m_ActiveVolume = m_Volume;
    if (m_ChannelGroup_FX_UseVolume)
        m_ChannelGroup_FX_UseVolume.SetVolume(m_ActiveVolume);
    if (m_ChannelGroup_NoFX_UseVolume)
        m_ChannelGroup_NoFX_UseVolume.SetVolume(m_ActiveVolume);
    // The kit computes no doppler: sources do.
    LogFailedAudioCall(m_FMODSystem->Set3DSettings(0.0f, 1.0f, m_RolloffScale), "m_FMODSystem->set3DSettings(0.0f, 1.0f, m_RolloffScale)", __LINE__);
}
