// libFuzzer target: a grid read from stored bytes, the plain way and the type-tree-checked way,
// then repaired as the loader repairs it. Whatever the bytes, the repaired grid keeps its
// invariants and its mappings stay defined for cells and points taken from the input. Built with
// TRELM_FUZZ; run by tools/fuzz.
#include "Modules/Grid/Public/Grid.h"
#include "Modules/Grid/GridModule.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Geometry/AABB.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

#include <cstring>

namespace
{
    TypeTree* s_Tree = nullptr;

    void CheckRepairedGrid(Grid& grid, const uint8_t* data, size_t size)
    {
        grid.CheckConsistency();
        const Vector3f s = grid.GetCellSize();
        const Vector3f g = grid.GetCellGap();
        if (!IsFinite(s) || s.x < 0 || s.y < 0 || s.z < 0)
            __builtin_trap();
        if (!IsFinite(g) || g.x < -s.x || g.y < -s.y || g.z < -s.z)
            __builtin_trap();
        if (grid.GetCellLayout() < 0 || grid.GetCellLayout() > 3 || grid.GetCellSwizzle() < 0 || grid.GetCellSwizzle() > 5)
            __builtin_trap();
        if (grid.GetCellLayout() == GridLayout::kHexagon && g != Vector3f(0, 0, 0))
            __builtin_trap();

        // The input's first bytes as a cell and a point, whatever they hold.
        Vector3Int cell(0, 0, 0);
        Vector3f point(0, 0, 0);
        std::memcpy(&cell, data, size < sizeof(cell) ? size : sizeof(cell));
        if (size > sizeof(cell))
            std::memcpy(&point, data + sizeof(cell), size - sizeof(cell) < sizeof(point) ? size - sizeof(cell) : sizeof(point));
        const Vector3f local = grid.CellToLocal(cell);
        (void)grid.LocalToCell(local);
        (void)grid.LocalToCell(point);
        (void)grid.LocalToCellInterpolated(point);
        (void)grid.GetBoundsLocal(cell);
        (void)grid.GetBoundsLocal(point, local);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] {
        RegisterGameCodeTypes();
        RegisterGridTypes();
    });
    s_Tree = BuildRunningTypeTreeOf([] { return CreateObjectFromCode<Grid>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);

    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<Grid>(); }, [&](Grid& grid) { CheckRepairedGrid(grid, data, size); });
    return 0;
}
