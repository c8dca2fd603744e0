#pragma once
// The kit's outputs: where mixed blocks go and which thread mixes them.
#include "Platform/AudioKit/AudioKitTypes.h"

namespace AudioKit
{
struct SystemState;

class Output
{
public:
    virtual ~Output() = default;
    // Starts mixing (threaded outputs start their thread here). Lock not held.
    virtual Result Start() = 0;
    // Stops mixing; no block is mixed after it returns. Lock not held.
    virtual void Stop() = 0;
    // Pumped outputs mix on the thread calling MixFrames.
    virtual bool IsPumped() const { return false; }
    // A pumped output takes the frames MixFrames mixed.
    virtual Result TakeFrames(const float*, uint32_t) { return ResultOk; }
    // True when the output's device list changed since the last call (from Update, under the
    // system's output lock, not its lock: the query may be slow and the mixer takes that lock).
    virtual bool DeviceListChanged() { return false; }
};

// The output of a type over a driver index, not started; null with *result set when it cannot
// be made.
Output* CreateOutput(SystemState& system, int32_t type, int driver, Result* result);
void DestroyOutput(Output* output);

struct DriverInfo
{
    char name[64] = {};
    Guid id;
    uint32_t caps = CapsSoftware | CapsOutputFloat | CapsMultichannel;
    int rate = 48000;
    int32_t speakerMode = SpeakerStereo;
};
// The drivers of an output type (type 0 resolves to SDL2). SDL's back end starts with its first
// user and stops with its last, so the system holds it from its first ask of SDL's drivers until
// it closes or is released (ReleaseDriverHold): the counts and names asked before the output
// opens, and the opening, share one start, and a system that fell back to no sound stops it
// only as it closes.
int OutputDriverCount(SystemState& system, int32_t type);
bool OutputDriverInfo(SystemState& system, int32_t type, int index, DriverInfo* info);
void ReleaseDriverHold(SystemState& system);
// A 16-byte identifier hashed from a driver name.
Guid DriverIdFromName(const char* name);
} // namespace AudioKit
