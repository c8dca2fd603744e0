/*
 * Exposes one static script method that passes a layer ID straight to the engine and returns its
 * answer unchanged.
 */
#include "Scripts/Engine/Core/SortingLayer.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace SortingLayerScriptCalls
{
// The text names the engine function with its script parameter types, and the template signature
// must describe the same call.
Tarnix::InternalCallSite<int32_t(int32_t)> s_GetLayerValueFromID("TrelmEngine.SortingLayer::GetLayerValueFromID(System.Int32)");
} // namespace SortingLayerScriptCalls

int32_t SortingLayer::GetLayerValueFromID(int32_t id) { return SortingLayerScriptCalls::s_GetLayerValueFromID(id); }

void RegisterSortingLayer(Tarnix::Image* core)
{
    Tarnix::ClassBuilder<SortingLayer>(core, "TrelmEngine", "SortingLayer", RegistrationHelpers::kStaticClass)
        .Method("GetLayerValueFromID", &SortingLayer::GetLayerValueFromID);
}
} // namespace TrelmEngine
