/*
 * Keeps a cell size, gap, layout number and axis swizzle, and uses them to map between cells,
 * local space and world space. The cell geometry comes from the layout object picked by number:
 * going out, its result is swizzled and then taken through the transform; coming in, the same
 * steps run backwards. Each setter stores its value first and notifies last, because a receiver
 * may destroy the grid during the delivery. Loading fills the fields unchecked, so
 * CheckConsistency has to run before the ranges can be relied on.
 */
#include "Modules/Grid/Public/Grid.h"

#include "Modules/Grid/Public/CellLayout.h"
#include "Modules/Grid/Public/GridSwizzle.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Modules/Grid/Public/Grid"

TRELM_IMPLEMENT_OBJECT_CLASS(Grid)

namespace
{
    // Meta flags the stored type tree carries on every grid field, and on the vector nodes the
    // flow style of text serializers.
    const uint32_t kGridFieldMetaFlag = 0x800000;
    const uint32_t kFlowMappingStyle = 0x200000;

    // Expects finite input: std::max(NaN, 0.0f) yields NaN, so callers test IsFinite first.
    Vector3f NegativesToZero(const Vector3f& v)
    {
        return Vector3f(std::max(v.x, 0.0f), std::max(v.y, 0.0f), std::max(v.z, 0.0f));
    }

    // Keeps size plus gap from going below zero on each axis: gap -2 with size 1 becomes -1, while
    // a positive gap passes through.
    Vector3f AtLeastMinusSize(const Vector3f& gap, const Vector3f& size)
    {
        return Vector3f(std::max(gap.x, -size.x), std::max(gap.y, -size.y), std::max(gap.z, -size.z));
    }

    // A float holds whole numbers exactly only up to 16777216; cell 16777217 rounds to that same
    // value, so neighbouring cells that far out can coincide.
    Vector3f ToFloat(const Vector3Int& cell)
    {
        return Vector3f(float(cell.x), float(cell.y), float(cell.z));
    }

    // Null without a game object, a transform or transform storage: local space is world space.
    Transform* PlacingTransform(const Component& component)
    {
        GameObject* gameObject = component.GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
        return transform != nullptr && transform->GetHierarchy() != nullptr ? transform : nullptr;
    }

    // The grid's children depth-first in child order; a child whose game object has an enabled
    // grid is skipped with its subtree. Each transform is looked up by ID at its turn and its
    // children are taken after its own delivery, so receivers may destroy or re-parent anything.
    void NotifySubtree(int32_t rootTransformID)
    {
        // A stack of instance IDs instead of pointers, since any delivery may free transforms that
        // are still waiting here.
        dynamic_array<int32_t> pending(kMemTempAlloc);
        auto pushChildren = [&pending](const Transform& transform) {
            // Pushed last to first, so that the first child is popped first: children A, B, C go
            // on as C, B, A.
            for (size_t i = transform.GetChildrenCount(); i-- > 0;)
                pending.push_back(transform.GetChild(i).GetInstanceID());
        };
        // The grid's own game object has already had its delivery, which may have destroyed this
        // transform; the walk then ends with nothing pending.
        if (Object* root = Object::IDToPointer(rootTransformID))
            pushChildren(*static_cast<Transform*>(root));
        while (!pending.empty())
        {
            const int32_t transformID = pending.back();
            pending.pop_back();
            Transform* transform = static_cast<Transform*>(Object::IDToPointer(transformID));
            if (transform == nullptr)
                continue;
            if (GameObject* gameObject = transform->GetGameObjectPtr())
            {
                const Component* nested = gameObject->FindComponentByTypeIndex(Grid::GetTypeStatic());
                if (nested != nullptr && nested->GetEnabled())
                    continue;
                gameObject->SendMessageAny(EngineMessages::kOnGridDimensionsChangedMessage, nullptr);
                // The pointer from before the delivery may dangle now, so the ID is resolved again
                // before the children are read.
                transform = static_cast<Transform*>(Object::IDToPointer(transformID));
                if (transform == nullptr)
                    continue;
            }
            pushChildren(*transform);
        }
    }
}

// Reset holds the same defaults; a change to one has to be made in the other.
Grid::Grid(MemLabelId label)
    : GridLayout(label)
    , m_CellSize(1.0f, 1.0f, 1.0f)
    , m_CellGap(0.0f, 0.0f, 0.0f)
    , m_CellLayout(kRectangle)
    , m_CellSwizzle(kXYZ)
{
}

void Grid::Reset()
{
    Super::Reset();
    m_CellSize = Vector3f(1.0f, 1.0f, 1.0f);
    m_CellGap = Vector3f(0.0f, 0.0f, 0.0f);
    m_CellLayout = kRectangle;
    m_CellSwizzle = kXYZ;
}

// The size is repaired before the gap because the gap is clamped against it: size (-1, 2, 3) with
// gap (-0.5, -3, 0) becomes size (0, 2, 3) and gap (0, -2, 0).
void Grid::CheckConsistency()
{
    Super::CheckConsistency();
    // One non-finite component replaces the whole vector: (2, NaN, 2) becomes (1, 1, 1), not (2,
    // 1, 2).
    if (!IsFinite(m_CellSize))
        m_CellSize = Vector3f(1.0f, 1.0f, 1.0f);
    m_CellSize = NegativesToZero(m_CellSize);
    if (!IsFinite(m_CellGap))
        m_CellGap = Vector3f(0.0f, 0.0f, 0.0f);
    m_CellGap = AtLeastMinusSize(m_CellGap, m_CellSize);
    if (m_CellLayout == kHexagon)
        m_CellGap = Vector3f(0.0f, 0.0f, 0.0f);
    else if (!CellLayouts::IsValid(m_CellLayout))
        m_CellLayout = kRectangle;
    // The unsigned cast lets one comparison cover both ends, as -3 turns into 4294967293.
    if (uint32_t(m_CellSwizzle) >= uint32_t(GridSwizzle::kCount))
        m_CellSwizzle = kXYZ;
}

void Grid::AwakeFromLoad(int mode)
{
    // Taken before the base call, which may lead to this grid's destruction; afterwards the ID can
    // no longer be read from the object.
    const int32_t instanceID = GetInstanceID();
    Super::AwakeFromLoad(mode);
    if (!Object::StillExists(instanceID, this))
        return;
    // Zero has no bits for the mask to find, so it needs its own comparison. Mode 20 passes by its
    // bits, while 1, 3 and 8 send nothing.
    if (mode == 0 || (mode & (kInstantiateOrCreateFromCodeAwakeFromLoad | 16)) != 0)
        NotifyDimensionsChanged();
}

// Disabling an active grid reaches RemoveFromManager inside the base call, so receivers hear of it
// twice. The first round may destroy the grid, hence the check by ID before the second.
void Grid::SetEnabled(bool enabled)
{
    const int32_t instanceID = GetInstanceID();
    Super::SetEnabled(enabled);
    if (Object::StillExists(instanceID, this))
        NotifyDimensionsChanged();
}

// Also reached when the game object is deactivated or destroyed, so receivers can be called in the
// middle of a teardown and only those still present hear it.
void Grid::RemoveFromManager()
{
    NotifyDimensionsChanged();
}

void Grid::SetCellSize(const Vector3f& size)
{
    // Unlike the repair after loading, a bad value here leaves the previous size in place.
    if (!IsFinite(size))
        return;
    m_CellSize = NegativesToZero(size);
    NotifyDimensionsChanged();
}

void Grid::SetCellGap(const Vector3f& gap)
{
    if (!IsFinite(gap))
        return;
    if (m_CellLayout == kHexagon)
    {
        m_CellGap = Vector3f(0.0f, 0.0f, 0.0f);
        TRELM_WARNING_OBJECT(GetInstanceID(), "SetCellGap is not supported in Hexagon layout");
    }
    else
    {
        // Clamped against the size stored now, so when both change, set the size first.
        m_CellGap = AtLeastMinusSize(gap, m_CellSize);
    }
    NotifyDimensionsChanged();
}

void Grid::SetCellLayout(int32_t layout)
{
    if (layout == m_CellLayout)
        return;
    if (!CellLayouts::IsValid(layout))
    {
        TRELM_WARNING_OBJECT(GetInstanceID(), "SetCellLayout: %d is not a cell layout (0 to 3); the layout stays %d", layout, m_CellLayout);
        return;
    }
    m_CellLayout = layout;
    // The old gap isn't remembered: switching back from Hexagon leaves it at zero.
    if (layout == kHexagon)
        m_CellGap = Vector3f(0.0f, 0.0f, 0.0f);
    NotifyDimensionsChanged();
}

void Grid::SetCellSwizzle(int32_t swizzle)
{
    if (uint32_t(swizzle) >= uint32_t(GridSwizzle::kCount))
    {
        TRELM_WARNING_OBJECT(GetInstanceID(),
            "SetCellSwizzle: %d is not a cell swizzle (0 to %d); the swizzle stays %d", swizzle, GridSwizzle::kCount - 1, m_CellSwizzle);
        return;
    }
    m_CellSwizzle = swizzle;
    NotifyDimensionsChanged();
}

// Doesn't look at the enabled flag, so setters on a disabled grid notify too; a grid without a
// game object sends nothing. After this returns the grid may be gone, so callers must not touch
// its members without checking by ID.
void Grid::NotifyDimensionsChanged()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    const Transform* transform = gameObject->GetTransformPtr();
    const int32_t transformID = transform != nullptr ? transform->GetInstanceID() : 0;
    // Only the IDs are used after this delivery.
    gameObject->SendMessageAny(EngineMessages::kOnGridDimensionsChangedMessage, nullptr);
    if (transformID != 0)
        NotifySubtree(transformID);
}

// --- Mappings -------------------------------------------------------------------------------

CellLayoutParams Grid::GetParams() const
{
    return CellLayoutParams{ GetCellSize(), GetCellGap(), GetCellLayout(), GetCellSwizzle() };
}

const ICellLayout& Grid::GetLayoutImpl() const
{
    return CellLayouts::Get(GetCellLayout());
}

// The layout works in its own axes and the swizzle comes last. With unit rectangles, no gap and
// swizzle 1, cell (2, 3, 0) lands at (2, 0, 3).
Vector3f Grid::CellToLocal(const Vector3Int& cell) const
{
    return GridSwizzle::Swizzle(GetCellSwizzle(), GetLayoutImpl().CellToLocal(GetParams(), ToFloat(cell)));
}

// LocalToCellInterpolated has already undone the swizzle, so it must not be undone again here.
// Choosing the whole cell is left to the layout; for unit rectangles x = -0.5 gives cell -1, not
// 0.
Vector3Int Grid::LocalToCell(const Vector3f& localPosition) const
{
    return GetLayoutImpl().InterpolatedToCell(GetParams(), LocalToCellInterpolated(localPosition));
}

Vector3f Grid::CellToLocalInterpolated(const Vector3f& cell) const
{
    return GridSwizzle::Swizzle(GetCellSwizzle(), GetLayoutImpl().CellToLocal(GetParams(), cell));
}

// The swizzle has to be undone before the layout sees the point: with swizzle 1, local (2, 0, 3)
// goes in as (2, 3, 0).
Vector3f Grid::LocalToCellInterpolated(const Vector3f& localPosition) const
{
    return GetLayoutImpl().LocalToCellInterpolated(GetParams(), GridSwizzle::InverseSwizzle(GetCellSwizzle(), localPosition));
}

Vector3f Grid::CellToWorld(const Vector3Int& cell) const
{
    return LocalToWorld(CellToLocal(cell));
}

Vector3Int Grid::WorldToCell(const Vector3f& worldPosition) const
{
    return LocalToCell(WorldToLocal(worldPosition));
}

Vector3f Grid::LocalToWorld(const Vector3f& localPosition) const
{
    Transform* transform = PlacingTransform(*this);
    return transform != nullptr ? transform->TransformPoint(localPosition) : localPosition;
}

Vector3f Grid::WorldToLocal(const Vector3f& worldPosition) const
{
    Transform* transform = PlacingTransform(*this);
    return transform != nullptr ? transform->InverseTransformPoint(worldPosition) : worldPosition;
}

// The size is swizzled like the position, so the box follows the same axes: size (1, 2, 3) with
// swizzle 1 gives extents (0.5, 1.5, 1).
AABB Grid::GetBoundsLocal(const Vector3Int& cell) const
{
    return AABB(CellToLocal(cell), GridSwizzle::Swizzle(GetCellSwizzle(), GetCellSize() * 0.5f));
}

AABB Grid::GetBoundsLocal(const Vector3f& origin, const Vector3f& size) const
{
    const ICellLayout& layout = GetLayoutImpl();
    const CellLayoutParams params = GetParams();
    const int32_t swizzle = GetCellSwizzle();
    const Vector3f extents = GridSwizzle::Swizzle(swizzle, layout.AreaSizeToLocal(params, origin, size) * 0.5f);
    const Vector3f minimum = GridSwizzle::Swizzle(swizzle, layout.AreaOriginToLocal(params, origin, size));
    // AABB takes a centre and extents, so the minimum is moved up by the extents. Adding after
    // swizzling is sound because a swizzle only reorders components.
    return AABB(minimum + extents, extents);
}

int32_t Grid::GetCellShapeVertexCount() const
{
    return GetLayoutImpl().GetCellShapeVertexCount();
}

const Vector3f* Grid::GetCellShapeVertices() const
{
    return GetLayoutImpl().GetCellShapeVertices();
}

// Returned in the layout's own axes; the swizzle isn't applied here, nor to the outline vertices.
Vector3f Grid::GetLayoutCellCenter() const
{
    return *GetLayoutImpl().GetLayoutCellCenter();
}

// --- Stored form ----------------------------------------------------------------------------

// After the behaviour part: 3 floats, 3 floats, int32, int32, no padding.
template<class TransferFunction>
void Grid::Transfer(TransferFunction& transfer)
{
    // The call order is the byte order of the record. After a 16-byte behaviour part, size starts
    // at 16, gap at 28, layout at 40 and swizzle at 44; reordering would misread stored bytes.
    Super::Transfer(transfer);
    transfer.Transfer(m_CellSize, "m_CellSize", kGridFieldMetaFlag | kFlowMappingStyle);
    transfer.Transfer(m_CellGap, "m_CellGap", kGridFieldMetaFlag | kFlowMappingStyle);
    transfer.Transfer(m_CellLayout, "m_CellLayout", kGridFieldMetaFlag);
    transfer.Transfer(m_CellSwizzle, "m_CellSwizzle", kGridFieldMetaFlag);
}
TRELM_IMPLEMENT_SERIALIZE(Grid)
