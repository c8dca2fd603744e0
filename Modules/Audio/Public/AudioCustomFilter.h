#pragma once
// AudioCustomFilter: the kit unit of a script behaviour whose script has "OnAudioFilterRead".
// Each block, on the kit's mixer thread, the unit lends the script the manager's shared float
// array with its input, calls OnAudioFilterRead(array, channels) on the behaviour's script
// object and writes the array out when the call raised nothing.
//
// Threads: Init, GetDSP, SetEnabled and Cleanup run on the main thread; the unit's read runs
// on the mixer thread. A record of the unit's (the filter, the script's instance and method, a
// mutex) orders them: the main thread changes it and the read uses it under its mutex, so a read
// never touches the behaviour itself. The record outlives the unit until a background job frees
// it.

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstdint>

class AudioSource;
class MonoBehaviour;
struct AudioCustomFilterRecord;

class AudioCustomFilter
{
public:
    // Runs Init.
    explicit AudioCustomFilter(MonoBehaviour* behaviour);
    // Runs Cleanup.
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // Makes the unit (bypassed) unless it exists or audio is disabled; records the domain.
    void Init();
    // Stops the source that plays this filter, lets the unit go; the record is freed later.
    void Cleanup();
    // The unit, made on first demand; null when it cannot be made.
    AudioKit::Dsp GetDSP();
    AudioKit::Dsp GetDSPIfMade() const { return m_DSP; }

    // The behaviour's enabled state: a disabled filter's unit is bypassed and its read calls
    // nothing.
    void SetEnabled(bool enabled);
    // The source playing this filter in place of a clip (null: none); stopped by Cleanup.
    void SetGeneratorSource(AudioSource* source);
    AudioSource* GetGeneratorSource() const;
    MonoBehaviour* GetBehaviour() const { return m_Behaviour; }

    // The kit let the unit go (its system closed) while this filter still had it: forget it, so
    // a later GetDSP makes a new one.
    void ForgetReleasedUnit();

private:
    AudioKit::Dsp m_DSP;
    ScriptingDomainPtr m_Domain;
    MonoBehaviour* m_Behaviour;
    int32_t m_GeneratorSourceID;
    AudioCustomFilterRecord* m_Record;
};
