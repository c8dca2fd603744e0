#pragma once
// TrelmEngine.ParticleSystem, in the image "TrelmEngine.ParticleSystemModule.dll": emitting,
// clearing, reading its live particles and their trail point counts and asking after a system (its children too when asked),
// with its value types: the
// 128-byte Particle the engine reads by reference, the EmitParams overrides (a particle and a
// flag byte per field it sets) and the MainModule's start delay. Members forward to internal
// calls, which raise NullReferenceException for a null or destroyed system; a count goes to the
// engine as given. Main thread.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class ParticleSystem : public Component
{
    TARNIX_CLASS(ParticleSystem, Component)
public:
    struct Particle
    {
        TARNIX_VALUE_TYPE(Particle)
        Vector3 m_Position;
        Vector3 m_Velocity;
        Vector3 m_AnimatedVelocity;
        Vector3 m_InitialVelocity;
        Vector3 m_AxisOfRotation;
        Vector3 m_Rotation;         // radians
        Vector3 m_AngularVelocity;  // radians per second
        Vector3 m_StartSize;
        Color32 m_StartColor;
        uint32_t m_RandomSeed;
        float m_Lifetime;           // seconds left
        float m_StartLifetime;
        int32_t m_MeshIndex;
        float m_EmitAccumulator0;
        float m_EmitAccumulator1;
        uint32_t m_Flags;           // 2: the rotation and angular velocity are 3-D

        // In degrees; stored in radians, marking the particle 3-D.
        void SetRotation3D(Vector3 degrees);
        void SetAngularVelocity3D(Vector3 degrees);
    };

    struct EmitParams
    {
        TARNIX_VALUE_TYPE(EmitParams)
        Particle m_Particle;
        bool m_PositionSet;
        bool m_VelocitySet;
        bool m_AxisOfRotationSet;
        bool m_RotationSet;
        bool m_AngularVelocitySet;
        bool m_StartSizeSet;
        bool m_StartColorSet;
        bool m_RandomSeedSet;
        bool m_StartLifetimeSet;
        bool m_MeshIndexSet;
        bool m_ApplyShapeToPosition;
    };

    struct MainModule
    {
        TARNIX_VALUE_TYPE(MainModule)
        ParticleSystem* m_ParticleSystem;

        // 0 when the system is null or destroyed.
        float GetStartDelayMultiplier();
    };

    void Emit(int32_t count);
    void Emit(EmitParams parameters, int32_t count);
    void Emit(Particle particle);
    // One particle of that size and lifetime, 3-D with no rotation, random seed 5.
    void Emit(Vector3 position, Vector3 velocity, float size, float lifetime, Color32 color);
    void Clear(bool withChildren);
    bool IsAlive(bool withChildren);
    MainModule GetMain();
    // The live particles.
    int32_t GetParticleCount();
    // Copies live particles from the first into particles, as many as both hold; returns how
    // many. A null array copies none.
    int32_t GetParticles(Tarnix::ArrayOf<Particle>* particles);
    // The trail point count of each live particle, in GetParticles' order (0 without per-particle
    // trails), into the first elements, as many as both hold; returns how many. A null array
    // takes none.
    int32_t GetTrailPointCounts(Tarnix::ArrayOf<int32_t>* counts);
};

// The module's classes: the system with its value types and its renderer.
void RegisterParticleSystemModule(Tarnix::Image* module);
} // namespace TrelmEngine
