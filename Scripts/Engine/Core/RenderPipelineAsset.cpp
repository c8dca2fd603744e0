/*
 * Supplies the do-nothing base of a script pipeline asset and describes the class to the script
 * runtime. The base creates no pipeline and offers no material, so a script class has to override
 * what it needs. Validation and disabling both go to the manager's clean-up, after which the next
 * frame that names an asset has a new pipeline made.
 */
#include "Scripts/Engine/Core/RenderPipelineAsset.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/RenderPipeline.h"
#include "Scripts/Engine/Core/RenderPipelineManager.h"
#include "Scripts/Engine/Core/RenderingTexts.h"

namespace TrelmEngine::Rendering
{
RenderPipeline* RenderPipelineAsset::CreatePipeline() { return nullptr; }

// Ends whichever pipeline is current, even when another asset made it.
void RenderPipelineAsset::OnValidate() { RenderPipelineManager::CleanupRenderPipeline(); }

void RenderPipelineAsset::OnDisable() { RenderPipelineManager::CleanupRenderPipeline(); }

void RegisterRenderPipelineAsset(Tarnix::Image* core)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef RenderPipelineAsset A;
    // The engine's material kinds 0 to 7, in order.
    const char* const kCalledByName[] = {"get_defaultMaterial",   "get_defaultParticleMaterial", "get_defaultLineMaterial",            "get_defaultTerrainMaterial",
                                         "get_defaultUIMaterial", "get_defaultUIOverdrawMaterial", "get_defaultUIETC1SupportedMaterial", "get_default2DMaterial"};
    constexpr uint16_t kGetter = MethodAttributes::Public | MethodAttributes::Virtual | MethodAttributes::SpecialName;
    ClassBuilder<A> asset(core, "TrelmEngine.Rendering", "RenderPipelineAsset", TypeAttributes::Public | TypeAttributes::Abstract);
    asset.Constructor<&A::Ctor>();
    // Every name is bound to the same null-returning body. The Virtual flag lets a script class
    // replace a single getter, as LoopPipelineAsset does for get_defaultUIMaterial, and keep null
    // for the others.
    for (const char* name : kCalledByName)
        asset.Method(name, &A::GetNoMaterial, kGetter);
    for (const char* name : RenderingTexts::kExtraMaterialGetters)
        asset.Method(name, &A::GetNoMaterial, kGetter);
    asset.AbstractMethod<RenderPipeline*()>("CreatePipeline", MethodAttributes::Family)
        .Method("InternalCreatePipeline", &A::InternalCreatePipeline, kInternal)
        .Method("OnValidate", &A::OnValidate, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("OnDisable", &A::OnDisable, MethodAttributes::Family | MethodAttributes::Virtual);
}
} // namespace TrelmEngine::Rendering
