#pragma once
// The internal call of TrelmEngine.GridLayout: the cell-to-world mapping the game's board
// places its pieces with. The cell crosses by address, the result through the script's out
// variable.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector3Int.h"

class GridLayout;
struct InternalCallBindingTable;

namespace GridLayoutBindings
{
    // The layout's own CellToWorld (a grid, or a tile map forwarding to its grid).
    Vector3f CellToWorld(const GridLayout& layout, const Vector3Int& cell);
}

const InternalCallBindingTable& GetGridLayoutBindings();
