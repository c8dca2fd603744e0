#pragma once
// TrelmEngine.SortingLayer: the sorting value (place in the layer order, the default layer 0) of
// a layer by its unique ID, through the engine's tag manager. Main thread.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class SortingLayer : public Tarnix::Object
{
    TARNIX_CLASS(SortingLayer, Tarnix::Object)
public:
    static int32_t GetLayerValueFromID(int32_t id);
};

void RegisterSortingLayer(Tarnix::Image* coreModule);
} // namespace TrelmEngine
