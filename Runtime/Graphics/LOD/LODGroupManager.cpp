/*
 * Turns camera distance into a LOD mask and a fade for each group and camera, working from a dense
 * array of group records. Group edits rewrite a record through UpdateLODGroupParameters; transform
 * changes arrive through two dispatch systems, one that moves reference points in a job and one
 * that rebuilds records after a rescale. CalculateLODMasks runs EvaluateLODGroup over the records
 * and keeps the results per camera, because animated fades continue from the previous mask and
 * fade. Records and camera arrays share one index and must stay aligned. UpdateTransforms has to
 * run first, or distances are measured from old positions.
 */
#include "Runtime/Graphics/LOD/LODGroupManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformValues.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#define TRELM_LOG_SOURCE "./Runtime/Graphics/LOD/LODGroupManager"

namespace LODGroupManagerDetail
{
    // The billboard test's two renderer kinds: one that draws a single camera-facing
    // billboard, and one that may end in such a billboard under the group's flag.
    constexpr RendererType kBillboardRendererType = kRendererBillboard;
    constexpr RendererType kBillboardCapableRendererType = kRendererMesh;

    // Slots of LOD data sets; a scene node's LOD data index is its manager's slot less one.
    constexpr int kRegistrySlots = 16;
    // A null entry is a free slot: the constructor takes one and the destructor gives it back.
    LODGroupManager* s_Registry[kRegistrySlots] = {};

    LODGroupManager* s_Manager = nullptr;
    // Negative until InitializeLODGroupManager registers the systems; SetTransformInterest and
    // UpdateTransforms check for that.
    int32_t s_MoveSystem = -1;
    int32_t s_ScaleSystem = -1;

    // Takes the lowest free slot and returns it counted from 1, which leaves 0 to mean that none
    // was free.
    int32_t TakeRegistrySlot(LODGroupManager* manager)
    {
        for (int i = 0; i < kRegistrySlots; ++i)
        {
            if (s_Registry[i] == nullptr)
            {
                s_Registry[i] = manager;
                return i + 1;
            }
        }
        TRELM_FATAL("More than %d LOD group managers", kRegistrySlots);
        return 0;
    }

    // Fade parameters are told apart by bit pattern, since kLODFadeAcrossRange is negative zero
    // and a float comparison finds it equal to the 0 that means no fade.
    uint32_t Bits(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits;
    }

    // The animated markers become tiny negative numbers, so they can't pass the g > 0 test for a
    // band in EvaluateLODGroup.
    float FromBits(uint32_t bits)
    {
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }

    bool IsAnimated(float parameter)
    {
        const uint32_t bits = Bits(parameter);
        return bits == kLODFadeAnimated || bits == kLODFadeAnimatedFromPrevious;
    }

    // A LOD with no renderer or with several does not count as a billboard, whatever the group's
    // flag says.
    bool IsBillboardLOD(const LODGroup& group, const LOD& lod)
    {
        if (lod.renderers.size() != 1)
            return false;
        const Renderer* renderer = lod.renderers[0].renderer;
        if (renderer == nullptr)
            return false;
        const RendererType type = renderer->GetRendererType();
        return type == kBillboardRendererType || (type == kBillboardCapableRendererType && group.GetLastLODIsBillboard());
    }

    // The fade between LOD a and its neighbour as time passes; false when it declines.
    bool AnimateCrossFade(uint32_t marker, uint32_t a, uint8_t& mask, float& fade, float step)
    {
        // When no time passes the caller shows the target LOD alone, which also ends a running
        // fade.
        if (step <= 0.0f)
            return false;
        const uint32_t m = mask;
        // This bit is set in kLODFadeAnimatedFromPrevious and clear in kLODFadeAnimated, so only
        // the former is entered from the more detailed side.
        if ((marker & 2u) != 0)
        {
            // The previous LOD is still shown alone. For a = 2 the mask goes from 1 to 3 with that
            // LOD's weight at 1, so the picture does not jump.
            if (m == a >> 1)
            {
                mask = uint8_t(a | a >> 1);
                fade = 1.0f;
                return true;
            }
            if (m == (a | a >> 1))
            {
                fade -= step;
                if (fade <= 0.0f)
                {
                    mask = uint8_t(a);
                    fade = 0.0f;
                }
                return true;
            }
        }
        // The highest bit has no less detailed neighbour in an 8-bit mask.
        if (a == 0x80)
            return false;
        // Coming back from the less detailed neighbour, or from the culled bit when a is the last
        // LOD: the weight of a starts at 0 and rises.
        if (m == a << 1)
        {
            mask = uint8_t(a | a << 1);
            fade = 0.0f;
            return true;
        }
        if (m == (a | a << 1))
        {
            fade += step;
            if (fade >= 1.0f)
            {
                mask = uint8_t(a);
                fade = 0.0f;
            }
            return true;
        }
        // Any other mask, such as 0 before the first evaluation or a jump over several LODs, gives
        // no neighbour to fade from.
        return false;
    }

    // Needs a lodCount of 1 to 7, which EvaluateLODGroup checks, so that the culled bit fits into
    // the mask.
    void FadeOutLastLOD(const LODGroupRecord& record, float step, uint8_t& mask, float& fade)
    {
        const uint32_t last = 1u << (record.lodCount - 1);
        const uint32_t culled = 1u << record.lodCount;
        if (step > 0.0f)
        {
            if (mask == last)
            {
                mask = uint8_t(last | culled);
                fade = 1.0f;
                return;
            }
            // Tested before subtracting, so the step that would reach 0 ends the fade below. Steps
            // of 0.25 show 1, 0.75, 0.5 and 0.25, then culled.
            if (mask == (last | culled) && fade - step > 0.0f)
            {
                fade -= step;
                return;
            }
        }
        // Leaves the culled bit set instead of a mask of 0, because AnimateCrossFade needs it to
        // fade the last LOD in again when the group comes back into range.
        mask = uint8_t(culled);
        fade = 0.0f;
    }

    float LargestAbsoluteComponent(const Vector3f& v)
    {
        return std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z)));
    }

    // Null when the slot has no transform, the transform no game object, or the object no
    // component of exactly this type; both callers skip such entries.
    LODGroup* GroupOf(const TransformAccess& access)
    {
        Transform* transform = access.hierarchy->m_Owner[access.index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            return nullptr;
        return static_cast<LODGroup*>(gameObject->FindComponentByExactType(LODGroup::GetTypeStatic()));
    }

    // Job workers, several at a time: each group's record is written by one of them only.
    void MoveReferencePoints(void* userData, int, const TransformAccess* pairs, const uint64_t*, int count)
    {
        LODGroupManager& manager = *static_cast<LODGroupManager*>(userData);
        for (int i = 0; i < count; ++i)
        {
            const LODGroup* group = GroupOf(pairs[i]);
            if (group != nullptr)
                manager.SetReferencePoint(group->GetLODGroupIndex(), TransformPoint(pairs[i], group->GetLocalReferencePoint()));
        }
    }
}

using namespace LODGroupManagerDetail;

// --- Lifetime ---------------------------------------------------------------------------------

LODGroupManager::LODGroupManager()
    : m_Records(kMemRenderer)
    , m_CameraLODData(kMemRenderer)
{
    m_ManagerIndex = TakeRegistrySlot(this) - 1;
    // Record 0 is a placeholder, so group indices start at 1. The bounds checks reject 0 and the
    // evaluation loop skips it.
    m_Records.push_back(LODGroupRecord());
}

LODGroupManager::~LODGroupManager()
{
    for (CameraLODData* data : m_CameraLODData)
        TRELM_DELETE(data, kMemRenderer);
    s_Registry[m_ManagerIndex] = nullptr;
}

void InitializeLODGroupManager()
{
    s_Manager = TRELM_NEW(LODGroupManager, kMemRenderer)();
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    // Moving or rotating changes only the reference point, while scaling changes the world size
    // and with it every distance, hence two systems with different work.
    s_MoveSystem = dispatch.RegisterSystem("kSystemLODGroupPositionRotation", TransformChangeDispatch::kChangeTranslation | TransformChangeDispatch::kChangeRotation);
    s_ScaleSystem = dispatch.RegisterSystem("kSystemLODGroupScale", TransformChangeDispatch::kChangeScale);
}

// The systems are unregistered while the manager they work on still exists.
void CleanupLODGroupManager()
{
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    dispatch.UnregisterSystem(&s_MoveSystem);
    dispatch.UnregisterSystem(&s_ScaleSystem);
    TRELM_DELETE(s_Manager, kMemRenderer);
    s_Manager = nullptr;
}

namespace
{
    // After the transform change dispatch (-2).
    RegisterRuntimeInitializeAndCleanup s_LODGroupManagerNode([](void*) { InitializeLODGroupManager(); }, [](void*) { CleanupLODGroupManager(); }, 0);
}

LODGroupManager* GetLODGroupManagerPtr()
{
    return s_Manager;
}

// Dereferences without a check, so it is for use between initialization and cleanup only;
// GetLODGroupManagerPtr can be tested for null.
LODGroupManager& GetLODGroupManager()
{
    return *s_Manager;
}

// --- Records ----------------------------------------------------------------------------------

int32_t LODGroupManager::AddLODGroup(LODGroup& group)
{
    // With a lodCount of 0 the group evaluates to mask 0 until UpdateLODGroupParameters fills the
    // record. Camera arrays are not touched here; CalculateLODMasks grows them.
    LODGroupRecord record;
    record.group = &group;
    m_Records.push_back(record);
    return int32_t(m_Records.size() - 1);
}

void LODGroupManager::RemoveLODGroup(int32_t groupIndex)
{
    if (groupIndex <= 0 || size_t(groupIndex) >= m_Records.size())
        return;
    const size_t last = m_Records.size() - 1;
    if (size_t(groupIndex) != last)
    {
        m_Records[size_t(groupIndex)] = m_Records[last];
        // The moved group takes its mask and fade along for each camera, so a running cross-fade
        // goes on under the new index. Arrays too short to reach the last record have nothing to
        // move.
        for (CameraLODData* data : m_CameraLODData)
        {
            if (data->masks.size() > last)
            {
                data->masks[size_t(groupIndex)] = data->masks[last];
                data->fades[size_t(groupIndex)] = data->fades[last];
            }
        }
    }
    m_Records.resize_uninitialized(last);
    // Cutting the tail off matters because CalculateLODMasks clears entries only when it grows the
    // arrays; a group added later would otherwise inherit old values.
    for (CameraLODData* data : m_CameraLODData)
    {
        if (data->masks.size() > last)
        {
            data->masks.resize_uninitialized(last);
            data->fades.resize_uninitialized(last);
        }
    }
    // Comes after the arrays have shrunk, so the group gets its index from a consistent manager.
    // Removing 1 of the groups 1, 2 and 3 turns 3 into 1 and leaves 2 alone.
    if (size_t(groupIndex) != last && m_Records[size_t(groupIndex)].group != nullptr)
        m_Records[size_t(groupIndex)].group->SetLODGroupIndex(groupIndex);
}

void LODGroupManager::SetForcedMask(int32_t groupIndex, uint8_t mask)
{
    if (groupIndex > 0 && size_t(groupIndex) < m_Records.size())
        m_Records[size_t(groupIndex)].forcedMask = mask;
}

void LODGroupManager::SetReferencePoint(int32_t groupIndex, const Vector3f& point)
{
    if (groupIndex > 0 && size_t(groupIndex) < m_Records.size())
        m_Records[size_t(groupIndex)].referencePoint = point;
}

void LODGroupManager::UpdateLODGroupParameters(int32_t groupIndex, const LODGroup& group, const Vector3f& referencePoint, float worldSize)
{
    if (groupIndex <= 0 || size_t(groupIndex) >= m_Records.size())
        return;
    LODGroupRecord& record = m_Records[size_t(groupIndex)];
    const dynamic_array<LOD>& lods = group.GetLODs();
    const int n = int(std::min<size_t>(lods.size(), kMaximumLODLevels));
    // The forced mask comes from SetForcedMask and not from the LODs, so it has to survive the
    // reset of the record.
    const uint8_t forced = record.forcedMask;
    record = LODGroupRecord();
    record.forcedMask = forced;
    record.referencePoint = referencePoint;
    record.worldSize = worldSize;
    record.lodCount = n;
    record.group = const_cast<LODGroup*>(&group);

    const int32_t fadeMode = group.GetFadeMode();
    // LODs before this index fade across their whole range, those from it on cross-fade. With
    // three LODs it is 2, or 1 if the last is a billboard; in the plain cross-fade mode it stays
    // 0.
    int firstFading = 0;
    if (fadeMode == LODGroup::kFadeAcrossLOD)
    {
        const bool billboard = n > 0 && IsBillboardLOD(group, lods[size_t(n - 1)]);
        firstFading = !billboard ? n - 1 : (n < 3 ? 0 : n - 2);
    }
    const float x = worldSize;
    for (int i = 0; i < n; ++i)
    {
        const float h = lods[size_t(i)].screenRelativeHeight;
        // The relative distance at which the group's height on screen has shrunk to h: a world
        // size of 6 and a height of 0.3 give 20.
        record.distances[i] = x / h;
        record.cullDistance = std::max(record.cullDistance, record.distances[i]);
        record.fadeParameters[i] = 0.0f;
        if (std::fabs(x) <= 1e-6f)
            continue;
        if (i >= firstFading && fadeMode != LODGroup::kFadeNone)
        {
            // Only 8 mask bits: the eighth LOD has no bit to fade into.
            if (i == kMaximumLODLevels - 1)
            {
                // An empty eighth LOD has nothing to fade, so it raises no warning. Its distance
                // is already stored and its fade parameter stays 0.
                if (!lods[size_t(i)].renderers.empty())
                    TRELM_WARNING_OBJECT(group.GetInstanceID(), "Cross-fading from LOD%d to Culled is disabled.", i);
                break;
            }
            // The first fading LOD has no cross-fading predecessor, so its marker lacks the
            // from-previous bit.
            if (group.GetAnimateCrossFading())
                record.fadeParameters[i] = FromBits(i > firstFading ? kLODFadeAnimatedFromPrevious : kLODFadeAnimated);
            else
            {
                const float w = lods[size_t(i)].fadeTransitionWidth;
                if (w > 1e-5f)
                {
                    const float previous = i > 0 ? lods[size_t(i - 1)].screenRelativeHeight : 1.0f;
                    // The band begins where the height is still w of the way from h up to the
                    // previous LOD's height. With x = 6, h = 0.3, w = 0.25 and a previous height
                    // of 0.6 it runs from 6 / 0.375 = 16 to 20, a width of 4. Heights that do not
                    // descend would make the width negative, which becomes 0.
                    record.fadeParameters[i] = std::max(0.0f, x / h - x / (h + w * (previous - h)));
                }
            }
        }
        else if (i < firstFading && fadeMode == LODGroup::kFadeAcrossLOD)
            record.fadeParameters[i] = FromBits(kLODFadeAcrossRange);
    }
}

// --- Transforms -------------------------------------------------------------------------------

void LODGroupManager::SetTransformInterest(Transform& transform, bool interested)
{
    const TransformAccess access = transform.GetTransformAccess();
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    if (s_MoveSystem >= 0)
        dispatch.SetSystemInterested(*access.hierarchy, access.index, s_MoveSystem, interested);
    if (s_ScaleSystem >= 0)
        dispatch.SetSystemInterested(*access.hierarchy, access.index, s_ScaleSystem, interested);
}

void LODGroupManager::UpdateTransforms()
{
    if (s_MoveSystem < 0 || s_ScaleSystem < 0)
        return;
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    // DispatchChanges takes a mask with one bit per system, GatherChanged below the system's
    // number itself.
    dispatch.DispatchChanges(1ull << s_MoveSystem, &MoveReferencePoints, this);
    TransformChangeDispatch::AccessArray rescaled;
    dispatch.GatherChanged(s_ScaleSystem, rescaled);
    for (const TransformAccess& access : rescaled)
    {
        if (LODGroup* group = GroupOf(access))
            group->UpdateRecord();
    }
}

// --- Cameras ----------------------------------------------------------------------------------

CameraLODData& LODGroupManager::FindOrCreateCameraLODData(int32_t cameraInstanceID)
{
    for (CameraLODData* data : m_CameraLODData)
    {
        if (data->cameraInstanceID == cameraInstanceID)
            return *data;
    }
    // Allocated singly and held by pointer, so the returned reference survives growth of the
    // array.
    CameraLODData* data = TRELM_NEW(CameraLODData, kMemRenderer)();
    data->cameraInstanceID = cameraInstanceID;
    m_CameraLODData.push_back(data);
    return *data;
}

void EvaluateLODGroup(const LODGroupRecord& record, float b, int32_t firstLOD, float step, uint8_t& mask, float& fade)
{
    // Comes before the cull test, so a forced group is shown even beyond its cull distance.
    if (record.forcedMask != 0)
    {
        mask = record.forcedMask;
        fade = 0.0f;
        return;
    }
    const int n = record.lodCount;
    // The negated comparison culls at exactly the cull distance and also when b is not a number.
    if (firstLOD >= n || !(b < record.cullDistance))
    {
        // The range check keeps n - 1 inside the array for an empty group and excludes eight LODs,
        // which leave no bit for culled.
        if (n >= 1 && n <= 7 && IsAnimated(record.fadeParameters[n - 1]))
            FadeOutLastLOD(record, step, mask, fade);
        else
        {
            mask = 0;
            fade = 0.0f;
        }
        return;
    }
    uint32_t a = 1u << std::min(firstLOD, 7);
    for (int i = firstLOD; i < n; ++i, a <<= 1)
    {
        // The first LOD that reaches beyond b wins, so a camera very close to the group gets
        // firstLOD and nothing more detailed.
        const float distance = record.distances[i];
        if (!(b < distance))
            continue;
        const float g = record.fadeParameters[i];
        const uint32_t bits = Bits(g);
        // With a distance of 2 and a band of 0.5, b = 1.75 leaves 0.25: both LODs are shown with a
        // fade of 0.5. For the last LOD the second bit is the culled one.
        if (g > 0.0f && g > distance - b)
        {
            mask = uint8_t(a | a << 1);
            fade = (distance - b) / g;
        }
        else if (bits == kLODFadeAcrossRange)
        {
            mask = uint8_t(a);
            // LOD 0 has no predecessor, so its range starts at the world size, where the relative
            // height is 1. Closer than that the fade is negative, which ComputeRendererLODFade
            // turns into 0.
            const float lower = i > 0 ? record.distances[i - 1] : record.worldSize;
            fade = (b - lower) / (distance - lower);
        }
        else if (IsAnimated(g))
        {
            if (!AnimateCrossFade(bits, a, mask, fade, step))
            {
                mask = uint8_t(a);
                fade = 0.0f;
            }
        }
        else
        {
            mask = uint8_t(a);
            fade = 0.0f;
        }
        return;
    }
    // Reached when only a LOD before firstLOD extends beyond b.
    mask = 0;
    fade = 0.0f;
}

LODMasks LODGroupManager::CalculateLODMasks(int32_t cameraInstanceID, const LODCameraParameters& camera, float deltaTime)
{
    CameraLODData& data = FindOrCreateCameraLODData(cameraInstanceID);
    const size_t count = m_Records.size();
    // Resized ahead of the time check, so the arrays match the records even when the previous
    // answer is returned.
    if (data.masks.size() != count)
    {
        // Groups added since the last request start with mask 0 and fade 0.
        const size_t old = data.masks.size();
        data.masks.resize_uninitialized(count);
        data.fades.resize_uninitialized(count);
        for (size_t i = old; i < count; ++i)
        {
            data.masks[i] = 0;
            data.fades[i] = 0.0f;
        }
    }
    LODMasks result{ data.masks.data(), data.fades.data(), uint32_t(count) };

    const double now = PlatformSecondsSinceStartup();
    const double age = now - data.lastTime;
    // A negative lastTime means never evaluated, and a negative age that the clock went back; both
    // evaluate anew.
    if (data.lastTime >= 0.0 && age >= 0.0 && age <= 0.001)
        return result;
    data.lastTime = now;

    const float tf = camera.orthographic ? camera.orthographicSize : std::tan(camera.fieldOfView * 0.5f * float(M_PI) / 180.0f);
    // Times the distance, s is the height of the view there. At 90 degrees and a bias of 1, b is
    // twice the distance; a bias of 2 halves it, so detailed LODs last longer.
    const float s = 2.0f * tf / m_LODBias;
    const int32_t first = m_MaximumLODLevel;
    // The share of a whole cross-fade that this evaluation covers: 0.125 s of 0.5 s is 0.25.
    const float step = deltaTime / m_CrossFadeDuration;
    for (size_t i = 1; i < count; ++i)
    {
        const LODGroupRecord& record = m_Records[i];
        const float b = camera.orthographic ? s : s * Magnitude(camera.position - record.referencePoint);
        EvaluateLODGroup(record, b, first, step, data.masks[i], data.fades[i]);
    }
    return result;
}

void LODGroupManager::GarbageCollectCameraLODData()
{
    const double now = PlatformSecondsSinceStartup();
    for (size_t i = 0; i < m_CameraLODData.size();)
    {
        CameraLODData* data = m_CameraLODData[i];
        if (now - data->lastTime > double(m_CrossFadeDuration))
        {
            TRELM_DELETE(data, kMemRenderer);
            // The last entry fills the gap and i stays where it is, so that entry is checked too.
            m_CameraLODData[i] = m_CameraLODData.back();
            m_CameraLODData.pop_back();
        }
        else
            ++i;
    }
}

// An unknown camera is ignored. One match is enough, since FindOrCreateCameraLODData adds an entry
// only after its search fails.
void LODGroupManager::RemoveCameraLODData(int32_t cameraInstanceID)
{
    for (size_t i = 0; i < m_CameraLODData.size(); ++i)
    {
        if (m_CameraLODData[i]->cameraInstanceID == cameraInstanceID)
        {
            TRELM_DELETE(m_CameraLODData[i], kMemRenderer);
            m_CameraLODData[i] = m_CameraLODData.back();
            m_CameraLODData.pop_back();
            return;
        }
    }
}

// --- Renderers --------------------------------------------------------------------------------

float ComputeRendererLODFade(uint8_t rendererMask, uint8_t groupMask, float fade)
{
    const int bits = __builtin_popcount(groupMask);
    if (bits == 1)
        return fade >= 0.0f ? -fade : 0.0f;
    // A renderer that belongs to both shown LODs stays fully visible through the cross-fade.
    if (bits != 2 || (groupMask & ~rendererMask) == 0)
        return 0.0f;
    // The limits are symmetric around 0.5, so the complement returned below avoids 0, 0.5 and 1 as
    // well. Exactly 0.5 becomes 0.499.
    const float v = fade <= 0.5f ? std::clamp(fade, 0.001f, 0.499f) : std::clamp(fade, 0.501f, 0.999f);
    // Shifting the renderer's mask down asks whether its more detailed neighbour is shown. For
    // group mask 3, a renderer in LOD 1 (mask 2) shifts to 1 and gets the complement, while one in
    // LOD 0 shifts to 0 and gets the weight itself.
    return ((rendererMask >> 1) & groupMask) != 0 ? 1.0f - v : v;
}
