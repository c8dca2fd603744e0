#pragma once
// Crunch-compressed texture data turned into its block format through the Crunch kit, before any
// upload or pixel read. The kit is absent on this host (Platform/Crunch), so every stream fails
// at its texture information. Re-entrant; runs on job workers for asynchronous uploads.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstdint>

struct CrunchKitCalls;

// A new buffer (under label, 16-byte aligned) with, for each level from firstMip (clamped to the
// chain) to the last, that level of every image back to back; size becomes the buffer's size and
// format the kit's block format. Null after one error (nothing to free).
void* DecompressCrunchTextureData(const void* data, uint32_t& size, int& format, int mipCount, int width, int height, int imageCount,
                                  MemLabelId label, int firstMip);
// The same through the given kit calls.
void* DecompressCrunchTextureDataWithKit(const CrunchKitCalls& kit, const void* data, uint32_t& size, int& format, int mipCount, int width,
                                         int height, int imageCount, MemLabelId label, int firstMip);
