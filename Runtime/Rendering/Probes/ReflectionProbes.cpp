/*
 * Keeps the list of registered reflection probes, the parallel arrays of boxes and data built from
 * it, and the queues of pending refreshes. RenderProbe turns a request into queue entries;
 * BuiltinUpdate requests the every-frame probes, rebuilds the arrays and has ProcessUpdates run
 * the entries. ExecuteUpdate then renders faces, convolves and finishes, working in a pooled
 * ReflectionProbeRenderData record whose result is committed to the probe's target or realtime
 * texture. The queues hold raw probe pointers, so a probe must go through RemoveProbe before it is
 * freed. Data indices last only until the next UpdateProbeData.
 */
#include "Runtime/Rendering/Probes/ReflectionProbes.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Probes/CubemapFiltering.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Probes/ReflectionProbe.h"
#include "Runtime/Rendering/Probes/ReflectionProbeAnchorManager.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Rendering/Environment/RenderSettingsHooks.h"
#include "Runtime/Rendering/Probes/ScriptableRuntimeReflectionSystemSettings.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cstring>
#include <limits>

#define TRELM_LOG_SOURCE "./Runtime/Camera/ReflectionProbes"

namespace ReflectionProbesDetail
{
    // Null before StaticInitialize and after StaticCleanup, so callers of the getters have to
    // expect null.
    ReflectionProbes* s_Instance = nullptr;
    const ProfilerMarker s_UpdateMarker(0, "ReflectionProbes.Update");

    // One bit for each cube face, 1 << 0 to 1 << 5, adding up to 63.
    constexpr int32_t kAllFaces = 63;
    constexpr uint32_t kHideAndDontSave = 61;
    constexpr int kCameraTypeReflection = 16;
    // Passed to the script method as its event argument, so changing these values changes what
    // scripts receive.
    constexpr int32_t kProbeAdded = 0;
    constexpr int32_t kProbeRemoved = 1;

    ReflectionProbe* FindProbe(int32_t id)
    {
        // The cast also turns away an ID that belongs to another kind of object.
        return dynamic_cast<ReflectionProbe*>(Object::IDToPointer(id));
    }

    // A missing or placeholder slot (the script API is not loaded) is skipped.
    ScriptingMethodPtr ScriptMethod(size_t slot)
    {
        ScriptingMethodPtr method = GetCoreScriptingClasses().GetMethod(slot);
        return method != nullptr && !Scripting::IsPlaceholderMethod(method) ? method : nullptr;
    }

    void SendProbeEvent(ReflectionProbe& probe, int32_t event)
    {
        ScriptingMethodPtr method = ScriptMethod(CoreScriptingClassSlot::kReflectionProbe_CallReflectionProbeEvent);
        if (method == nullptr)
            return;
        // The arguments must be added in the order of the script method's parameters: the probe,
        // then the event.
        ScriptingInvocation invocation(method);
        invocation.AddObject(Scripting::ScriptingWrapperFor(&probe));
        invocation.AddInt(event);
        invocation.Invoke();
    }

    void SendDefaultReflection(int32_t textureID)
    {
        ScriptingMethodPtr method = ScriptMethod(CoreScriptingClassSlot::kReflectionProbe_CallSetDefaultReflection);
        if (method == nullptr)
            return;
        ScriptingInvocation invocation(method);
        invocation.AddObject(Scripting::ScriptingWrapperFor(Object::IDToPointer(textureID)));
        invocation.Invoke();
    }

    uint32_t TextureIDOf(Texture* texture)
    {
        // A texture without a device ID counts as missing too; both cases fall back to the black
        // cube, so an entry does not carry ID 0 from here.
        if (texture != nullptr && texture->GetTextureID() != 0)
            return texture->GetTextureID();
        return GetBlackCubeTextureID();
    }

    Texture* FindTexture(int32_t id)
    {
        return id != 0 ? dynamic_cast<Texture*>(Object::IDToPointer(id)) : nullptr;
    }

    // Without a global illumination module there is no realtime GI to wait for.
    bool AreAllGISystemsReady()
    {
        IEnlighten* gi = GetIEnlighten();
        return gi == nullptr || gi->AreAllSystemsReady();
    }

    void SetDefaultReflectionFromSettings(const PPtr<Cubemap>& texture, float intensity)
    {
        // The hook can be called when there is no instance; the setting is then dropped.
        if (s_Instance != nullptr)
            s_Instance->SetDefaultReflection(texture.GetInstanceID(), intensity);
    }

    void InstallRenderSettingsHook(bool install)
    {
        // Reads the current hooks, changes one and writes them all back, so hooks installed by
        // others survive.
        RenderSettingsHooks hooks = GetRenderSettingsHooks();
        hooks.setDefaultReflection = install ? &SetDefaultReflectionFromSettings : nullptr;
        SetRenderSettingsHooks(hooks);
    }

    void Erase(dynamic_array<ReflectionProbeUpdate>& updates, const ReflectionProbe* probe)
    {
        // Removes every entry of the probe, not just the first: a refresh sliced by faces queues
        // eight.
        updates.erase(std::remove_if(updates.begin(), updates.end(), [probe](const ReflectionProbeUpdate& u) { return u.probe == probe; }), updates.end());
    }
}


ReflectionProbes* GetBuiltinRuntimeReflectionSystem()
{
    return ReflectionProbesDetail::s_Instance;
}

ReflectionProbes* GetReflectionProbes()
{
    return ReflectionProbesDetail::s_Instance;
}

bool TickRealtimeReflectionProbes()
{
    // Goes through the scriptable system's settings instead of calling BuiltinUpdate directly.
    return ScriptableRuntimeReflectionSystemSettings::TickRealtimeProbes(ScriptableRuntimeReflectionSystemSettings::GetInstance());
}

ReflectionProbes::ReflectionProbes()
    : m_Probes(kMemRenderer)
    , m_RenderResources(kMemRenderer)
    , m_ImmediateUpdates(kMemRenderer)
    , m_TimeSlicedUpdates(kMemRenderer)
    , m_ProbeBoxes(kMemRenderer)
    , m_ProbeData(kMemRenderer)
{
    // Gives the default entries contents before the first UpdateProbeData.
    FillDefaultData();
}

ReflectionProbes::~ReflectionProbes()
{
    // The textures of records still in use go with their probes' clean-up.
    for (ReflectionProbeRenderData* record : m_RenderResources)
        TRELM_DELETE(record, kMemRenderer);
}

void ReflectionProbes::StaticInitialize()
{
    // A repeated call keeps the existing instance and registers nothing twice.
    if (ReflectionProbesDetail::s_Instance != nullptr)
        return;
    // The instance has to exist before the hook is installed, since the hook forwards to it.
    ReflectionProbesDetail::s_Instance = TRELM_NEW(ReflectionProbes, kMemRenderer)();
    ScriptableRuntimeReflectionSystemSettings::RegisterCallbacks();
    ReflectionProbesDetail::InstallRenderSettingsHook(true);
    if (!GlobalCallbacks::Get().ActiveSceneChanged().IsRegistered(&OnActiveSceneChanged))
        GlobalCallbacks::Get().ActiveSceneChanged().Register(&OnActiveSceneChanged);
}

void ReflectionProbes::StaticCleanup()
{
    TRELM_DELETE(ReflectionProbesDetail::s_Instance, kMemRenderer);
    // Cleared before the hook and the scene callback are removed, so either one firing in between
    // finds null and does nothing.
    ReflectionProbesDetail::s_Instance = nullptr;
    ScriptableRuntimeReflectionSystemSettings::UnregisterCallbacks();
    ReflectionProbesDetail::InstallRenderSettingsHook(false);
    GlobalCallbacks::Get().ActiveSceneChanged().Unregister(&OnActiveSceneChanged);
}

void ReflectionProbes::OnActiveSceneChanged(TrelmScene*, TrelmScene*)
{
    // A scene change is the moment when pooled records no probe uses are dropped together with
    // their textures.
    if (ReflectionProbesDetail::s_Instance != nullptr)
        ReflectionProbesDetail::s_Instance->ReleaseUnusedRenderResources(true);
}

// --- Probe list ---------------------------------------------------------------------------------

bool ReflectionProbes::IsRegistered(const ReflectionProbe* probe) const
{
    // Compares addresses without reading the probe, which lets ExecuteUpdate ask about a pointer
    // whose probe may be gone.
    return std::find(m_Probes.begin(), m_Probes.end(), probe) != m_Probes.end();
}

void ReflectionProbes::AddProbe(int32_t probeID)
{
    ReflectionProbe* probe = ReflectionProbesDetail::FindProbe(probeID);
    // An ID that does not resolve to a probe and a second registration are both ignored, so a
    // probe is listed and announced once.
    if (probe == nullptr || IsRegistered(probe))
        return;
    // Listed before the event goes out, so a script handler already finds it registered. Its data
    // entry follows with the next UpdateProbeData.
    m_Probes.push_back(probe);
    ReflectionProbesDetail::SendProbeEvent(*probe, ReflectionProbesDetail::kProbeAdded);
}

void ReflectionProbes::RemoveProbe(int32_t probeID)
{
    // A probe being destroyed has left the registry already: it is found in the list by its ID
    // (every listed probe is alive here), and only a registered one has a script side to tell.
    auto it = std::find_if(m_Probes.begin(), m_Probes.end(), [&](ReflectionProbe* p) { return p->GetInstanceID() == probeID; });
    if (it == m_Probes.end())
        return;
    ReflectionProbe* probe = *it;
    // True only if the ID still leads to this same object; a probe in the middle of destruction no
    // longer resolves.
    const bool registered = ReflectionProbesDetail::FindProbe(probeID) == probe;
    if (registered)
        ReflectionProbesDetail::SendProbeEvent(*probe, ReflectionProbesDetail::kProbeRemoved);
    // The event may have destroyed the probe: from here on it is compared, not read, until it
    // is known to be alive.
    const bool alive = !registered || ReflectionProbesDetail::FindProbe(probeID) == probe;
    // The event may have changed the list, which makes the earlier iterator unusable, or may
    // already have removed the probe.
    it = std::find(m_Probes.begin(), m_Probes.end(), probe);
    if (it == m_Probes.end())
        return;
    *it = m_Probes.back();
    // The last probe has moved into the gap, so the list order changes and the old data indices no
    // longer fit until the rebuild below.
    m_Probes.pop_back();
    // Entries left in a queue would point at a probe that may be freed next.
    ReflectionProbesDetail::Erase(m_ImmediateUpdates, probe);
    ReflectionProbesDetail::Erase(m_TimeSlicedUpdates, probe);
    if (alive)
    {
        probe->SetDataIndex(-1);
        // Returns the record to the pool with its textures intact, so AcquireRenderResources can
        // hand it to another probe with the same key.
        if (ReflectionProbeRenderData* resources = probe->GetRenderResources(); resources != nullptr && !resources->free)
            resources->free = true;
        probe->SetRenderResources(nullptr);
    }
    // Its record names its texture, which goes with it: culls before the next tick must not
    // find it.
    UpdateProbeData();
}

void ReflectionProbes::SetDefaultReflection(int32_t textureID, float intensity)
{
    // Both members are set before the rebuild, because FillDefaultData reads them. Scripts hear of
    // the change last, when the data already matches.
    m_DefaultReflectionTexture = textureID;
    m_DefaultReflectionIntensity = intensity;
    UpdateProbeData();
    ReflectionProbesDetail::SendDefaultReflection(textureID);
}

Vector4f ReflectionProbes::GetDefaultTextureHDRDecodeValues(const Texture* texture) const
{
    return ComputeProbeHDRDecodeValues(texture, m_DefaultReflectionIntensity);
}

// --- Data -----------------------------------------------------------------------------------------

void ReflectionProbes::FillDefaultData()
{
    bool black = false;
    PPtr<Texture> reference;
    reference.SetInstanceID(m_DefaultReflectionTexture);
    Texture* texture = GetProbeTextureOrBlackCube(reference, black);
    DefaultReflectionProbeData entry;
    const float infinity = std::numeric_limits<float>::infinity();
    // Infinite extents, so the default entry covers every position.
    entry.bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(infinity, infinity, infinity));
    entry.data = ReflectionProbeData();
    std::memset(static_cast<void*>(&entry.data.probeMatrix), 0, sizeof(entry.data.probeMatrix));
    entry.data.sceneCullingMask = 0;
    entry.data.textureID = ReflectionProbesDetail::TextureIDOf(texture);
    // With black set, the decode values are computed for no texture instead of for the one
    // returned above.
    entry.data.hdrDecodeValues = GetDefaultTextureHDRDecodeValues(black ? nullptr : texture);
    m_DefaultData[0] = entry;
    m_DefaultData[1] = entry;
}

void ReflectionProbes::UpdateProbeData()
{
    // Held until the return, so another thread that takes m_Mutex sees the arrays before or after
    // a rebuild, not half filled.
    Mutex::AutoLock lock(m_Mutex);
    m_ProbeBoxes.clear();
    m_ProbeData.clear();
    m_ProbeBoxes.reserve(m_Probes.size());
    m_ProbeData.reserve(m_Probes.size());
    FillDefaultData();
    for (ReflectionProbe* probe : m_Probes)
    {
        // Probes that are not cubes get no entry, so data indices differ from list positions:
        // cube, 2D, cube gives 0, -1, 1.
        if (probe->GetProbeType() != ReflectionProbe::kTypeCube)
        {
            probe->SetDataIndex(-1);
            continue;
        }
        const int64_t index = int64_t(m_ProbeData.size());
        // Boxes and data grow together and share one index. The blank entries must exist first,
        // because FillProbeData writes in place and returns early for an index past the end.
        m_ProbeBoxes.push_back(AABB());
        m_ProbeData.push_back(ReflectionProbeData());
        FillProbeData(*probe, index);
    }
}

void ReflectionProbes::FillProbeData(ReflectionProbe& probe, int64_t index)
{
    // Stored even when it is out of range: FinishProbe passes the probe's own index, which is -1
    // for a probe without an entry.
    probe.SetDataIndex(index);
    if (index < 0 || size_t(index) >= m_ProbeData.size())
        return;
    m_ProbeBoxes[size_t(index)] = probe.GetWorldAABB();
    ReflectionProbeData& data = m_ProbeData[size_t(index)];
    Texture* texture = probe.GetTexturePtr();
    // A null texture is allowed here: the entry gets the black cube's ID, decode values computed
    // for null and instance ID 0.
    data.textureID = ReflectionProbesDetail::TextureIDOf(texture);
    data.hdrDecodeValues = ComputeProbeHDRDecodeValues(texture, probe.GetIntensityMultiplier());
    data.boxOffset = probe.GetBoxOffset();
    data.blendDistance = probe.GetBlendDistance();
    data.probeMatrix = Matrix4x4f::identity;
    // A probe without a game object keeps the identity matrix and cannot be an anchor.
    Transform* transform = probe.GetGameObjectPtr() != nullptr ? probe.GetGameObject().GetTransformPtr() : nullptr;
    // Without scale, in keeping with the world box, which ignores the transform's scale as well.
    if (transform != nullptr)
        transform->GetLocalToWorldMatrixNoScale(data.probeMatrix);
    data.importance = probe.GetImportance();
    data.textureInstanceID = texture != nullptr ? texture->GetInstanceID() : 0;
    data.boxProjection = probe.GetBoxProjection();
    const ReflectionProbeAnchorManager* anchors = GetReflectionProbeAnchorManagerPtr();
    data.isAnchor = transform != nullptr && anchors != nullptr && anchors->IsAnchor(transform->GetInstanceID());
    data.probeInstanceID = probe.GetInstanceID();
    // Scenes carry no culling masks of their own here: every probe is in the default scene.
    data.sceneCullingMask = ~uint64_t(0);
    data.cullingMask = probe.GetCullingMask();
}

// Replaces only the texture and its decode values in an existing entry; box, matrix and the rest
// stay as the last rebuild left them. A null texture turns the entry black.
void ReflectionProbes::UpdateProbeTextureEntry(ReflectionProbe& probe, Texture* texture)
{
    if (probe.GetProbeType() != ReflectionProbe::kTypeCube)
        return;
    const int64_t index = probe.GetDataIndex();
    if (index < 0 || size_t(index) >= m_ProbeData.size())
        return;
    ReflectionProbeData& data = m_ProbeData[size_t(index)];
    data.textureID = ReflectionProbesDetail::TextureIDOf(texture);
    data.hdrDecodeValues = ComputeProbeHDRDecodeValues(texture, probe.GetIntensityMultiplier());
}

// --- Refreshes --------------------------------------------------------------------------------------

void ReflectionProbes::ScheduleUpdate(int32_t kind, ReflectionProbe& probe, int32_t faceMask)
{
    if (!IsRegistered(&probe))
        return;
    // m_Ready is false while ProcessUpdates runs, so a refresh requested by a script during a
    // capture ends here instead of changing the queues being worked through.
    if (!m_Ready)
    {
        TRELM_WARNING_OBJECT(probe.GetInstanceID(), "Reflection Probe '%s' cannot schedule a refresh at this point. Recursive rendering has been detected.",
                             probe.GetName());
        return;
    }
    const ReflectionProbeUpdate update{ &probe, faceMask, kind };
    if (kind == ReflectionProbeUpdate::kFullRefresh)
    {
        // A probe waits at most once for a full refresh; a second request adds nothing, as the
        // queued one still has to run.
        const bool queued = std::any_of(m_ImmediateUpdates.begin(), m_ImmediateUpdates.end(), [&](const ReflectionProbeUpdate& u) {
            return u.probe == &probe && u.kind == ReflectionProbeUpdate::kFullRefresh;
        });
        if (!queued)
        {
            m_ImmediateUpdates.push_back(update);
            probe.SetRefreshPending(true);
        }
        return;
    }
    // Sliced steps are queued without a duplicate test, since one refresh needs several of them.
    // RenderProbe turns repeats away while a refresh is pending, unless forced.
    m_TimeSlicedUpdates.push_back(update);
}

int32_t ReflectionProbes::RenderProbe(ReflectionProbe& probe, int32_t timeSlicingMode, int32_t targetTextureID, bool force)
{
    if (!IsRegistered(&probe))
        TRELM_WARNING_OBJECT(probe.GetInstanceID(), "Attempting to update a disabled Reflection Probe. Action will be ignored.");
    // Returns the ID of the refresh under way. BuiltinUpdate asks again every tick for every-frame
    // probes, and without this a sliced refresh would keep starting over.
    if (probe.IsRefreshPending() && !force)
        return probe.GetRenderID();
    probe.SetRefreshPending(false);
    // Gives back a record left from an earlier refresh. The new one may have another target and so
    // another key, and must acquire its own record.
    if (ReflectionProbeRenderData* resources = probe.GetRenderResources(); resources != nullptr && !resources->free)
        resources->free = true;
    probe.SetRenderResources(nullptr);
    // Set before any step runs: both the record's key and the final commit look at the target. ID
    // 0 means none.
    probe.SetTargetTexture(targetTextureID);
    switch (timeSlicingMode)
    {
        case ReflectionProbe::kSliceNone:
            ScheduleUpdate(ReflectionProbeUpdate::kFullRefresh, probe, ReflectionProbesDetail::kAllFaces);
            break;
        case ReflectionProbe::kSliceIndividualFaces:
            // Masks 1, 2, 4, 8, 16 and 32, one face a step. With convolution and finish that makes
            // eight steps, and at one sliced step per tick at least eight ticks.
            for (int face = 0; face < 6; ++face)
                ScheduleUpdate(ReflectionProbeUpdate::kRenderFaces, probe, 1 << face);
            // The queue runs in order, so convolution has to follow the faces, and the finish,
            // which releases the record, comes last.
            ScheduleUpdate(ReflectionProbeUpdate::kConvolve, probe, ReflectionProbesDetail::kAllFaces);
            ScheduleUpdate(ReflectionProbeUpdate::kFinish, probe, ReflectionProbesDetail::kAllFaces);
            // Set here because ScheduleUpdate marks the probe only for full refreshes.
            probe.SetRefreshPending(true);
            break;
        default:
            // All faces in one step, so three steps and at least three ticks.
            ScheduleUpdate(ReflectionProbeUpdate::kRenderFaces, probe, ReflectionProbesDetail::kAllFaces);
            ScheduleUpdate(ReflectionProbeUpdate::kConvolve, probe, ReflectionProbesDetail::kAllFaces);
            ScheduleUpdate(ReflectionProbeUpdate::kFinish, probe, ReflectionProbesDetail::kAllFaces);
            probe.SetRefreshPending(true);
            break;
    }
    // The ID is the frame number, so requests for a probe within one frame return the same value.
    const int32_t renderID = GetTimeSource().GetFrameCount();
    probe.SetRenderID(renderID);
    return renderID;
}

// Returns true only when a sliced refresh reached its finish step in this tick; immediate
// refreshes do not count.
bool ReflectionProbes::BuiltinUpdate()
{
    ProfilerMarkerScope marker(ReflectionProbesDetail::s_UpdateMarker);
    const bool device = IsGfxDeviceValid();
    if (device)
        GetGfxDevice().BeginProfileEvent(ReflectionProbesDetail::s_UpdateMarker.name);
    // By ID: a refresh request cannot destroy a probe, but the list may be rebuilt under it.
    dynamic_array<int32_t> everyFrame(kMemTempAlloc);
    for (ReflectionProbe* probe : m_Probes)
        if (probe->GetMode() == ReflectionProbe::kModeRealtime && probe->GetRefreshMode() == ReflectionProbe::kRefreshEveryFrame)
            everyFrame.push_back(probe->GetInstanceID());
    for (int32_t id : everyFrame)
        if (ReflectionProbe* probe = ReflectionProbesDetail::FindProbe(id))
            RenderProbe(*probe, probe->GetTimeSlicingMode(), 0, false);
    // Captures below read these arrays, so they are rebuilt from the current transforms and
    // settings first.
    UpdateProbeData();
    const bool finished = ProcessUpdates();
    // Checked again, because the updates in between may have left the device invalid.
    if (device && IsGfxDeviceValid())
        GetGfxDevice().EndProfileEvent();
    return finished;
}

bool ReflectionProbes::ProcessUpdates()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Missing quality settings count as switched off.
    const bool realtime = quality != nullptr && quality->GetCurrent().realtimeReflectionProbes;
    m_RealtimeProbesSetting = realtime ? 1 : 0;
    // The queues are left alone, so waiting refreshes run once the setting is turned on.
    if (!realtime)
        return false;
    m_Ready = false;
    for (size_t i = 0; i < m_ImmediateUpdates.size();)
    {
        // A copy, because the entry is erased before it runs and a reference would then name
        // another element.
        const ReflectionProbeUpdate update = m_ImmediateUpdates[i];
        // Refreshes on awake wait for global illumination, or they would capture unfinished
        // lighting. They keep their place while later entries go ahead.
        if (update.probe->GetRefreshMode() == ReflectionProbe::kRefreshOnAwake && !ReflectionProbesDetail::AreAllGISystemsReady())
        {
            ++i;
            continue;
        }
        // No increment on this path: the erase moves the next entry to position i.
        m_ImmediateUpdates.erase(m_ImmediateUpdates.begin() + i);
        ExecuteUpdate(update);
        if (IsGfxDeviceValid())
            GetGfxDevice().FlushPendingWork();
    }
    bool finished = false;
    if (!m_TimeSlicedUpdates.empty())
    {
        // One step per tick for all probes together: two probes sliced by faces need sixteen
        // ticks.
        const ReflectionProbeUpdate update = m_TimeSlicedUpdates.front();
        m_TimeSlicedUpdates.erase(m_TimeSlicedUpdates.begin());
        ExecuteUpdate(update);
        finished = update.kind == ReflectionProbeUpdate::kFinish;
    }
    m_Ready = true;
    return finished;
}

void ReflectionProbes::ExecuteUpdate(const ReflectionProbeUpdate& update)
{
    // A capture runs scripts (camera messages) that may disable or destroy the probe: each
    // step starts again from the list.
    const int32_t id = update.probe->GetInstanceID();
    // Neither test reads the probe itself, so this may be asked after a script destroyed it. The
    // lookup must return the same object, and the probe must still be listed.
    const auto alive = [&] { return ReflectionProbesDetail::FindProbe(id) == update.probe && IsRegistered(update.probe); };
    if (!alive())
        return;
    ReflectionProbe& probe = *update.probe;
    switch (update.kind)
    {
        case ReflectionProbeUpdate::kRenderFaces:
            RenderProbeFaces(probe, update.faceMask);
            break;
        case ReflectionProbeUpdate::kConvolve:
            ConvolveProbeFaces(probe, update.faceMask);
            break;
        case ReflectionProbeUpdate::kFinish:
            FinishProbe(probe);
            break;
        case ReflectionProbeUpdate::kFullRefresh:
        {
            const RenderSettings* settings = GetRenderSettings();
            const int32_t bounces = settings != nullptr ? settings->GetReflectionBounces() : 1;
            // Each bounce finishes completely before the next, so with two bounces the second
            // capture sees the cubemap that the first one committed. A count of 0 renders nothing.
            for (int32_t bounce = 0; bounce < bounces && alive(); ++bounce)
            {
                RenderProbeFaces(probe, ReflectionProbesDetail::kAllFaces);
                // Rendering can run scripts, so the probe is checked again before it is touched.
                if (!alive())
                    break;
                ConvolveProbeFaces(probe, ReflectionProbesDetail::kAllFaces);
                FinishProbe(probe);
            }
            break;
        }
        default:
            break;
    }
}

ReflectionProbeRenderData& ReflectionProbes::ResourcesOf(ReflectionProbe& probe)
{
    // Taken at the first step that needs it and kept on the probe between ticks, so sliced steps
    // continue in the same textures until FinishProbe lets go.
    if (probe.GetRenderResources() == nullptr)
        probe.SetRenderResources(AcquireRenderResources(probe));
    return *probe.GetRenderResources();
}

void ReflectionProbes::RenderProbeFaces(ReflectionProbe& probe, int32_t faceMask)
{
    const RenderSettings* settings = GetRenderSettings();
    const bool oneBounce = settings == nullptr || settings->GetReflectionBounces() == 1;
    if (oneBounce)
    {
        // With a single bounce no probe may show up in the capture, so every cube probe's entry
        // turns black first. With more bounces the entries stay, since later captures build on
        // earlier results.
        for (ReflectionProbe* other : m_Probes)
            if (other->GetProbeType() == ReflectionProbe::kTypeCube)
                UpdateProbeTextureEntry(*other, nullptr);
    }
    ReflectionProbeRenderData& resources = ResourcesOf(probe);
    // Scripts may remove the probe during this call, so nothing after it reads the probe.
    RenderReflectionProbe(resources, &probe, faceMask, probe.GetUseOcclusionCulling());
    // Puts the real textures back by a full rebuild, which also takes in changes made to the list
    // during the capture.
    if (oneBounce)
        UpdateProbeData();
}

void ReflectionProbes::ConvolveProbeFaces(ReflectionProbe& probe, int32_t faceMask)
{
    ReflectionProbeRenderData& resources = ResourcesOf(probe);
    const RenderTexture* capture = resources.capture;
    // A capture with a single level has no further mips to convolve into.
    if (capture != nullptr && capture->GetMipmapCount() > 1)
        ConvolveReflectionProbe(resources, 1, uint32_t(faceMask), 1, 1, false);
}

void ReflectionProbes::FinishProbe(ReflectionProbe& probe)
{
    ReflectionProbeRenderData& resources = ResourcesOf(probe);
    const RenderTexture* capture = resources.capture;
    if (capture != nullptr && capture->GetMipmapCount() > 1)
        ConvolveReflectionProbe(resources, 1, ReflectionProbesDetail::kAllFaces, 2, ~0u, true);
    // Must come before the record is marked free, since it copies out of the record's capture
    // texture.
    CommitRenderedCubemap(probe, resources);
    // Refills this one entry at once, so the new texture is used without waiting for the next
    // rebuild.
    FillProbeData(probe, probe.GetDataIndex());
    resources.free = true;
    probe.SetRenderResources(nullptr);
}

void ReflectionProbes::CommitRenderedCubemap(ReflectionProbe& probe, ReflectionProbeRenderData& resources)
{
    RenderTexture* capture = resources.capture;
    RenderTexture* destination = probe.GetTargetTexture();
    if (destination != nullptr)
    {
        // With a target set, the probe's own realtime texture is no longer needed. The pointer is
        // cleared right after, so nothing finds the destroyed object.
        Object::DestroyObject(probe.GetRealtimeTexture());
        probe.SetRealtimeTexture(nullptr);
    }
    else
    {
        // The realtime texture is reused from one refresh to the next and created only the first
        // time.
        destination = probe.GetRealtimeTexture();
        if (destination == nullptr)
        {
            destination = probe.CreateRealtimeRenderTexture(SupportsProbeTextureMips());
            probe.SetRealtimeTexture(destination);
        }
    }
    // Both sources are the same capture, so the blend amounts to a copy into the destination.
    BlendCubemap(capture, capture, destination, 1.0f);
    destination->IncrementUpdateCount();
    // From here the realtime texture replaces the baked one as the probe's texture, and clearing
    // the pending flag lets RenderProbe accept unforced requests again.
    probe.SetRealtimeTextureValid(true);
    probe.SetRefreshPending(false);
}

// --- Render targets ---------------------------------------------------------------------------------

Hash128 ReflectionProbes::ComputeRenderResourcesKey(const ReflectionProbe& probe)
{
    // Hashes what decides the shape of the textures, so a pooled record fits any probe whose key
    // is equal. A new property that affects the textures has to be appended here, or probes would
    // share unsuitable ones.
    Hash128 key;
    // Both back ends have one resource context.
    const uint64_t context = 0;
    key.Append(&context, sizeof(context));
    const int32_t type = probe.GetProbeType();
    key.Append(&type, sizeof(type));
    const RenderTexture* target = probe.GetTargetTexture();
    // A target's width overrides the probe's resolution: resolution 128 with a target of 512 is
    // keyed as 512.
    const int32_t size = target != nullptr ? target->GetDataWidth() : probe.GetResolution();
    key.Append(&size, sizeof(size));
    // UsesHDR rather than the stored flag, because the flag can be on where the device has no HDR
    // format.
    const uint8_t hdr = probe.UsesHDR() ? 1 : 0;
    key.Append(&hdr, 1);
    const int32_t colorSpace = GetActiveColorSpace() == ColorSpace::Linear ? 1 : 0;
    key.Append(&colorSpace, sizeof(colorSpace));
    // Only linear color space without HDR gives 1; the other three combinations give 0.
    const uint8_t srgb = colorSpace == 1 && hdr == 0 ? 1 : 0;
    key.Append(&srgb, 1);
    return key;
}

ReflectionProbeRenderData* ReflectionProbes::AcquireRenderResources(ReflectionProbe& probe)
{
    const Hash128 key = ComputeRenderResourcesKey(probe);
    for (ReflectionProbeRenderData* record : m_RenderResources)
    {
        // Both textures must still exist, as they are objects that can be destroyed while the
        // record sits in the pool.
        if (record->free && record->key == key && record->capture.Get() != nullptr && record->scratch.Get() != nullptr)
        {
            record->free = false;
            return record;
        }
    }
    ReflectionProbeRenderData* record = TRELM_NEW(ReflectionProbeRenderData, kMemRenderer)();
    // Runs before key, free and count are set, so it cannot overwrite them.
    ReflectionProbeRenderData::Init(*record);
    record->key = key;
    record->free = false;
    record->count = 1;
    const bool mips = SupportsProbeTextureMips();
    record->capture = probe.CreateRealtimeRenderTexture(mips);
    record->scratch = probe.CreateRealtimeRenderTexture(mips);
    // The list owns the record; the probe only borrows the pointer until it is marked free.
    m_RenderResources.push_back(record);
    return record;
}

void ReflectionProbes::ReleaseUnusedRenderResources(bool destroyTextures)
{
    // Compacts in place: kept trails the reading position, so records in use move down in order
    // and the free ones in between are deleted. Probes point at the records rather than at list
    // places, so their pointers stay valid.
    auto kept = m_RenderResources.begin();
    for (ReflectionProbeRenderData* record : m_RenderResources)
    {
        if (!record->free)
        {
            *kept++ = record;
            continue;
        }
        // The record goes either way; its textures go only on request and with a count of 1, the
        // value AcquireRenderResources sets.
        if (destroyTextures && record->count == 1)
        {
            Object::DestroyObject(record->capture.Get());
            Object::DestroyObject(record->scratch.Get());
        }
        TRELM_DELETE(record, kMemRenderer);
    }
    m_RenderResources.erase(kept, m_RenderResources.end());
}

bool ReflectionProbes::SupportsProbeTextureMips()
{
    // Every device here but OpenGL ES 2 (level 1) draws into and samples explicit mip levels of
    // cube render targets; ES 2 needs extensions the device does not ask for.
    return GetGraphicsCaps().requiredGLESLevel != 1;
}

Camera& ReflectionProbes::GetCamera()
{
    // Found by ID each time, so a capture camera that was destroyed is simply created again.
    if (Camera* camera = dynamic_cast<Camera*>(Object::IDToPointer(m_CaptureCamera)))
        return *camera;
    GameObject& gameObject = GameObjectUtility::CreateGameObject("Reflection Probes Camera", true, "Transform", "Camera", nullptr);
    gameObject.SetHideFlags(ReflectionProbesDetail::kHideAndDontSave);
    Camera* camera = static_cast<Camera*>(gameObject.FindComponentByExactType(Camera::GetTypeStatic()));
    m_CaptureCamera = camera->GetInstanceID();
    // Disabled, so it does not take part in normal camera rendering and serves captures only.
    camera->SetEnabled(false);
    camera->SetCameraType(ReflectionProbesDetail::kCameraTypeReflection);
    return *camera;
}
