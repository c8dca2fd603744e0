#pragma once
// Mip levels built on the CPU. Temporary memory only (label 1): any thread.

// Fills the levels after the top level in place: level i + 1 follows level i, halved (never
// below 1) in each direction. 2-D levels are box-filtered; a 3-D level averages the pairs of
// source slices 2j and 2j + 1 (an odd last slice is not used).
void CreateMipMaps(void* data, int width, int height, int depth, int format);
