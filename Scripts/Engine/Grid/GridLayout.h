#pragma once
// TrelmEngine.GridLayout, in the image "TrelmEngine.GridModule.dll": the script wrapper of a
// grid, which turns a cell position into the world point of the cell through the engine. A null
// or destroyed grid raises NullReferenceException. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorInt.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class GridLayout : public Behaviour
{
    TARNIX_CLASS(GridLayout, Behaviour)
public:
    Vector3 CellToWorld(Vector3Int cellPosition);
};

void RegisterGridModule(Tarnix::Image* module);
} // namespace TrelmEngine
