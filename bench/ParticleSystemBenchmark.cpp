// The particle system's update over 10,000, 30,000 and 100,000 particles, each beside a direct
// loop over the same structure of arrays: (a) one system's step (aging, gravity, integration,
// removal by swap; the engine's also refreshes the bounds) beside the loop; (b) ten systems of a
// tenth each, stepped by their update jobs on the job system, beside the loop over all of them on
// one thread; (c) the step and the billboard geometry job's quads (view alignment, the built-in
// 36-byte layout) into a CPU buffer beside the loop and a direct quad writer; (d) the step with
// velocity over lifetime (linear and orbital), force and velocity limit beside a loop doing the
// same arithmetic per particle, over 10,000 and 100,000 particles. Every iteration of (a), (c)
// and (d) starts from the same particles (rewritten outside the timing), about 0.8 % of which
// die in the step. (b) steps the same particles frame after frame, as a playing scene does, the
// dead replaced outside the timing. The ratio of each pair is what the engine's generality costs.
#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Geometry/ParticleBillboards.h"
#include "Modules/ParticleSystem/Geometry/ParticleDrawOrder.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    constexpr float kStep = 1.0f / 60.0f;
    constexpr float kGravity = -9.81f;  // the default without the physics module, modifier 1
    constexpr int kSystems = 10;

    // The frame's delta for the systems' update jobs.
    class BenchClock : public TimeSource
    {
    public:
        double GetFixedTime() const override { return 0.0; }
        double GetFrameTime() const override { return 0.0; }
        double GetCurTime() const override { return 0.0; }
        int32_t GetFrameCount() const override { return 0; }
        float GetInvDeltaTime() const override { return 1.0f / kStep; }
        float GetDeltaTime() const override { return kStep; }
        float GetUnscaledDeltaTime() const override { return kStep; }
        float GetFixedDeltaTime() const override { return 0.02f; }
        float GetRealDeltaTime() const override { return kStep; }
        bool IsInFixedStep() const override { return false; }
    };

    // The engine's start-up order with the particle module and the job system, once per process
    // (a benchmark process never shuts down).
    void StartEngineOnce()
    {
        static bool started = false;
        if (started)
            return;
        started = true;
        StartObjectModel([] {
            RegisterRendererTypes();
            RegisterParticleSystemTypes();
            Texture2D::RegisterClass();
            Mesh::RegisterClass();
            InitializeParticleModule();
        });
        InitializeJobSystem();
        static BenchClock clock;
        SetTimeSource(&clock);
    }

    // Particle i of a spread in front of a camera at the origin, moving, of the given age
    // (percent of its lifetime of 2 s); `state` is the spread's random state.
    void FillParticle(ParticleBuffer& buffer, size_t i, uint32_t state, float agePercent)
    {
        buffer.position.x[i] = float(state & 0xFFFF) / 6553.6f - 5.0f;
        buffer.position.y[i] = float(state >> 16) / 6553.6f - 5.0f;
        buffer.position.z[i] = -2.0f - float(i % 97) * 0.1f;
        buffer.velocity.x[i] = float(i % 13) * 0.1f - 0.6f;
        buffer.velocity.y[i] = float(i % 17) * 0.2f;
        buffer.velocity.z[i] = 0.0f;
        buffer.animatedVelocity.x[i] = buffer.animatedVelocity.y[i] = buffer.animatedVelocity.z[i] = 0.0f;
        buffer.rotation.z[i] = float(i % 628) * 0.01f;
        buffer.startSize.x[i] = 0.1f + float(i % 10) * 0.01f;
        buffer.agePercent[i] = agePercent;
        buffer.invStartLifetime[i] = 0.5f;
        buffer.randomSeed[i] = state;
        buffer.color[i] = 0xFF000000u | state;
    }

    // count particles of ages spread over their lifetime.
    void FillParticles(ParticleBuffer& buffer, size_t count)
    {
        buffer.Resize(count);
        uint32_t state = 7;
        for (size_t i = 0; i < count; ++i)
        {
            state = state * 1664525u + 1013904223u;
            FillParticle(buffer, i, state, float(state % 10000u) * 0.01f);
        }
    }

    // The dead of a step replaced by as many newborn particles at the end, as a system emitting
    // at its death rate has them: the count stays, the ages stay spread, and the rest of the
    // particles are left where the step put them.
    void TopUpParticles(ParticleBuffer& buffer, size_t count, uint32_t& state)
    {
        size_t i = buffer.GetParticleCount();
        buffer.Resize(count);
        for (; i < count; ++i)
        {
            state = state * 1664525u + 1013904223u;
            FillParticle(buffer, i, state, 0.0f);
        }
    }

    // A playing system under gravity that emits nothing by itself.
    ParticleSystem& MakeSystem()
    {
        GameObject& gameObject = GameObjectUtility::CreateGameObject("Particles", true, "Transform", "ParticleSystem", nullptr);
        ParticleSystem& system = *static_cast<ParticleSystem*>(gameObject.FindComponentByTypeIndex(ParticleSystem::GetTypeStatic()));
        system.GetModules().emission.enabled = false;
        MinMaxCurve& gravity = system.GetModules().initial.gravityModifier;
        gravity.Reset(kModeScalar, 1.0f);
        gravity.BuildCurves();
        system.GetState().playState = kPlayStatePlaying;
        system.GetState().emissionStopped = true;
        system.GetState().firstUpdate = false;
        return system;
    }

    ParticleBuffer* MakeBuffer()
    {
        return TRELM_NEW(ParticleBuffer, kMemParticles)(kMemParticles);
    }

    // The dead replaced by the last particle (the streams the particles use).
    void RemoveDead(ParticleBuffer& b)
    {
        size_t count = b.GetParticleCount();
        float* age = b.agePercent.data();
        for (size_t i = count; i-- > 0;)
            if (age[i] > 100.0f)
            {
                const size_t last = --count;
                for (ParticleStream3* s : {&b.position, &b.velocity, &b.animatedVelocity})
                {
                    s->x[i] = s->x[last];
                    s->y[i] = s->y[last];
                    s->z[i] = s->z[last];
                }
                b.rotation.z[i] = b.rotation.z[last];
                b.startSize.x[i] = b.startSize.x[last];
                b.color[i] = b.color[last];
                b.randomSeed[i] = b.randomSeed[last];
                age[i] = age[last];
                b.invStartLifetime[i] = b.invStartLifetime[last];
            }
        b.Resize(count);
    }

    // The step written straight: gravity on y, aging, integration, then the dead removed.
    void DirectStep(ParticleBuffer& b, float dt)
    {
        const size_t count = b.GetParticleCount();
        const float dv = kGravity * dt, scale = dt * 100.0f;
        float* age = b.agePercent.data();
        for (size_t i = 0; i < count; ++i)
        {
            b.velocity.y[i] += dv;
            age[i] = std::min(age[i] + scale * b.invStartLifetime[i], 100.00001f);
            b.position.x[i] += b.velocity.x[i] * dt;
            b.position.y[i] += b.velocity.y[i] * dt;
            b.position.z[i] += b.velocity.z[i] * dt;
        }
        RemoveDead(b);
    }

    // The motion modules of (d): a linear velocity and an orbit about y around (1, 0, 0), a
    // force, and a magnitude limit with dampen and drag by the cross-section and squared speed.
    constexpr float kLinearX = 0.5f, kOrbitY = 1.0f, kForceX = 1.0f, kForceY = -2.0f;
    constexpr float kLimit = 3.0f, kDampen = 0.5f, kDrag = 0.2f;

    void AddMotionModules(ParticleSystemModules& m)
    {
        m.velocity.enabled = true;
        m.velocity.x.Reset(kModeScalar, kLinearX);
        m.velocity.orbitalY.Reset(kModeScalar, kOrbitY);
        m.velocity.orbitalOffsetX.Reset(kModeScalar, 1.0f);
        m.force.enabled = true;
        m.force.x.Reset(kModeScalar, kForceX);
        m.force.y.Reset(kModeScalar, kForceY);
        m.clampVelocity.enabled = true;
        m.clampVelocity.magnitude.Reset(kModeScalar, kLimit);
        m.clampVelocity.dampen = kDampen;
        m.clampVelocity.drag.Reset(kModeScalar, kDrag);
    }

    // The same arithmetic per particle, straight: gravity, the linear and orbital velocity into
    // the animated velocity, the force, the limit and drag on the sum, aging and integration.
    void DirectMotionStep(ParticleBuffer& b, float dt)
    {
        const size_t count = b.GetParticleCount();
        const float dv = kGravity * dt, scale = dt * 100.0f, inverse = 1.0f / dt;
        const float s = std::sin(kOrbitY * dt), c = std::cos(kOrbitY * dt);
        const float k = 1.0f - std::pow(1.0f - kDampen, 30.0f * dt);
        float* age = b.agePercent.data();
        for (size_t i = 0; i < count; ++i)
        {
            const float lx = b.position.x[i] - 1.0f, lz = b.position.z[i];
            const float ax = kLinearX + (c * lx + s * lz - lx) * inverse, az = (c * lz - s * lx - lz) * inverse;
            float wx = b.velocity.x[i] + kForceX * dt + ax;
            float wy = b.velocity.y[i] + dv + kForceY * dt;
            float wz = b.velocity.z[i] + az;
            float speed = std::sqrt(wx * wx + wy * wy + wz * wz);
            if (speed > kLimit)
            {
                const float pulled = speed + k * (kLimit - speed);
                wx *= pulled / speed, wy *= pulled / speed, wz *= pulled / speed;
                speed = pulled;
            }
            const float size = b.startSize.x[i];
            const float drag = kDrag * (0.785398163f * size * size) * speed * speed;
            const float slowed = speed > 1e-15f ? std::max(speed - dt * drag, 0.0f) / speed : 0.0f;
            wx *= slowed, wy *= slowed, wz *= slowed;
            b.velocity.x[i] = wx - ax;
            b.velocity.y[i] = wy;
            b.velocity.z[i] = wz - az;
            b.animatedVelocity.x[i] = ax;
            b.animatedVelocity.z[i] = az;
            age[i] = std::min(age[i] + scale * b.invStartLifetime[i], 100.00001f);
            b.position.x[i] += wx * dt;
            b.position.y[i] += wy * dt;
            b.position.z[i] += wz * dt;
        }
        RemoveDead(b);
    }

    // Camera-facing quads of the built-in layout straight from the arrays: camera right and up
    // are x and y, one rotation.
    void DirectQuads(const ParticleBuffer& b, uint8_t* out)
    {
        const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (size_t i = 0; i < b.GetParticleCount(); ++i)
        {
            const float h = b.startSize.x[i] * 0.5f;
            const float s = std::sin(b.rotation.z[i]), c = std::cos(b.rotation.z[i]);
            const float offsets[4][2] = {{-h, h}, {h, h}, {h, -h}, {-h, -h}};
            for (int k = 0; k < 4; ++k)
            {
                const float a = offsets[k][0], d = offsets[k][1];
                const float vertex[9] = {b.position.x[i] + a * c + d * s, b.position.y[i] - a * s + d * c, b.position.z[i], 0, 0, 1, 0, uvs[k][0], uvs[k][1]};
                std::memcpy(out, vertex, 24);
                std::memcpy(out + 24, &b.color[i], 4);
                std::memcpy(out + 28, vertex + 7, 8);
                out += 36;
            }
        }
    }

    // The geometry job's billboards of the buffer, as the renderer's job runs them.
    void JobQuads(ParticleBuffer& buffer, uint8_t* out)
    {
        ParticleSystemGeometryJob job;
        job.buffer = &buffer;
        job.settings.layout.stride = 36;
        job.constants.flags = kParticleOrthographic;
        job.constants.orthographicSizeLimits = Vector2f(0.0f, 1000.0f);
        ParticleGeometryScratch scratch;
        ParticleGeometryScratch::Allocate(scratch, buffer.GetParticleCount(), false, false);
        PrepareParticles(scratch, buffer, job.constants, job.settings);
        GenerateBillboards(job, scratch, out);
        ParticleGeometryScratch::Free(scratch);
    }

    // One system's step on the calling thread, with the modules `addModules` turns on.
    void TimeSystemStep(benchmark::State& state, void (*addModules)(ParticleSystemModules&))
    {
        StartEngineOnce();
        const size_t count = size_t(state.range(0));
        ParticleSystem& system = MakeSystem();
        system.RemoveFromManager();
        if (addModules != nullptr)
            addModules(system.GetModules());
        for (auto _ : state)
        {
            state.PauseTiming();
            FillParticles(system.GetParticles(), count);
            state.ResumeTiming();
            system.SimulateStep(0, kStep);
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
        GameObjectUtility::DestroyObjectFully(&system.GetGameObject());
    }

    // The same particles stepped by a direct loop.
    void TimeDirectStep(benchmark::State& state, void (*step)(ParticleBuffer&, float))
    {
        const size_t count = size_t(state.range(0));
        ParticleBuffer* buffer = MakeBuffer();
        for (auto _ : state)
        {
            state.PauseTiming();
            FillParticles(*buffer, count);
            state.ResumeTiming();
            step(*buffer, kStep);
            benchmark::DoNotOptimize(buffer->position.x.data());
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
        ParticleBuffer::Release(buffer);
    }

    // (a) One system's step on the calling thread.
    void SystemStep(benchmark::State& state) { TimeSystemStep(state, nullptr); }
    void DirectSystemStep(benchmark::State& state) { TimeDirectStep(state, &DirectStep); }

    // (b) Ten systems of a tenth each through the frame's two passes: their update jobs. As in
    // a playing scene, each system's particles are the ones its previous frame's update left
    // (whichever thread ran it), not rewritten by this thread before every frame.
    void SystemsOnJobs(benchmark::State& state)
    {
        StartEngineOnce();
        const size_t count = size_t(state.range(0));
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < kSystems; ++i)
        {
            systems.push_back(&MakeSystem());
            FillParticles(systems.back()->GetParticles(), count / kSystems);
        }
        uint32_t seed = 11;
        for (auto _ : state)
        {
            ParticleSystem::BeginUpdateAll();
            ParticleSystem::EndUpdateAll();
            state.PauseTiming();
            for (ParticleSystem* system : systems)
                TopUpParticles(system->GetParticles(), count / kSystems, seed);
            state.ResumeTiming();
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
        for (ParticleSystem* system : systems)
            GameObjectUtility::DestroyObjectFully(&system->GetGameObject());
    }

    // The same particles in one buffer stepped frame after frame by the direct loop.
    void DirectSteadyStep(benchmark::State& state)
    {
        const size_t count = size_t(state.range(0));
        ParticleBuffer* buffer = MakeBuffer();
        FillParticles(*buffer, count);
        uint32_t seed = 11;
        for (auto _ : state)
        {
            DirectStep(*buffer, kStep);
            benchmark::DoNotOptimize(buffer->position.x.data());
            state.PauseTiming();
            TopUpParticles(*buffer, count, seed);
            state.ResumeTiming();
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
        ParticleBuffer::Release(buffer);
    }

    // (c) The step, then the quads the renderer draws.
    void SystemStepAndQuads(benchmark::State& state)
    {
        StartEngineOnce();
        const size_t count = size_t(state.range(0));
        ParticleSystem& system = MakeSystem();
        system.RemoveFromManager();
        std::vector<uint8_t> vertices(count * 4 * 36 + 16 * 36);
        for (auto _ : state)
        {
            state.PauseTiming();
            FillParticles(system.GetParticles(), count);
            state.ResumeTiming();
            system.SimulateStep(0, kStep);
            JobQuads(system.GetParticles(), vertices.data());
            benchmark::DoNotOptimize(vertices.data());
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
        GameObjectUtility::DestroyObjectFully(&system.GetGameObject());
    }

    void DirectStepAndQuads(benchmark::State& state)
    {
        const size_t count = size_t(state.range(0));
        ParticleBuffer* buffer = MakeBuffer();
        std::vector<uint8_t> vertices(count * 4 * 36);
        for (auto _ : state)
        {
            state.PauseTiming();
            FillParticles(*buffer, count);
            state.ResumeTiming();
            DirectStep(*buffer, kStep);
            DirectQuads(*buffer, vertices.data());
            benchmark::DoNotOptimize(vertices.data());
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
        ParticleBuffer::Release(buffer);
    }

    // (d) The step with velocity over lifetime (linear and orbital), force and velocity limit.
    void SystemMotionStep(benchmark::State& state) { TimeSystemStep(state, &AddMotionModules); }
    void DirectMotionSystemStep(benchmark::State& state) { TimeDirectStep(state, &DirectMotionStep); }

    void MotionSizes(benchmark::internal::Benchmark* b)
    {
        b->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
    }

    void Sizes(benchmark::internal::Benchmark* b)
    {
        b->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMicrosecond);
    }
}

BENCHMARK(SystemStep)->Name("ParticleStep/project")->Apply(Sizes);
BENCHMARK(DirectSystemStep)->Name("ParticleStep/peer-directloop")->Apply(Sizes);
BENCHMARK(SystemsOnJobs)->Name("ParticleStepTenSystems/project")->Apply(Sizes)->UseRealTime();
BENCHMARK(DirectSteadyStep)->Name("ParticleStepTenSystems/peer-directloop")->Apply(Sizes)->UseRealTime();
BENCHMARK(SystemStepAndQuads)->Name("ParticleStepAndQuads/project")->Apply(Sizes);
BENCHMARK(DirectStepAndQuads)->Name("ParticleStepAndQuads/peer-directloop")->Apply(Sizes);
BENCHMARK(SystemMotionStep)->Name("ParticleMotionStep/project")->Apply(MotionSizes);
BENCHMARK(DirectMotionSystemStep)->Name("ParticleMotionStep/peer-directloop")->Apply(MotionSizes);
