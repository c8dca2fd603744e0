/*
 * Prints a particle system's state from LateUpdate, on a few chosen calls or, with an animation
 * set, on every call. The particles are copied into an array first, and the number copied sizes
 * the trail array, so that both listings follow the same order.
 */
#include "Scripts/Game/ParticleStateProbe.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Animation/Animation.h"
#include "Scripts/Engine/ParticleSystem/ParticleSystem.h"
#include "Scripts/Game/GameNames.h"

#include <cstdio>
#include <string>

namespace Game
{
namespace TE = TrelmEngine;

void ParticleStateProbe::LateUpdate()
{
    // Counted before the early returns, so the number means calls and not reports; the first call
    // is 1.
    const int32_t frame = ++frames;
    TE::Animation* driver = animation;
    // The engine's comparison is used in place of a pointer test, since a destroyed object can
    // leave a non-null pointer behind.
    const bool driven = !TE::Object::op_Equality(driver, nullptr);
    if (!driven && frame != 1 && frame != 10 && frame != 30 && frame != 90)
        return;
    TE::ParticleSystem* system = target;
    if (TE::Object::op_Equality(system, nullptr))
    {
        std::printf("particles: %d no particle system\n", int(frame));
        std::fflush(stdout);
        return;
    }
    const std::string name = Tarnix::Utf8Of(system->GetName());
    if (driven && driver->GetStateCount() > 0)
        std::printf("particles: %d %s animation time %.9g\n", int(frame), name.c_str(), double(driver->GetStateAtIndex(0)->GetTime()));
    auto* particles = Tarnix::ArrayOf<TE::ParticleSystem::Particle>::New(system->GetParticleCount());
    // The loop below trusts this result, the number of entries filled, rather than the array's
    // length.
    const int32_t count = system->GetParticles(particles);
    std::printf("particles: %d %s count %d\n", int(frame), name.c_str(), int(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const TE::ParticleSystem::Particle& p = (*particles)[i];
        // Nine significant digits tell any two floats apart: 0.1f prints as 0.100000001. The age
        // is subtracted in float and widened afterwards, so a start lifetime of 5 with 3.5 left
        // gives 1.5.
        std::printf("particles: %d %s seed %u position %.9g %.9g %.9g velocity %.9g %.9g %.9g age %.9g\n", int(frame), name.c_str(),
                    unsigned(p.m_RandomSeed), double(p.m_Position.x), double(p.m_Position.y), double(p.m_Position.z), double(p.m_Velocity.x),
                    double(p.m_Velocity.y), double(p.m_Velocity.z), double(p.m_StartLifetime - p.m_Lifetime));
    }
    auto* trails = Tarnix::ArrayOf<int32_t>::New(count);
    const int32_t counted = system->GetTrailPointCounts(trails);
    std::printf("particles: %d %s trail points", int(frame), name.c_str());
    // With nothing counted the line still appears, ending after its label.
    for (int32_t i = 0; i < counted; ++i)
        std::printf(" %d", int((*trails)[i]));
    std::printf("\n");
    std::fflush(stdout);
}

void RegisterParticleStateProbe(Tarnix::Image* game)
{
    namespace FieldAttributes = Tarnix::FieldAttributes;
    Tarnix::ClassBuilder<ParticleStateProbe>(game, GameNames::kNamespace, GameNames::kParticleStateProbeClass)
        .Field("target", &ParticleStateProbe::target)
        .Field("animation", &ParticleStateProbe::animation)
        .Field("frames", &ParticleStateProbe::frames, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Method("LateUpdate", &ParticleStateProbe::LateUpdate);
}
} // namespace Game
