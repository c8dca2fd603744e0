#pragma once
// Where a client writes its commands: the main ring (context 0) or a display-list recording
// (context 1), with what a recording keeps beside its bytes so that each call of the list can
// refresh the shader values it read and tell whether it can be replayed at all.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ThreadedStreamBuffer;

// A float, vector or matrix value slot of the recorded bytes.
struct GfxValuePatch
{
    uint64_t offset;        // of the slot in the recorded bytes
    int32_t propertyCode;   // a property name id, or a built-in (kind in the top two bits)
    int32_t sheetOffset;    // of the value in the sheet used while recording; -1: look up by name
    uint16_t recordedCount;
    uint16_t arraySize;
};

struct GfxTexturePatch
{
    uint64_t offset;
    int32_t propertyCode;
    int32_t sheetOffset;
    uint32_t bindingValues[2];
};

struct GfxIntegerPatch
{
    uint64_t offset;
    int32_t propertyCode;
    int32_t sheetOffset;
};

struct GfxRecordingContext
{
    enum PatchTable { kFloatPatches, kVectorPatches, kMatrixPatches, kPatchTableCount };
    static constexpr int kStageCount = 6;

    ThreadedStreamBuffer* stream = nullptr;
    dynamic_array<GfxValuePatch> valuePatches[kPatchTableCount];
    dynamic_array<GfxTexturePatch> texturePatches;
    dynamic_array<GfxIntegerPatch> integerPatches;
    uint64_t valueTotals[5] = {};       // float, vector, matrix: the array sizes of their records
    bool recordingInvalid = false;      // an operation that cannot be replayed was recorded
    bool stageFlagsRecorded = false;
    uint8_t activeStages[kStageCount] = {};
    int32_t deviceValue = 0;
};
