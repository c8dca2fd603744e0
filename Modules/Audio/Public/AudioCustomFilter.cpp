/*
 * Puts a script's audio callback into the kit's mixing. Init makes a record and a unit whose
 * callbacks find that record as their plugin data, and SetEnabled refreshes the record before it
 * changes the bypass. The unit ends in one of two ways: Cleanup detaches the record and releases
 * the unit, or the kit releases it by itself and the release callback makes the filter forget it.
 * Either way the release callback, not the filter, hands the record on to be freed. m_DSP and
 * m_Record are set and cleared together, so a made unit implies a record.
 */
#include "Modules/Audio/Public/AudioCustomFilter.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/ScriptFilterBuffers.h"
#include "Modules/Audio/Public/sound/SoundLayerChecks.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/ScriptingThreadScope.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Threads/Mutex.h"

#include <cstring>

#define TRELM_LOG_SOURCE "./Modules/Audio/Public/AudioCustomFilter.cpp"

// What the unit's callbacks see. Written on the main thread and read on the mixer thread, both
// under mutex.
struct AudioCustomFilterRecord
{
    Mutex mutex;
    // Null once Cleanup has detached the record or the unit was released; the read then does
    // nothing and the release callback has no filter to tell.
    AudioCustomFilter* filter = nullptr;
    // False until the first SetEnabled(true), matching the bypass a new unit starts with.
    bool enabled = false;
    // The behaviour's script instance (rooted by the behaviour while the filter lives) and its
    // cached "OnAudioFilterRead".
    ScriptingObjectPtr instance = nullptr;
    ScriptingMethodPtr method = nullptr;
    int32_t instanceID = 0;
    ScriptingDomainPtr domain = nullptr;
    // Set only when there is a domain. It belongs to the manager, so freeing the record leaves it
    // alone.
    ScriptFilterBuffers* buffers = nullptr;
};

namespace
{
    // Each way out reports success, and out is written only after a call that raised nothing. The
    // record's mutex is held throughout, the script call included, so SetEnabled and Cleanup on
    // the main thread wait until the block is done.
    AudioKit::Result ReadCallback(AudioKit::DspState* state, const float* in, float* out, uint32_t length, int, int outChannels)
    {
        AudioCustomFilterRecord* record = static_cast<AudioCustomFilterRecord*>(state->pluginData);
        if (record == nullptr)
            return AudioKit::ResultOk;
        Mutex::AutoLock held(record->mutex);
        if (record->filter == nullptr || !record->enabled || record->buffers == nullptr || record->domain == nullptr)
            return AudioKit::ResultOk;
        ScriptingThreadScope thread(record->domain);
        // Samples of all channels together: 1024 frames of 2 channels lend an array of 2048
        // floats.
        const int32_t count = int32_t(length) * outChannels;
        // The array is shared, so this lock must last from the copy in to the copy out; otherwise
        // another filter's block could overwrite the samples in between. The order is record mutex
        // first, buffer lock second.
        Mutex::AutoLock buffer(record->buffers->bufferLock);
        ScriptingArrayPtr array = LendScriptFilterSampleBuffer(*record->buffers, count);
        if (array == nullptr)
            return AudioKit::ResultOk;
        float* samples = static_cast<float*>(Scripting::GetArrayElementAddress(array, 0, sizeof(float)));
        std::memcpy(samples, in, size_t(count) * sizeof(float));
        if (record->instance == nullptr || record->method == nullptr)
            return AudioKit::ResultOk;
        ScriptingInvocation invocation(record->instance, record->method);
        invocation.AddArray(array);
        invocation.AddInt(outChannels);
        invocation.contextInstanceID = record->instanceID;
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        if (exception == nullptr)
            std::memcpy(out, samples, size_t(count) * sizeof(float));
        return AudioKit::ResultOk;
    }

    void DestroyRecord(void* data)
    {
        TRELM_DELETE(static_cast<AudioCustomFilterRecord*>(data), kMemAudio);
    }

    // A read still holding the record's mutex finishes before the background job frees it.
    AudioKit::Result ReleaseCallback(AudioKit::DspState* state)
    {
        AudioCustomFilterRecord* record = static_cast<AudioCustomFilterRecord*>(state->pluginData);
        state->pluginData = nullptr;
        if (record == nullptr)
            return AudioKit::ResultOk;
        {
            // The lock has its own scope because the mutex lives in the record, which must be
            // unlocked before it is freed below. The filter is still set only when the kit
            // released the unit without Cleanup.
            Mutex::AutoLock held(record->mutex);
            if (record->filter != nullptr)
                record->filter->ForgetReleasedUnit();
            record->filter = nullptr;
        }
        if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
            queue->ScheduleJob(&DestroyRecord, record);
        else
            DestroyRecord(record);
        return AudioKit::ResultOk;
    }

    // Null unless a manager exists, audio is enabled and a kit system runs, so Init has one
    // pointer to test.
    AudioManager* RunningManager()
    {
        AudioManager* manager = GetAudioManagerPtr();
        return manager != nullptr && !manager->IsAudioDisabled() && manager->GetFMODSystem() != nullptr ? manager : nullptr;
    }
}

AudioCustomFilter::AudioCustomFilter(MonoBehaviour* behaviour)
    : m_Domain(nullptr), m_Behaviour(behaviour), m_GeneratorSourceID(0), m_Record(nullptr)
{
    Init();
}

AudioCustomFilter::~AudioCustomFilter()
{
    Cleanup();
}

// A failed creation leaves m_DSP and m_Record null, so the next GetDSP tries again.
void AudioCustomFilter::Init()
{
    AudioManager* manager = RunningManager();
    if (manager != nullptr && !m_DSP)
    {
        AudioCustomFilterRecord* record = TRELM_NEW(AudioCustomFilterRecord, kMemAudio)();
        // Filled without the mutex: no unit knows the record before CreateDSP.
        record->filter = this;
        record->domain = Scripting::GetDomain();
        // Without the script runtime there is no array to lend and no script to call.
        if (record->domain != nullptr)
            record->buffers = &manager->GetScriptFilterBuffers();
        if (m_Behaviour != nullptr)
        {
            record->instance = m_Behaviour->GetLiveInstance();
            record->method = m_Behaviour->GetMethod(kOnAudioFilterRead);
            record->instanceID = m_Behaviour->GetInstanceID();
        }
        AudioKit::DspDescription description;
        description.read = &ReadCallback;
        description.release = &ReleaseCallback;
        description.userData = record;
        const AudioKit::Result created = manager->GetFMODSystem()->CreateDSP(&description, &m_DSP);
        if (created != AudioKit::ResultOk)
        {
            LogSoundCallError(created, "GetAudioManager().GetFMODSystem()->createDSP(&dspdesc, &m_DSP)", TRELM_LOG_SOURCE, __LINE__);
            m_DSP = AudioKit::Dsp();
            // The kit made no unit, so no release callback frees the record.
            TRELM_DELETE(record, kMemAudio);
        }
        else
        {
            m_Record = record;
            // A unit made again also starts bypassed and disabled, so it needs a new
            // SetEnabled(true) before the script is called.
            m_DSP.SetBypass(true);
        }
    }
    m_Domain = Scripting::GetDomain();
}

void AudioCustomFilter::Cleanup()
{
    if (m_DSP)
    {
        if (AudioSource* source = GetGeneratorSource())
        {
            // Cleared before Stop, so whatever asks for the generator source during the stop gets
            // null.
            m_GeneratorSourceID = 0;
            source->Stop(true);
        }
        {
            // Waits for a running read, after which no read calls the script. The scope must end
            // before Release, because the release callback takes the same mutex.
            Mutex::AutoLock held(m_Record->mutex);
            m_Record->filter = nullptr;
            m_Record->instance = nullptr;
            m_Record->method = nullptr;
        }
        const AudioKit::Result released = m_DSP.Release();
        if (released != AudioKit::ResultOk)
            LogSoundCallError(released, "m_DSP->release()", TRELM_LOG_SOURCE, __LINE__);
        m_DSP = AudioKit::Dsp();
        m_Record = nullptr;
    }
    m_Domain = nullptr;
}

// Runs inside the release callback with the record's mutex held, so it only drops the handles and
// must not lock the mutex again.
void AudioCustomFilter::ForgetReleasedUnit()
{
    m_DSP = AudioKit::Dsp();
    m_Record = nullptr;
}

AudioKit::Dsp AudioCustomFilter::GetDSP()
{
    if (!m_DSP)
        Init();
    return m_DSP;
}

void AudioCustomFilter::SetEnabled(bool enabled)
{
    // Without a unit the state is not remembered; a unit made later starts disabled.
    if (!m_DSP)
        return;
    {
        Mutex::AutoLock held(m_Record->mutex);
        // Changed before the bypass: when enabling, the first block read already finds the script,
        // and when disabling, the script is no longer called even if a read still comes.
        m_Record->enabled = enabled;
        // The behaviour may have a new instance since the unit was made.
        m_Record->instance = m_Behaviour != nullptr ? m_Behaviour->GetLiveInstance() : nullptr;
        m_Record->method = m_Behaviour != nullptr ? m_Behaviour->GetMethod(kOnAudioFilterRead) : nullptr;
    }
    m_DSP.SetBypass(!enabled);
}

void AudioCustomFilter::SetGeneratorSource(AudioSource* source)
{
    m_GeneratorSourceID = source != nullptr ? source->GetInstanceID() : 0;
}

AudioSource* AudioCustomFilter::GetGeneratorSource() const
{
    // Looked up on each call, so no pointer to the source is kept; an id that names no AudioSource
    // gives null.
    return m_GeneratorSourceID != 0 ? dynamic_cast<AudioSource*>(Object::IDToPointer(m_GeneratorSourceID)) : nullptr;
}
