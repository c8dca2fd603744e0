/*
 * Works out which lights matter to one camera and lays them out in one array: directional lights
 * first, then the on-screen local lights by kind, then the off-screen ones by kind.
 * ScheduleLightCulling gathers the lights on the calling thread, fills the directional entries and
 * schedules two parallel passes with a layout step between them and a finish step after them. All
 * steps share one LightCullingJobData block, in which each job writes only its own range or slot,
 * and the finish frees it. A gathered local light holds one reference, which its entry adopts or
 * the first pass releases.
 */
#include "Runtime/Rendering/Culling/LightCulling.h"

#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Lights/LightManager.h"
#include "Runtime/Rendering/Lights/LightUtil.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Shadows/ShadowCasterCulling.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Geometry/FrustumGeometry.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/JobBatchRanges.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Simd/Float4.h"

#include <algorithm>
#include <cmath>
#include <limits>

#define TRELM_LOG_SOURCE "./Runtime/Camera/LightCulling"

namespace LightCullingDetail
{
    constexpr int kMinimumLightsPerJob = 16;
    constexpr uint64_t kDefaultSceneCullingMask = 0x8000000000000000ull;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Where one culling job's entries go, per local kind: on screen, near the view, and
    // inside the view yet on no eye's screen (kept off screen, after the near ones).
    struct LightCullingJobSlots
    {
        int32_t onScreen[kActiveLocalKindCount];
        int32_t nearby[kActiveLocalKindCount];
        int32_t noEye[kActiveLocalKindCount];
    };

    // The jobs run in two passes over the same ranges: the first tests the lights and counts
    // them by kind, the layout step between gives every job its entry positions, the second
    // writes the entries there. Both passes run side by side on the workers; the finish only
    // assigns shadow records.
    struct LightCullingJobData
    {
        // The block comes as raw memory in which only the array pointers have been written, so
        // this member is constructed in place by ScheduleLightCulling. Its custom list is
        // destroyed by hand in the finish job.
        LightCullingJobHeader header;
        const LightCullingCameraData* camera;
        // The gathered local lights and what the jobs find of each.
        size_t count;
        int eyeCount;
        // This array and the ones below lie in the same allocation as the struct, so one free
        // releases them all. A slot turns null when the first pass drops its light.
        const SharedLightData** lights;
        Vector4f* spheres;
        // LocalKindOf of each light's type.
        uint8_t* kinds;
        // count × eyeCount, eye-major per light.
        Rectf* rects;
        // Near fades, at the near list's positions (each job's slice starts at its range).
        float* fades;
        // Bit e is set when eye e has a screen rectangle for the light: 1 is the first eye, 2 the
        // second, 3 both. Zero sends the light to the noEye group.
        int32_t* eyeMasks;
        BatchRange ranges[kMaxBatchJobCount];
        int jobCount;
        // The number of indices each job wrote from its own range start in the visible and nearby
        // lists. The lists keep gaps between the jobs and are not compacted, so the second pass
        // must read them with the same ranges.
        int32_t visibleCounts[kMaxBatchJobCount];
        int32_t nearCounts[kMaxBatchJobCount];
        // Counts from the first pass, then the first position of each group (LayOutActiveLights).
        LightCullingJobSlots slots[kMaxBatchJobCount];
        // One byte per job, merged by the finish job, so the workers need no atomic flag.
        uint8_t mixedLocal[kMaxBatchJobCount];
        ActiveLight* entries;
        // The camera's scene-culling fence, which the local casters' culling follows.
        JobFence sceneCullingFence;
    };

    // Everything that is neither spot nor point counts as area. The gathering lets only spots,
    // points and rectangles into the local arrays, so there this means a rectangle.
    int LocalKindOf(int32_t type)
    {
        switch (type)
        {
            case kLightSpot: return kActiveSpot;
            case kLightPoint: return kActivePoint;
            default: return kActiveArea;
        }
    }

    bool IsMixedInMode2(const LightBakingOutput& output)
    {
        return output.lightmapBakeType == 1 && output.mixedLightingMode == 2;
    }

    // Takes no reference: the caller gives the entry one.
    void FillCommonFields(const SharedLightData& light, ActiveLight& entry)
    {
        entry.light = &light;
        entry.bakingOutput = light.m_BakingOutput;
        // No shadow record yet; AppendShadowCastingLights sets the index for the entries that get
        // one.
        entry.shadowCasterIndex = -1;
        entry.bakeMode = GetLightBakeMode(light);
        entry.cullingMask = uint32_t(light.m_CullingMask);
        entry.hasCookie = light.m_HasCookie ? 1 : 0;
        entry.renderMode = light.m_RenderMode;
        entry.type = light.m_Type;
        entry.brightness = LightBrightness(light);
    }

    // SetupLocalActiveLight without taking a reference: the entry adopts the gathering's.
    void FillLocalActiveLight(const LightCullingView& view, const LightCullingCameraData& camera, const Rectf* rects, bool twoEyes, bool onScreen,
                              const SharedLightData& light, const Vector4f& sphere, ActiveLight& entry, float fade);

    // The directional list, the local lights (each with one record reference) with their
    // spheres, kinds and shadow bytes, in the light list's order; at most capacity local
    // lights. The walk calls out to nothing: lights of a type culling does not know are named
    // in unsupported, for the caller to report once it is over.
    size_t GatherCameraLights(const LightManager& manager, dynamic_array<const SharedLightData*>& directional, LightCullingJobData& data,
                              uint8_t* shadowBytes, size_t capacity, dynamic_array<int32_t>& unsupported)
    {
        const LightCullingCameraData& camera = *data.camera;
        // Without parameters the mask has every bit set, so the scene test below turns no light
        // away.
        const uint64_t sceneMask = camera.parameters != nullptr ? camera.parameters->sceneCullingMask : ~0ull;
        // Every light's game object has the one scene mask.
        if ((GetLightSceneCullingMask() & sceneMask) == 0)
            return 0;
        size_t count = 0;
        // The arrays grow in step: one index names the same light in all of them, and the jobs
        // pass only that index on. The reference taken here keeps the record alive until an entry
        // adopts it or the first pass drops the light.
        const auto add = [&](const SharedLightData& light, const Vector4f& sphere, uint8_t shadows) {
            light.AddRef();
            data.lights[count] = &light;
            data.spheres[count] = sphere;
            data.kinds[count] = uint8_t(LocalKindOf(light.m_Type));
            shadowBytes[count] = shadows;
            ++count;
        };
        manager.ForEachLightUnchanged([&](LightListEntry& entry) {
            const Light* component = entry.AsLight();
            if (component == nullptr)
                return;
            const SharedLightData& light = component->GetLightData();
            if (!IsLightAffectingCamera(light, camera.cullingMask))
                return;
            switch (light.m_Type)
            {
                case kLightDirectional:
                    // No reference is taken here. The pointer is used only within
                    // ScheduleLightCulling, and AddDirectionalActiveLights takes the entry's own
                    // reference.
                    directional.push_back(&light);
                    return;
                case kLightSpot:
                case kLightPoint:
                {
                    // The arrays were sized from the light count before the walk, so a further
                    // light is left out rather than written past their end.
                    if (count == capacity)
                        return;
                    Vector4f sphere;
                    if (light.m_UseBoundingSphereOverride)
                    {
                        // The override's centre is in the light's space and moves with its
                        // transform, while its radius is used as it stands, so scaling the light
                        // does not change it.
                        const Vector4f& local = light.m_BoundingSphereOverride;
                        const Vector3f center = light.m_LocalToWorld.MultiplyPoint3x4(Vector3f(local.x, local.y, local.z));
                        sphere = Vector4f(center.x, center.y, center.z, local.w);
                    }
                    else
                    {
                        const Vector3f position = light.m_LocalToWorld.GetPosition();
                        // A spot's sphere is centred on the apex, and the rim of the cone's base
                        // lies farther away than the range. With range 10 and an inverse cosine of
                        // 1.25 the radius becomes 12.5; the plain range would cut off the rim.
                        const float radius = light.m_Type == kLightSpot ? light.m_Range * light.m_SpotInverseCosine : light.m_Range;
                        sphere = Vector4f(position.x, position.y, position.z, radius);
                    }
                    // The byte is 1 only for a light with shadows at full strength. A strength of
                    // 0.9 gives 0, just like no shadows at all.
                    add(light, sphere, light.m_Shadows.m_Type != 0 && light.m_Shadows.m_Strength >= 1.0f ? 1 : 0);
                    return;
                }
                case kLightRectangle:
                {
                    if (count == capacity)
                        return;
                    const Vector3f position = light.m_LocalToWorld.GetPosition();
                    add(light, Vector4f(position.x, position.y, position.z, light.GetRange()), 0);
                    return;
                }
                default:
                    unsupported.push_back(component->GetInstanceID());
                    return;
            }
        });
        return count;
    }

    // Asks the providers twice, first for spots and then for points, and both rounds append to the
    // same list. Only the two counts tell LayOutActiveLights where the spots end and the points
    // begin, so the order of the calls matters. Providers add no area lights.
    void InvokeCustomLightProviders(LightCullingJobHeader& header, CullResults& results, CustomActiveLights& custom)
    {
        const auto providers = GlobalCallbacks::Get().CustomLights();
        size_t spots = 0, points = 0;
        providers.Invoke(header, results, custom, spots, int(kLightSpot));
        providers.Invoke(header, results, custom, points, int(kLightPoint));
        // A provider that reports more than it appended would make the finish read past the
        // record: keep the counts to what is there.
        spots = std::min(spots, custom.lights.size());
        // Spots are cut first and points get what is left: with 3 appended lights and reports of 2
        // spots and 5 points, the counts become 2 and 1. Because spots is already at most the list
        // size, the subtraction cannot wrap.
        points = std::min(points, custom.lights.size() - spots);
        custom.counts[kActiveSpot] = spots;
        custom.counts[kActivePoint] = points;
        custom.counts[kActiveArea] = 0;
        // The remap goes on with the identity that ScheduleLightCulling began for the gathered
        // lights: after 5 gathered lights, 2 provided ones add the values 5 and 6.
        const size_t added = spots + points;
        for (size_t i = 0; i < added; ++i)
            results.visibleLightRemap.push_back(int32_t(results.visibleLightRemap.size()));
    }

    // First pass: the view-plane test, the screen rectangles, and the counts by kind.
    void LightCullingJob(void* userData, unsigned job)
    {
        LightCullingJobData& data = *static_cast<LightCullingJobData*>(userData);
        const LightCullingCameraData& camera = *data.camera;
        const SceneCullingParameters& parameters = *camera.parameters;
        const BatchRange& range = data.ranges[job];
        // Counted here and stored once: the jobs' slots share cache lines.
        LightCullingJobSlots slots = {};
        // Each job fills the index lists from its own range start. A range cannot yield more finds
        // than it has lights, so the jobs never write over each other and need no lock.
        int32_t* visible = data.header.visible.indices + range.start;
        int32_t* nearby = data.header.nearby.indices + range.start;
        float* fades = data.fades + range.start;
        int32_t visibleCount = 0, nearCount = 0;
        for (uint64_t k = range.start; k < range.start + range.count; ++k)
        {
            data.eyeMasks[k] = 0;
            const int kind = data.kinds[k];
            const Vector4f& sphere = data.spheres[k];
            const float radius = sphere.w;
            const float d = DistanceBehindPlanes(Vector3f(sphere.x, sphere.y, sphere.z), parameters.cullingPlanes, parameters.cullingPlaneCount);
            // The distance sorts each sphere into one of three cases. With radius 10, a distance
            // below 10 is visible, 10 up to but not including 20 is near, and 20 or more is
            // dropped. A NaN distance or radius fails both comparisons and is dropped as well.
            if (d < radius)
            {
                visible[visibleCount++] = int32_t(k);
                const SharedLightData& light = *data.lights[k];
                if (light.m_Type == kLightDirectional || light.m_Type > kLightRectangle)
                {
                    ++slots.noEye[kind];
                    continue;
                }
                // Each light owns eyeCount rectangles in a row, so with two eyes light 3 uses
                // positions 6 and 7.
                Rectf* rects = data.rects + k * size_t(data.eyeCount);
                if (camera.fullViewport)
                {
                    // With a full viewport nothing is projected: every light that passed the
                    // planes counts as on screen for each eye.
                    for (int eye = 0; eye < data.eyeCount; ++eye)
                    {
                        rects[eye] = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
                        data.eyeMasks[k] |= 1 << eye;
                    }
                }
                else
                    CalculateLightScreenRects(camera, sphere, light, rects, data.eyeMasks[k]);
                // The second pass picks the group by the same test on the eye mask. The two must
                // agree, or entries would run past the positions counted here and into another
                // group's.
                ++(data.eyeMasks[k] != 0 ? slots.onScreen : slots.noEye)[kind];
            }
            else if (d < 2.0f * radius)
            {
                // Falls from 1 at the view's edge towards 0 one radius further out: with radius 10
                // and distance 15 it is 0.5. This branch needs radius <= d < 2 * radius, which
                // only a positive radius can meet, so the division is never by zero.
                fades[nearCount] = 1.0f - (d - radius) / radius;
                nearby[nearCount++] = int32_t(k);
                ++slots.nearby[kind];
            }
            else
            {
                // Dropped: no entry will adopt the gathering's reference.
                data.lights[k]->Release();
                // Neither index list names this light, so the second pass does not reach the
                // cleared slot.
                data.lights[k] = nullptr;
            }
        }
        data.visibleCounts[job] = visibleCount;
        data.nearCounts[job] = nearCount;
        data.slots[job] = slots;
    }

    // Between the passes: the entry order is directional, then per kind the on-screen entries
    // (job order, then light order) followed by the providers' entries of that kind, then per
    // kind the near entries followed by those on no eye's screen. Turns every job's counts into
    // its first positions, makes room for all entries and copies the providers' ones in.
    void LayOutActiveLights(LightCullingJobData& data)
    {
        ActiveLights& active = data.header.results->activeLights;
        const CustomActiveLights& custom = data.header.custom;
        // The directional entries are already in the array, so the local ones start right behind
        // them.
        size_t at = active.lights.size();
        size_t customAt[kActiveLocalKindCount];
        // Replaces one group's count per job by a running start position and moves the cursor past
        // the group. With one directional entry and two jobs that counted 3 and 2 on-screen lights
        // of the first kind, the slots become 1 and 4, and that kind's provider entries start at
        // 6. It returns the group's total, 5 here.
        const auto place = [&](int32_t (LightCullingJobSlots::*group)[kActiveLocalKindCount], int kind) {
            size_t placed = 0;
            for (int job = 0; job < data.jobCount; ++job)
            {
                int32_t& slot = (data.slots[job].*group)[kind];
                const int32_t n = slot;
                slot = int32_t(at + placed);
                placed += size_t(n);
            }
            at += placed;
            return placed;
        };
        for (int kind = 0; kind < kActiveLocalKindCount; ++kind)
        {
            const size_t made = place(&LightCullingJobSlots::onScreen, kind);
            customAt[kind] = at;
            at += custom.counts[kind];
            active.onScreenCounts[kind] = made + custom.counts[kind];
        }
        for (int kind = 0; kind < kActiveLocalKindCount; ++kind)
        {
            const size_t nearby = place(&LightCullingJobSlots::nearby, kind);
            active.offScreenCounts[kind] = nearby + place(&LightCullingJobSlots::noEye, kind);
        }
        // The directional entries stay, and the new ones are raw memory until the provider copies
        // below and the second pass fill them. The data pointer is taken only afterwards, since
        // growing may move the array.
        active.lights.resize_uninitialized(at);
        data.entries = active.lights.data();
        size_t customStart = 0;
        for (int kind = 0; kind < kActiveLocalKindCount; ++kind)
        {
            for (size_t c = 0; c < custom.counts[kind]; ++c)
            {
                const ActiveLight& source = custom.lights[customStart + c];
                // The copy needs a reference of its own, because the finish job releases the ones
                // held by the provider list.
                if (source.light != nullptr)
                    source.light->AddRef();
                data.entries[customAt[kind] + c] = source;
            }
            customStart += custom.counts[kind];
        }
    }

    // Completion step of the first pass. It needs the counts of every job, so it cannot run beside
    // them.
    void LayOutActiveLightsJob(void* userData)
    {
        LayOutActiveLights(*static_cast<LightCullingJobData*>(userData));
    }

    // Passed for entries on no screen. The first pass writes no rectangles for near lights, so
    // their places in data.rects hold nothing usable.
    const Rectf kNoRects[2] = { Rectf(0.0f, 0.0f, 0.0f, 0.0f), Rectf(0.0f, 0.0f, 0.0f, 0.0f) };

    // Second pass: the job's entries at the positions the layout gave it; each adopts its
    // light's reference from the gathering.
    void LightEntriesJob(void* userData, unsigned job)
    {
        LightCullingJobData& data = *static_cast<LightCullingJobData*>(userData);
        const LightCullingCameraData& camera = *data.camera;
        const LightCullingView& view = data.header.view;
        const BatchRange& range = data.ranges[job];
        // A local copy serves as the write cursors, which advance as entries are made. The layout
        // gave each job its own stretch in every group, so the jobs fill one array without locks.
        LightCullingJobSlots at = data.slots[job];
        const int32_t* visible = data.header.visible.indices + range.start;
        const int32_t* nearby = data.header.nearby.indices + range.start;
        const float* fades = data.fades + range.start;
        uint8_t mixed = 0;
        for (int32_t v = 0; v < data.visibleCounts[job]; ++v)
        {
            const int32_t k = visible[v];
            const int kind = data.kinds[k];
            const SharedLightData& light = *data.lights[k];
            if (data.eyeMasks[k] != 0)
            {
                // The storage came from an uninitialised resize, so the entry has to be
                // constructed in place before its fields are assigned.
                ActiveLight& entry = *new (&data.entries[at.onScreen[kind]++]) ActiveLight();
                FillLocalActiveLight(view, camera, data.rects + size_t(k) * size_t(data.eyeCount), data.eyeCount == 2, true, light,
                                      data.spheres[k], entry, 1.0f);
                // Only lights on some eye's screen count towards the mixed flag; the near ones and
                // those on no screen are left out.
                if (IsMixedInMode2(entry.bakingOutput))
                    mixed = 1;
            }
            else
            {
                ActiveLight& entry = *new (&data.entries[at.noEye[kind]++]) ActiveLight();
                FillLocalActiveLight(view, camera, kNoRects, false, false, light, data.spheres[k], entry, 1.0f);
            }
        }
        for (int32_t n = 0; n < data.nearCounts[job]; ++n)
        {
            const int32_t k = nearby[n];
            ActiveLight& entry = *new (&data.entries[at.nearby[data.kinds[k]]++]) ActiveLight();
            // The fades were packed in the order of the near list, so they are read by n, while
            // the other arrays are read by the light index k.
            FillLocalActiveLight(view, camera, kNoRects, false, false, *data.lights[k], data.spheres[k], entry, fades[n]);
        }
        data.mixedLocal[job] = mixed;
    }

    // Runs once after both passes and is the last user of the job data. It merges the job flags,
    // appends the local shadow records and their caster culling, drops the provider list's
    // references and frees the block.
    void LightCullingFinishJob(void* userData)
    {
        LightCullingJobData* data = static_cast<LightCullingJobData*>(userData);
        CullResults& results = *data->header.results;
        ActiveLights& active = results.activeLights;
        // Without gathered lights no job ran: only the providers' entries are laid out.
        if (data->jobCount == 0)
            LayOutActiveLights(*data);
        active.hasMixedLocal = 0;
        for (int job = 0; job < data->jobCount; ++job)
            active.hasMixedLocal |= data->mixedLocal[job];
        // Both passes work through these lists, so they can only be freed here.
        CullResults::FreeIndexList(data->header.visible);
        CullResults::FreeIndexList(data->header.nearby);
        if (data->header.updateShadowRecords && results.sceneCullingParameters.renderingPath != 0)
        {
            // The on-screen local block begins right after the directional entries, and the
            // off-screen entries behind it get no shadow record. The list already holds the
            // directional records, so firstShadowed marks where the local ones start and keeps
            // their casters from being culled twice.
            const size_t first = active.directionalCount;
            const int firstShadowed = int(results.shadowedLights.size());
            AppendShadowCastingLights(active.lights.data(), results.shadowedLights, first, first + active.GetOnScreenLocalCount());
            CullLocalShadowCasters(firstShadowed, int(results.shadowedLights.size()), results, data->sceneCullingFence);
        }
        for (const ActiveLight& entry : data->header.custom.lights)
            if (entry.light != nullptr)
                entry.light->Release();
        // Freeing the block runs no destructors, so the list, which owns memory of its own, must
        // be destroyed first.
        data->header.custom.~CustomActiveLights();
        TRELM_FREE(kMemTempJobAlloc, data);
    }

    // The first pass with the layout after start (jobs), then the second pass with the finish as
    // its completion (finish); one group less to wake workers for. Without gathered lights the
    // finish runs alone.
    void ScheduleLightCullingJobs(const JobFence& start, LightCullingJobData& data, JobFence& jobs, JobFence& finish)
    {
        // The job count stays 0 here, which tells the finish job to do the layout itself. The
        // finish gets an empty fence and so does not wait for start.
        if (data.count == 0)
        {
            jobs = JobFence();
            ScheduleJobDepends(finish, LightCullingFinishJob, &data, JobFence());
            return;
        }
        data.jobCount = ConfigureBatchRanges(data.ranges, int(data.count), kMinimumLightsPerJob);
        // The layout is the completion of the first pass and the second pass depends on the fence
        // of both. The entry positions are therefore ready before any entry is written.
        ScheduleJobForEachDepends(jobs, LightCullingJob, &data, data.jobCount, LayOutActiveLightsJob, start);
        ScheduleJobForEachDepends(finish, LightEntriesJob, &data, data.jobCount, LightCullingFinishJob, jobs);
    }
}

using namespace LightCullingDetail;

uint64_t GetLightSceneCullingMask()
{
    return kDefaultSceneCullingMask;
}

// Weighs the colour channels by how bright they look. The weights add up to 1, so a white light of
// intensity 2 gives 2 and a pure blue one only 0.22.
float LightBrightness(const SharedLightData& light)
{
    const ColorRGBAf& c = light.m_Color;
    return light.m_Intensity * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b);
}

// Looks only at the light's settings and not at where it stands; the first pass tests the
// position. One bit shared by the two culling masks is enough to pass.
bool IsLightAffectingCamera(const SharedLightData& light, uint32_t cameraCullingMask)
{
    if (GetLightBakeMode(light) == 2)
        return false;
    if ((uint32_t(light.m_CullingMask) & cameraCullingMask) == 0)
        return false;
    // Written so that a NaN intensity affects nothing.
    if (!(light.m_Intensity >= 0.001f))
        return false;
    return IsLightRangeValid(light);
}

// Returns an index into lights, or -1 when the list is empty or holds no candidate. Shadows
// multiply the score by 16, so a shadowed light of brightness 1 (score 16) beats an unshadowed one
// of brightness 10. On a tie the earlier light stays, and a NaN score never wins because the
// comparison fails.
int FindMainDirectionalLight(const SharedLightData* const* lights, size_t count)
{
    int best = -1;
    float bestScore = -kInfinity;
    for (size_t i = 0; i < count; ++i)
    {
        const SharedLightData& light = *lights[i];
        if (light.m_RenderMode == 2)
            continue;
        const float score = LightBrightness(light) * (light.m_Shadows.m_Type != 0 ? 16.0f : 1.0f);
        if (score > bestScore)
        {
            bestScore = score;
            best = int(i);
        }
    }
    return best;
}

// Fills an entry for a light that no plane test touches: it is on screen and its shadows are
// visible from the start. The entry takes its own reference, which ActiveLights::Release gives
// back.
void SetupDirectionalActiveLight(const SharedLightData& light, ActiveLight& entry)
{
    light.AddRef();
    FillCommonFields(light, entry);
    entry.shadowsVisible = 1;
    entry.onScreen = 1;
    entry.crossesNearPlane = 0;
    entry.crossesFarPlane = 0;
    // A directional light reaches everywhere, hence infinite extents and full-screen rectangles.
    // Sphere, position and range mean nothing for it and are zeroed.
    entry.bounds = AABB(Vector3f::zero, Vector3f(kInfinity, kInfinity, kInfinity));
    entry.screenRects[0] = entry.screenRects[1] = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    entry.twoEyes = 0;
    // Taken now: a directional cookie's texture may have changed since the light's last change.
    entry.cookieDescription = DescribeCookieTexture(light.m_Cookie);
    entry.boundingSphere = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    entry.position = Vector3f::zero;
    entry.range = 0.0f;
    entry.offScreen = 0;
    entry.fade = 1.0f;
}

// Puts the main light at index 0 and the others behind it in their given order: for lights A, B, C
// with B as main the entries are B, A, C. The finish job and the layout count on the directional
// entries being the first ones in the array.
void AddDirectionalActiveLights(const SharedLightData* const* lights, size_t count, ActiveLights& active)
{
    active.hasShadowedDirectional = 0;
    active.hasMixedDirectional = 0;
    const int main = FindMainDirectionalLight(lights, count);
    const auto add = [&](const SharedLightData& light) {
        ActiveLight& entry = active.lights.emplace_back();
        SetupDirectionalActiveLight(light, entry);
        if (light.m_Shadows.m_Type != 0)
            active.hasShadowedDirectional = 1;
        if (IsMixedInMode2(entry.bakingOutput))
            active.hasMixedDirectional = 1;
    };
    active.hasMainLight = main >= 0;
    if (main >= 0)
        add(*lights[main]);
    // With no main light, main is -1 and matches no index, so every light is still added.
    for (size_t i = 0; i < count; ++i)
        if (int(i) != main)
            add(*lights[i]);
    active.directionalCount = count;
}

void SetupLightCullingView(const LightCullingCameraData& camera, LightCullingView& view)
{
    // The plane passes through the camera, so the distance to it is the depth along the view. For
    // a camera at z = 5 looking along +z the offset is -5, and a point at z = 12 has depth 7.
    view.forwardPlane = Plane(camera.forward, -Dot(camera.forward, camera.position));
    view.farPlane = camera.farPlane;
    // When the shadow distance ends at or before the near plane, FillLocalActiveLight marks no
    // local light's shadows as visible.
    view.shadowsReachBeyondNear = camera.shadowDistance > camera.nearPlane ? 1 : 0;
    view.cullingMask = camera.cullingMask;
}

namespace LightCullingDetail
{
    // Corners 0 to 3 lie on the low z side and 4 to 7 on the high side, in the same x and y order.
    // kBoxFaces indexes them by this numbering, so the two must change together.
    void BoxCorners(const Vector3f& center, float h, Vector3f corner[8])
    {
        corner[0] = center + Vector3f(-h, -h, -h);
        corner[1] = center + Vector3f(h, -h, -h);
        corner[2] = center + Vector3f(h, h, -h);
        corner[3] = center + Vector3f(-h, h, -h);
        corner[4] = center + Vector3f(-h, -h, h);
        corner[5] = center + Vector3f(h, -h, h);
        corner[6] = center + Vector3f(h, h, h);
        corner[7] = center + Vector3f(-h, h, h);
    }

    // The faces are low z, high z, low x, high x, low y and high y. The first two must go on
    // naming all eight corners between them, because CalculateLightScreenRects takes its box
    // points from just those two.
    const uint8_t kBoxFaces[6][4] = { { 0, 1, 2, 3 }, { 5, 4, 7, 6 }, { 4, 0, 3, 7 }, { 1, 5, 6, 2 }, { 4, 5, 1, 0 }, { 3, 2, 6, 7 } };
}

// The caller provides room for 6 counts and 24 vertices. Each corner is written once for each of
// the three faces that share it.
void BuildBoxHull(const Vector3f& center, float halfSize, int& faceCount, uint8_t* vertexCounts, Vector3f* vertices)
{
    Vector3f corner[8];
    BoxCorners(center, halfSize, corner);
    const auto& kFaces = kBoxFaces;
    faceCount = 6;
    for (int f = 0; f < 6; ++f)
    {
        vertexCounts[f] = 4;
        for (int v = 0; v < 4; ++v)
            vertices[f * 4 + v] = corner[kFaces[f][v]];
    }
}

namespace LightCullingDetail
{
    // The normalised-device box of a hull whose points all lie in front of both clipping
    // planes (w >= 0 and z + w >= 0): clipping then keeps every face whole, so the box is that
    // of the points themselves, each projected once instead of once per face, four at a time.
    // The arithmetic is the clipped projection's, in its order, and the box is taken over the
    // points in the order the faces first name them, so the bits are those of
    // ProjectedPolygonsBounds over the faces (ties between -0 and +0 keep the first seen).
    // False when a point would be clipped; the caller then clips the faces. At most 8 points.
    bool UnclippedPointsBounds(const Vector3f* points, int count, const Matrix4x4f& worldToClip, MinMaxAABB& out)
    {
        using namespace math4;
        // One row per axis. Each group of four stores at offset 0 or 4, so the five points of a
        // pyramid fill eight places, and the loop further down reads only the first five.
        alignas(16) float ndc[3][8];
        for (int group = 0; group < count; group += 4)
        {
            alignas(16) float x[4], y[4], z[4];
            for (int i = 0; i < 4; ++i)
            {
                // A short group repeats its last point.
                const Vector3f& p = points[std::min(group + i, count - 1)];
                x[i] = p.x;
                y[i] = p.y;
                z[i] = p.z;
            }
            const float4 px = Load(x), py = Load(y), pz = Load(z);
            float4 clip[4];
            for (int row = 0; row < 4; ++row)
                clip[row] = Splat(worldToClip.Get(row, 0)) * px + Splat(worldToClip.Get(row, 1)) * py + Splat(worldToClip.Get(row, 2)) * pz +
                            Splat(worldToClip.Get(row, 3));
            // One failing point is enough to give up. A NaN coordinate fails the comparisons too,
            // so it also ends up on the clipping path.
            const float4 inFront = And(CompareGreaterEqual(clip[3], Splat(0.0f)), CompareGreaterEqual(clip[2] + clip[3], Splat(0.0f)));
            if (MoveMask(inFront) != 0xF)
                return false;
            for (int axis = 0; axis < 3; ++axis)
                Store(ndc[axis] + group, clip[axis] / clip[3]);
        }
        // Starts inside out, so the first point replaces both ends. The value so far is the first
        // argument of std::min and std::max, which is what keeps the first seen of two equal
        // values.
        Vector3f min = Vector3f::infinity, max = -Vector3f::infinity;
        for (int i = 0; i < count; ++i)
        {
            min = Vector3f(std::min(min.x, ndc[0][i]), std::min(min.y, ndc[1][i]), std::min(min.z, ndc[2][i]));
            max = Vector3f(std::max(max.x, ndc[0][i]), std::max(max.y, ndc[1][i]), std::max(max.z, ndc[2][i]));
        }
        // The box lies wholly beyond one side of the view, so it is turned inside out. The clamps
        // below leave infinity as the minimum and minus infinity as the maximum, and the caller
        // recognises that as empty.
        if (min.x > 1 || min.y > 1 || min.z > 1 || max.x < -1 || max.y < -1 || max.z < -1)
        {
            min = Vector3f::infinity;
            max = -Vector3f::infinity;
        }
        // Cuts the box to the visible part: an x span from -3 to 0.5 becomes -1 to 0.5.
        out.m_Min = Vector3f(std::max(min.x, -1.0f), std::max(min.y, -1.0f), std::max(min.z, -1.0f));
        out.m_Max = Vector3f(std::min(max.x, 1.0f), std::min(max.y, 1.0f), std::min(max.z, 1.0f));
        return true;
    }
}

// Writes one viewport rectangle per eye, in 0 to 1, from the light's box or spot pyramid. Bits are
// only added to eyeMask, so the caller has to clear it first, as LightCullingJob does.
void CalculateLightScreenRects(const LightCullingCameraData& camera, const Vector4f& sphere, const SharedLightData& light, Rectf* rects, int32_t& eyeMask)
{
    // The hull's distinct points in the order its faces first name them; the faces themselves
    // are made only when a point needs clipping.
    Vector3f points[8];
    int pointCount = 0;
    // A spot with an override sphere takes the box path as well, since its sphere no longer
    // follows from its cone.
    const bool box = light.m_UseBoundingSphereOverride || light.m_Type != kLightSpot;
    if (box)
    {
        Vector3f corner[8];
        BoxCorners(Vector3f(sphere.x, sphere.y, sphere.z), sphere.w, corner);
        // Faces 0 and 1 name every corner: 0, 1, 2, 3, then 5, 4, 7, 6.
        for (int face = 0; face < 2; ++face)
            for (int v = 0; v < 4; ++v)
                points[pointCount++] = corner[kBoxFaces[face][v]];
    }
    else
    {
        // The far face (base corners 1-4), then the apex.
        Vector3f pyramid[5];
        SpotPyramidPoints(light.m_LocalToWorld, light.m_Range, light.m_SpotCotangent, pyramid);
        for (int i = 1; i <= 4; ++i)
            points[pointCount++] = pyramid[i];
        points[pointCount++] = pyramid[0];
    }
    // Sized for the box with 6 * 4 vertices; the pyramid needs only 4 + 4 * 3 = 16. The faces do
    // not depend on the eye, so they are built at most once, and a faceCount of 0 means that this
    // has not happened yet.
    Vector3f vertices[24];
    uint8_t counts[6];
    int faceCount = 0;
    const int eyes = camera.stereo ? 2 : 1;
    for (int eye = 0; eye < eyes; ++eye)
    {
        MinMaxAABB bounds;
        const Matrix4x4f& worldToClip = camera.stereo ? camera.eyeWorldToClip[eye] : camera.worldToClip;
        if (!UnclippedPointsBounds(points, pointCount, worldToClip, bounds))
        {
            if (faceCount == 0 && box)
                BuildBoxHull(Vector3f(sphere.x, sphere.y, sphere.z), sphere.w, faceCount, counts, vertices);
            else if (faceCount == 0)
            {
                // The far face, then the four sides from the apex.
                int at = 0;
                for (int i = 0; i < 4; ++i)
                    vertices[at++] = points[i];
                counts[0] = 4;
                for (int i = 0; i < 4; ++i)
                {
                    vertices[at++] = points[4];
                    vertices[at++] = points[i];
                    vertices[at++] = points[(i + 1) % 4];
                    counts[1 + i] = 3;
                }
                faceCount = 5;
            }
            ProjectedPolygonsBounds(vertices, counts, faceCount, worldToClip, bounds);
        }
        // Negated on purpose of the comparison's result: an inside-out box fails it, and so does
        // one with a NaN bound. Such an eye gets an empty rectangle and no bit.
        if (!(bounds.m_Min.x <= bounds.m_Max.x && bounds.m_Min.y <= bounds.m_Max.y))
        {
            rects[eye] = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
            continue;
        }
        // Maps device coordinates from [-1, 1] to the viewport's [0, 1]: an x span from -0.5 to
        // 0.5 gives a start of 0.25 and a width of 0.5.
        rects[eye] = Rectf((bounds.m_Min.x + 1.0f) * 0.5f, (bounds.m_Min.y + 1.0f) * 0.5f, (bounds.m_Max.x - bounds.m_Min.x) * 0.5f,
                           (bounds.m_Max.y - bounds.m_Min.y) * 0.5f);
        eyeMask |= 1 << eye;
    }
}

// Without a shadow sphere a single plane decides, the one at the shadow distance. With a sphere
// the box must touch it.
bool IsBoundsInShadowCullingVolume(const LightCullingCameraData& camera, const AABB& bounds)
{
    if (!camera.useShadowSphere)
        return BoxPlanesVisible(bounds, &camera.shadowCullPlane, 1);
    // A box whose centre is inside the sphere overlaps it in any case, so the full overlap test is
    // needed only for the others.
    if (SqrMagnitude(bounds.m_Center - camera.shadowSphereCenter) < camera.shadowSphereRadiusSquared)
        return true;
    return BoxSphereOverlap(bounds, Sphere(camera.shadowSphereCenter, camera.shadowSphereRadius));
}

// For a caller that has no reference to hand over. The second pass calls FillLocalActiveLight
// directly, because a further reference there would never be released.
void SetupLocalActiveLight(const LightCullingView& view, const LightCullingCameraData& camera, const Rectf* rects, bool twoEyes, bool onScreen,
                           const SharedLightData& light, const Vector4f& sphere, ActiveLight& entry, float fade)
{
    light.AddRef();
    FillLocalActiveLight(view, camera, rects, twoEyes, onScreen, light, sphere, entry, fade);
}

void LightCullingDetail::FillLocalActiveLight(const LightCullingView& view, const LightCullingCameraData& camera, const Rectf* rects, bool twoEyes,
                                              bool onScreen, const SharedLightData& light, const Vector4f& sphere, ActiveLight& entry, float fade)
{
    FillCommonFields(light, entry);
    entry.onScreen = onScreen ? 1 : 0;
    entry.offScreen = onScreen ? 0 : 1;
    entry.fade = fade;
    entry.twoEyes = twoEyes ? 1 : 0;
    entry.screenRects[0] = rects[0];
    entry.screenRects[1] = twoEyes ? rects[1] : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    entry.cookieDescription = light.m_CookieDescription;
    entry.boundingSphere = sphere;
    entry.position = light.m_LocalToWorld.GetPosition();
    entry.range = light.GetRange();

    const Vector3f center(sphere.x, sphere.y, sphere.z);
    const float radius = sphere.w;
    const float depth = view.forwardPlane.GetDistanceToPoint(center);
    float nearest = depth - radius;
    if (light.m_Type == kLightSpot)
    {
        // The pyramid hugs the cone more closely than the sphere, so a spot takes its bounds and
        // plane crossings from the five points.
        Vector3f pyramid[5];
        SpotPyramidPoints(light.m_LocalToWorld, light.m_Range, light.m_SpotCotangent, pyramid);
        float minDepth = kInfinity, maxDepth = -kInfinity;
        Vector3f low = pyramid[0], high = pyramid[0];
        for (const Vector3f& p : pyramid)
        {
            const float d = view.forwardPlane.GetDistanceToPoint(p);
            minDepth = std::min(minDepth, d);
            maxDepth = std::max(maxDepth, d);
            low = Vector3f(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = Vector3f(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        }
        // The factors widen both tests a little, so a light that almost touches a plane counts as
        // crossing it: a near plane of 0.3 is tested as 0.3003 and a far plane of 1000 as 999.
        entry.crossesNearPlane = camera.nearPlane * 1.001f >= minDepth ? 1 : 0;
        entry.crossesFarPlane = view.farPlane * 0.999f <= maxDepth ? 1 : 0;
        // Pyramid and sphere each give a lower limit for the light's depth, and the larger one is
        // the closer estimate.
        nearest = std::max(minDepth, depth - radius);
        // The sphere reached into the view but the cone starts beyond the far plane. The entry
        // keeps the position the layout gave it; the cleared flag makes the shadow test below and
        // AppendShadowCastingLights pass it over.
        if (nearest > view.farPlane)
        {
            entry.onScreen = 0;
            entry.screenRects[0] = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
            if (twoEyes)
                entry.screenRects[1] = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        }
        entry.bounds = AABB((low + high) * 0.5f, (high - low) * 0.5f);
    }
    else
    {
        entry.bounds = AABB(center, Vector3f(radius, radius, radius));
        // The radius is stretched by 1.27 before both tests. At depth 12.5 with radius 10 the
        // light begins at -0.2 and counts as crossing the near plane, although the sphere itself
        // starts at 2.5.
        entry.crossesNearPlane = camera.nearPlane * 1.001f >= depth - radius * 1.27f ? 1 : 0;
        entry.crossesFarPlane = view.farPlane * 0.999f <= depth + radius * 1.27f ? 1 : 0;
    }

    // Shadows stay off unless the light is on screen, begins before the shadow distance and
    // reaches the shadow culling volume. Near lights and those on no eye's screen therefore never
    // get them.
    entry.shadowsVisible = 0;
    if (nearest < camera.shadowDistance && view.shadowsReachBeyondNear && entry.onScreen)
    {
        bool reached = IsBoundsInShadowCullingVolume(camera, entry.bounds);
        // The corners of a box around a sphere lie about 1.73 radii from its centre, so the box
        // can touch the shadow sphere where the light does not. Comparing the centre distance with
        // the sum of the radii rules that out.
        if (camera.useShadowSphere)
            reached = reached && Magnitude(center - camera.shadowSphereCenter) <= radius + camera.shadowSphereRadius;
        entry.shadowsVisible = reached ? 1 : 0;
    }
}

// Handles the entries from first up to but not including end and links both ways: the entry stores
// the index of its record and the record is given the index of the entry. Provider entries may
// have no light and are passed over.
void AppendShadowCastingLights(ActiveLight* lights, dynamic_array<ShadowedLightCullData>& shadowed, size_t first, size_t end)
{
    for (size_t i = first; i < end; ++i)
    {
        ActiveLight& entry = lights[i];
        if (entry.onScreen && entry.shadowsVisible && entry.light != nullptr && entry.light->m_Shadows.m_Type != 0)
        {
            // Read before the append, so it is the new record's own index: with 3 records in the
            // list it is 3.
            entry.shadowCasterIndex = int32_t(shadowed.size());
            AppendShadowedLight(shadowed, int32_t(i));
        }
        else
            entry.shadowCasterIndex = -1;
    }
}

// Gives back the one reference each entry holds. The list is emptied afterwards, so a second call
// releases nothing; the counts and flags stay as they were.
void ActiveLights::Release()
{
    for (const ActiveLight& entry : lights)
        if (entry.light != nullptr)
            entry.light->Release();
    lights.clear_dealloc();
}

// Drops the current entries first, so source must be a different object. The copied entries point
// at the same light records, and each takes a reference of its own to match the later Release.
void ActiveLights::CopyFrom(const ActiveLights& source)
{
    Release();
    lights.insert(lights.end(), source.lights.begin(), source.lights.end());
    for (const ActiveLight& entry : lights)
        if (entry.light != nullptr)
            entry.light->AddRef();
    hasMainLight = source.hasMainLight;
    directionalCount = source.directionalCount;
    std::copy_n(source.onScreenCounts, kActiveLocalKindCount, onScreenCounts);
    std::copy_n(source.offScreenCounts, kActiveLocalKindCount, offScreenCounts);
    hasShadowedDirectional = source.hasShadowedDirectional;
    hasMixedDirectional = source.hasMixedDirectional;
    hasMixedLocal = source.hasMixedLocal;
}

// Collects the candidates in two parallel arrays, so the index found among the records also names
// the component. The choice is FindMainDirectionalLight's, so shadows weigh in and a dimmer light
// with shadows can win. Returns null without a light manager or a candidate.
Light* FindBrightestDirectionalLight(bool relevantOnly, uint64_t sceneMask)
{
    LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return nullptr;
    dynamic_array<Light*> components(kMemTempAlloc);
    dynamic_array<const SharedLightData*> records(kMemTempAlloc);
    manager->ForEachLight([&](LightListEntry& entry) {
        Light* component = dynamic_cast<Light*>(&entry);
        if (component == nullptr || (GetLightSceneCullingMask() & sceneMask) == 0)
            return;
        const SharedLightData& light = component->GetLightData();
        // The full camera mask lets through every light whose own mask has any bit set, so
        // relevance here depends on the light's other settings.
        if (light.m_Type != kLightDirectional || (relevantOnly && !IsLightAffectingCamera(light, ~0u)))
            return;
        components.push_back(component);
        records.push_back(&light);
    });
    const int main = FindMainDirectionalLight(records.data(), records.size());
    return main >= 0 ? components[size_t(main)] : nullptr;
}

// Copies the camera's values but keeps a pointer to parameters. The first pass reads the culling
// planes through it on the workers, so parameters must stay alive and unchanged until the light
// culling fences are synced.
void FillLightCullingCameraData(const SceneCullingParameters& parameters, LightCullingCameraData& camera)
{
    const CameraCullingProperties& view = parameters.camera;
    camera.worldToClip = view.worldToClip;
    camera.eyeWorldToClip[0] = view.stereoWorldToClip[0];
    camera.eyeWorldToClip[1] = view.stereoWorldToClip[1];
    camera.cullingMask = parameters.cullingMask;
    camera.position = parameters.position;
    camera.forward = view.viewDirection;
    camera.stereo = parameters.isStereo;
    // The far plane of the shadow planes lies at the shadow distance.
    camera.shadowCullPlane = view.shadowCullPlanes[5];
    // This and fullViewport are switched off here, so a caller who wants either has to set it
    // after this call.
    camera.useShadowSphere = 0;
    camera.nearPlane = view.nearClip;
    camera.farPlane = view.farClip;
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Shadows never reach past the far plane: a far plane of 1000 and a quality distance of 150
    // give 150. Without quality settings the far plane alone is the limit.
    camera.shadowDistance = quality != nullptr ? std::min(view.farClip, quality->GetShadowDistance()) : view.farClip;
    camera.fullViewport = 0;
    camera.parameters = &parameters;
}

void ScheduleLightCulling(CullResults& results, const JobFence& start)
{
    // A second cull into the same results starts from nothing.
    SyncFence(results.lightCullingFinishFence);
    SyncFence(results.lightCullingJobsFence);
    ActiveLights& active = results.activeLights;
    // The references must go back before the assignment below resets the object, which would
    // otherwise lose track of them.
    active.Release();
    active = ActiveLights();
    results.ReleaseShadowedLights();
    results.visibleLightRemap.clear();
    results.lightShadowBytes.clear();
    const auto providers = GlobalCallbacks::Get().CustomLights();
    const bool hasProviders = providers.GetCount() != 0;
    LightManager* manager = GetLightManagerPtr();
    const size_t lightCount = manager != nullptr ? manager->GetLightCount() : 0;
    const LightCullingCameraData* camera = results.lightCullingCamera;
    // Nothing is scheduled on this path. The results were already emptied above, so they hold no
    // light of an earlier cull.
    if ((lightCount == 0 && !hasProviders) || camera == nullptr)
    {
        active.hasMainLight = false;
        active.hasShadowedDirectional = 0;
        return;
    }
    // Providers read the per-type renderer lists.
    if (hasProviders)
        SyncFence(results.rendererGroupingFence);

    const int eyeCount = camera->stereo ? 2 : 1;
    LightCullingJobData* data = nullptr;
    BatchAllocator batch;
    // The first request is the struct itself, and the others name the pointer members inside it
    // that are to receive the arrays. lightCount is the upper limit, as the walk has not yet shown
    // how many lights affect the camera; for 100 lights and two eyes there is room for 200
    // rectangles.
    batch.Add(reinterpret_cast<void**>(&data), -1, sizeof(LightCullingJobData), 1, alignof(LightCullingJobData));
    batch.Add(offsetof(LightCullingJobData, lights), 0, sizeof(const SharedLightData*), lightCount, alignof(const SharedLightData*));
    batch.Add(offsetof(LightCullingJobData, spheres), 0, sizeof(Vector4f), lightCount, 16);
    batch.Add(offsetof(LightCullingJobData, kinds), 0, sizeof(uint8_t), lightCount, 16);
    batch.Add(offsetof(LightCullingJobData, rects), 0, sizeof(Rectf), lightCount * size_t(eyeCount), 16);
    batch.Add(offsetof(LightCullingJobData, fades), 0, sizeof(float), lightCount, 16);
    batch.Add(offsetof(LightCullingJobData, eyeMasks), 0, sizeof(int32_t), lightCount, 16);
    // The array pointers are written by the commit: construct the rest around them.
    if (batch.Commit(kMemTempJobAlloc) == nullptr)
    {
        TRELM_ERROR("Light culling could not allocate its job data for %zu lights; no light is culled this frame", lightCount);
        active.hasMainLight = false;
        active.hasShadowedDirectional = 0;
        return;
    }
    new (&data->header) LightCullingJobHeader();
    data->camera = camera;
    data->eyeCount = eyeCount;
    data->jobCount = 0;
    data->header.results = &results;
    data->header.updateShadowRecords = results.sceneCullingParameters.updateShadowRecords;

    dynamic_array<const SharedLightData*> directional(kMemTempAlloc);
    dynamic_array<uint8_t>& shadowBytes = results.lightShadowBytes;
    // Given its full size first, because the walk writes by index; it is cut to the gathered
    // lights afterwards.
    shadowBytes.resize_initialized(lightCount, 0);
    dynamic_array<int32_t> unsupported(kMemTempAlloc);
    const size_t count = manager != nullptr ? GatherCameraLights(*manager, directional, *data, shadowBytes.data(), lightCount, unsupported) : 0;
    data->count = count;
    shadowBytes.resize_uninitialized(count);
    for (const int32_t instanceID : unsupported)
        TRELM_ERROR_OBJECT(instanceID, "Unsupported light type");

    const size_t gathered = directional.size() + count;
    active.lights.reserve(gathered);
    results.shadowedLights.reserve(gathered);
    results.visibleLightRemap.resize_uninitialized(gathered);
    for (size_t i = 0; i < gathered; ++i)
        results.visibleLightRemap[i] = int32_t(i);

    AddDirectionalActiveLights(directional.data(), directional.size(), active);
    if (data->header.updateShadowRecords)
        AppendShadowCastingLights(active.lights.data(), results.shadowedLights, 0, active.directionalCount);
    // Both lists get one place per gathered light, so every job can write from its own range start
    // even if all its lights land in the same list.
    CullResults::InitIndexList(data->header.visible, int32_t(count));
    CullResults::InitIndexList(data->header.nearby, int32_t(count));
    SetupLightCullingView(*camera, data->header.view);
    InvokeCustomLightProviders(data->header, results, data->header.custom);
    if (IEnlighten* gi = GetIEnlighten())
    {
        // This has to happen before the jobs are scheduled, since the first pass clears the
        // pointers of the lights it drops. The list therefore holds all gathered lights, also
        // those that culling will drop.
        dynamic_array<const SharedLightData*> culled(kMemTempAlloc);
        culled.reserve(directional.size() + count);
        culled.insert(culled.end(), directional.begin(), directional.end());
        culled.insert(culled.end(), data->lights, data->lights + count);
        gi->AddFrameLights(culled.data(), culled.size());
    }

    // Room for every light that may cast shadows: the finish job appends the local ones while
    // the directional ones' caster jobs hold on to their entries.
    results.shadowedLights.reserve(active.lights.size() + count + data->header.custom.lights.size());
    data->sceneCullingFence = results.sceneCullingFence;
    // Comes before the local jobs are scheduled, because the finish job appends to this same list.
    // At this point its size is exactly the number of directional records.
    CullDirectionalShadowCasters(int(results.shadowedLights.size()), results);
    // From here on the block belongs to the jobs. The finish may already have freed it when this
    // returns, so data must not be touched afterwards.
    ScheduleLightCullingJobs(start, *data, results.lightCullingJobsFence, results.lightCullingFinishFence);
}
