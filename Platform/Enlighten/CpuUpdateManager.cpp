/*
 * Solves the lighting on the CPU, one pass per Update. A pass picks the systems that are due and
 * has PassWorker spread them over the thread group; each gets its direct light, its environment,
 * one bounce step and its output texels. The pass then makes the new bounce buffers current,
 * commits the outputs and solves the probe sets, which read those buffers, so the two phases
 * cannot be swapped. Commands do not wait for a pass: they run at once on the calling thread.
 * m_Running marks both, and keeps callbacks from starting another pass, destroying removed objects
 * or releasing the manager.
 */
#include "Platform/Enlighten/UpdateManager.h"

#include "Platform/Enlighten/KitData.h"
#include "Platform/Enlighten/KitMath.h"
#include "Platform/Enlighten/PointVisibility.h"
#include "Platform/Enlighten/Systems.h"
#include "Platform/Enlighten/ThreadGroup.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Enlighten
{
    namespace
    {
        // Where the 16 falloff samples lie, as distance over range (their squares are d²/r²):
        // the first two at and just inside the range, the last at the light.
        const float kFalloffSampleDistances[kFalloffSampleCount] = {
            1.0f, 0.8f, 0.68138516f, 0.53452247f, 0.44320264f, 0.37796447f, 0.32732683f, 0.2857143f,
            0.25f, 0.21821789f, 0.18898223f, 0.1611646f, 0.13363062f, 0.10482848f, 0.07142857f, 0.0f};

        // Piecewise linear in d²/r² between the samples; 0 at or beyond the range.
        float SampleFalloff(const float samples[kFalloffSampleCount], float q)
        {
            // Written as a negated test so that a NaN also gives 0.
            if (!(q < 1.0f))
                return 0.0f;
            // The distances fall from 1 to 0, so the first sample at or below q closes the segment
            // that holds it.
            for (int i = 1; i < kFalloffSampleCount; ++i)
            {
                const float qi = kFalloffSampleDistances[i] * kFalloffSampleDistances[i];
                if (q >= qi)
                {
                    const float qPrevious = kFalloffSampleDistances[i - 1] * kFalloffSampleDistances[i - 1];
                    // t is 0 at sample i and 1 at sample i - 1. For q = 0.82 the segment runs from
                    // 0.64 to 1, so t = 0.18 / 0.36 = 0.5, halfway between the first two samples.
                    const float t = qPrevious > qi ? (q - qi) / (qPrevious - qi) : 0.0f;
                    return samples[i] + (samples[i - 1] - samples[i]) * t;
                }
            }
            // The last distance is 0, so every q from 0 up to 1 has returned by now; only a
            // negative q gets here.
            return samples[kFalloffSampleCount - 1];
        }

        float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
        // The weights add up to 1, so a grey (g, g, g) gives g.
        float Luminance(const float c[3]) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; }
    }

    // Runs the destructor by hand and then frees the memory, so a command must come from the
    // matching aligned kit allocation and not from plain new.
    void Command::Destroy(Command* command)
    {
        if (!command)
            return;
        command->~Command();
        GEO_ALIGNED_FREE(command, "Command");
    }

    // One pass's work items: the systems to solve, then the probe sets.
    class CpuUpdateManager::PassWorker : public TaskWorker
    {
    public:
        PassWorker(CpuUpdateManager& manager, bool probeSets) : m_Manager(manager), m_ProbeSets(probeSets) {}
        bool RunNextTask(int32_t) override
        {
            // Threads share one worker, and the atomic add hands each index to one caller only.
            // With three systems the calls get 0, 1 and 2, and later ones run past the end and
            // return false. Relaxed order is enough because the lists are filled before the
            // dispatch and do not change during it.
            const size_t item = m_Next.fetch_add(1, std::memory_order_relaxed);
            if (m_ProbeSets)
            {
                if (item >= m_Manager.m_PassProbeSets.Size())
                    return false;
                m_Manager.SolveProbeSet(*m_Manager.m_PassProbeSets[item]);
            }
            else
            {
                if (item >= m_Manager.m_PassSystems.Size())
                    return false;
                m_Manager.SolveSystem(*m_Manager.m_PassSystems[item]);
            }
            return true;
        }

    private:
        CpuUpdateManager& m_Manager;
        bool m_ProbeSets;
        std::atomic<size_t> m_Next {0};
    };

    CpuUpdateManager::CpuUpdateManager(const UpdateManagerProperties& properties) : BaseUpdateManager(properties)
    {
    }

    CpuUpdateManager::~CpuUpdateManager() = default;

    // Works on a copy, so the caller keeps its own command. A null copy is ignored by
    // EnqueueOwned.
    void CpuUpdateManager::EnqueueCommand(const Command& command)
    {
        EnqueueOwned(Copy(command));
    }

    void CpuUpdateManager::EnqueueOwned(Command* command)
    {
        if (!command)
            return;
        // The old flag is put back instead of false: a command enqueued from a callback of a
        // running pass must not clear the mark while that pass goes on.
        const bool nested = m_Running;
        m_Running = true;
        command->Execute(*this);
        m_Running = nested;
        Command::Destroy(command);
    }

    void CpuUpdateManager::Release()
    {
        if (m_Running)
        {
            // The code that called back still uses the manager when control returns, at the least
            // to reset m_Running, so it must not go away here.
            Geo::Report(Geo::Severity::Error, "UpdateManager: released from inside its own update; refused\n");
            return;
        }
        BaseUpdateManager::Release();
    }

    void CpuUpdateManager::Update()
    {
        // A callback of this update asking for another: the running pass still walks its lists.
        if (m_Running)
            return;
        // Has to come before m_Running is set, since DestroyRemovedObjects returns at once while
        // the flag is up.
        DestroyRemovedObjects();
        m_Running = true;
        RunUpdatePass(nullptr);
        m_Running = false;
    }

    void CpuUpdateManager::DestroyRemovedObjects()
    {
        // Not while a pass may still hold them (a callback of this manager asking).
        if (m_Running)
            return;
        Geo::GeoArray<CpuSystem*> systems;
        Geo::GeoArray<BaseProbeSet*> probeSets;
        {
            std::lock_guard<std::mutex> lock(m_RemovedMutex);
            for (size_t i = 0; i < m_RemovedSystems.Size(); ++i)
                if (!systems.Push(m_RemovedSystems[i]))
                    return;   // no memory: left for the next call
            for (size_t i = 0; i < m_RemovedProbeSets.Size(); ++i)
                if (!probeSets.Push(m_RemovedProbeSets[i]))
                    return;
            // Cleared only once both copies are complete. An early return above leaves both lists
            // whole and releases nothing, so no object is lost or released twice.
            m_RemovedSystems.Clear();
            m_RemovedProbeSets.Clear();
        }
        // Released from the local copies after the lock has gone, so m_RemovedMutex is not held
        // while Release runs.
        for (size_t i = 0; i < systems.Size(); ++i)
            systems[i]->Release();
        for (size_t i = 0; i < probeSets.Size(); ++i)
            probeSets[i]->Release();
    }

    void CpuUpdateManager::Dispatch(PassWorker& worker, ICancellation* cancellation)
    {
        IThreadGroup* group = m_Properties.m_ThreadGroup;
        // Without a group, or with one that has no threads, the calling thread does the work as
        // thread 0.
        const int32_t threads = group ? group->GetThreadCount() : 0;
        if (threads <= 0)
        {
            RunTask(Task {&worker, cancellation, 0});
            return;
        }
        Geo::GeoArray<Task> tasks;
        // One task per thread, all pointing at the same worker, whose counter divides the items.
        // If the list cannot grow, a single task on this thread takes over.
        for (int32_t i = 0; i < threads; ++i)
            if (!tasks.Push(Task {&worker, cancellation, i}))
            {
                RunTask(Task {&worker, cancellation, 0});
                return;
            }
        // The tasks and the worker are locals and the pass reads the results next, so Execute must
        // not return before the tasks are done.
        group->Execute(tasks.Begin());
    }

    void CpuUpdateManager::RunUpdatePass(ICancellation* cancellation)
    {
        m_PassSystems.Clear();
        m_PassProbeSets.Clear();
        for (size_t i = 0; i < m_WorkerSystems.Size(); ++i)
        {
            CpuSystem* system = m_WorkerSystems[i];
            // A positive count asks for that many more passes, 0 for none, and a negative one
            // means going on for as long as m_NeedsSolve is set.
            const int32_t remaining = system->GetRemainingUpdateCount();
            if (remaining > 0 || (remaining < 0 && system->m_NeedsSolve))
                m_PassSystems.Push(system);
        }
        PassWorker systems(*this, false);
        Dispatch(systems, cancellation);
        // Leaves before the buffers change over, so a step that was cut short never becomes
        // current; the remaining counts and m_PassCount stay as they were.
        if (cancellation && cancellation->ShouldStop())
            return;

        // The step's results become current; outputs are committed one system after another.
        for (size_t i = 0; i < m_PassSystems.Size(); ++i)
        {
            CpuSystem& system = *m_PassSystems[i];
            // Switches between 0 and 1. It waits until the systems are solved and comes before the
            // probe sets, which read m_Bounce[m_Current].
            system.m_Current = 1 - system.m_Current;
            const int32_t remaining = system.GetRemainingUpdateCount();
            // Only positive counts run down, say from 3 to 2; a negative one stays negative.
            if (remaining > 0)
                system.SetRemainingUpdateCount(remaining - 1);
            // The release store lets a thread that reads true with acquire order also see the
            // lighting written before it.
            system.m_InputLightingValid.store(true, std::memory_order_release);
            system.CommitOutput();
        }

        for (size_t i = 0; i < m_WorkerProbeSets.Size(); ++i)
        {
            BaseProbeSet* probeSet = m_WorkerProbeSets[i];
            const int32_t remaining = probeSet->GetRemainingUpdateCount();
            // With a negative count, a probe set is also due whenever any system was solved in
            // this pass, because its entries may draw on that system's light.
            if (remaining > 0 || (remaining < 0 && (probeSet->m_NeedsSolve || !m_PassSystems.IsEmpty())))
                m_PassProbeSets.Push(probeSet);
        }
        // A second worker, because the item counter has to start at 0 again.
        PassWorker probeSets(*this, true);
        Dispatch(probeSets, cancellation);
        for (size_t i = 0; i < m_PassProbeSets.Size(); ++i)
        {
            BaseProbeSet& probeSet = *m_PassProbeSets[i];
            const int32_t remaining = probeSet.GetRemainingUpdateCount();
            if (remaining > 0)
                probeSet.SetRemainingUpdateCount(remaining - 1);
            probeSet.m_NeedsSolve = false;
            probeSet.m_UpdateCount.fetch_add(1, std::memory_order_acq_rel);
        }
        m_PassCount.fetch_add(1, std::memory_order_acq_rel);
    }

    // Reads the shared lights, environment and properties but writes only to its own system's
    // arrays, which is what lets systems be solved side by side. The new bounce goes into the
    // buffer that is not current; RunUpdatePass switches them afterwards.
    void CpuUpdateManager::SolveSystem(CpuSystem& system)
    {
        const int32_t count = system.m_PointCount;
        const InputPoint* points = reinterpret_cast<const InputPoint*>(system.m_Points);

        // Direct light and environment at every point, each light and the sky where the
        // point sees them (lights move: their visibility is looked up each pass).
        const uint32_t directions = system.m_DirectionCount;
        for (int32_t i = 0; i < count; ++i)
        {
            const InputPoint& p = points[i];
            // Each point owns a row of directions floats: with 64 directions, point 3 starts at
            // 192. The cast keeps the product out of 32 bits.
            const float* distances = system.m_Distances + size_t(i) * directions;
            float direct[3] = {0.0f, 0.0f, 0.0f};
            for (size_t l = 0; l < m_Lights.Size(); ++l)
            {
                const LightRecord& light = m_Lights[l];
                float intensity;
                if (light.type == kDirectionalLight)
                {
                    // A directional light stores the way its light travels, so it is negated to
                    // point at the light. It has no position, hence INFINITY as the distance in
                    // the lookup.
                    const float toLight[3] = {-light.direction[0], -light.direction[1], -light.direction[2]};
                    intensity = std::max(0.0f, Dot(p.normal, toLight));
                    // The lookup is made only when the light would add something, so surfaces
                    // facing away cost nothing more.
                    if (intensity > 0.0f && !LightVisible(system.m_DirectionTable, distances, directions, toLight, INFINITY))
                        continue;
                }
                else
                {
                    float toLight[3] = {light.position[0] - p.position[0], light.position[1] - p.position[1], light.position[2] - p.position[2]};
                    const float d2 = Dot(toLight, toLight);
                    // Skips a point lying exactly on the light and a light without range, either
                    // of which would lead to a division by zero below; NaN is caught as well.
                    if (!(d2 > 0.0f) || !(light.range > 0.0f))
                        continue;
                    const float d = std::sqrt(d2);
                    for (float& a : toLight)
                        a /= d;
                    intensity = SampleFalloff(light.falloff, d2 / (light.range * light.range)) * std::max(0.0f, Dot(p.normal, toLight));
                    if (intensity > 0.0f && !LightVisible(system.m_DirectionTable, distances, directions, toLight, d))
                        continue;
                    if (light.type == kSpotLight)
                    {
                        // toLight runs from the point to the light, so it is negated to compare it
                        // with the direction the spot shines in.
                        const float cosAngle = -Dot(toLight, light.direction);
                        const float span = light.cosInner - light.cosOuter;
                        // A linear ramp in the cosine: with cosInner 0.9 and cosOuter 0.7, a
                        // cosine of 0.8 gives 0.5. If the two do not leave a positive span, the
                        // cone has a hard edge at cosOuter.
                        const float cone = span > 0.0f ? (cosAngle - light.cosOuter) / span : (cosAngle >= light.cosOuter ? 1.0f : 0.0f);
                        intensity *= std::min(1.0f, std::max(0.0f, cone));
                    }
                }
                for (int c = 0; c < 3; ++c)
                    direct[c] += light.colour[c] * intensity;
            }
            // The direct light takes four floats per point, while environment, bounce, albedo,
            // emission and incoming direction take three, so the index factors differ below.
            float* d = system.m_Direct + 4 * i;
            d[0] = direct[0];
            d[1] = direct[1];
            d[2] = direct[2];
            d[3] = 1.0f;
            float* environment = system.m_Environment + 3 * i;
            EvaluateSHIrradiance(m_EnvironmentSH, p.normal, environment);
            for (int c = 0; c < 3; ++c)
                environment[c] *= system.m_SkyVisibility[i];
        }

        // One Jacobi step of the bounce, and the direction it arrives from.
        const float* bounce = system.m_Bounce[system.m_Current];
        // Reading one buffer and writing the other lets every point see the same previous step; in
        // place, the result would depend on the order of the points.
        float* next = system.m_Bounce[1 - system.m_Current];
        const float bounceScale = m_WorkerProperties.m_BounceScale;
        // These decide whether the system has settled: the largest change is held against a
        // millionth of the largest value, so 2 allows about 2e-6. The floor of 1e-6 on that value
        // lets a fully dark system settle too.
        float largestChange = 0.0f, largest = 0.0f;
        for (int32_t i = 0; i < count; ++i)
        {
            float sum[3] = {0.0f, 0.0f, 0.0f};
            float incoming[3] = {0.0f, 0.0f, 0.0f};
            // Point i owns the pairs from its offset up to the next one, so there must be one
            // offset more than points. Offsets 0, 3, 3 give point 0 three pairs and point 1 none.
            for (uint32_t k = system.m_PairOffsets[i]; k < system.m_PairOffsets[i + 1]; ++k)
            {
                const FormFactorPair& pair = system.m_Pairs[k];
                const uint32_t j = pair.point;
                float exitance[3];
                // What point j sends out: albedo 0.5 under direct 1, environment 0.2 and bounce
                // 0.1, without emission, gives 0.65. A form factor of 0.1 then adds 0.065 to the
                // sum.
                for (int c = 0; c < 3; ++c)
                    exitance[c] = system.m_Albedo[3 * j + c] * (system.m_Direct[4 * j + c] + system.m_Environment[3 * j + c] + bounce[3 * j + c])
                                  + system.m_Emission[3 * j + c];
                for (int c = 0; c < 3; ++c)
                    sum[c] += pair.formFactor * exitance[c];
                float toJ[3];
                for (int a = 0; a < 3; ++a)
                    toJ[a] = points[j].position[a] - points[i].position[a];
                const float length = std::sqrt(Dot(toJ, toJ));
                // Dividing by the length makes toJ a unit vector, so distance does not count twice
                // beside the form factor; coinciding points have no direction and add none.
                const float weight = length > 0.0f ? pair.formFactor * Luminance(exitance) / length : 0.0f;
                for (int a = 0; a < 3; ++a)
                    incoming[a] += toJ[a] * weight;
            }
            for (int c = 0; c < 3; ++c)
            {
                // The scale is applied again at each step, so light that has bounced twice carries
                // its square: 0.5 becomes 0.25.
                next[3 * i + c] = bounceScale * sum[c];
                largestChange = std::max(largestChange, std::fabs(next[3 * i + c] - bounce[3 * i + c]));
                largest = std::max(largest, std::fabs(next[3 * i + c]));
            }
            const float length = std::sqrt(Dot(incoming, incoming));
            for (int a = 0; a < 3; ++a)
                system.m_Incoming[3 * i + a] = length > 0.0f ? incoming[a] / length : 0.0f;
        }
        // Settled: the pass after this one would change nothing that shows.
        if (!(largestChange > 1e-6f * std::max(largest, 1e-6f)))
            system.m_NeedsSolve = false;

        // A system without a solution space still has its point lighting updated for later bounces
        // and for the probe sets; only the texels are left out.
        SolutionSpace* space = system.GetSolutionSpace(0);
        if (!space)
            return;
        const float outputScale = m_WorkerProperties.m_IndirectOutputScale;
        const int64_t texels = int64_t(space->GetWidth()) * space->GetHeight();
        const TexelWeights* weights = space->GetTexelWeights();
        uint32_t* irradiance = space->GetResult(0);
        uint32_t* directionality = space->GetResult(1);
        for (int64_t t = 0; t < texels; ++t)
        {
            float value[3] = {0.0f, 0.0f, 0.0f};
            float direction[3] = {0.0f, 0.0f, 0.0f};
            for (int k = 0; k < 4; ++k)
            {
                const int32_t point = weights[t].point[k];
                // A negative index marks an unused slot among the four.
                if (point < 0)
                    continue;
                const float w = weights[t].weight[k];
                for (int c = 0; c < 3; ++c)
                {
                    // Takes the bounce from next, as the buffers have not been switched yet. The
                    // direct light is left out, so the texels hold environment and bounced light
                    // only.
                    value[c] += w * (system.m_Environment[3 * point + c] + next[3 * point + c]);
                    direction[c] += w * system.m_Incoming[3 * point + c];
                }
            }
            for (float& c : value)
                c *= outputScale;
            irradiance[t] = space->GetIrradianceFormat() == kTextureFormatRGB9E5 ? PackRGB9E5(value[0], value[1], value[2]) : PackRGBM(value[0], value[1], value[2]);
            // The blended unit directions partly cancel where the points disagree, so the length
            // tells how directed the light is.
            const float length = std::sqrt(Dot(direction, direction));
            uint32_t encoded = 0;
            for (int c = 0; c < 3; ++c)
            {
                const float unit = length > 0.0f ? direction[c] / length : 0.0f;
                // Maps -1..1 onto a byte: -1 gives 0, 0 gives 128 and 1 gives 255, with x in the
                // lowest byte.
                encoded |= uint32_t((unit * 0.5f + 0.5f) * 255.0f + 0.5f) << (8 * c);
            }
            // The length goes into the top byte; the limit of 1 keeps it within 8 bits.
            encoded |= uint32_t(std::min(length, 1.0f) * 255.0f + 0.5f) << 24;
            directionality[t] = encoded;
        }
        // Comes last, once both result images are fully written.
        space->PublishResult();
    }

    void CpuUpdateManager::SolveProbeSet(BaseProbeSet& probeSet)
    {
        // The systems the entries name, looked up once.
        Geo::GeoArray<const CpuSystem*> systems;
        // A system that is not found still takes its place as null, so that the entries' system
        // numbers match this list. If the list cannot grow, the old output stays.
        for (uint32_t s = 0; s < probeSet.m_SystemCount; ++s)
            if (!systems.Push(WorkerFindSystem(probeSet.m_Systems[s])))
                return;
        for (int32_t probe = 0; probe < probeSet.m_ProbeCount; ++probe)
        {
            float* out = probeSet.m_Output + size_t(probe) * kSHFloatCount;
            // Each probe starts again from the environment, which also clears the last pass's sum;
            // the entries then add to it.
            memcpy(out, m_EnvironmentSH, sizeof(m_EnvironmentSH));
            for (uint32_t e = probeSet.m_EntryOffsets[probe]; e < probeSet.m_EntryOffsets[probe + 1]; ++e)
            {
                ProbeEntry entry;
                // Copied out because m_Entries is addressed as bytes, so the read does not depend
                // on its alignment.
                memcpy(&entry, probeSet.m_Entries + size_t(e) * sizeof(ProbeEntry), sizeof(entry));
                const CpuSystem* system = systems[entry.system];
                // Entries whose system was not found, or whose point lies outside it, add nothing.
                if (!system || entry.point >= uint32_t(system->m_PointCount))
                    continue;
                const uint32_t j = entry.point;
                // The buffers have been switched by now, so a system solved in this pass gives its
                // newest bounce and the others their last one.
                const float* bounce = system->m_Bounce[system->m_Current];
                float radiance[3];
                for (int c = 0; c < 3; ++c)
                    radiance[c] = system->m_Albedo[3 * j + c] * (system->m_Direct[4 * j + c] + system->m_Environment[3 * j + c] + bounce[3 * j + c]);
                AddSHRadiance(out, entry.direction, radiance, entry.solidAngle);
            }
        }
    }
}
