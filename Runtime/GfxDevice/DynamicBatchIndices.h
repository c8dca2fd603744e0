#pragma once
// Indices of meshes merged into one dynamic batch: list indices rebased to where the mesh's
// vertices lie in the batch, quads as two triangles each (a, b, c, a, c, d), strips joined to
// the batch's previous strip by repeating its last index and this one's first, an odd strip
// padded with its last index so the next one starts on an even triangle. 16-bit output.

#include <cstdint>

// The indices WriteBatchedIndices writes for a mesh of indexCount indices.
uint32_t CountBatchedIndices(int topology, uint32_t indexCount, bool firstInBatch);

// Writes CountBatchedIndices indices at out, each source index + shift; a strip that is not
// the batch's first reads the batch's last index at out[-1]. Returns the end of the written.
uint16_t* WriteBatchedIndices(uint16_t* out, const uint16_t* indices, uint32_t indexCount, int topology, int32_t shift, bool firstInBatch);
