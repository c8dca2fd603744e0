#pragma once
// A muscle constant laid out as one relocatable image (the record, then its clip's stores and its
// value arrays, each pointer an offset to its target) for the running platform. The clip records
// the image's size as the one block a later read of the same constant reserves.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

namespace orvane
{
struct ClipMuscleConstant;

// Appends the image to blob.
void WriteClipMuscleConstantBlob(const ClipMuscleConstant& constant, dynamic_array<uint8_t>& blob);
} // namespace orvane
