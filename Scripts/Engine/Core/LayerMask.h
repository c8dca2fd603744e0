#pragma once
// TrelmEngine.LayerMask: a 32-bit set of layers (bit n is layer n) and the layer-name lookups,
// which are internal calls into the engine's tag manager (main thread).
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
template<class T> class ArrayOf;
}

namespace TrelmEngine
{
struct LayerMask
{
    TARNIX_VALUE_TYPE(LayerMask)
    int32_t m_Mask;

    static int32_t ToInt(LayerMask mask) { return mask.m_Mask; }
    static LayerMask FromInt(int32_t value) { return {value}; }
    int32_t GetValue() const { return m_Mask; }
    void SetValue(int32_t value) { m_Mask = value; }

    // Empty text for a layer without a name.
    static Tarnix::String* LayerToName(int32_t layer);
    // -1 for a name no layer has.
    static int32_t NameToLayer(Tarnix::String* layerName);
    // The mask of the named layers; unknown names add nothing, a null array gives 0.
    static int32_t GetMask(Tarnix::ArrayOf<Tarnix::String*>* layerNames);
};
static_assert(sizeof(LayerMask) == 4);

void RegisterLayerMask(Tarnix::Image* coreModule);
} // namespace TrelmEngine
