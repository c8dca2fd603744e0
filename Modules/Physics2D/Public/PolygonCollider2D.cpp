/*
 * Turns the stored outlines into convex shapes, following the drawn sprite when auto-tiling is
 * active. The two ways of setting points at run time replace non-finite ones and then call
 * RecreateShapes. Points read by Transfer are not cleaned there, so GenerateShapes checks them
 * again before it cuts anything up.
 */
#include "Modules/Physics2D/Public/PolygonCollider2D.h"

#include "Modules/Physics2D/Public/ColliderTiling.h"
#include "Modules/Physics2D/Public/ColliderTilingExtensionTransfer.h"
#include "Modules/Physics2D/Public/Polygon2DSerializeTraits.h"
#include "Modules/Physics2D/Public/PolygonColliderDecomposition.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <cmath>

TRELM_IMPLEMENT_OBJECT_CLASS(PolygonCollider2D)

namespace
{
    // Passed to both decomposition calls, so plain and tiled outlines are welded alike.
    constexpr float kPolygonWeldDistance = 0.0025f;

    // One bad coordinate in any path gives false. A polygon without paths gives true, so
    // GenerateShapes tests for that first.
    bool AllPointsFinite(const Polygon2D& polygon)
    {
        for (size_t p = 0; p < polygon.GetPathCount(); ++p)
            for (const Vector2f& point : polygon.GetPath(p))
                if (!std::isfinite(point.x) || !std::isfinite(point.y))
                    return false;
        return true;
    }
}

PolygonCollider2D::PolygonCollider2D(MemLabelId label)
    : Collider2D(label)
    , m_Points(label)
{
}

void PolygonCollider2D::InitializeClass()
{
    // Lets data that holds the outline as "m_Poly" be read into m_Points.
    RegisterAllowNameConversion("PolygonCollider2D", "m_Poly", "m_Points");
    ColliderTilingExtension::RegisterTilingMessage(GetTypeStatic());
}

void PolygonCollider2D::Reset()
{
    Super::Reset();
    ResetTiling();
    m_Points.SetPathCount(0);
}

void PolygonCollider2D::SendResetMessage()
{
    Vector2f center(0.0f, 0.0f);
    float radius = 1.0f;
    AABB bounds;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && GetRendererLocalBounds(*gameObject, bounds))
    {
        // Extents are half sizes: a 4 x 2 sprite has extents 2 and 1 and gives radius 2. A flat
        // zero extent falls back to 1, as the five corners would otherwise coincide.
        const float extent = std::max(bounds.m_Extent.x, bounds.m_Extent.y);
        radius = extent > 0.0f ? extent : 1.0f;
        center = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
    }
    m_Points.MakeRegularPolygon(5, Vector2f(radius, radius), center);
}

void PolygonCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Points.ScrubNonFinitePoints();
}

template<class TransferFunction>
void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    // The order is the order of the fields in stored data: base, tiling, points.
    Super::Transfer(transfer);
    TransferTiling(transfer);
    transfer.Transfer(m_Points, "m_Points");
}
TRELM_IMPLEMENT_SERIALIZE(PolygonCollider2D)

bool PolygonCollider2D::SetPoints(const Vector2f* points, size_t count)
{
    if (points == nullptr || count == 0)
        return false;
    m_Points.SetSinglePath(points, count);
    m_Points.ScrubNonFinitePoints();
    RecreateShapes(nullptr);
    return true;
}

void PolygonCollider2D::OnSetPolygon2D(const Polygon2D& polygon)
{
    // Copied out before m_Points is written, so it also works if the message is m_Points itself. A
    // message without paths leaves this empty and so empties path 0; later paths stay as they are.
    Polygon2D::TPath first(kMemTempAlloc);
    if (polygon.GetPathCount() > 0)
        first.assign(polygon.GetPath(0));
    if (m_Points.GetPathCount() == 0)
        m_Points.SetPathCount(1);
    m_Points.GetPath(0).assign(first);
    m_Points.ScrubNonFinitePoints();
    RecreateShapes(nullptr);
}

bool PolygonCollider2D::GenerateShapes(Collider2DShapeArray& shapes, const Matrix4x4f& matrix)
{
    // Just the first path decides here: with 2 points in it the collider gets no shape, even if a
    // later path is a good triangle.
    if (m_Points.GetPathCount() == 0 || m_Points.GetPath(0).size() < 3)
        return false;
    // Reads two floats starting at x, that is x and y.
    if (!CheckFinite("offset", &m_Offset.x, 2))
        return false;
    if (!AllPointsFinite(m_Points))
    {
        WarnNotFinite("points");
        return false;
    }
    // Used for the reach check alone; the decomposition takes the unmapped points and applies
    // matrix and offset itself.
    dynamic_array<Vector2f> mapped(kMemTempAlloc);
    for (size_t path = 0; path < m_Points.GetPathCount(); ++path)
        for (const Vector2f& point : m_Points.GetPath(path))
            mapped.push_back(MapColliderPoint(matrix, point + m_Offset));
    if (!CheckWithinReach(mapped.data(), mapped.size()))
        return false;
    if (!IsAutoTilingActive())
        return DecomposePolygonOutlines(m_Points, matrix, m_Offset, kPolygonWeldDistance, shapes);

    // The tiled pieces are written on a worker: under the job label.
    Polygon2D tiled(kMemTempJobAlloc), merged(kMemTempAlloc);
    // Tiles the points without the offset, which is added after merging.
    GenerateTiledOutline(m_SpriteTilingProperty, m_Points, kTilingDetail, tiled);
    if (!MergeTiledOutlines(tiled, merged))
        return false;
    return DecomposePolygonOutlines(merged, matrix, m_Offset, kPolygonWeldDistance, shapes);
}
