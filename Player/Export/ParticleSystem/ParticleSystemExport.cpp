#include "Player/Export/ParticleSystem/ParticleSystemExport.h"

#include "Modules/ParticleSystem/Buffer/ParticleRecord.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Buffer/ParticleTrails.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/ArrayArguments.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <algorithm>

// Named, not anonymous: files compiled together must not meet each other's helpers.
namespace ParticleSystemExport
{
// The system behind a receiver, its update work done.
ParticleSystem& Synced(ScriptingObjectPtr self)
{
    ParticleSystem& system = *ScriptingObjectOfType<ParticleSystem>(self).GetPtr();
    system.SyncJobs(true);
    return system;
}

void Bind_ParticleSystem_Clear(ScriptingObjectPtr self, Marshalling::ScriptingBool withChildren)
{
    ParticleSystem::Clear(Synced(self), Marshalling::BoolArgument(withChildren));
}

Marshalling::ScriptingBool Bind_ParticleSystem_IsAlive(ScriptingObjectPtr self, Marshalling::ScriptingBool withChildren)
{
    return ParticleSystem::IsAlive(Synced(self), Marshalling::BoolArgument(withChildren)) ? 1 : 0;
}

void Bind_ParticleSystem_Emit_Internal(ScriptingObjectPtr self, int32_t count)
{
    Synced(self).Emit(count);
}

// The parameters cross by address: the particle record and a flag byte per field.
void Bind_ParticleSystem_Emit_Injected(ScriptingObjectPtr self, const void* parameters, int32_t count)
{
    ParticleSystem& system = Synced(self);
    system.EmitParticlesExternal(Marshalling::ReadInjectedArgument<ParticleEmitParams>(parameters), count);
}

void Bind_ParticleSystem_EmitOld_Internal(ScriptingObjectPtr self, const void* particle)
{
    ParticleSystem& system = Synced(self);
    system.EmitParticleExternal(Marshalling::ReadInjectedArgument<ParticleRecord>(particle));
}

int32_t Bind_ParticleSystem_get_particleCount(ScriptingObjectPtr self)
{
    return int32_t(Synced(self).GetParticles().GetParticleCount());
}

// The array's elements are the engine's particle records (both 128 bytes).
int32_t Bind_ParticleSystem_GetParticles(ScriptingObjectPtr self, ScriptingArrayPtr particles)
{
    const ParticleBuffer& buffer = Synced(self).GetParticles();
    size_t length = 0;
    auto* records = static_cast<ParticleRecord*>(Marshalling::GetBlittableElements(particles, sizeof(ParticleRecord), length));
    const size_t count = records != nullptr ? std::min(length, buffer.GetParticleCount()) : 0;
    if (count != 0)
        buffer.CopyToParticleRecords(records, count, 0);
    return int32_t(count);
}

// The trail point count of each live particle, index by index as GetParticles copies them (0
// for every particle of a system without per-particle trails), as many as both hold.
int32_t Bind_ParticleSystem_GetTrailPointCounts(ScriptingObjectPtr self, ScriptingArrayPtr counts)
{
    const ParticleBuffer& buffer = Synced(self).GetParticles();
    size_t length = 0;
    auto* out = static_cast<int32_t*>(Marshalling::GetBlittableElements(counts, sizeof(int32_t), length));
    const size_t count = out != nullptr ? std::min(length, buffer.GetParticleCount()) : 0;
    const ParticleTrails& trails = buffer.trails;
    const bool rings = buffer.GetStreams().hasTrailRings;
    for (size_t i = 0; i < count; ++i)
        out[i] = rings && int64_t(i) < trails.GetParticleCapacity() ? int32_t(std::min<int64_t>(trails.m_Count[i], INT32_MAX)) : 0;
    return int32_t(count);
}

// The module value holds only its system (whose wrapper it keeps); a null or destroyed one
// reads 0. No update work is waited for.
float Bind_MainModule_get_startDelayMultiplier_Injected(const ScriptingObjectPtr* module)
{
    ::Object* native = Scripting::GetNativePtrFromScriptWrapper(*module);
    if (native == nullptr || !native->IsDerivedFrom(ParticleSystem::GetTypeStatic()))
        return 0.0f;
    return static_cast<ParticleSystem*>(native)->GetStartDelayMultiplier();
}

// The live meshes of the four slots in slot order (an empty slot before a filled one gives the
// next filled one), into the first elements, as many as the array and GetMeshCount allow; the
// elements after keep what they held. The renderer is checked before the array.
int32_t Bind_ParticleSystemRenderer_GetMeshes(ScriptingObjectPtr self, ScriptingArrayPtr meshes)
{
    const ParticleSystemRenderer& renderer = *ScriptingObjectOfType<ParticleSystemRenderer>(self).GetPtr();
    if (meshes == nullptr)
        Scripting::RaiseManagedException(Scripting::CreateArgumentNullException("meshes"));
    const int count = std::min(Scripting::GetArrayLength(meshes), renderer.GetMeshCount());
    int written = 0;
    for (int slot = 0; slot < kParticleRendererMeshCount && written < count; ++slot)
        if (Mesh* mesh = renderer.GetMeshReference(slot).Get())
            Scripting::SetArrayElement(meshes, written++, Scripting::ScriptingWrapperFor(mesh));
    return int32_t(written);
}

const InternalCallBinding kParticleSystemBindings[] = {
    {"TrelmEngine.ParticleSystem::Clear(System.Boolean)", BindingFunction(&Bind_ParticleSystem_Clear)},
    {"TrelmEngine.ParticleSystem::IsAlive(System.Boolean)", BindingFunction(&Bind_ParticleSystem_IsAlive)},
    {"TrelmEngine.ParticleSystem::Emit_Internal(System.Int32)", BindingFunction(&Bind_ParticleSystem_Emit_Internal)},
    {"TrelmEngine.ParticleSystem::Emit_Injected(TrelmEngine.ParticleSystem/EmitParams&,System.Int32)",
     BindingFunction(&Bind_ParticleSystem_Emit_Injected)},
    {"TrelmEngine.ParticleSystem::EmitOld_Internal(TrelmEngine.ParticleSystem/Particle&)", BindingFunction(&Bind_ParticleSystem_EmitOld_Internal)},
    {"TrelmEngine.ParticleSystem::get_particleCount()", BindingFunction(&Bind_ParticleSystem_get_particleCount)},
    {"TrelmEngine.ParticleSystem::GetParticles(TrelmEngine.ParticleSystem/Particle[])", BindingFunction(&Bind_ParticleSystem_GetParticles)},
    {"TrelmEngine.ParticleSystem::GetTrailPointCounts(System.Int32[])", BindingFunction(&Bind_ParticleSystem_GetTrailPointCounts)},
    {"TrelmEngine.ParticleSystem/MainModule::get_startDelayMultiplier_Injected(TrelmEngine.ParticleSystem/MainModule&)",
     BindingFunction(&Bind_MainModule_get_startDelayMultiplier_Injected)},
    {"TrelmEngine.ParticleSystemRenderer::GetMeshes(TrelmEngine.Mesh[])", BindingFunction(&Bind_ParticleSystemRenderer_GetMeshes)},
};

const InternalCallBindingTable kParticleSystemTable = {"Runtime/Export/ParticleSystem/ParticleSystemExport", kParticleSystemBindings,
                                                       sizeof(kParticleSystemBindings) / sizeof(kParticleSystemBindings[0])};
} // namespace ParticleSystemExport

const InternalCallBindingTable& GetParticleSystemBindings()
{
    return ParticleSystemExport::kParticleSystemTable;
}
