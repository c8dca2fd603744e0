/*
 * Turns a list of elements in fill order into a drawing order that lets equal materials and
 * textures meet without changing what covers what. ComputeSortKeys walks the list once;
 * PlaceInGrid gives each ordinary element a depth from the overlapping elements already in its
 * grid cells, and then enters it there for those that follow. Elements that cannot batch get
 * depths of their own and cut the list into stretches with a fresh grid. SortElementsByDepth
 * copies the elements in the order of the sorted keys.
 */
#include "Modules/UI/CanvasDepthSort.h"

#include "Modules/UI/CanvasBatchElement.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Given one element's rect A and another's rect B, this tests whether the two overlap in both
    // axes. Touching edges do not count: for x ranges 0..10 and 10..20 the z test is -10 < -10,
    // which fails.
    bool StrictlyBelow(const Vector4f& a, const Vector4f& b)
    {
        return a.x < b.x && a.y < b.y && a.z < b.z && a.w < b.w;
    }

    // Clamps a floored cell coordinate into int32 (NaN gives 0).
    int32_t CellCoordinate(float value)
    {
        // The comparison is negated so that NaN, which fails it, is caught here too. The cast at
        // the end then sees just values an int32 can hold.
        if (!(value > -2147483520.0f))
            return value != value ? 0 : -2147483520;
        if (value > 2147483520.0f)
            return 2147483520;
        return int32_t(value);
    }

    // Takes the highest depth among the overlapped elements, and goes one above it if any
    // overlapped element at that depth cannot batch with the new one. Overlapping depths 0 and 2
    // gives 2 or 3; overlapping nothing gives 0.
    int32_t CellDepth(const UI::UIDepthGridCell& cell, const UIBatchElement& element)
    {
        int32_t highest = -1;
        for (size_t i = 0; i < cell.keys.size(); ++i)
            if (StrictlyBelow(cell.rectA[i], element.rectB) && cell.keys[i].depth > highest)
                highest = cell.keys[i].depth;
        if (highest < 0)
            return 0;
        for (size_t i = 0; i < cell.keys.size(); ++i)
            if (cell.keys[i].depth == highest && StrictlyBelow(cell.rectA[i], element.rectB) &&
                UI::ComputeBatchBreakReason(*cell.elements[i], element) != 0)
                return highest + 1;
        return highest;
    }

    // The depth is settled over all covered cells before the element is entered in any, so each
    // cell records the same depth and the element never meets itself. With cells of 120, an x
    // range of 100..130 covers cells 0 and 1. The cells keep pointers to the elements, so the
    // array must outlive the grid.
    int32_t PlaceInGrid(UI::UIDepthGrid& grid, const UIBatchElement& element, float cellSize)
    {
        // rect A is (xmin, ymin, -xmax, -ymax).
        const int32_t x0 = CellCoordinate(std::floor(element.rectA.x / cellSize));
        const int32_t y0 = CellCoordinate(std::floor(element.rectA.y / cellSize));
        const int32_t x1 = CellCoordinate(std::ceil(-element.rectA.z / cellSize));
        const int32_t y1 = CellCoordinate(std::ceil(-element.rectA.w / cellSize));
        int32_t local = 0;
        for (int32_t x = x0; x < x1; ++x)
            for (int32_t y = y0; y < y1; ++y)
                local = std::max(local, CellDepth(grid.cells[{x, y}], element));

        UIBatchSortKey key = { element.elementIndex, local, element.materialID, element.textureID, element.texelSize };
        for (int32_t x = x0; x < x1; ++x)
            for (int32_t y = y0; y < y1; ++y)
            {
                UI::UIDepthGridCell& cell = grid.cells[{x, y}];
                cell.keys.push_back(key);
                cell.rectA.push_back(element.rectA);
                cell.rectB.push_back(element.rectB);
                cell.elements.push_back(&element);
            }
        return local;
    }

    bool KeyBefore(const UIBatchSortKey& a, const UIBatchSortKey& b)
    {
        if (a.depth != b.depth)
            return a.depth < b.depth;
        if (a.materialID != b.materialID)
            return a.materialID < b.materialID;
        if (a.textureID != b.textureID)
            return uint32_t(a.textureID) < uint32_t(b.textureID);
        // The index makes the order total, so equal keys keep fill order although std::sort is not
        // stable.
        return a.elementIndex < b.elementIndex;
    }
}

namespace UI
{
    void ComputeSortKeys(const UIBatchElement* elements, int count, UIBatchSortKey* keys, int cellSize)
    {
        UIDepthGrid grid;
        int32_t maxDepth = 0;
        bool inRun = false;
        const float size = float(cellSize);
        for (int i = 0; i < count; ++i)
        {
            const UIBatchElement& element = elements[i];
            // Each such element gets a depth no other has. If the highest depth so far is 2, a run
            // of two gets 3 and 4, and the next grid starts from 5.
            if (!element.coplanar || element.nestedCanvasMarker)
            {
                ++maxDepth;
                keys[i] = { element.elementIndex, maxDepth, 0, 0, Vector4f(0, 0, 0, 0) };
                inRun = true;
                continue;
            }
            if (inRun)
            {
                // Nothing placed before the run may batch with what comes after it.
                grid.cells.clear();
                grid.baseDepth = maxDepth + 1;
                maxDepth = maxDepth + 1;
                inRun = false;
            }
            const int32_t local = PlaceInGrid(grid, element, size);
            keys[i] = { element.elementIndex, grid.baseDepth + local, element.materialID, element.textureID, element.texelSize };
            maxDepth = std::max(maxDepth, grid.baseDepth + local);
        }
        std::sort(keys, keys + count, KeyBefore);
    }

    void SortElementsByDepth(const UIBatchElement* elements, int count, UIBatchElement* output, int cellSize)
    {
        std::vector<UIBatchSortKey, stl_allocator<UIBatchSortKey, kMemTempJobAllocId>> keys(size_t(count > 0 ? count : 0));
        ComputeSortKeys(elements, count, keys.data(), cellSize);
        // The index is used as a position in the input, hence the rule that element i carries
        // index i.
        for (int i = 0; i < count; ++i)
            output[i] = elements[keys[i].elementIndex];
    }
}
