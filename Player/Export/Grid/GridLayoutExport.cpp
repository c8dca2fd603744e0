/*
 * Forwards one script call to the grid layout's cell-to-world mapping. The bound function turns
 * the script object into a GridLayout, reads the cell through its address and copies the point
 * out, and the table pairs it with its signature.
 */
#include "Player/Export/Grid/GridLayoutExport.h"

#include "Modules/Grid/Public/GridLayout.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"

Vector3f GridLayoutBindings::CellToWorld(const GridLayout& layout, const Vector3Int& cell)
{
    return layout.CellToWorld(cell);
}

namespace
{
    // A null or destroyed grid raises before the cell is read; the result is then left as the
    // script method declared it (zero).
    void Bind_GridLayout_CellToWorld_Injected(ScriptingObjectPtr self, const Vector3Int* cell, Vector3f* result)
    {
        const GridLayout& layout = *ScriptingObjectOfType<GridLayout>(self).GetPtr();
        // The point is fully computed before the copy starts, so an exception on the way leaves
        // the result untouched.
        Marshalling::CopyInjectedResult(GridLayoutBindings::CellToWorld(layout, Marshalling::ReadInjectedArgument<Vector3Int>(cell)), result);
    }

    const InternalCallBinding kGridLayoutBindings[] = {
        {"TrelmEngine.GridLayout::CellToWorld_Injected(TrelmEngine.Vector3Int&,TrelmEngine.Vector3&)", BindingFunction(&Bind_GridLayout_CellToWorld_Injected)},
    };

    // The table below takes its count from this array's size, so a new row needs no other change.
    const InternalCallBindingTable kGridLayoutTable = {
        "Runtime/Export/Grid/GridLayoutExport",
        kGridLayoutBindings,
        sizeof(kGridLayoutBindings) / sizeof(kGridLayoutBindings[0]),
    };
}

const InternalCallBindingTable& GetGridLayoutBindings()
{
    return kGridLayoutTable;
}
