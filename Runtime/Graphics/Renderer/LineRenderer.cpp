/*
 * Keeps a line's points and settings in two reference-counted blocks and derives its vertex count,
 * bounds and stored form from them. Edits to either block go through MakeUnique first, so a
 * geometry job holding the old block keeps reading unchanged data. Replacing the points or
 * switching space marks the bounds dirty. The bounds job registered with the renderer update
 * manager then finds the line behind each transform and has it refresh its boxes and matrices.
 */
#include "Runtime/Graphics/Renderer/LineRenderer.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Graphics/Renderer/LineTransformFrame.h"
#include "Runtime/Graphics/Renderer/MeshRendererBounds.h"
#include "Runtime/Graphics/Renderer/RendererAnimationBinding.h"
#include "Runtime/Graphics/Renderer/RendererUpdateManager.h"
#include "Runtime/Graphics/Renderer/SharedLinePositions.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformValues.h"

#include <algorithm>

TRELM_IMPLEMENT_OBJECT_CLASS(LineRenderer)

namespace LineRendererDetail
{
    void UpdateBoundsJob(RendererUpdateData& update, int, const TransformAccess* accesses, const uint64_t*, int count)
    {
        const SceneBoundsUpdateData* data = static_cast<const SceneBoundsUpdateData*>(update.userData);
        // Without scene data the counter comes from the manager and no box array is passed on, so
        // only the line's own transform info is refreshed.
        const int32_t counter = data != nullptr ? data->updateCounter : RendererUpdateManager::Get().GetUpdateCounter();
        for (int i = 0; i < count; ++i)
        {
            Transform* transform = accesses[i].hierarchy->m_Owner[accesses[i].index];
            GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
            Component* component = gameObject != nullptr ? gameObject->FindComponentByTypeIndex(LineRenderer::GetTypeStatic()) : nullptr;
            if (component != nullptr)
                static_cast<LineRenderer*>(component)->UpdateTransformAndBounds(accesses[i], counter, data != nullptr ? data->boxes : nullptr);
        }
    }
}

int64_t GetLineVertexCount(int32_t count, bool loop, int32_t cornerCount, int32_t capCount)
{
    // A single point spans no segment. Returning here also keeps the joint count below from going
    // negative.
    if (count < 2)
        return 0;
    // A loop's count already includes the repeated first point, so count - 1 is the number of
    // distinct positions, each of them a joint: two looped points arrive as 3 and give 2 joints.
    // An open line has no joint at either end.
    const int64_t joints = loop ? int64_t(count) - 1 : int64_t(count) - 2;
    // Widened to 64 bits before multiplying, because two vertices per point could already overflow
    // 32 bits for a very large count.
    int64_t vertices = 2 * int64_t(count) + 2 * joints * std::max(cornerCount, 0);
    if (capCount > 0 && !loop)
        vertices += 4 * int64_t(capCount) + 8;
    return vertices;
}

LineRenderer::LineRenderer(MemLabelId label)
    : Renderer(label, kRendererLine)
    , m_Parameters(TRELM_NEW(LineParameters, label)(label))
    , m_Positions(TRELM_NEW(SharedLinePositions, label)(label))
{
    SetMotionVectors(0);
    SetReflectionProbeUsage(0);
    SetLightProbeUsage(0);
}

LineRenderer::~LineRenderer()
{
    // A job still in flight holds references of its own: the blocks outlive the renderer then.
    SharedObject::Release(m_Parameters);
    SharedObject::Release(m_Positions);
}

void LineRenderer::RegisterClass()
{
    TypeRegistration registration = MakeObjectTypeRegistration<LineRenderer>("LineRenderer", "", "Core", kClassID);
    registration.initCallback = [] {
        // Lets stored lines that carry the flag as m_WorldSpace load it into m_UseWorldSpace.
        RegisterAllowNameConversion("LineRenderer", "m_WorldSpace", "m_UseWorldSpace");
        RendererUpdateManager::Get().RegisterRendererType(kRendererLine, 0, &LineRendererDetail::UpdateBoundsJob, &CreateSceneBoundsUpdateData,
                                                          &CreateSingleSceneBoundsUpdateData, &FinishSceneBoundsUpdate);
        RegisterLineParametersBinding();
    };
    registration.cleanupCallback = &UnregisterLineParametersBinding;
    GetTypeManager().RegisterType(registration);
}

int32_t LineRenderer::GetPositionCount() const
{
    return int32_t(m_Positions->positions.size());
}

void LineRenderer::SetPositions(const Vector3f* positions, int32_t count)
{
    m_Positions = SharedLinePositions::MakeUnique(m_Positions);
    dynamic_array<Vector3f>& points = m_Positions->positions;
    points.clear();
    // A negative count acts as 0 and leaves the line empty; a null pointer is fine with a count of
    // 0.
    points.insert(points.end(), positions, positions + std::max(count, 0));
    SetBoundsDirty();
}

void LineRenderer::SetUseWorldSpace(bool worldSpace)
{
    // The stored points are reinterpreted, not converted: the same numbers now count as world or
    // as local positions, so the line moves unless its transform is the identity.
    m_UseWorldSpace = worldSpace;
    SetBoundsDirty();
}

LineParameters& LineRenderer::GetWritableParameters()
{
    // MakeUnique may give up this line's reference to the old block, so its result has to replace
    // the pointer at once.
    m_Parameters = LineParameters::MakeUnique(m_Parameters);
    return *m_Parameters;
}

int32_t LineRenderer::GetBuilderPointCount() const
{
    const int32_t count = GetPositionCount();
    if (count <= 1)
        return 0;
    return m_Loop ? count + 1 : count;
}

int64_t LineRenderer::GetBuilderVertexCount() const
{
    // Passes the builder's count, not the stored one, because the rule expects a loop's repeated
    // point to be included.
    return GetLineVertexCount(GetBuilderPointCount(), m_Loop, m_Parameters->numCornerVertices, m_Parameters->numCapVertices);
}

void LineRenderer::UpdateTransformAndBounds(const TransformAccess& access, int32_t updateCounter, AABB* boxes)
{
    Matrix4x4f world;
    GetLocalToWorldMatrix(access, world);
    const dynamic_array<Vector3f>& points = m_Positions->positions;
    AABB box;
    if (points.empty())
    {
        // The box is built in the space the points are stored in, so an empty line collapses to
        // the transform's position in that same space.
        box.m_Center = m_UseWorldSpace ? world.GetPosition() : Vector3f::zero;
        box.m_Extent = Vector3f::zero;
    }
    else
    {
        Vector3f low = points[0], high = points[0];
        for (const Vector3f& p : points)
        {
            low = Vector3f(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = Vector3f(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        }
        const float margin = m_Parameters->widthMultiplier * 0.5f;
        box.m_Center = (low + high) * 0.5f;
        box.m_Extent = (high - low) * 0.5f + Vector3f(margin, margin, margin);
    }
    TransformInfo& info = GetWritableTransformInfo();
    if (m_UseWorldSpace)
    {
        info.worldAABB = box;
        Matrix4x4f inverse;
        // The local box is the world box carried back, which needs an inverse that stays finite
        // even when the transform is scaled to zero on an axis.
        InvertAffineForLines(world, inverse);
        TransformBoxAbs(box, inverse, info.localAABB);
    }
    else
    {
        info.localAABB = box;
        TransformBoxAbs(box, world, info.worldAABB);
    }
    // A handle of -1 means the line has no slot in the scene's array.
    if (boxes != nullptr && GetSceneHandle() != -1)
        boxes[GetSceneHandle()] = info.worldAABB;
    info.transformType = CombinedTransformType(access);
    // The previous matrix advances once per counter value, so a second update in the same frame
    // keeps the earlier frame's matrix. On the first update (-1) it equals the current one and
    // shows no movement. This must run before worldMatrix is overwritten below.
    if (info.updateFrame != updateCounter)
    {
        info.prevWorldMatrix = info.updateFrame == -1 ? world : info.worldMatrix;
        info.updateFrame = updateCounter;
    }
    info.worldMatrix = world;
}

void LineRenderer::Reset()
{
    Super::Reset();
    m_UseWorldSpace = true;
    m_Loop = false;
    m_Positions = SharedLinePositions::MakeUnique(m_Positions);
    dynamic_array<Vector3f>& points = m_Positions->positions;
    points.clear_dealloc();
    points.reserve(2);
    points.push_back(Vector3f::zero);
    points.push_back(Vector3f(0.0f, 0.0f, 1.0f));
    GetWritableParameters().SetDefaults();
}

void LineRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    GetWritableParameters().Validate();
}

void LineRenderer::AwakeFromLoad(int mode)
{
    // Taken before the base call, which may destroy this object; afterwards members may be touched
    // only once the id is known to still lead here.
    const int32_t id = GetInstanceID();
    Super::AwakeFromLoad(mode);
    if (Object::StillExists(id, this))
        SetBoundsDirty();
}

template<class TransferFunction>
void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Reading overwrites both blocks in place, so shared ones are copied first; writing leaves
    // them shared.
    if constexpr (TransferFunction::kIsReading)
    {
        m_Positions = SharedLinePositions::MakeUnique(m_Positions);
        m_Parameters = LineParameters::MakeUnique(m_Parameters);
    }
    transfer.Transfer(m_Positions->positions, "m_Positions");
    transfer.Transfer(*m_Parameters, "m_Parameters");
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
    transfer.Transfer(m_Loop, "m_Loop");
    // The two flags take a byte each, so the stream is padded before whatever follows.
    transfer.Align();
}
TRELM_IMPLEMENT_SERIALIZE(LineRenderer)
