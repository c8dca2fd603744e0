// LOD masks: 10,000 LOD groups of three cross-fading LODs evaluated for one perspective camera
// through the manager (CalculateLODMasks: the camera's record, the view scale, every group's
// walk and band fade), beside a direct loop over a plain array of the same groups' distances
// doing the same distance walk and fade into its own mask and fade arrays.

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Interfaces/PlatformHooks.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
    // Times two ways of choosing LODs over one shared scene, built on first use. The scene's
    // constructor starts the object model, replaces the clock, fills the manager with random
    // groups and copies the manager's computed distances and bands into plain structs, so both
    // benchmarks walk the same numbers. Each benchmark fetches the scene before its timed loop,
    // which keeps the setup out of the measurement. Both count groups as items, so their rates can
    // be set side by side.
    constexpr int kGroups = 10000;
    double s_Clock = 0.0;

    // What the direct loop needs of one group. The distances are compared with a view distance
    // already multiplied by the camera's scale, not with raw world units.
    struct Plain
    {
        Vector3f reference;
        float distances[3];
        float bands[3];
        float cullDistance;
    };

    struct World
    {
        std::vector<LODGroup*> groups;
        std::vector<Plain> plain;
        LODCameraParameters camera;

        World()
        {
            StartObjectModel([] {
                RegisterMiscTypes();
                RegisterShaderTypes();
                RegisterRendererTypes();
            });
            // Every request a new millisecond: the manager's once-a-millisecond rule never answers
            // from its record.
            PlatformHooks hooks = GetPlatformHooks();
            // The clock moves 10 ms on each read, whatever the real time. Changing a copy of the
            // current hooks leaves the other hooks as they were.
            hooks.clock.secondsSinceStartup = [] { return s_Clock += 0.01; };
            SetPlatformHooks(hooks);
            LOD lods[3];
            const float heights[3] = { 0.5f, 0.2f, 0.05f };
            for (int i = 0; i < 3; ++i)
            {
                lods[i].screenRelativeHeight = heights[i];
                lods[i].fadeTransitionWidth = 0.3f;
            }
            Random random;
            random.SetSeed(11);
            LODGroupManager& manager = GetLODGroupManager();
            for (int i = 0; i < kGroups; ++i)
            {
                LODGroup* group = CreateObjectFromCode<LODGroup>();
                group->SetFadeMode(LODGroup::kFadeCrossFade);
                group->SetLODs(lods, 3);
                const int32_t index = manager.AddLODGroup(*group);
                const Vector3f reference(random.Range(-200.0f, 200.0f), 0.0f, random.Range(-200.0f, 200.0f));
                // This has to come before the record is read below: the plain copy must hold the
                // thresholds that belong to this reference point.
                manager.UpdateLODGroupParameters(index, *group, reference, random.Range(0.5f, 4.0f));
                groups.push_back(group);
                const LODGroupRecord& record = manager.GetRecord(index);
                Plain p{ reference, {}, {}, record.cullDistance };
                for (int k = 0; k < 3; ++k)
                {
                    p.distances[k] = record.distances[k];
                    p.bands[k] = record.fadeParameters[k];
                }
                plain.push_back(p);
            }
            camera.fieldOfView = 60.0f;
        }

        static World& Get()
        {
            static World world;
            return world;
        }
    };

    void BM_LODMasksThroughManager(benchmark::State& state)
    {
        World& world = World::Get();
        LODGroupManager& manager = GetLODGroupManager();
        for (auto _ : state)
        {
            const LODMasks masks = manager.CalculateLODMasks(1, world.camera, 0.016f);
            benchmark::DoNotOptimize(masks.masks);
        }
        state.SetItemsProcessed(state.iterations() * kGroups);
    }

    // The peer: the same walk over a plain array, masks and fades into its own arrays.
    void BM_LODMasksDirectLoop(benchmark::State& state)
    {
        World& world = World::Get();
        std::vector<uint8_t> masks(kGroups);
        std::vector<float> fades(kGroups);
        // For 60 degrees this is 2 * tan(30), about 1.155, so a group 100 units away is compared
        // as about 115.5. It depends on the camera alone and so stays outside the loop.
        const float s = 2.0f * std::tan(world.camera.fieldOfView * 0.5f * float(M_PI) / 180.0f);
        for (auto _ : state)
        {
            for (int i = 0; i < kGroups; ++i)
            {
                const Plain& p = world.plain[size_t(i)];
                const float b = s * Magnitude(world.camera.position - p.reference);
                uint8_t mask = 0;
                float fade = 0.0f;
                if (b < p.cullDistance)
                {
                    for (int k = 0; k < 3; ++k)
                    {
                        // The first distance above b wins; the break below keeps later ones from
                        // replacing it.
                        if (!(b < p.distances[k]))
                            continue;
                        mask = uint8_t(1u << k);
                        // Within the band before the switch the next LOD's bit joins in. With
                        // distance 10, band 2 and b 9 at k = 0, the mask goes from 1 to 3 and the
                        // fade is (10 - 9) / 2 = 0.5, reaching 0 at the switch. At k = 2 the mask
                        // becomes 4 | 8 = 12, though the groups have three LODs. The test for a
                        // band above 0 also guards the division.
                        if (p.bands[k] > 0.0f && p.bands[k] > p.distances[k] - b)
                        {
                            mask = uint8_t(mask | mask << 1);
                            fade = (p.distances[k] - b) / p.bands[k];
                        }
                        break;
                    }
                }
                masks[size_t(i)] = mask;
                fades[size_t(i)] = fade;
            }
            benchmark::DoNotOptimize(masks.data());
            benchmark::DoNotOptimize(fades.data());
        }
        state.SetItemsProcessed(state.iterations() * kGroups);
    }
}

BENCHMARK(BM_LODMasksThroughManager)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LODMasksDirectLoop)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
