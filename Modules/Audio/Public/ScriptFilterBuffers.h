#pragma once
// ScriptFilterBuffers: the managed float arrays the audio manager lends script filters
// ("OnAudioFilterRead") on the kit's mixer thread: a spectrum buffer of 4096 floats and a sample
// buffer of DSP length x max(output channels, input channels) floats.
//
// Threads: the mixer thread holds bufferLock while it uses the sample buffer; making the arrays
// takes bufferLock, then creationLock, on the main thread. A reload of the kit system that
// raises the DSP length or a channel count makes the arrays again at the next
// AudioManager::GetScriptFilterBuffers, so a block never needs more than the array holds.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstdint>

struct ScriptFilterBuffers
{
    static constexpr int32_t kSpectrumLength = 4096;

    ScriptingGCHandle spectrumBuffer;
    int32_t spectrumLength = 0;
    ScriptingGCHandle sampleBuffer;
    int32_t sampleLength = 0;
    Mutex bufferLock;
    Mutex creationLock;
    // A request above the sample buffer is logged once per pool.
    std::atomic<bool> oversizeLogged { false };
};

// With bufferLock held (mixer thread): the sample buffer showing count floats to the script
// (its length word set to count), or null, logged once, when count exceeds what it holds.
ScriptingArrayPtr LendScriptFilterSampleBuffer(ScriptFilterBuffers& buffers, int32_t count);
