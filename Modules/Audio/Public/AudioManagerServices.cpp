// What the manager lends the effect layer: the script filters' managed buffers, the registry of
// effect definitions and the look-up of the spatializer and ambisonic-decoder plug-ins.
#include "Modules/Audio/Public/AudioManager.h"

#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Modules/Audio/Public/ScriptFilterBuffers.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Modules/Audio/Public/AudioManagerServices"

namespace
{
    ScriptingArrayPtr NewFloatArray(int32_t length)
    {
        ScriptingClassPtr single = Scripting::FindClassInImage(Scripting::GetCorlibImage(), "System", "Single");
        return single != nullptr ? Scripting::NewArray(single, int(sizeof(float)), length) : nullptr;
    }

    // Replaces what handle holds by a new float array of length (none for 0 or a failed make).
    int32_t RemakeArray(ScriptingGCHandle& handle, int32_t length)
    {
        handle.ReleaseAndClear();
        if (length <= 0)
            return 0;
        ScriptingArrayPtr array = NewFloatArray(length);
        if (array == nullptr)
            return 0;
        handle.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(array));
        return length;
    }
}

ScriptFilterBuffers& AudioManager::GetScriptFilterBuffers()
{
    if (m_ScriptFilterBuffers == nullptr)
        m_ScriptFilterBuffers = TRELM_NEW(ScriptFilterBuffers, kMemAudio)();
    ScriptFilterBuffers& buffers = *m_ScriptFilterBuffers;
    if (m_DisableAudio || m_FMODSystem == nullptr)
        return buffers;
    uint32_t length = 0;
    int outputs = 0, inputs = 0;
    m_FMODSystem->GetDSPBufferSize(&length, nullptr);
    m_FMODSystem->GetSoftwareFormat(nullptr, nullptr, &outputs, &inputs, nullptr, nullptr);
    const uint64_t wanted = uint64_t(length) * uint64_t(std::max(std::max(outputs, inputs), 0));
    // Made once, and again when a reload raised the DSP length or a channel count: a block then
    // needs more floats than the old array holds.
    Mutex::AutoLock buffer(buffers.bufferLock);
    if (buffers.sampleBuffer.HasHandle() && wanted <= uint64_t(buffers.sampleLength))
        return buffers;
    Mutex::AutoLock creation(buffers.creationLock);
    if (!buffers.spectrumBuffer.HasHandle())
        buffers.spectrumLength = RemakeArray(buffers.spectrumBuffer, ScriptFilterBuffers::kSpectrumLength);
    buffers.sampleLength = RemakeArray(buffers.sampleBuffer, int32_t(std::min<uint64_t>(wanted, INT32_MAX)));
    buffers.oversizeLogged.store(false, std::memory_order_relaxed);
    return buffers;
}

ScriptingArrayPtr LendScriptFilterSampleBuffer(ScriptFilterBuffers& buffers, int32_t count)
{
    ScriptingArrayPtr array = reinterpret_cast<ScriptingArrayPtr>(buffers.sampleBuffer.GetTarget());
    if (array == nullptr || count < 0 || count > buffers.sampleLength)
    {
        // Never answered from a shorter array: the filter would write past its end.
        if (array != nullptr && !buffers.oversizeLogged.exchange(true, std::memory_order_relaxed))
            TRELM_ERROR("A script filter asked for %d samples, more than its buffer of %d holds: the block is not filtered.", int(count),
                int(buffers.sampleLength));
        return nullptr;
    }
    if (Scripting::GetArrayLength(array) != count)
        Scripting::SetArrayVisibleLength(array, count);
    return array;
}

dynamic_array<AudioEffectInternal*>& AudioManager::GetEffectDefinitions()
{
    if (m_EffectDefinitions.capacity() == 0)
        m_EffectDefinitions.reserve(1024);
    return m_EffectDefinitions;
}

namespace
{
    // The first effect of the kind whose plug-in name is exactly name; an empty name matches
    // nothing, not even an effect without a name.
    const AudioEffectInternal* FindDefinition(const core::string& name, uint64_t kind)
    {
        if (name.empty())
            return nullptr;
        dynamic_array<AudioEffectInternal*> effects(kMemTempAlloc);
        AudioEffectInternal::GetByFlags(kind, effects);
        for (const AudioEffectInternal* effect : effects)
            if (effect->name == name)
                return effect;
        return nullptr;
    }
}

const AudioEffectInternal* AudioManager::FindSpatializerDefinition()
{
    return FindDefinition(m_SpatializerPlugin, AudioEffectInternal::kSpatializer);
}

const AudioEffectInternal* AudioManager::FindAmbisonicDecoderDefinition(uint32_t kind)
{
    return FindDefinition(m_AmbisonicDecoderPlugin, kind);
}

void AudioManager::CleanupServices()
{
    if (m_ScriptFilterBuffers != nullptr)
    {
        {
            Mutex::AutoLock buffer(m_ScriptFilterBuffers->bufferLock);
            Mutex::AutoLock creation(m_ScriptFilterBuffers->creationLock);
            m_ScriptFilterBuffers->spectrumBuffer.ReleaseAndClear();
            m_ScriptFilterBuffers->sampleBuffer.ReleaseAndClear();
        }
        TRELM_DELETE(m_ScriptFilterBuffers, kMemAudio);
        m_ScriptFilterBuffers = nullptr;
    }
    for (AudioEffectInternal* definition : m_EffectDefinitions)
        TRELM_DELETE(definition, kMemAudio);
    m_EffectDefinitions.clear();
}
