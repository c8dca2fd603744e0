#pragma once
// The texture records an empty texture property falls back on: one per texture dimension (0 to
// 6), and two flagged ones (2-D and 2-D array). Each starts as no texture of any dimension; the
// engine's generated textures fill them once the graphics device exists. Main thread writes.

#include <cstdint>

struct ShaderTextureRecord;

// flagged: the flagged 2-D-array record for dimension 5, the flagged 2-D record for any other.
// A dimension outside 0..6 answers the record of dimension 0.
const ShaderTextureRecord& GetDefaultTextureForDimension(int32_t dimension, bool flagged);
ShaderTextureRecord& GetDefaultTextureForWriting(int32_t dimension, bool flagged);
// Every record back to its start value.
void ResetDefaultTextureRecords();
