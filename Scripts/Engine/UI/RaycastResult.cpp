/*
 * Implements the parts of a hit that need the raycaster's full type or the string class: the
 * liveness test, the reset and the text form, then registers the struct as a value type under its
 * field names. The text form runs the liveness test first, because two of its lines are read from
 * the raycaster itself and not from the hit.
 */
#include "Scripts/Engine/UI/RaycastResult.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventRaycaster.h"
#include "Scripts/Engine/UI/TextForms.h"

namespace CanvasUI
{
bool RaycastResult::IsValid() const
{
    // Both references are tested because a stored hit can outlast either object; losing one is
    // enough to make it invalid.
    return IsAlive(module) && IsAlive(m_GameObject);
}

void RaycastResult::Clear()
{
    *this = RaycastResult{};
    // Has to follow the assignment above, which zeroes the whole struct, normal included.
    worldNormal = {0.0f, 1.0f, 0.0f};
}

Tarnix::String* RaycastResult::ToString() const
{
    // Must stay ahead of the priority lines below: they call through module, which is null in an
    // empty or cleared hit.
    if (!IsValid())
        return Tarnix::String::New("");
    std::string text;
    AppendLine(text, "Name", Describe(m_GameObject));
    AppendLine(text, "module", Describe(module));
    AppendLine(text, "distance", Describe(distance));
    AppendLine(text, "index", Describe(index));
    AppendLine(text, "depth", Describe(depth));
    AppendLine(text, "worldNormal", Describe(worldNormal));
    AppendLine(text, "worldPosition", Describe(worldPosition));
    AppendLine(text, "screenPosition", Describe(screenPosition));
    AppendLine(text, "module.sortOrderPriority", Describe(module->GetSortOrderPriority()));
    AppendLine(text, "module.renderOrderPriority", Describe(module->GetRenderOrderPriority()));
    AppendLine(text, "sortingLayer", Describe(sortingLayer));
    AppendLine(text, "sortingOrder", Describe(sortingOrder));
    return Tarnix::String::New(text.c_str());
}

void RegisterRaycastResult(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TrelmEngine::RegistrationHelpers;
    using Self = RaycastResult;
    // The game object field is registered as private; scripts reach it through the gameObject
    // accessors.
    ClassBuilder<Self>(image, kNamespace, "RaycastResult", RH::kValueType)
        .Field("m_GameObject", &Self::m_GameObject, FieldAttributes::Private)
        .Field("module", &Self::module)
        .Field("distance", &Self::distance)
        .Field("index", &Self::index)
        .Field("depth", &Self::depth)
        .Field("sortingLayer", &Self::sortingLayer)
        .Field("sortingOrder", &Self::sortingOrder)
        .Field("worldPosition", &Self::worldPosition)
        .Field("worldNormal", &Self::worldNormal)
        .Field("screenPosition", &Self::screenPosition)
        .Method("get_gameObject", &Self::GetGameObject, RH::kAccessor)
        .Method("set_gameObject", &Self::SetGameObject, RH::kAccessor)
        .Method("get_isValid", &Self::IsValid, RH::kAccessor)
        .Method("Clear", &Self::Clear)
        .Method("ToString", &Self::ToString, RH::kOverride);
}
} // namespace CanvasUI
