#pragma once
// The most the kit builds from sizes read from stored data, one bound per kind. Each is checked
// before anything of that size is allocated, and a size past it is refused with one error naming
// the object.
#include <cstdint>

namespace Pennaro
{
// Vertices of one kit mesh: the meshes the kit makes keep 16-bit indices, which reach 65,536
// vertices (a full-screen tiled background of 32-pixel tiles on a 2,048-pixel screen needs
// 16,384).
inline constexpr int32_t kMaxMeshVertices = 65536;
// Characters of one text mesh: four vertices each within one mesh (16,384; a page of text is a
// few thousand).
inline constexpr int32_t kMaxTextCharacters = kMaxMeshVertices / 4;
// Cells of one tile-map layer, counted over whole chunks: 1,048,576 (1,024 x 1,024 tiles, 4 MiB of
// tile values with every chunk written; a level of the kit's 32 x 32 chunks is a few hundred
// thousand). A chunk is one mesh, so it also holds at most kMaxMeshVertices / 4 cells (128 x 128).
inline constexpr int32_t kMaxLayerCells = 1 << 20;
inline constexpr int32_t kMaxChunkCells = kMaxMeshVertices / 4;
} // namespace Pennaro
