#pragma once
// Depths for batch elements: a spatial grid of cells keeps, per cell, the elements already
// placed there, so that an element overlapping one it cannot batch with is drawn after it
// while everything else may be reordered by material and texture. Any thread (the sort job).

#include "Modules/UI/CanvasBatchTypes.h"
#include "Runtime/Allocator/STLAllocator.h"

#include <cstdint>
#include <map>
#include <vector>

namespace UI
{
    struct UIDepthGridCell
    {
        template<class T>
        using List = std::vector<T, stl_allocator<T, kMemTempJobAllocId>>;
        // Parallel lists: the sort key (its depth local to the grid) and the element's two
        // rectangle vectors.
        List<UIBatchSortKey> keys;
        List<Vector4f> rectA;
        List<Vector4f> rectB;
        List<const UIBatchElement*> elements;
    };

    // Cells by (x, y), ordered by x then y.
    struct UIDepthGrid
    {
        typedef std::pair<int32_t, int32_t> CellKey;
        typedef std::map<CellKey, UIDepthGridCell, std::less<CellKey>, stl_allocator<std::pair<const CellKey, UIDepthGridCell>, kMemTempJobAllocId>> CellMap;
        CellMap cells;
        int32_t baseDepth = 0;
    };

    // Gives every element (in fill order: element index i at position i) a depth, sorts by
    // depth, material, texture (unsigned) and element index, and copies the elements in that
    // order to output. cellSize > 0.
    void SortElementsByDepth(const UIBatchElement* elements, int count, UIBatchElement* output, int cellSize);
    // The same, handing back the sorted keys instead (the tests read the depths).
    void ComputeSortKeys(const UIBatchElement* elements, int count, UIBatchSortKey* keys, int cellSize);
}
