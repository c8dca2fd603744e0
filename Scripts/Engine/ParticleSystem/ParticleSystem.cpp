/*
 * Wraps the engine's particle system for C++ callers and registers it, with its nested value
 * types, as a script class. The system's methods forward through call sites, each tied to an
 * engine function by its signature text, so the live particles stay on the engine's side. The code
 * here does work of its own in two places: the 3D setters, which turn degrees into radians, and
 * the five-value Emit, which builds a particle by hand. Structs cross to the engine by address, so
 * their layout is part of the contract; the asserts at the end check their sizes.
 */
#include "Scripts/Engine/ParticleSystem/ParticleSystem.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/ParticleSystem/ParticleSystemRenderer.h"

#include <cstring>

namespace TrelmEngine
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace ParticleSystemCalls
{
using Tarnix::InternalCallSite;
using System = ParticleSystem;

// The text names the engine function and the template argument gives the C++ shape of the same
// call, so the two must change together. For the system's own methods the C++ side takes the
// system first, which the text leaves out. A type marked & in the text is a pointer here.
InternalCallSite<void(System*, int32_t)> s_Emit("TrelmEngine.ParticleSystem::Emit_Internal(System.Int32)");
InternalCallSite<void(System*, System::EmitParams*, int32_t)> s_EmitWithParams(
    "TrelmEngine.ParticleSystem::Emit_Injected(TrelmEngine.ParticleSystem/EmitParams&,System.Int32)");
InternalCallSite<void(System*, System::Particle*)> s_EmitOld("TrelmEngine.ParticleSystem::EmitOld_Internal(TrelmEngine.ParticleSystem/Particle&)");
InternalCallSite<void(System*, bool)> s_Clear("TrelmEngine.ParticleSystem::Clear(System.Boolean)");
InternalCallSite<bool(System*, bool)> s_IsAlive("TrelmEngine.ParticleSystem::IsAlive(System.Boolean)");
InternalCallSite<int32_t(System*)> s_GetParticleCount("TrelmEngine.ParticleSystem::get_particleCount()");
InternalCallSite<int32_t(System*, Tarnix::ArrayOf<System::Particle>*)> s_GetParticles(
    "TrelmEngine.ParticleSystem::GetParticles(TrelmEngine.ParticleSystem/Particle[])");
InternalCallSite<int32_t(System*, Tarnix::ArrayOf<int32_t>*)> s_GetTrailPointCounts("TrelmEngine.ParticleSystem::GetTrailPointCounts(System.Int32[])");
// Here the text does list the first C++ parameter: the module struct itself, passed by reference.
InternalCallSite<float(System::MainModule*)> s_GetStartDelayMultiplier(
    "TrelmEngine.ParticleSystem/MainModule::get_startDelayMultiplier_Injected(TrelmEngine.ParticleSystem/MainModule&)");

// Pi divided by 180: 90 degrees become about 1.5708 radians.
constexpr float kDegreesToRadians = 0.017453292f;
// A single bit within m_Flags, set by both 3D setters.
constexpr uint32_t kFlag3D = 2;
} // namespace ParticleSystemCalls

// Takes degrees and stores radians for each axis. The flag is added with |=, so other bits survive
// (1 becomes 3), and a zero rotation sets it as well.
void ParticleSystem::Particle::SetRotation3D(Vector3 degrees)
{
    m_Rotation = {degrees.x * ParticleSystemCalls::kDegreesToRadians, degrees.y * ParticleSystemCalls::kDegreesToRadians, degrees.z * ParticleSystemCalls::kDegreesToRadians};
    m_Flags |= ParticleSystemCalls::kFlag3D;
}

// Converts like SetRotation3D and sets the same bit, so either call alone is enough to set it.
void ParticleSystem::Particle::SetAngularVelocity3D(Vector3 degrees)
{
    m_AngularVelocity = {degrees.x * ParticleSystemCalls::kDegreesToRadians, degrees.y * ParticleSystemCalls::kDegreesToRadians, degrees.z * ParticleSystemCalls::kDegreesToRadians};
    m_Flags |= ParticleSystemCalls::kFlag3D;
}

// Asks the engine on each call; the module keeps no copy of the value.
float ParticleSystem::MainModule::GetStartDelayMultiplier() { return ParticleSystemCalls::s_GetStartDelayMultiplier(this); }

void ParticleSystem::Emit(int32_t count) { ParticleSystemCalls::s_Emit(this, count); }
// The parameters are a by-value copy, so the address holds for the length of the call and the
// caller's struct stays as it was, whatever the engine writes.
void ParticleSystem::Emit(EmitParams parameters, int32_t count) { ParticleSystemCalls::s_EmitWithParams(this, &parameters, count); }
// Works on a by-value copy too, and is the last step of the five-value overload below.
void ParticleSystem::Emit(Particle particle) { ParticleSystemCalls::s_EmitOld(this, &particle); }

void ParticleSystem::Emit(Vector3 position, Vector3 velocity, float size, float lifetime, Color32 color)
{
    Particle particle;
    // Must come before the setters, which only add to m_Flags and need it to start at 0. Fields
    // not assigned below, such as m_MeshIndex and the two emit accumulators, reach the engine as
    // zero.
    std::memset(&particle, 0, sizeof(particle));
    particle.m_Position = position;
    particle.m_Velocity = velocity;
    // Both lifetimes start out equal: a lifetime of 5 puts 5 in each. The size below is likewise
    // one value for all three axes.
    particle.m_Lifetime = particle.m_StartLifetime = lifetime;
    particle.m_StartSize = {size, size, size};
    // The memset has already zeroed both vectors; what these two calls add is the 3D flag, which
    // leaves m_Flags at 2.
    particle.SetRotation3D(Vector3::s_Zero);
    particle.SetAngularVelocity3D(Vector3::s_Zero);
    particle.m_StartColor = color;
    // A fixed seed, so every particle emitted through this overload carries the same one.
    particle.m_RandomSeed = 5;
    // The argument's type picks the single-particle overload, so this does not call itself.
    Emit(particle);
}

void ParticleSystem::Clear(bool withChildren) { ParticleSystemCalls::s_Clear(this, withChildren); }
bool ParticleSystem::IsAlive(bool withChildren) { return ParticleSystemCalls::s_IsAlive(this, withChildren); }
// The module holds just a pointer to this system, so every copy of it speaks to the same system.
ParticleSystem::MainModule ParticleSystem::GetMain() { return MainModule{this}; }
int32_t ParticleSystem::GetParticleCount() { return ParticleSystemCalls::s_GetParticleCount(this); }
// The caller supplies the array; it is passed on as it is, and the engine's number is returned
// unchanged.
int32_t ParticleSystem::GetParticles(Tarnix::ArrayOf<Particle>* particles) { return ParticleSystemCalls::s_GetParticles(this, particles); }
int32_t ParticleSystem::GetTrailPointCounts(Tarnix::ArrayOf<int32_t>* counts) { return ParticleSystemCalls::s_GetTrailPointCounts(this, counts); }

void RegisterParticleSystemModule(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    using System = ParticleSystem;
    // The class is made first because the nested types need it as their parent. Its methods are
    // added last, when the nested types in their signatures are already registered.
    Class* system = ClassBuilder<System>(module, "TrelmEngine", "ParticleSystem", TypeAttributes::Public | TypeAttributes::Sealed);
    // Sequential layout keeps the fields in their declared order, which matters as the engine gets
    // these structs by address.
    constexpr uint32_t kNestedValue = TypeAttributes::NestedPublic | TypeAttributes::SequentialLayout | TypeAttributes::Sealed;
    ClassBuilder<System::Particle>(system, "Particle", kNestedValue)
        .Field("m_Position", &System::Particle::m_Position, FieldAttributes::Private)
        .Field("m_Velocity", &System::Particle::m_Velocity, FieldAttributes::Private)
        .Field("m_AnimatedVelocity", &System::Particle::m_AnimatedVelocity, FieldAttributes::Private)
        .Field("m_InitialVelocity", &System::Particle::m_InitialVelocity, FieldAttributes::Private)
        .Field("m_AxisOfRotation", &System::Particle::m_AxisOfRotation, FieldAttributes::Private)
        .Field("m_Rotation", &System::Particle::m_Rotation, FieldAttributes::Private)
        .Field("m_AngularVelocity", &System::Particle::m_AngularVelocity, FieldAttributes::Private)
        .Field("m_StartSize", &System::Particle::m_StartSize, FieldAttributes::Private)
        .Field("m_StartColor", &System::Particle::m_StartColor, FieldAttributes::Private)
        .Field("m_RandomSeed", &System::Particle::m_RandomSeed, FieldAttributes::Private)
        .Field("m_Lifetime", &System::Particle::m_Lifetime, FieldAttributes::Private)
        .Field("m_StartLifetime", &System::Particle::m_StartLifetime, FieldAttributes::Private)
        .Field("m_MeshIndex", &System::Particle::m_MeshIndex, FieldAttributes::Private)
        .Field("m_EmitAccumulator0", &System::Particle::m_EmitAccumulator0, FieldAttributes::Private)
        .Field("m_EmitAccumulator1", &System::Particle::m_EmitAccumulator1, FieldAttributes::Private)
        .Field("m_Flags", &System::Particle::m_Flags, FieldAttributes::Private)
        .Method("set_rotation3D", &System::Particle::SetRotation3D, kAccessor)
        .Method("set_angularVelocity3D", &System::Particle::SetAngularVelocity3D, kAccessor);
    ClassBuilder<System::EmitParams>(system, "EmitParams", kNestedValue)
        .Field("m_Particle", &System::EmitParams::m_Particle, FieldAttributes::Private)
        .Field("m_PositionSet", &System::EmitParams::m_PositionSet, FieldAttributes::Private)
        .Field("m_VelocitySet", &System::EmitParams::m_VelocitySet, FieldAttributes::Private)
        .Field("m_AxisOfRotationSet", &System::EmitParams::m_AxisOfRotationSet, FieldAttributes::Private)
        .Field("m_RotationSet", &System::EmitParams::m_RotationSet, FieldAttributes::Private)
        .Field("m_AngularVelocitySet", &System::EmitParams::m_AngularVelocitySet, FieldAttributes::Private)
        .Field("m_StartSizeSet", &System::EmitParams::m_StartSizeSet, FieldAttributes::Private)
        .Field("m_StartColorSet", &System::EmitParams::m_StartColorSet, FieldAttributes::Private)
        .Field("m_RandomSeedSet", &System::EmitParams::m_RandomSeedSet, FieldAttributes::Private)
        .Field("m_StartLifetimeSet", &System::EmitParams::m_StartLifetimeSet, FieldAttributes::Private)
        .Field("m_MeshIndexSet", &System::EmitParams::m_MeshIndexSet, FieldAttributes::Private)
        .Field("m_ApplyShapeToPosition", &System::EmitParams::m_ApplyShapeToPosition, FieldAttributes::Private);
    ClassBuilder<System::MainModule>(system, "MainModule", kNestedValue)
        .Field("m_ParticleSystem", &System::MainModule::m_ParticleSystem, FieldAttributes::Private)
        .Method("get_startDelayMultiplier", &System::MainModule::GetStartDelayMultiplier, kAccessor);
    // Reopens the class made above instead of making a second one. Emit has four overloads, so
    // &System::Emit alone is ambiguous; Member picks one by its signature.
    ClassBuilder<System>::Extend(system)
        .Method("Emit", Member<System, void(int32_t)>(&System::Emit))
        .Method("Emit", Member<System, void(System::EmitParams, int32_t)>(&System::Emit))
        .Method("Emit", Member<System, void(System::Particle)>(&System::Emit))
        .Method("Emit", Member<System, void(Vector3, Vector3, float, float, Color32)>(&System::Emit))
        .Method("Clear", &System::Clear)
        .Method("IsAlive", &System::IsAlive)
        .Method("get_main", &System::GetMain, kAccessor)
        .Method("get_particleCount", &System::GetParticleCount, kAccessor)
        .Method("GetParticles", &System::GetParticles)
        .Method("GetTrailPointCounts", &System::GetTrailPointCounts);
    // The renderer's class goes into the same module, so registering the particle system brings it
    // along.
    RegisterParticleSystemRendererClass(module);
}

// Eight vectors of 12 bytes make 96, and eight 4-byte fields from m_StartColor to m_Flags add 32.
// A field added, removed or resized on one side only would shift what the engine reads.
static_assert(sizeof(ParticleSystem::Particle) == 128, "the engine reads the particle by reference");
// 128 + 11 is 139, rounded up to 140 by the struct's 4-byte alignment.
static_assert(sizeof(ParticleSystem::EmitParams) == 140, "the particle and eleven flag bytes");
} // namespace TrelmEngine
