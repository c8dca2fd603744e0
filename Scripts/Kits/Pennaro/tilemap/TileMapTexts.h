#pragma once
// The tile maps' fixed texts: the default layer's name, the render-data root's name suffix, the
// chunk objects' name prefix and row/column separator (prefab instance names use the same
// separator), the holding object of prefab instances kept across a rebuild, and the error for a
// sort method outside 0 to 3.
namespace Pennaro
{
inline constexpr char kDefaultLayerName[] = "Layer 0";
inline constexpr char kRenderDataSuffix[] = " Render Data";
inline constexpr char kChunkNamePrefix[] = "Chunk ";
inline constexpr char kChunkNameSeparator[] = " ";
inline constexpr char kPrefabsRootName[] = "Prefabs";
inline constexpr char kUnknownSortMethodError[] = "Tile map sort method is not one of 0 to 3; tiles are walked from the bottom left";
} // namespace Pennaro
