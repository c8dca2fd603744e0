/*
 * Turns an offset, a size and an edge radius into Box2D polygons. SetSize, SetEdgeRadius and the
 * tiling callback end in RecreateShapes, while Transfer and CheckConsistency work on the stored
 * values. A loaded size or radius stays raw until CheckConsistency repairs it, so GenerateShapes
 * tests the numbers again before Box2D sees them. It then maps either the whole rectangle or the
 * sprite's tile outlines through the given matrix.
 */
#include "Modules/Physics2D/Public/BoxCollider2D.h"

#include "Modules/Physics2D/Public/ColliderTilingExtensionTransfer.h"
#include "Modules/Physics2D/Public/ColliderTiling.h"
#include "Modules/Physics2D/Public/Physics2DTuning.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>
#include <limits>

TRELM_IMPLEMENT_OBJECT_CLASS(BoxCollider2D)

namespace
{
    constexpr uint32_t kSizeFlowMappingStyle = 0x200000;

    // NaN fails the comparison and comes back as the minimum, as do zero and negative values;
    // positive infinity passes through.
    float AtLeastMinimumSize(float value)
    {
        return value > BoxCollider2D::kMinimumSize ? value : BoxCollider2D::kMinimumSize;
    }
}

BoxCollider2D::BoxCollider2D(MemLabelId label)
    : Collider2D(label)
    , m_Size(1.0f, 1.0f)
    , m_EdgeRadius(0.0f)
{
}

void BoxCollider2D::InitializeClass()
{
    ColliderTilingExtension::RegisterTilingMessage(GetTypeStatic());
}

void BoxCollider2D::Reset()
{
    Super::Reset();
    ResetTiling();
}

void BoxCollider2D::ResetTiling()
{
    ColliderTilingExtension::ResetTiling();
    m_Size = Vector2f(1.0f, 1.0f);
    m_EdgeRadius = 0.0f;
}

// Extents are half sizes, hence the doubling: an extent of (0.5, 0) gives a size of (1, 0.0001).
// Without a game object or renderer bounds, size and offset keep their values.
void BoxCollider2D::SendResetMessage()
{
    GameObject* gameObject = GetGameObjectPtr();
    AABB bounds;
    if (gameObject == nullptr || !GetRendererLocalBounds(*gameObject, bounds))
        return;
    m_Size = Vector2f(AtLeastMinimumSize(2.0f * bounds.m_Extent.x), AtLeastMinimumSize(2.0f * bounds.m_Extent.y));
    m_Offset = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
}

void BoxCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Tested before the clamp, which would turn NaN into 0.0001 and let infinity pass. One bad
    // side resets both: (NaN, 2) becomes (1, 1).
    if (!std::isfinite(m_Size.x) || !std::isfinite(m_Size.y))
        m_Size = Vector2f(1.0f, 1.0f);
    else
        m_Size = Vector2f(AtLeastMinimumSize(m_Size.x), AtLeastMinimumSize(m_Size.y));
    m_EdgeRadius = ClampCollider2DEdgeRadius(m_EdgeRadius);
}

template<class TransferFunction>
void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TransferTiling(transfer);
    // Version 1 kept the offset as "m_Center".
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Comes after Super::Transfer, so the old centre is the last value written to m_Offset.
        // The repair is made here and does not wait for CheckConsistency.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            transfer.Transfer(m_Offset, "m_Center");
            if (!std::isfinite(m_Offset.x) || !std::isfinite(m_Offset.y))
                m_Offset = Vector2f(0.0f, 0.0f);
        }
    }
    transfer.Transfer(m_Size, "m_Size", kSizeFlowMappingStyle);
    transfer.Transfer(m_EdgeRadius, "m_EdgeRadius");
}
TRELM_IMPLEMENT_SERIALIZE(BoxCollider2D)

void BoxCollider2D::SetSize(const Vector2f& size)
{
    // NaN fails every comparison: such a difference counts as a change.
    if (SqrMagnitude(size - m_Size) <= kMovementTolerance * kMovementTolerance)
        return;
    m_Size = Vector2f(AtLeastMinimumSize(size.x), AtLeastMinimumSize(size.y));
    RecreateShapes(nullptr);
}

void BoxCollider2D::SetEdgeRadius(float radius)
{
    // Clamped before the comparison, so -1 on a collider whose radius is 0 becomes 0 and rebuilds
    // nothing.
    radius = ClampCollider2DEdgeRadius(radius);
    if (radius == m_EdgeRadius)
        return;
    m_EdgeRadius = radius;
    RecreateShapes(nullptr);
}

void BoxCollider2D::OnSetPolygon2D(const Polygon2D& polygon)
{
    Vector2f low(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
    Vector2f high(-low.x, -low.y);
    for (size_t p = 0; p < polygon.GetPathCount(); ++p)
        for (const Vector2f& point : polygon.GetPath(p))
        {
            // The running bound has to be the first argument: std::min and std::max return it when
            // the comparison with a NaN coordinate fails, so that coordinate is skipped. An
            // infinite one is kept and makes the span infinite, which ends the fit below.
            low = Vector2f(std::min(low.x, point.x), std::min(low.y, point.y));
            high = Vector2f(std::max(high.x, point.x), std::max(high.y, point.y));
        }
    // No point, or none finite: nothing to fit.
    if (!(low.x <= high.x && low.y <= high.y) || !std::isfinite(high.x - low.x) || !std::isfinite(high.y - low.y))
        return;
    SetOffset(Vector2f(0.5f * (low.x + high.x), 0.5f * (low.y + high.y)));
    SetSize(high - low);
}

bool BoxCollider2D::GenerateShapes(Collider2DShapeArray& shapes, const Matrix4x4f& matrix)
{
    const float stored[] = { m_Offset.x, m_Offset.y, m_Size.x, m_Size.y, m_EdgeRadius };
    if (!CheckFinite("offset, size or edge radius", stored, 5))
        return false;

    const Vector2f h(m_Size.x * 0.5f, m_Size.y * 0.5f);
    const Vector2f low = m_Offset - h, high = m_Offset + h;
    const Vector2f box[] = { MapColliderPoint(matrix, low), MapColliderPoint(matrix, Vector2f(high.x, low.y)), MapColliderPoint(matrix, high),
                             MapColliderPoint(matrix, Vector2f(low.x, high.y)) };
    if (!CheckWithinReach(box, 4))
        return false;
    ColliderTileOutlines outlines(kMemTempAlloc);
    if (IsAutoTilingActive())
        GenerateBoxTileOutlines(m_SpriteTilingProperty, low, high, kTilingDetail, outlines);
    else
        outlines.push_back(ColliderTileOutline { low, Vector2f(high.x, low.y), high, Vector2f(low.x, high.y) });

    const float radius = m_EdgeRadius + GetPhysics2DTuning().contactOffset;
    for (const ColliderTileOutline& outline : outlines)
    {
        Vector2f mapped[4];
        for (int i = 0; i < 4; ++i)
            mapped[i] = MapColliderPoint(matrix, outline.corners[i]);
        // A tile too thin after mapping is left out while the others are still made; if none
        // remains the method returns false. This must precede Set, which needs at least three
        // distinct vertices.
        if (!IsValidCollider2DPolygon(mapped, 4, kPolygonWeldDistanceSquared))
            continue;
        b2Vec2 vertices[4];
        for (int i = 0; i < 4; ++i)
            vertices[i].Set(mapped[i].x, mapped[i].y);
        b2PolygonShape* shape = NewCollider2DPolygonShape();
        shape->Set(vertices, 4);
        shape->m_radius = radius;
        shapes.push_back(shape);
    }
    return !shapes.empty();
}
