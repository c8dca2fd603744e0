/*
 * Forwards a canvas group's alpha and interaction flags to the engine and answers the UI's raycast
 * filter from one of those flags. Each accessor goes through a call site bound by its signature
 * text, and RegisterCanvasGroup publishes the methods under their script names.
 */
#include "Scripts/Engine/UIModule/CanvasGroup.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace CanvasGroupScriptCalls
{
using Tarnix::InternalCallSite;
// The group is the first C++ argument but doesn't appear in the text; types and text must be
// changed together.
InternalCallSite<float(CanvasGroup*)> s_GetAlpha("TrelmEngine.CanvasGroup::get_alpha()");
InternalCallSite<void(CanvasGroup*, float)> s_SetAlpha("TrelmEngine.CanvasGroup::set_alpha(System.Single)");
InternalCallSite<bool(CanvasGroup*)> s_GetInteractable("TrelmEngine.CanvasGroup::get_interactable()");
InternalCallSite<bool(CanvasGroup*)> s_GetBlocksRaycasts("TrelmEngine.CanvasGroup::get_blocksRaycasts()");
InternalCallSite<bool(CanvasGroup*)> s_GetIgnoreParentGroups("TrelmEngine.CanvasGroup::get_ignoreParentGroups()");
} // namespace CanvasGroupScriptCalls

float CanvasGroup::GetAlpha() { return CanvasGroupScriptCalls::s_GetAlpha(this); }
// No clamp here: 1.5 is passed on as it is, and the engine limits it.
void CanvasGroup::SetAlpha(float value) { CanvasGroupScriptCalls::s_SetAlpha(this, value); }
bool CanvasGroup::GetInteractable() { return CanvasGroupScriptCalls::s_GetInteractable(this); }
bool CanvasGroup::GetBlocksRaycasts() { return CanvasGroupScriptCalls::s_GetBlocksRaycasts(this); }
bool CanvasGroup::GetIgnoreParentGroups() { return CanvasGroupScriptCalls::s_GetIgnoreParentGroups(this); }
// The flag is read from the engine at each call, so a change counts from the next raycast on.
bool CanvasGroup::AcceptsRaycastAt(Vector2, Camera*) { return GetBlocksRaycasts(); }

void RegisterCanvasGroup(Tarnix::Image* module)
{
    using RegistrationHelpers::kAccessor;
    // AcceptsRaycastAt is registered as an ordinary method, the others as property accessors.
    Tarnix::ClassBuilder<CanvasGroup>(module, "TrelmEngine", "CanvasGroup", Tarnix::TypeAttributes::Public | Tarnix::TypeAttributes::Sealed)
        .Method("get_alpha", &CanvasGroup::GetAlpha, kAccessor)
        .Method("set_alpha", &CanvasGroup::SetAlpha, kAccessor)
        .Method("get_interactable", &CanvasGroup::GetInteractable, kAccessor)
        .Method("get_blocksRaycasts", &CanvasGroup::GetBlocksRaycasts, kAccessor)
        .Method("get_ignoreParentGroups", &CanvasGroup::GetIgnoreParentGroups, kAccessor)
        .Method("AcceptsRaycastAt", &CanvasGroup::AcceptsRaycastAt);
}
} // namespace TrelmEngine
