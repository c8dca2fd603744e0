/*
 * Records the path of a moving transform as time-stamped world points in a ring buffer and keeps
 * the trail's bounds in step with them. For a bounds update, Prepare gathers the shared data,
 * UpdateJob finds the trail behind each changed transform, and Finish frees the data.
 * UpdateTransform then adds a point, ages the old ones and refits the boxes. Joining the renderer
 * scene switches recording on for the transform, and leaving switches it off. Points and settings
 * sit in reference-counted records that others may hold, so a change to either goes through
 * MakeUnique first.
 */
#include "Runtime/Graphics/Renderer/TrailRenderer.h"
#include "Runtime/Graphics/Renderer/RendererAnimationBinding.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Graphics/Renderer/LineRenderer.h"
#include "Runtime/Graphics/Renderer/LineTransformFrame.h"
#include "Runtime/Graphics/Renderer/MeshRendererBounds.h"
#include "Runtime/Graphics/Renderer/RendererUpdateManager.h"
#include "Runtime/Graphics/Renderer/SharedTrailPoints.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformValues.h"

#include <algorithm>
#include <limits>
#include <type_traits>

TRELM_IMPLEMENT_OBJECT_CLASS(TrailRenderer)

namespace TrailRendererDetail
{
    int32_t s_AddPointBit = -1;

    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Turned inside out so that the first Widen makes it exactly that point: widening by (2, 3, 4)
    // leaves both corners at (2, 3, 4). UpdateTransform knows it by m_Min.x lying above m_Max.x.
    const MinMaxAABB kEmptyBox(Vector3f(kInfinity, kInfinity, kInfinity), Vector3f(-kInfinity, -kInfinity, -kInfinity));

    void Widen(MinMaxAABB& box, const Vector3f& p)
    {
        box.m_Min = Vector3f(std::min(box.m_Min.x, p.x), std::min(box.m_Min.y, p.y), std::min(box.m_Min.z, p.z));
        box.m_Max = Vector3f(std::max(box.m_Max.x, p.x), std::max(box.m_Max.y, p.y), std::max(box.m_Max.z, p.z));
    }

    // One bounds update's scene boxes and frame number, and the time the moves are stamped with,
    // read on the main thread before the jobs.
    struct TrailUpdateData
    {
        SceneBoundsUpdateData bounds;
        float time;
    };

    // The scene data is copied into the larger TrailUpdateData and freed, so from here on userData
    // must be read as TrailUpdateData, and Finish deletes it as that type. One time is taken for
    // the whole update, so the points recorded by different jobs share a stamp.
    RendererUpdateData Prepare(void*, MemLabelId label)
    {
        RendererUpdateData update = CreateSceneBoundsUpdateData(nullptr, label);
        SceneBoundsUpdateData* bounds = static_cast<SceneBoundsUpdateData*>(update.userData);
        TrailUpdateData* data = TRELM_NEW(TrailUpdateData, label)(TrailUpdateData{*bounds, float(GetTimeSource().GetCurTime())});
        TRELM_DELETE(bounds, label);
        update.userData = data;
        return update;
    }

    RendererUpdateData PrepareSingle(void* context, Renderer&, MemLabelId label) { return Prepare(context, label); }

    void Finish(RendererUpdateData& update, MemLabelId label)
    {
        if (TrailUpdateData* data = static_cast<TrailUpdateData*>(update.userData))
            TRELM_DELETE(data, label);
        update.userData = nullptr;
    }

    void UpdateJob(RendererUpdateData& update, int, const TransformAccess* accesses, const uint64_t* masks, int count)
    {
        const TrailUpdateData* data = static_cast<const TrailUpdateData*>(update.userData);
        const float time = data != nullptr ? data->time : float(GetTimeSource().GetCurTime());
        const int32_t counter = data != nullptr ? data->bounds.updateCounter : RendererUpdateManager::Get().GetUpdateCounter();
        for (int i = 0; i < count; ++i)
        {
            // Changes arrive per transform, so the trail is looked up through the owning
            // transform's game object; a gap anywhere on that way skips the entry.
            Transform* transform = accesses[i].hierarchy->m_Owner[accesses[i].index];
            GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
            Component* component = gameObject != nullptr ? gameObject->FindComponentByTypeIndex(TrailRenderer::GetTypeStatic()) : nullptr;
            if (component != nullptr)
                static_cast<TrailRenderer*>(component)->UpdateTransform(accesses[i], masks[i], update.ownSystemBit, time, counter,
                                                                       data != nullptr ? data->bounds.boxes : nullptr);
        }
    }

    void InitializeClass()
    {
        TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
        if (s_AddPointBit == -1)
            s_AddPointBit = dispatch.RegisterSystem("gTrailRendererAddPointSystem",
                                                    TransformChangeDispatch::kChangeTranslation | TransformChangeDispatch::kChangeRotation | TransformChangeDispatch::kChangeScale);
        // A shift by -1 would be undefined, so a missing bit gives an empty mask.
        const uint64_t extra = s_AddPointBit != -1 ? uint64_t(1) << s_AddPointBit : 0;
        RendererUpdateManager::Get().RegisterRendererType(kRendererTrail, extra, &UpdateJob, &Prepare, &PrepareSingle, &Finish);
        RegisterTrailRendererParametersBinding();
    }

    void CleanupClass()
    {
        GetTransformChangeDispatch().UnregisterSystem(&s_AddPointBit);
        UnregisterTrailRendererParametersBinding();
    }

    // The first stored form's five 8-bit colours, "m_Color[0]" to "m_Color[4]".
    struct DeprecatedColors
    {
        ColorRGBA32 colors[5] = {};
        // Set by Transfer itself, so a caller can tell colours that were read from the initial
        // zeros.
        bool read = false;

        static const char* GetTypeString() { return "DeprecatedColors"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            static const char* const kNames[5] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]"};
            for (int i = 0; i < 5; ++i)
                transfer.Transfer(colors[i], kNames[i]);
            read = true;
        }
    };

    // Spreads the colours evenly, at times 0, 0.25, 0.5, 0.75 and 1. Alpha goes into keys of its
    // own, so the colour keys carry alpha 1; a byte of 51 becomes 51 / 255 = 0.2.
    void SetFiveColors(Gradient& gradient, const ColorRGBA32 (&colors)[5])
    {
        GradientColorKey colorKeys[5];
        GradientAlphaKey alphaKeys[5];
        for (int i = 0; i < 5; ++i)
        {
            const ColorRGBA32 c = colors[i];
            const float time = float(i) * 0.25f;
            colorKeys[i] = GradientColorKey{ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f), time};
            alphaKeys[i] = GradientAlphaKey{c.a / 255.0f, time};
        }
        gradient.SetColorKeys(colorKeys, 5);
        gradient.SetAlphaKeys(alphaKeys, 5);
    }
}

TrailRenderer::TrailRenderer(MemLabelId label)
    : Renderer(label, kRendererTrail)
    , m_Points(TRELM_NEW(SharedTrailPoints, label)(label))
    , m_PointBox(TrailRendererDetail::kEmptyBox)
    , m_Parameters(TRELM_NEW(LineParameters, label)(label))
{
    SetReflectionProbeUsage(0);
    SetLightProbeUsage(0);
}

TrailRenderer::~TrailRenderer()
{
    // A job still in flight holds references of its own.
    SharedObject::Release(m_Parameters);
    SharedObject::Release(m_Points);
}

void TrailRenderer::RegisterClass()
{
    TypeRegistration registration = MakeObjectTypeRegistration<TrailRenderer>("TrailRenderer", "", "Core", kClassID);
    registration.initCallback = &TrailRendererDetail::InitializeClass;
    registration.cleanupCallback = &TrailRendererDetail::CleanupClass;
    GetTypeManager().RegisterType(registration);
}

int32_t TrailRenderer::GetAddPointSystemBit()
{
    return TrailRendererDetail::s_AddPointBit;
}

// MakeUnique may hand back another record, so a reference taken earlier from GetParameters can be
// out of date after this call.
LineParameters& TrailRenderer::GetWritableParameters()
{
    m_Parameters = LineParameters::MakeUnique(m_Parameters);
    return *m_Parameters;
}

// Ages wrap around the ring: with 4 slots and m_StartIndex 3, index 2 is slot (3 + 2) % 4 = 1. The
// ring must have a slot, since the remainder by a size of 0 is undefined.
const TrailPoint& TrailRenderer::GetPoint(int32_t index) const
{
    const dynamic_array<TrailPoint>& ring = m_Points->points;
    return ring[size_t(m_StartIndex + index) % ring.size()];
}

// Either grows a full ring or moves on to the next free slot; both ways leave m_NewestIndex on the
// slot to write. An empty ring counts as full (0 == 0), so the first point makes the first slot.
void TrailRenderer::AddPoint(const Vector3f& p, float time)
{
    m_Points = SharedTrailPoints::MakeUnique(m_Points);
    dynamic_array<TrailPoint>& ring = m_Points->points;
    if (size_t(m_PointCount) == ring.size())
    {
        // Linearised into age order, then one slot more at the end.
        constexpr int32_t kStackPoints = 99;
        TrailPoint stackPoints[kStackPoints];
        TrailPoint* ordered = m_PointCount <= kStackPoints ? stackPoints : static_cast<TrailPoint*>(TRELM_MALLOC(kMemTempJobAlloc, sizeof(TrailPoint) * size_t(m_PointCount)));
        // Read out before push_back, because GetPoint wraps by the ring's size and a larger ring
        // would give wrong slots. With 3 slots and m_StartIndex 1, slots 1, 2, 0 are rewritten as
        // 0, 1, 2 and the new point takes slot 3.
        for (int32_t i = 0; i < m_PointCount; ++i)
            ordered[i] = GetPoint(i);
        ring.push_back(TrailPoint{Vector3f::zero, 0.0f, 0});
        std::copy(ordered, ordered + m_PointCount, ring.begin());
        if (ordered != stackPoints)
            TRELM_FREE(kMemTempJobAlloc, ordered);
        m_StartIndex = 0;
        m_NewestIndex = m_PointCount;
    }
    else
    {
        m_NewestIndex = int32_t((size_t(m_NewestIndex) + 1) % ring.size());
    }
    ++m_PointCount;
    ring[size_t(m_NewestIndex)] = TrailPoint{p, time, uint8_t(m_Emitting ? 1 : 0)};
}

void TrailRenderer::AddPointIfFarEnough(const Vector3f& p, float time)
{
    // Squares are compared, which saves the root: at a minimum of 0.1 the limit is 0.01, so a move
    // of 0.08 (0.0064) is dropped. The test is strict, so a standstill is not recorded even at
    // minimum 0.
    if (m_PointCount == 0 || SqrMagnitude(p - m_Points->points[size_t(m_NewestIndex)].position) > m_MinVertexDistance * m_MinVertexDistance)
        AddPoint(p, time);
}

// Example with m_Time 5 at time 10 and points from 1, 4 and 8: 4 + 5 = 9 is past, so the point
// from 1 goes; 8 + 5 = 13 is not, so the point from 4 stays although it has expired itself.
void TrailRenderer::RemoveExpiredPoints(float time, bool fromPreparation)
{
    const dynamic_array<TrailPoint>& ring = m_Points->points;
    while (m_PointCount > 0)
    {
        // The oldest goes once the next one has expired too (or when it is the last).
        const TrailPoint& judged = m_PointCount >= 2 ? GetPoint(1) : GetPoint(0);
        if (!(judged.time + m_Time < time))
        {
            m_HadLivePoints = 1;
            return;
        }
        m_StartIndex = int32_t((size_t(m_StartIndex) + 1) % ring.size());
        --m_PointCount;
        // Widen can't shrink a box, so the next recorded move has to rebuild it.
        m_BoundsDirty = 1;
    }
    // Reached only with no points left. The bounds job passes false, so it never asks for the
    // destruction.
    if (fromPreparation && m_Autodestruct && m_HadLivePoints != 0 && Object::IsWorldPlaying())
        if (GameObject* gameObject = GetGameObjectPtr())
            DestroyObjectDelayed(gameObject, -100.0f);
}

int64_t TrailRenderer::GetBuilderVertexCount() const
{
    return GetLineVertexCount(GetBuilderPointCount(), false, m_Parameters->numCornerVertices, m_Parameters->numCapVertices);
}

// info.worldMatrix is written last because the steps before it still need the previous one: for
// the start point of an empty trail and for prevWorldMatrix.
void TrailRenderer::UpdateTransform(const TransformAccess& access, uint64_t mask, uint64_t ownBit, float time, int32_t updateCounter, AABB* boxes)
{
    using namespace TrailRendererDetail;
    Matrix4x4f world;
    GetLocalToWorldMatrix(access, world);
    const Vector3f position = world.GetPosition();
    TransformInfo& info = GetWritableTransformInfo();
    if (s_AddPointBit != -1 && (mask & (uint64_t(1) << s_AddPointBit)) != 0)
    {
        // The first move of an empty trail also records where it started.
        if (m_PointCount == 0 && info.updateFrame != -1)
            AddPoint(info.worldMatrix.GetPosition(), time);
        // Added before the ageing, so that a lone old point is judged by the new one and stays as
        // long as that lives.
        AddPointIfFarEnough(position, time);
        RemoveExpiredPoints(time, false);
        if (m_BoundsDirty != 0)
        {
            m_PointBox = m_PointCount == 0 ? MinMaxAABB(position, position) : kEmptyBox;
            for (int32_t i = 0; i < m_PointCount; ++i)
                Widen(m_PointBox, GetPoint(i).position);
            m_BoundsDirty = 0;
        }
        else
        {
            // Reached only when nothing has been removed, so a point exists after
            // AddPointIfFarEnough and m_NewestIndex is a valid slot.
            Widen(m_PointBox, m_Points->points[size_t(m_NewestIndex)].position);
        }
    }
    if ((mask & ownBit) == 0)
        return;
    // Until a point is recorded the box spans the world origin and the trail's position.
    MinMaxAABB box = m_PointBox.m_Min.x > m_PointBox.m_Max.x ? MinMaxAABB() : m_PointBox;
    Widen(box, position);
    // Half the multiplier is added on each side of the path's box: a multiplier of 2 adds 1 along
    // each axis.
    const float margin = m_Parameters->widthMultiplier * 0.5f;
    info.worldAABB.m_Center = (box.m_Min + box.m_Max) * 0.5f;
    info.worldAABB.m_Extent = (box.m_Max - box.m_Min) * 0.5f + Vector3f(margin, margin, margin);
    if (boxes != nullptr && GetSceneHandle() != -1)
        boxes[GetSceneHandle()] = info.worldAABB;
    Matrix4x4f inverse;
    InvertAffineForLines(world, inverse);
    TransformBoxAbs(info.worldAABB, inverse, info.localAABB);
    info.transformType = CombinedTransformType(access);
    // Only the first pass under a new counter moves the matrix on; a second one with the same
    // counter keeps prevWorldMatrix. The very first takes the current matrix for both, so no
    // motion shows.
    if (info.updateFrame != updateCounter)
    {
        info.prevWorldMatrix = info.updateFrame == -1 ? world : info.worldMatrix;
        info.updateFrame = updateCounter;
    }
    info.worldMatrix = world;
}

void TrailRenderer::SetRecording(bool recording)
{
    Transform* transform = GetStaticBatchOrRootTransform();
    const int32_t bit = TrailRendererDetail::s_AddPointBit;
    if (transform == nullptr || transform->GetHierarchy() == nullptr || bit == -1)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    GetTransformChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, bit, recording);
}

void TrailRenderer::RegisterProbeAnchor()
{
    Super::RegisterProbeAnchor();
    SetRecording(true);
}

void TrailRenderer::UnregisterProbeAnchor()
{
    Super::UnregisterProbeAnchor();
    SetRecording(false);
}

void TrailRenderer::Reset()
{
    Super::Reset();
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    GetWritableParameters().SetDefaults();
    m_Points = SharedTrailPoints::MakeUnique(m_Points);
    m_Points->points.clear_dealloc();
    // The ring now has no slots, so the indices and the count go to 0 with it; AddPoint then
    // starts at slot 0.
    m_NewestIndex = 0;
    m_StartIndex = 0;
    m_PointCount = 0;
    m_PointBox = TrailRendererDetail::kEmptyBox;
}

void TrailRenderer::CheckConsistency()
{
    GetWritableParameters().Validate();
}

template<class TransferFunction>
void TrailRenderer::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    transfer.Transfer(m_Time, "m_Time");
    if constexpr (TransferFunction::kIsReading)
        transfer.Transfer(GetWritableParameters(), "m_Parameters");
    else
        transfer.Transfer(*m_Parameters, "m_Parameters");
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    transfer.Transfer(m_Emitting, "m_Emitting");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // The first form kept two widths and five colours of its own.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            float startWidth = 1.0f, endWidth = 1.0f;
            transfer.Transfer(startWidth, "m_StartWidth");
            transfer.Transfer(endWidth, "m_EndWidth");
            GetWritableParameters().SetWidthsFromTwoValues(startWidth, endWidth);
            TrailRendererDetail::DeprecatedColors colors;
            transfer.Transfer(colors, "m_Colors");
            if (colors.read)
                TrailRendererDetail::SetFiveColors(GetWritableParameters().colorGradient, colors.colors);
        }
    }
    // RemoveExpiredPoints destroys only once this flag is set; clearing it here makes a trail read
    // without self-destruction need live points again before it can destroy its object.
    if constexpr (TransferFunction::kIsReading)
        if (!m_Autodestruct)
            m_HadLivePoints = 0;
}
TRELM_IMPLEMENT_SERIALIZE(TrailRenderer)
