#pragma once
// Where a client writes its commands: the main ring (context 0) or a display-list recording
// (context 1), with what a recording keeps beside its bytes so that each call of the list can
// refresh the shader values it read and tell whether it can be replayed at all.

#include "Runtime/GfxDevice/GfxDisplayListPatches.h"

#include <cstdint>
#include <vector>

class GfxBuffer;
class ThreadedStreamBuffer;

struct GfxRecordingContext
{
    static constexpr int kStageCount = 6;

    ThreadedStreamBuffer* stream = nullptr;
    GfxDisplayListPatches patches;      // offsets in the stream's bytes
    bool recordingInvalid = false;      // an operation that cannot be replayed was recorded
    bool stageFlagsRecorded = false;
    uint8_t activeStages[kStageCount] = {};
    int32_t deviceValue = 0;
    std::vector<const GfxBuffer*> drawnBuffers;   // what the recorded draws read
    std::vector<const GfxBuffer*> deletedBuffers; // of those, deleted while recording
};
