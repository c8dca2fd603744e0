/*
 * Supplies particle buffers with known stream contents, so that a test can run a module's update
 * and read the result back per particle. A bench owns its buffer from construction to destruction
 * and keeps settings and state beside it; a test sets velocities by index, updates, and compares
 * with ExpectNearVector. ResetForPlacement instead refills a buffer that the caller owns.
 */
#pragma once
// Test helper: a particle buffer of n particles at rest, age 0, seeds 1 to n, with the settings
// and state a module's update reads.

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

#include <cstddef>

// n particles at the origin, at rest, white and unborn (age 0), the last group of four padded
// alike: what a shape's placement starts from.
inline void ResetForPlacement(ParticleBuffer& b, size_t n)
{
    b.Clear();
    b.Reserve(n);
    b.Resize(n);
    // With n = 5 the bound is (5 + 3) & ~3 = 8, so lanes 5 to 7 are written as well. Kernels load
    // four lanes at a time and would otherwise compute with stale values there.
    for (size_t i = 0; i < ((n + 3) & ~size_t(3)); ++i)
    {
        b.position.x.data()[i] = b.position.y.data()[i] = b.position.z.data()[i] = 0.0f;
        b.velocity.x.data()[i] = b.velocity.y.data()[i] = b.velocity.z.data()[i] = 0.0f;
        b.color.data()[i] = 0xFFFFFFFFu;
        b.agePercent.data()[i] = 0.0f;
    }
}

struct ParticleModuleTestBench
{
    explicit ParticleModuleTestBench(size_t n)
    {
        buffer->Reserve(n);
        buffer->Resize(n);
        for (size_t i = 0; i < (n + 3) / 4 * 4; ++i)
        {
            for (ParticleStream3* s : {&buffer->position, &buffer->velocity, &buffer->animatedVelocity})
                s->x.data()[i] = s->y.data()[i] = s->z.data()[i] = 0.0f;
            // The y and z sizes and the colors are not filled here; a test that reads them has to
            // write them first.
            buffer->startSize.x.data()[i] = 1.0f;
            buffer->agePercent.data()[i] = 0.0f;
            buffer->invStartLifetime.data()[i] = 1.0f;
            // No seed is 0 and no two are equal; with n = 5 the padding lanes get 6, 7 and 8.
            buffer->randomSeed.data()[i] = uint32_t(i + 1);
        }
    }
    ~ParticleModuleTestBench() { ParticleBuffer::Release(buffer); }
    // A copy would share the pointer and release the same buffer a second time.
    ParticleModuleTestBench(const ParticleModuleTestBench&) = delete;
    ParticleModuleTestBench& operator=(const ParticleModuleTestBench&) = delete;

    void SetVelocity(size_t i, const Vector3f& v)
    {
        buffer->velocity.x[i] = v.x;
        buffer->velocity.y[i] = v.y;
        buffer->velocity.z[i] = v.z;
    }
    void SetAnimatedVelocity(size_t i, const Vector3f& v)
    {
        buffer->animatedVelocity.x[i] = v.x;
        buffer->animatedVelocity.y[i] = v.y;
        buffer->animatedVelocity.z[i] = v.z;
    }
    Vector3f Velocity(size_t i) const { return Vector3f(buffer->velocity.x[i], buffer->velocity.y[i], buffer->velocity.z[i]); }
    Vector3f AnimatedVelocity(size_t i) const
    {
        return Vector3f(buffer->animatedVelocity.x[i], buffer->animatedVelocity.y[i], buffer->animatedVelocity.z[i]);
    }
    size_t Count() const { return buffer->GetParticleCount(); }

    // Member initializers run before the constructor's body, which therefore finds the buffer
    // already allocated.
    ParticleBuffer* buffer = TRELM_NEW(ParticleBuffer, kMemParticles)(kMemParticles);
    ParticleSystemReadOnlyState settings{kMemParticles};
    ParticleSystemState state;
};

inline void ExpectNearVector(const Vector3f& expected, const Vector3f& actual, float tolerance, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}
