/*
 * Looks layers up by name or number through two internal calls and builds bit masks from lists of
 * names. GetMask resolves each name with NameToLayer and gathers the results in one integer.
 */
#include "Scripts/Engine/Core/LayerMask.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace
{
Tarnix::InternalCallSite<Tarnix::String*(int32_t)> s_LayerToName("TrelmEngine.LayerMask::LayerToName(System.Int32)");
Tarnix::InternalCallSite<int32_t(Tarnix::String*)> s_NameToLayer("TrelmEngine.LayerMask::NameToLayer(System.String)");
// One layer for each bit of the mask, so valid layers run from 0 to 31.
constexpr int32_t kLayerCount = 32;
} // namespace

Tarnix::String* LayerMask::LayerToName(int32_t layer) { return s_LayerToName(layer); }
int32_t LayerMask::NameToLayer(Tarnix::String* layerName) { return s_NameToLayer(layerName); }

int32_t LayerMask::GetMask(Tarnix::ArrayOf<Tarnix::String*>* layerNames)
{
    if (layerNames == nullptr)
        return 0;
    // Unsigned, so that layer 31 can be shifted into the top bit without touching a sign.
    uint32_t mask = 0;
    for (Tarnix::String* name : *layerNames)
    {
        const int32_t layer = NameToLayer(name);
        // Skips the -1 of an unknown name; shifting by a negative count or by 32 and more is
        // undefined. Layers 0 and 8 give 1 | 256 = 257, and a repeated name changes nothing.
        if (layer >= 0 && layer < kLayerCount)
            mask |= 1u << layer;
    }
    // With layer 31 in the set the result is negative: that layer alone gives -2147483648.
    return static_cast<int32_t>(mask);
}

void RegisterLayerMask(Tarnix::Image* coreModule)
{
    using namespace RegistrationHelpers;
    // The two op_Implicit entries differ in direction, mask to integer and integer to mask.
    Tarnix::ClassBuilder<LayerMask>(coreModule, "TrelmEngine", "LayerMask", kValueType)
        .Field("m_Mask", &LayerMask::m_Mask, Tarnix::FieldAttributes::Private)
        .Method("op_Implicit", Static<int32_t(LayerMask)>(&LayerMask::ToInt))
        .Method("op_Implicit", Static<LayerMask(int32_t)>(&LayerMask::FromInt))
        .Method("get_value", &LayerMask::GetValue)
        .Method("set_value", &LayerMask::SetValue)
        .Method("LayerToName", &LayerMask::LayerToName)
        .Method("NameToLayer", &LayerMask::NameToLayer)
        .Method("GetMask", &LayerMask::GetMask);
}
} // namespace TrelmEngine
