#pragma once
// ReflectionProbes: the one manager of reflection probes and the native side of the built-in
// runtime reflection system. It keeps the list of enabled probes, the per-probe data records and
// world boxes that culling and per-object blending read (under its mutex), the default
// reflection used where no probe applies, the queues of refresh steps (full refreshes at once,
// one time-sliced step a frame), the pool of scratch render targets and the hidden capture
// camera. Main thread; culling jobs read the boxes and records under the mutex.
//
//   Records ............. ReflectionProbeData, DefaultReflectionProbeData, ReflectionProbeUpdate
//   Probe list .......... AddProbe, RemoveProbe, SetDefaultReflection, UpdateProbeData
//   Refreshes ........... ScheduleUpdate, RenderProbe, BuiltinUpdate, ProcessUpdates
//   Render targets ...... AcquireRenderResources, ReleaseUnusedRenderResources
//   Module .............. StaticInitialize, StaticCleanup

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class ReflectionProbe;
class RenderTexture;
class Texture;
class TrelmScene;
struct ReflectionProbeRenderData;

// One cube probe's entry, at the probe's data index.
struct ReflectionProbeData
{
    // The graphics texture of what the probe shows (the black cube's when it shows nothing).
    uint32_t textureID = 0;
    Vector4f hdrDecodeValues = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    Vector3f boxOffset = Vector3f(0.0f, 0.0f, 0.0f);
    float blendDistance = 0.0f;
    // The probe transform's local-to-world matrix without scale.
    Matrix4x4f probeMatrix = Matrix4x4f::identity;
    int32_t importance = 0;
    // 0 when the probe shows nothing.
    int32_t textureInstanceID = 0;
    bool boxProjection = false;
    bool isAnchor = false;
    int32_t probeInstanceID = 0;
    // The probe's scene's mask (every probe is in the default scene's here).
    uint64_t sceneCullingMask = ~uint64_t(0);
    uint32_t cullingMask = 0;
};

// The default reflection: an infinite box, the default texture (or the black cube) and its
// decode values; the rest zero.
struct DefaultReflectionProbeData
{
    AABB bounds;
    ReflectionProbeData data;
};

struct ReflectionProbeUpdate
{
    static constexpr int32_t kRenderFaces = 0;
    static constexpr int32_t kConvolve = 1;
    static constexpr int32_t kFinish = 2;
    static constexpr int32_t kFullRefresh = 3;

    ReflectionProbe* probe;
    // Bit i: cube face i; 63 all six.
    int32_t faceMask;
    int32_t kind;
};

class ReflectionProbes
{
public:
    ReflectionProbes();
    ~ReflectionProbes();
    ReflectionProbes(const ReflectionProbes&) = delete;
    ReflectionProbes& operator=(const ReflectionProbes&) = delete;

    // From the render settings' class start-up and clean-up.
    static void StaticInitialize();
    static void StaticCleanup();

    // --- Probe list ---------------------------------------------------------------------------
    // Each tells the script layer ("CallReflectionProbeEvent": 0 added, 1 removed); the script
    // call may destroy the probe.
    void AddProbe(int32_t probeID);
    void RemoveProbe(int32_t probeID);
    bool IsRegistered(const ReflectionProbe* probe) const;
    const dynamic_array<ReflectionProbe*>& GetProbes() const { return m_Probes; }

    // Stores the default reflection, rebuilds the data and tells the script layer.
    void SetDefaultReflection(int32_t textureID, float intensity);
    int32_t GetDefaultReflectionTexture() const { return m_DefaultReflectionTexture; }
    float GetDefaultReflectionIntensity() const { return m_DefaultReflectionIntensity; }
    Vector4f GetDefaultTextureHDRDecodeValues(const Texture* texture) const;

    // --- Data (boxes and records under the mutex) ----------------------------------------------
    void UpdateProbeData();
    void FillProbeData(ReflectionProbe& probe, int64_t index);
    // Cube probes only: the texture's graphics ID (the black cube's for none) and decode values.
    void UpdateProbeTextureEntry(ReflectionProbe& probe, Texture* texture);
    Mutex& GetMutex() const { return m_Mutex; }
    const dynamic_array<AABB>& GetProbeBoxes() const { return m_ProbeBoxes; }
    const dynamic_array<ReflectionProbeData>& GetProbeData() const { return m_ProbeData; }
    const DefaultReflectionProbeData* GetDefaultData() const { return m_DefaultData; }

    // --- Refreshes ----------------------------------------------------------------------------
    void ScheduleUpdate(int32_t kind, ReflectionProbe& probe, int32_t faceMask);
    // Requests a refresh; the frame count it was requested at (the stored one while a refresh
    // is pending and force is off).
    int32_t RenderProbe(ReflectionProbe& probe, int32_t timeSlicingMode, int32_t targetTextureID, bool force);
    // The frame's tick: every-frame probes requested again, the data rebuilt, queued steps run.
    // True when a time-sliced finish step ran.
    bool BuiltinUpdate();
    bool ProcessUpdates();
    void ExecuteUpdate(const ReflectionProbeUpdate& update);
    void CommitRenderedCubemap(ReflectionProbe& probe, ReflectionProbeRenderData& resources);
    bool IsReady() const { return m_Ready; }
    const dynamic_array<ReflectionProbeUpdate>& GetImmediateUpdates() const { return m_ImmediateUpdates; }
    const dynamic_array<ReflectionProbeUpdate>& GetTimeSlicedUpdates() const { return m_TimeSlicedUpdates; }
    int32_t GetRealtimeProbesSetting() const { return m_RealtimeProbesSetting; }

    // --- Render targets -------------------------------------------------------------------------
    // A free pooled record of the probe's key, else a new one with two fresh targets.
    ReflectionProbeRenderData* AcquireRenderResources(ReflectionProbe& probe);
    static Hash128 ComputeRenderResourcesKey(const ReflectionProbe& probe);
    // Removes the free records, destroying their targets when asked and owned.
    void ReleaseUnusedRenderResources(bool destroyTextures);
    const dynamic_array<ReflectionProbeRenderData*>& GetRenderResources() const { return m_RenderResources; }

    // The hidden "Reflection Probes Camera", made on first use.
    Camera& GetCamera();

    // Whether the device can render into and sample explicit mip levels of cube targets.
    static bool SupportsProbeTextureMips();

private:
    void RenderProbeFaces(ReflectionProbe& probe, int32_t faceMask);
    void ConvolveProbeFaces(ReflectionProbe& probe, int32_t faceMask);
    void FinishProbe(ReflectionProbe& probe);
    ReflectionProbeRenderData& ResourcesOf(ReflectionProbe& probe);
    void FillDefaultData();
    static void OnActiveSceneChanged(TrelmScene* previous, TrelmScene* next);

    int32_t m_DefaultReflectionTexture = 0;
    float m_DefaultReflectionIntensity = 1.0f;
    int32_t m_CaptureCamera = 0;
    dynamic_array<ReflectionProbe*> m_Probes;
    int32_t m_RealtimeProbesSetting = -1;
    bool m_Ready = true;
    dynamic_array<ReflectionProbeRenderData*> m_RenderResources;
    dynamic_array<ReflectionProbeUpdate> m_ImmediateUpdates;
    // Front first; a handful of steps, so removal from the front is a short move.
    dynamic_array<ReflectionProbeUpdate> m_TimeSlicedUpdates;
    dynamic_array<AABB> m_ProbeBoxes;
    dynamic_array<ReflectionProbeData> m_ProbeData;
    DefaultReflectionProbeData m_DefaultData[2];
    mutable Mutex m_Mutex;
};

// Null before StaticInitialize and after StaticCleanup.
ReflectionProbes* GetBuiltinRuntimeReflectionSystem();
ReflectionProbes* GetReflectionProbes();
// The frame's tick through the script layer's current reflection system; after the cameras.
bool TickRealtimeReflectionProbes();
