#pragma once
// The handle records of the client's compute objects: allocated by the client at once, filled
// by the worker when it runs the creating command (or by the client when not serialising), read
// by the worker in every later command, freed by the destroying command. Label "GfxThread".

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

// A ComputeProgramHandle of the client holds the address of one.
struct GfxComputeProgramRecord
{
    ComputeProgramHandle real;
};

// A client constant-buffer handle names one (GfxDeviceClient's table).
struct GfxComputeConstantBufferRecord
{
    ConstantBufferID real = 0;
    uint32_t size = 0;
};

// Buffers per create, destroy or update call: both sides' local arrays hold this many.
constexpr int kGfxComputeConstantBufferBatch = 16;
