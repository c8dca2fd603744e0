#pragma once
// The stand-in's own controls, for tests and hosts: the device profile, fault injection,
// per-selector counters, the errors the platform would raise as validation failures, and the
// stand-in GPU thread (held to keep frames in flight, stepped by hand). Any thread.

#include "Platform/Metal/MTLDevice.h"

#include <string>
#include <string_view>

// The profile the next MTLCreateSystemDefaultDevice makes its device from.
void MTLStandInSetProfile(const MTLStandInProfile& profile);
MTLStandInProfile MTLStandInGetProfile();

// Failures armed for the next creations of each kind (each count is used up one by one); a
// non-empty compileError fails every library until cleared.
struct MTLStandInFaults
{
    int nilCommandBuffers = 0;
    int nilTextures = 0;
    int nilPipelines = 0;
    int nilHeaps = 0;
    std::string compileError;
};
void MTLStandInSetFaults(const MTLStandInFaults& faults);

// Calls made of a selector ("commit", "setViewport:") since the last reset.
int MTLStandInSelectorCount(std::string_view selector);
void MTLStandInResetCounters();

// Misuse the platform would stop on (a region outside a texture, an encoder used after its
// end): printed as "Metal stand-in: ..." on stderr and counted; the call has no effect.
int MTLStandInErrorCount();
std::string MTLStandInLastError();

// The GPU thread. Held: committed buffers wait (status committed) until stepped or resumed.
void MTLStandInHoldGPU();
void MTLStandInResumeGPU();
// Runs up to count buffers that are ready now (held or not) and waits for them; answers how
// many ran.
int MTLStandInStepGPU(int count);
// Waits until no committed buffer is left to run (never while held with work pending).
void MTLStandInWaitForIdleGPU();
bool MTLStandInIsGPUThread();
// Committed buffers that have not completed.
int MTLStandInPendingBuffers();
