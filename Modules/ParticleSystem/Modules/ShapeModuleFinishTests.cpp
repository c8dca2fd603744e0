/*
 * Checks the finishing step of shape placement, the texture read and tint, and two ways of
 * emitting through a whole system. The finishing tests go through a bench that feeds one position
 * and direction to four lanes and reads back what was written into a four-particle buffer. The
 * texture tests build small images whose texels can be worked out from their coordinates, so
 * expected colours follow by arithmetic. The last two tests run a particle system in a scene and
 * judge the result by particle count, position, colour and velocity.
 */
#include "Modules/ParticleSystem/Modules/ShapeModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Buffer/ParticleRecord.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ShapeTextureSampler.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemTestTypes.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DPixelAccess.h"
#include "Runtime/Math/Matrix3x3.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using math4::Splat;

namespace
{
    constexpr float kHalfTurn = 3.14159265f;

    // Four particles at (1, 1, 1), and the matrices of the finishing step.
    struct FinishBench
    {
        // The bench owns this buffer through a raw pointer and gives it back in the destructor.
        ParticleBuffer* buffer = TRELM_NEW(ParticleBuffer, kMemParticles)(kMemParticles);
        Matrix3x3f emitter;
        // Identity columns and no translation, so an untouched bench passes positions and
        // directions through unchanged.
        ShapeMatrix shape{Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0)};
        Random4 random;

        FinishBench()
        {
            emitter.SetIdentity();
            // A fixed seed makes the drawn directions the same in each run.
            random.SetSeed(7);
            buffer->Reserve(4);
            // A count of 4 makes the whole group live, so all four lanes are written.
            buffer->Resize(4);
            for (size_t i = 0; i < 4; ++i)
            {
                // Positions start at 1 because the finishing step adds to them, while velocities
                // are overwritten. A position of (0, 0, 0) passed in must therefore read back as
                // (1, 1, 1).
                buffer->position.x[i] = buffer->position.y[i] = buffer->position.z[i] = 1.0f;
                buffer->velocity.x[i] = buffer->velocity.y[i] = buffer->velocity.z[i] = 0.0f;
            }
        }
        ~FinishBench() { ParticleBuffer::Release(buffer); }
        // A copy would hold the same buffer pointer, and both destructors would release it.
        FinishBench(const FinishBench&) = delete;
        FinishBench& operator=(const FinishBench&) = delete;

        // Gives all four lanes the same input, so lanes differ just by what is drawn at random.
        // Positions accumulate over repeated calls on one bench, whereas velocities are fresh
        // after each call.
        void Finish(const Vector3f& p, const Vector3f& d, float randomDirection = 0.0f, float spherical = 0.0f, float randomPosition = 0.0f,
                    bool align = false, bool axis = false)
        {
            // The last two lanes are the texture coordinates, which the finishing step does not
            // read.
            ShapeLanes lanes{Splat(p.x), Splat(p.y), Splat(p.z), Splat(d.x), Splat(d.y), Splat(d.z), Splat(0.0f), Splat(0.0f)};
            ShapeModule::FinishPlacement(emitter, shape, *buffer, 0, lanes, random, randomDirection, spherical, randomPosition, align, axis);
        }
        Vector3f Position(size_t i) const { return Vector3f(buffer->position.x[i], buffer->position.y[i], buffer->position.z[i]); }
        Vector3f Velocity(size_t i) const { return Vector3f(buffer->velocity.x[i], buffer->velocity.y[i], buffer->velocity.z[i]); }
    };

    void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance, const char* what)
    {
        EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
        EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
        EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
    }

    // Red in the lowest byte and alpha in the highest, the layout of the particle colour: the
    // emission test below reads alpha as color >> 24.
    uint32_t Pack(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
    }

    // A width x height texture whose texel (x, y) is (x * 60, y * 100, 7, 200 - x * 50).
    Texture2D* MakeTexture(int width, int height, bool readable)
    {
        // The caller owns the texture and must destroy it.
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA8, 0, 1, 1, nullptr));
        std::vector<ColorRGBA32> pixels;
        // Rows follow one another with x running fastest, so texel (x, y) is pixel y * width + x.
        // The byte formulas hold without wrapping for x up to 4 and y up to 2.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(ColorRGBA32(uint8_t(x * 60), uint8_t(y * 100), 7, uint8_t(200 - x * 50)));
        SetPixels32(*texture, 0, pixels.data(), int(pixels.size()));
        texture->SetIsReadable(readable);
        return texture;
    }
}

TEST(ShapeModuleFinishTests, NoAmountsDrawNothingAndTheMatricesApply)
{
    FinishBench bench;
    // Stretches x by 2 and shifts z by 1, so a wrong order of shape matrix, normalisation and
    // emitter matrix would show in the result.
    bench.shape = {Vector3f(2, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    bench.emitter.SetIdentity();
    bench.emitter.Scale(Vector3f(3, 3, 3));
    const Random4 before = bench.random;
    bench.Finish(Vector3f(1, 2, 3), Vector3f(1, 0, 1));
    // With all amounts at 0 no random vector is drawn, so the generator's state must match byte
    // for byte.
    EXPECT_EQ(0, std::memcmp(&before, &bench.random, sizeof(Random4)));
    // Direction: (2, 0, 1) normalised in simulation space, then the emitter's scale.
    ExpectNear(Vector3f(2.0f, 0.0f, 1.0f) * (3.0f / std::sqrt(5.0f)), bench.Velocity(2), 1e-5f, "velocity");
    // (1, 2, 3) becomes (2, 2, 4) in the shape matrix with its shift, (6, 6, 12) after the
    // emitter's scale of 3, and (7, 7, 13) once added to the starting 1s.
    ExpectNear(Vector3f(7, 7, 13), bench.Position(2), 1e-5f, "position");
    // A direction of no length leaves along z.
    bench.emitter.SetIdentity();
    // The emitter is reset to identity first, since its scale of 3 would otherwise lengthen the
    // fallback vector to 3.
    bench.Finish(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    ExpectNear(Vector3f(0, 0, 1), bench.Velocity(0), 1e-6f, "fallback");
}

TEST(ShapeModuleFinishTests, TheAmounts)
{
    // Random direction 1: a unit vector whatever the shape's, different per particle.
    FinishBench bench;
    // Largest sideways component seen over the 1000 particles of the loop. It would stay 0 if the
    // shape's own (0, 0, 1) came through.
    float spreadX = 0.0f;
    for (int group = 0; group < 250; ++group)
    {
        // At amount 1 the blend d + (r - d) * 1 leaves just the random vector r.
        bench.Finish(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 1.0f);
        for (size_t i = 0; i < 4; ++i)
        {
            ASSERT_NEAR(1.0f, Magnitude(bench.Velocity(i)), 1e-5f);
            spreadX = std::max(spreadX, std::fabs(bench.Velocity(i).x));
        }
    }
    // The x of a uniform unit vector is itself uniform in -1 to 1, so about one particle in ten
    // passes 0.9.
    EXPECT_GT(spreadX, 0.9f);
    // Spherical direction 1: from the origin through the shape-space position.
    bench.Finish(Vector3f(3, 0, 4), Vector3f(0, 0, 1), 0.0f, 1.0f);
    // (3, 0, 4) has length 5, which gives (0.6, 0, 0.8). The positions piled up by the loop above
    // do not matter, because the direction comes from the lanes and not from the buffer.
    ExpectNear(Vector3f(0.6f, 0.0f, 0.8f), bench.Velocity(1), 1e-5f, "spherical");
    // Random position 2: every particle exactly 2 units from where the shape put it.
    for (int group = 0; group < 100; ++group)
    {
        // A new bench for each group, because a second call on the same one would add its offset
        // on top of the first.
        FinishBench moved;
        // Each group needs its own seed, or all the new benches would draw the same four offsets.
        moved.random.SetSeed(uint32_t(group));
        moved.Finish(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 0.0f, 0.0f, 2.0f);
        for (size_t i = 0; i < 4; ++i)
            ASSERT_NEAR(2.0f, Magnitude(moved.Position(i) - Vector3f(1, 1, 1)), 1e-5f);
    }
}

TEST(ShapeModuleFinishTests, AlignmentAndTheAxisOfRotation)
{
    // An input direction with the pitch (x) and yaw (y) it should add, in radians.
    struct Align
    {
        Vector3f direction;
        float x, y;
    };
    // For (0, 1, 1) the normalised y and horizontal length are both 0.7071, so pitch is
    // atan2(-0.7071, 0.7071), an eighth turn down, and yaw is atan2(0, -1), a half turn. The last
    // two rows have no horizontal part and take the special vertical case, where both angles are a
    // quarter turn against the sign of y.
    const Align aligns[] = {
        {{0, 0, 1}, 0.0f, kHalfTurn},
        {{0, 0, -1}, 0.0f, 0.0f},
        {{1, 0, 0}, 0.0f, 0.5f * kHalfTurn},
        {{0, 1, 1}, -0.25f * kHalfTurn, kHalfTurn},
        {{0, 1, 0}, -0.5f * kHalfTurn, -0.5f * kHalfTurn},
        {{0, -2, 0}, 0.5f * kHalfTurn, 0.5f * kHalfTurn},
    };
    for (const Align& a : aligns)
    {
        FinishBench bench;
        // Alignment is skipped for a buffer without 3D rotation, so the streams must be enabled
        // first.
        bench.buffer->EnableRotation3D();
        // A rotation already present shows that the angle is added and does not replace it. Index
        // 3 also covers the last lane.
        bench.buffer->rotation.x[3] = 1.0f;
        bench.Finish(Vector3f(0, 0, 0), a.direction, 0.0f, 0.0f, 0.0f, true);
        EXPECT_NEAR(1.0f + a.x, bench.buffer->rotation.x[3], 2e-6f) << a.direction.x << a.direction.y << a.direction.z;
        EXPECT_NEAR(a.y, bench.buffer->rotation.y[3], 2e-6f) << a.direction.x << a.direction.y << a.direction.z;
    }

    struct Axis
    {
        Vector3f direction, offset, axis;
    };
    // The axis is (-y, x) of the direction, or of the transformed offset when that is too short.
    // For direction (0, 0, 1) and offset (0, 3, 0) the first try is zero, the second is (-3, 0),
    // and normalising gives (-1, 0, 0). The offset excludes the 1s already in the buffer.
    const Axis axes[] = {
        {{0, 1, 0}, {0, 0, 0}, {-1, 0, 0}},  // across the direction
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   // along z: across the offset
        {{0, 0, 1}, {0, 3, 0}, {-1, 0, 0}},
        {{0, 0, 2}, {0, 0, 2}, {0, 1, 0}},   // neither: the constant
    };
    for (const Axis& a : axes)
    {
        FinishBench bench;
        bench.buffer->EnableAxisOfRotation();
        bench.Finish(a.offset, a.direction, 0.0f, 0.0f, 0.0f, false, true);
        ExpectNear(a.axis, Vector3f(bench.buffer->axisOfRotation.x[0], bench.buffer->axisOfRotation.y[0], bench.buffer->axisOfRotation.z[0]), 1e-5f,
                   "axis");
    }
    // Without the request the axis stays.
    FinishBench bench;
    bench.buffer->EnableAxisOfRotation();
    bench.Finish(Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    // Direction (0, 1, 0) would have written (-1, 0, 0), so a y still at 1 shows that nothing was
    // written.
    EXPECT_EQ(1.0f, bench.buffer->axisOfRotation.y[0]);
}

TEST(ShapeModuleFinishTests, TheTextureIsReadOnceAndOnlyWhenReadable)
{
    ShapeModule shape(kMemParticles);
    Texture2D* texture = MakeTexture(4, 2, true);
    shape.m_Texture = PPtr<Texture2D>(texture);
    shape.AcquireTextureData();
    ASSERT_EQ(8u, shape.m_TexturePixels.size());
    EXPECT_EQ(texture, shape.m_CachedTexture);
    // Pixel 3 is texel (3, 0), with red 3 * 60 = 180.
    EXPECT_EQ(180, shape.m_TexturePixels[3].r);
    EXPECT_EQ(100, shape.m_TexturePixels[4].g) << "row 1";
    // The same texture is not read again.
    shape.m_TexturePixels[0].b = 99;
    // A second read would bring the blue of 7 back over the 99 planted in the cache.
    shape.AcquireTextureData();
    EXPECT_EQ(99, shape.m_TexturePixels[0].b);
    // Clearing the reference has to drop both the pixels and the remembered texture, or the old
    // image would go on tinting.
    shape.m_Texture = PPtr<Texture2D>();
    shape.AcquireTextureData();
    EXPECT_TRUE(shape.m_TexturePixels.empty());
    EXPECT_EQ(nullptr, shape.m_CachedTexture);

    // Not readable: an error, and a texture without its pixels tints nothing.
    Texture2D* locked = MakeTexture(2, 2, false);
    locked->ReleaseTextureData();
    shape.m_Texture = PPtr<Texture2D>(locked);
    {
        // The capture covers just this block, so the single error counted comes from this call.
        TestLogCapture log;
        shape.AcquireTextureData();
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(std::vector<std::string>{"Ensure Read/Write is enabled on the Particle System's Texture."}, log.Errors());
    }
    EXPECT_TRUE(shape.m_TexturePixels.empty());
    ShapeTextureSampler sampler;
    sampler.Init(shape);
    EXPECT_FALSE(sampler.HasTexels());
    Object::DestroyObject(texture);
    Object::DestroyObject(locked);
}

TEST(ShapeModuleFinishTests, SamplingClipAndTint)
{
    ShapeModule shape(kMemParticles);
    Texture2D* texture = MakeTexture(4, 2, true);
    shape.m_Texture = PPtr<Texture2D>(texture);
    shape.AcquireTextureData();
    ParticleBuffer* particles = TRELM_NEW(ParticleBuffer, kMemParticles)(kMemParticles);
    particles->Reserve(4);
    particles->Resize(4);
    // Resets colour and age before each run, so cases do not affect one another. The age is left
    // in the buffer for the caller to inspect.
    auto tint = [&](float threshold, bool colour, bool alpha, bool bilinear, float u, float v, uint32_t start) {
        shape.m_TextureClipThreshold = threshold;
        shape.m_TextureColorAffectsParticles = colour;
        shape.m_TextureAlphaAffectsParticles = alpha;
        shape.m_TextureBilinearFiltering = bilinear;
        for (size_t i = 0; i < 4; ++i)
        {
            particles->color[i] = start;
            particles->agePercent[i] = 0.0f;
        }
        ShapeTextureSampler sampler;
        sampler.Init(shape);
        EXPECT_TRUE(sampler.HasTexels());
        sampler.TintParticles(*particles, 0, Splat(u), Splat(v));
        return particles->color[0];
    };
    const uint32_t white = 0xFFFFFFFFu;
    struct Case
    {
        const char* name;
        float threshold;
        bool colour, alpha, bilinear;
        float u, v;
        uint32_t start;
        uint32_t expected;
        // Whether the particle's age ends above 100 percent, which is how the clip marks it dead.
        bool dies;
    };
    // The first case picks column trunc(0.3 * 4) = 1 and row trunc(0.6 * 2) = 1, hence (60, 100,
    // 7, 150). In "products round", 128 * 7 / 255 = 3.51 becomes 4 and 128 * 150 / 255 = 75.3
    // becomes 75. Clipping sets alpha to 0 but still multiplies the colour.
    const Case cases[] = {
        {"nearest", 0.0f, true, true, false, 0.3f, 0.6f, white, Pack(60, 100, 7, 150), false},
        {"a coordinate of 1 or more is the last texel", 0.0f, true, true, false, 1.5f, 1.0f, white, Pack(180, 100, 7, 50), false},
        {"threshold 0 clips nothing", 0.0f, true, true, false, 0.9f, 0.0f, white, Pack(180, 0, 7, 50), false},
        {"threshold 1 clips everything", 1.0f, true, true, false, 0.0f, 0.0f, white, Pack(0, 0, 7, 0), true},
        {"below the threshold", 0.5f, true, true, false, 0.9f, 0.0f, white, Pack(180, 0, 7, 0), true},
        {"colour off keeps the colour", 0.0f, false, true, false, 0.3f, 0.0f, Pack(10, 20, 30, 255), Pack(10, 20, 30, 150), false},
        {"alpha off keeps the alpha", 0.0f, true, false, false, 0.3f, 0.0f, white, Pack(60, 0, 7, 255), false},
        {"products round", 0.0f, true, true, false, 0.3f, 0.6f, Pack(128, 128, 128, 128), Pack(30, 50, 4, 75), false},
        {"a start alpha of 0 dies at birth", 0.1f, true, true, false, 0.0f, 0.0f, Pack(255, 255, 255, 0), Pack(0, 0, 7, 0), true},
        {"bilinear at 0 is the first texel", 0.0f, true, true, true, 0.0f, 0.0f, white, Pack(0, 0, 7, 200), false},
        // x = 0.9999 * 4 - 0.5 = 3.4996: column 3 and its clamped neighbour, weight 127.
        {"bilinear at the right edge", 0.0f, true, true, true, 0.9999f, 0.0f, white, Pack(180, 0, 7, 50), false},
        // Between columns 0 and 1 at weight trunc(0.5 * 255) = 127: 60 * 127 / 256 = 29, and
        // alpha 200 + floor(-50 * 127 / 256) = 175.
        {"bilinear halfway", 0.0f, true, true, true, 0.25f, 0.0f, white, Pack(29, 0, 7, 175), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, tint(c.threshold, c.colour, c.alpha, c.bilinear, c.u, c.v, c.start)) << c.name;
        // Must follow the tint call above, which leaves this age behind.
        EXPECT_EQ(c.dies, particles->agePercent[0] > 100.0f) << c.name;
    }
    // Only live particles die: one past the count keeps its age.
    particles->Resize(2);
    shape.m_TextureClipThreshold = 1.0f;
    // Slot 2 is past the new count of 2 but still within the four reserved, so it is reached
    // through the raw pointer.
    particles->agePercent.data()[2] = 5.0f;
    ShapeTextureSampler sampler;
    sampler.Init(shape);
    sampler.TintParticles(*particles, 0, Splat(0.0f), Splat(0.0f));
    EXPECT_GT(particles->agePercent[1], 100.0f);
    EXPECT_EQ(5.0f, particles->agePercent.data()[2]);
    ParticleBuffer::Release(particles);
    Object::DestroyObject(texture);
}

TEST(ShapeModuleFinishTests, TexturedEmissionKillsWhatTheClipRemoves)
{
    ParticleTestScene scene;
    ParticleSystem& system = scene.Add();
    Texture2D* texture = MakeTexture(4, 2, true);
    ShapeModule& shape = system.GetModules().shape;
    shape.type = kShapeRectangle;
    shape.m_Texture = PPtr<Texture2D>(texture);
    // Alpha 200 - 50 x: the right half (x = 2, 3 : 100, 50) is below 0.5.
    shape.m_TextureClipThreshold = 0.5f;
    // Leaves the explicit request below as the one source of particles.
    system.GetModules().emission.enabled = false;
    system.Emit(400);
    const size_t count = system.GetParticleCount();
    // About half of the 400 should survive, near 200; the bounds are wide enough for random
    // placement.
    EXPECT_GT(count, 100u);
    EXPECT_LT(count, 300u);
    const ParticleBuffer& particles = system.GetParticles();
    for (size_t i = 0; i < count; ++i)
    {
        // The first texture coordinate grows with x, so the clipped right half of the image is the
        // positive x side.
        ASSERT_LT(particles.position.x[i], 0.0f) << "the kept half";
        ASSERT_NE(0u, particles.color[i] >> 24);
    }
    Object::DestroyObject(texture);
}

TEST(ShapeModuleFinishTests, ScriptedEmissionAppliesTheShapeWhenAsked)
{
    ParticleTestScene scene;
    ParticleSystem& system = scene.Add();
    system.GetModules().emission.enabled = false;
    ShapeModule& shape = system.GetModules().shape;
    shape.type = kShapeSphere;
    // Thickness 0 puts particles on the sphere's surface, which makes the distance exactly the
    // radius of 2.
    shape.radiusThickness = 0.0f;
    shape.radius.value = 2.0f;
    ParticleEmitParams params;
    // Clears the flags and values that the test does not set.
    std::memset(&params, 0, sizeof(params));
    params.particle.startLifetime = params.particle.remainingLifetime = 2.0f;
    params.particle.startSize[0] = params.particle.startSize[1] = params.particle.startSize[2] = 1.0f;
    params.particle.position[0] = 10.0f;
    params.positionSet = 1;
    params.particle.velocity[1] = 3.0f;
    params.velocitySet = 1;
    struct Case
    {
        uint8_t apply;
        float distance;  // from the given position
    };
    // Without the shape all eight sit at the given (10, 0, 0); with it each is moved 2 units away
    // from that point.
    for (const Case& c : {Case{0, 0.0f}, Case{1, 2.0f}})
    {
        system.ClearParticles();
        params.applyShapeToPosition = c.apply;
        system.EmitParticlesExternal(params, 8);
        ASSERT_EQ(8u, system.GetParticleCount());
        const ParticleBuffer& particles = system.GetParticles();
        for (size_t i = 0; i < 8; ++i)
        {
            const Vector3f p(particles.position.x[i], particles.position.y[i], particles.position.z[i]);
            EXPECT_NEAR(c.distance, Magnitude(p - Vector3f(10.0f, 0.0f, 0.0f)), 1e-4f) << int(c.apply);
            // Placement overwrites velocity with the shape's direction, so the requested (0, 3, 0)
            // has to be restored afterwards.
            EXPECT_EQ(3.0f, particles.velocity.y[i]) << "the given velocity is written back";
            EXPECT_EQ(0.0f, particles.velocity.x[i]);
        }
    }
    // Without a given position the shape places from the emitter.
    params.positionSet = 0;
    // The flag is off here, yet the shape still applies, because no position was given to take its
    // place.
    params.applyShapeToPosition = 0;
    system.ClearParticles();
    system.EmitParticlesExternal(params, 4);
    const ParticleBuffer& particles = system.GetParticles();
    EXPECT_NEAR(2.0f, Magnitude(Vector3f(particles.position.x[0], particles.position.y[0], particles.position.z[0])), 1e-4f);
}
