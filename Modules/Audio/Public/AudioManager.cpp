/*
 * Holds the audio settings, keeps them in range and answers questions about the running kit
 * system. Values arrive through the setters or through Transfer, which ends a read with
 * CheckConsistency, so both ways apply the same limits. The stored settings are kept apart from
 * the active values: a volume change reaches m_Volume here, while GetVolume goes on reporting
 * m_ActiveVolume until the setting is applied. Clock, rate, buffer and driver queries ask the kit
 * system directly and fall back to 0. CleanupOnUnregister takes everything down in a fixed order.
 */
#include "Modules/Audio/Public/AudioManager.h"

#include "Modules/Audio/Public/AudioManagerInternal.h"
#include "Modules/Audio/Public/sound/SoundLayerChecks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#define TRELM_LOG_SOURCE "Modules/Audio/Public/AudioManager"

TRELM_IMPLEMENT_OBJECT_CLASS(AudioManager)

namespace
{
    // NaN fails both comparisons and becomes the minimum.
    float ClampFloat(float value, float minimum, float maximum)
    {
        if (!(value >= minimum))
            return minimum;
        // Positive infinity passes the test above and ends as the maximum; with limits 0 and 10,
        // an input of 12 gives 10.
        return std::min(value, maximum);
    }


    // "not above 0 → 0".
    int32_t ClampNonNegative(int32_t value, int32_t maximum)
    {
        return value <= 0 ? 0 : std::min(value, maximum);
    }
}

bool DeviceId::IsZero() const
{
    return *this == DeviceId();
}

bool DeviceId::operator==(const DeviceId& other) const
{
    // A byte compare is exact here because the struct holds nothing but its byte array, so there
    // is no padding to differ.
    return std::memcmp(bytes, other.bytes, sizeof(bytes)) == 0;
}

AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(GetManagerFromContext(ManagerContext::kAudioManager));
}

AudioManager* NewUnstartedAudioManager()
{
    AudioManager* manager = static_cast<AudioManager*>(
        Object::CreateByType(Object::GetTypeStatic(), AudioManager::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    if (manager != nullptr)
        manager->Reset();
    return manager;
}

// Sets the run-time state to "nothing running" and leaves the stored settings to SetDefaultValues.
// The active voice counts start at the same 512 and 32 as the stored defaults.
AudioManager::AudioManager(MemLabelId label)
    : GlobalGameManager(label)
    , m_SpatializerPlugin(label)
    , m_AmbisonicDecoderPlugin(label)
    , m_ActiveVolume(1.0f)
    , m_FMODSystem(nullptr)
    , m_DriverCaps(0)
    , m_DriverSpeakerMode(AudioKit::SpeakerStereo)
    , m_LastRequestedDSPBufferSize(0)
    , m_ActiveSpeakerMode(AudioKit::SpeakerStereo)
    , m_ActiveSampleRate(0)
    , m_ActiveDSPBufferSize(0)
    , m_ActiveVirtualVoices(512)
    , m_ActiveRealVoices(32)
    , m_DefaultDSPBufferLength(0)
    , m_SoundManager(nullptr)
    , m_LoadingThreadSounds(nullptr)
    , m_SoundSystemGeneration(0)
    , m_ConfigChangedPending(false)
    , m_DeviceWasChanged(false)
    , m_ResetRequested(false)
    , m_NotifyDepth(0)
    , m_EmulatedOutput(false)
    , m_MixesOnFrameClock(false)
    , m_OutputOnEngineClock(false)
    , m_FrameClockStart(0.0)
    , m_FrameClockMixed(0)
    , m_RendererOutputHandle(0)
    , m_MixedGraph(nullptr)
    , m_GraphMixBegun(false)
    , m_GraphMix(kMemAudio)
    , m_ReadFailed(false)
    , m_ScriptPaused(false)
    , m_ApplicationPaused(false)
    , m_PausedDSPTicks(0)
    , m_PauseStartClock(0)
    , m_PauseIntervalOpen(false)
    , m_ScriptFilterBuffers(nullptr)
    , m_EffectDefinitions(label)
{
    SetDefaultValues();
    // Gives the listener-level block identity matrices, so it is usable before any listener has
    // written to it.
    ResetSpatializerData(m_ListenerData);
}

void ResetSpatialPluginBlock(SpatialPluginBlock& block)
{
    block = SpatialPluginBlock {};
    // Indices 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, so both zeroed matrices become
    // identity.
    for (int i = 0; i < 4; ++i)
        block.listenerMatrix[i * 5] = block.sourceMatrix[i * 5] = 1.0f;
}

void ResetSpatializerData(SpatializerData& data)
{
    data = SpatializerData {};
    // Must follow the assignment above, which would otherwise wipe the identity matrices again.
    ResetSpatialPluginBlock(data.spatial);
}

AmbisonicData::AmbisonicData(MemLabelId label) : outputChannels(0), volume(1.0f), parameters(label)
{
    ResetSpatialPluginBlock(spatial);
}

int AudioManager::GetOutputChannelCount() const
{
    // Indexed by speaker mode minus one: mode 5 reads entry 4 and gives 6 channels. Mode 7 is a
    // legal setting but has no entry, so it takes the stereo fallback below.
    static const int kChannels[] = { 1, 2, 4, 5, 6, 8 };
    if (m_FMODSystem == nullptr || m_ActiveSpeakerMode < 1 || m_ActiveSpeakerMode > 6)
        return 2;
    return kChannels[m_ActiveSpeakerMode - 1];
}

// Releases nothing itself: the kit system, object lists, services and graph are given up in
// CleanupOnUnregister, which has to run first.
AudioManager::~AudioManager() {}

// Touches stored settings only; the active values and a running system stay as they are.
void AudioManager::SetDefaultValues()
{
    m_Volume = 1.0f;
    m_RolloffScale = 1.0f;
    m_DopplerFactor = 1.0f;
    m_DefaultSpeakerMode = AudioKit::SpeakerStereo;
    m_SampleRate = 0;
    m_DSPBufferSize = 0;
    m_VirtualVoiceCount = 512;
    m_RealVoiceCount = 32;
    m_SpatializerPlugin = "";
    m_AmbisonicDecoderPlugin = "";
    m_DisableAudio = false;
    m_VirtualizeEffects = true;
    m_RequestedDSPBufferSize = 0;
}

void AudioManager::SetDisableAudio(bool disabled)
{
    m_DisableAudio = disabled;
    // Hands the loading thread the sound manager that fits the new flag, which is null while audio
    // is disabled. Passing false keeps the generation unchanged, since no system is being closed.
    PublishForLoadingThread(false);
}

void AudioManager::Reset()
{
    Super::Reset();
    SetDefaultValues();
}

// Repairs values that did not come through a setter, such as those just read from a record. A rate
// of -5 becomes 0 and 200000 becomes 96000; a voice count of 0 becomes 1. The limits repeat those
// in the setters, so change both together.
void AudioManager::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = ClampFloat(m_Volume, 0.0f, 1.0f);
    m_RolloffScale = ClampFloat(m_RolloffScale, 0.0f, 10.0f);
    m_DopplerFactor = ClampFloat(m_DopplerFactor, 0.0f, 10.0f);
    m_DefaultSpeakerMode = std::clamp(m_DefaultSpeakerMode, int32_t(AudioKit::SpeakerMono), int32_t(AudioKit::SpeakerMatrixSurround));
    m_SampleRate = ClampNonNegative(m_SampleRate, 96000);
    m_DSPBufferSize = ClampNonNegative(m_DSPBufferSize, 8192);
    m_VirtualVoiceCount = std::clamp(m_VirtualVoiceCount, 1, 4095);
    m_RealVoiceCount = std::clamp(m_RealVoiceCount, 1, 255);
    m_RequestedDSPBufferSize = ClampNonNegative(m_RequestedDSPBufferSize, 8192);
}

// A setter keeps its value when handed NaN or an infinity (a stored one is repaired by the
// consistency check instead).
bool AudioManager::AcceptFinite(float value, const char* setting) const
{
    if (std::isfinite(value))
        return true;
    TRELM_WARNING_OBJECT(GetInstanceID(), "%s was given a value that is not finite (NaN or infinity); it keeps its value.", setting);
    return false;
}

void AudioManager::SetVolume(float volume)
{
    // The finite check comes first because the clamp alone would turn NaN into 0 and mute the
    // output.
    if (AcceptFinite(volume, "AudioListener.volume"))
        m_Volume = ClampFloat(volume, 0.0f, 1.0f);
}

void AudioManager::SetRolloffScale(float scale)
{
    if (AcceptFinite(scale, "AudioManager rolloff scale"))
        m_RolloffScale = ClampFloat(scale, 0.0f, 10.0f);
}

void AudioManager::SetDopplerFactor(float factor)
{
    if (AcceptFinite(factor, "AudioManager doppler factor"))
        m_DopplerFactor = ClampFloat(factor, 0.0f, 10.0f);
}

void AudioManager::SetSpeakerMode(int32_t mode)
{
    m_DefaultSpeakerMode = std::clamp(mode, int32_t(AudioKit::SpeakerMono), int32_t(AudioKit::SpeakerMatrixSurround));
}

void AudioManager::SetSampleRate(int32_t rate)
{
    m_SampleRate = ClampNonNegative(rate, 96000);
}

void AudioManager::SetDSPBufferSize(int32_t frames)
{
    m_DSPBufferSize = ClampNonNegative(frames, 8192);
}

void AudioManager::SetRequestedDSPBufferSize(int32_t frames)
{
    m_RequestedDSPBufferSize = ClampNonNegative(frames, 8192);
}

void AudioManager::SetVirtualVoiceCount(int32_t count)
{
    m_VirtualVoiceCount = std::clamp(count, 1, 4095);
}

void AudioManager::SetRealVoiceCount(int32_t count)
{
    m_RealVoiceCount = std::clamp(count, 1, 255);
}

uint64_t AudioManager::GetDSPClock() const
{
    uint32_t high = 0, low = 0;
    if (m_FMODSystem == nullptr || m_FMODSystem->GetDSPClock(&high, &low) != AudioKit::ResultOk)
        return 0;
    // The high half is widened before the shift, or its bits would be lost. With high 1 and low 5
    // the result is 4294967301.
    return uint64_t(high) << 32 | low;
}

int AudioManager::GetOutputSampleRate() const
{
    int rate = 0;
    // The kit fills only the outputs it is given, so null skips the rest of the format. A result
    // of 0 means either no system or a failed call.
    if (m_FMODSystem == nullptr || m_FMODSystem->GetSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr) != AudioKit::ResultOk)
        return 0;
    return rate;
}

int AudioManager::GetDSPBufferSize() const
{
    uint32_t length = 0;
    if (m_FMODSystem == nullptr || m_FMODSystem->GetDSPBufferSize(&length, nullptr) != AudioKit::ResultOk)
        return 0;
    return int(length);
}

int AudioManager::GetNumOutputDrivers() const
{
    int count = 0;
    if (m_FMODSystem == nullptr || m_FMODSystem->GetNumDrivers(&count) != AudioKit::ResultOk)
        return 0;
    return count;
}

SoundManager* AudioManager::GetSoundManager() const
{
    // The thread check comes before the member is read, so a caller on another thread gets null
    // and never touches the pointer.
    if (!CheckSoundMainThread("SoundManager* GetSoundManager()"))
        return nullptr;
    return m_SoundManager;
}

void AudioManager::CleanupOnUnregister()
{
    // The system is closed before its object is released, and both precede the graph's destruction
    // below, because the kit's mixer thread mixes that graph while a system runs. Without a system
    // the other cleanup still runs.
    if (m_FMODSystem != nullptr)
    {
        CloseSoundSystem();
        ReleaseSystemObject();
    }
    CleanupObjectLists();
    CleanupServices();
    DestroyDSPGraph();
    Super::CleanupOnUnregister();
}

// One body serves reading and writing, so the order, names and types of these calls define the
// stored record. Changing any of them needs a new version number and a conversion for older
// records.
template<class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_VirtualVoiceCount, "m_VirtualVoiceCount");
    transfer.Transfer(m_RealVoiceCount, "m_RealVoiceCount");
    transfer.Transfer(m_SpatializerPlugin, "m_SpatializerPlugin");
    transfer.Transfer(m_AmbisonicDecoderPlugin, "m_AmbisonicDecoderPlugin");
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
    transfer.Transfer(m_VirtualizeEffects, "m_VirtualizeEffects");
    // The two flags before this take single bytes; aligning here lets the next integer start on an
    // aligned position.
    transfer.Align();
    transfer.Transfer(m_RequestedDSPBufferSize, "m_RequestedDSPBufferSize");
    // Decided at compile time, so other transfer kinds carry no version test. It runs before the
    // consistency check so that the copied value is clamped too: an old buffer size of 10000
    // leaves both fields at 8192.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Version 1 had no requested size: what it stored as the buffer size was the request.
        if (transfer.IsVersionSmallerOrEqual(1))
            m_RequestedDSPBufferSize = m_DSPBufferSize;
    }
    if constexpr (TransferFunction::kIsReading)
    {
        // A record cut short leaves settings half read: the manager starts nothing from them.
        m_ReadFailed = transfer.GetCachedReader().HasFailed();
        // Runs even after a failed read, so the fields are within their limits although
        // m_ReadFailed makes IsLoadAccepted return false.
        CheckConsistency();
    }
}
TRELM_IMPLEMENT_SERIALIZE(AudioManager)
