/*
 * Forwards the cell conversion to the engine through a named internal call and registers the
 * wrapper class with that one method.
 */
#include "Scripts/Engine/Grid/GridLayout.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"

namespace TrelmEngine
{
namespace GridLayoutScriptCalls
{
Tarnix::InternalCallSite<void(GridLayout*, const Vector3Int*, Vector3*)> s_CellToWorld(
    "TrelmEngine.GridLayout::CellToWorld_Injected(TrelmEngine.Vector3Int&,TrelmEngine.Vector3&)");
} // namespace GridLayoutScriptCalls

Vector3 GridLayout::CellToWorld(Vector3Int cellPosition)
{
    // The call returns nothing and writes the point through its last argument, so zeroed storage
    // has to exist first.
    Vector3 world{};
    GridLayoutScriptCalls::s_CellToWorld(this, &cellPosition, &world);
    return world;
}

void RegisterGridModule(Tarnix::Image* module)
{
    Tarnix::ClassBuilder<GridLayout>(module, "TrelmEngine", "GridLayout").Method("CellToWorld", &GridLayout::CellToWorld);
}
} // namespace TrelmEngine
