/*
 * Keeps an open line of local points and turns it into a pair of one-sided Box2D chains. The
 * setters clean their input, store it and call RecreateShapes, while loading and reset only change
 * the stored values. GenerateShapes works from those values: it offsets and maps the points, welds
 * close ones, and adds its chains only after the checks have passed. The chain radius also depends
 * on the shared physics tuning, read at the time of building.
 */
#include "Modules/Physics2D/Public/EdgeCollider2D.h"

#include "Modules/Physics2D/Public/Physics2DTuning.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <box2d/b2_chain_shape.h>

#include <algorithm>
#include <cmath>

TRELM_IMPLEMENT_OBJECT_CLASS(EdgeCollider2D)

namespace
{
    // One bad coordinate discards the whole point: (NaN, 3) becomes (0, 0), not (0, 3).
    Vector2f FiniteOrOrigin(const Vector2f& p)
    {
        return std::isfinite(p.x) && std::isfinite(p.y) ? p : Vector2f(0.0f, 0.0f);
    }
}

EdgeCollider2D::EdgeCollider2D(MemLabelId label)
    : Collider2D(label)
    , m_EdgeRadius(0.0f)
    , m_Points(kMemDynamicArray)
{
    SetDefaultPoints();
}

// A line one unit long, centred on the origin. It only stores the points and, unlike SetPoints,
// asks for no rebuild, so the constructor can use it.
void EdgeCollider2D::SetDefaultPoints()
{
    m_Points.clear();
    m_Points.push_back(Vector2f(-0.5f, 0.0f));
    m_Points.push_back(Vector2f(0.5f, 0.0f));
}

void EdgeCollider2D::Reset()
{
    Super::Reset();
    m_EdgeRadius = 0.0f;
    SetDefaultPoints();
}

void EdgeCollider2D::SendResetMessage()
{
    GameObject* gameObject = GetGameObjectPtr();
    AABB bounds;
    if (gameObject == nullptr || !GetRendererLocalBounds(*gameObject, bounds))
        return;
    // The extent is half the width, so a renderer narrower than about 0.0001 gets the default line
    // rather than two nearly equal points.
    if (bounds.m_Extent.x < 5.0249997e-5f)
    {
        SetDefaultPoints();
        return;
    }
    const Vector2f line[] = { Vector2f(bounds.m_Center.x - bounds.m_Extent.x, bounds.m_Center.y),
                              Vector2f(bounds.m_Center.x + bounds.m_Extent.x, bounds.m_Center.y) };
    SetPoints(line, 2);
}

// Repairs values in place without rebuilding. The number of points is not checked here;
// GenerateShapes turns down fewer than two.
void EdgeCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_EdgeRadius = ClampCollider2DEdgeRadius(m_EdgeRadius);
    for (Vector2f& point : m_Points)
        point = FiniteOrOrigin(point);
}

template<class TransferFunction>
void EdgeCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_EdgeRadius, "m_EdgeRadius");
    transfer.Transfer(m_Points, "m_Points");
    transfer.Align();
}
TRELM_IMPLEMENT_SERIALIZE(EdgeCollider2D)

bool EdgeCollider2D::SetPoints(const Vector2f* points, size_t count)
{
    if (points == nullptr || count < 2)
        return false;
    m_Points.clear();
    m_Points.reserve(count, true);
    for (size_t i = 0; i < count; ++i)
        m_Points.push_back(FiniteOrOrigin(points[i]));
    RecreateShapes(nullptr);
    return true;
}

void EdgeCollider2D::SetEdgeRadius(float radius)
{
    // Clamped before the comparison, so a value beyond the limit does not cause a rebuild when the
    // radius is already at that limit.
    radius = ClampCollider2DEdgeRadius(radius);
    if (radius == m_EdgeRadius)
        return;
    m_EdgeRadius = radius;
    RecreateShapes(nullptr);
}

void EdgeCollider2D::OnSetPolygon2D(const Polygon2D& polygon)
{
    // A polygon without paths leaves the current line alone, as does a first path of fewer than
    // two points, which SetPoints refuses.
    if (polygon.GetPathCount() == 0)
        return;
    SetPoints(polygon.GetPath(0).data(), polygon.GetPath(0).size());
}

// Each false return comes before the first push, so a failed call leaves the shapes array as it
// was.
bool EdgeCollider2D::GenerateShapes(Collider2DShapeArray& shapes, const Matrix4x4f& matrix)
{
    if (m_Points.size() < 2)
        return false;
    const float stored[] = { m_Offset.x, m_Offset.y, m_EdgeRadius };
    // The points are checked as one flat run of floats, two per point.
    if (!CheckFinite("offset or edge radius", stored, 3) || !CheckFinite("points", &m_Points[0].x, m_Points.size() * 2))
        return false;

    dynamic_array<b2Vec2> kept(kMemTempAlloc);
    kept.reserve(m_Points.size(), true);
    for (const Vector2f& point : m_Points)
    {
        const Vector2f q = MapColliderPoint(matrix, point + m_Offset);
        // A transform of no size or infinite size gives points the chain cannot take.
        if (!std::isfinite(q.x) || !std::isfinite(q.y))
            return false;
        const b2Vec2 v(q.x, q.y);
        // Distance is measured after mapping and from the last kept point, not the last one read.
        // With a weld distance of 0.0071, x = 0, 0.005, 0.010 keeps 0 and 0.010. CreateChain
        // asserts on neighbouring vertices that are too close, so this must run first.
        if (kept.empty() || b2DistanceSquared(v, kept.back()) > kChainWeldDistanceSquared)
            kept.push_back(v);
    }
    // Points can all weld into one, for example under a very small scale, and a chain needs an
    // edge.
    if (kept.size() < 2)
        return false;
    static_assert(sizeof(b2Vec2) == sizeof(Vector2f), "points read as collider points");
    if (!CheckWithinReach(reinterpret_cast<const Vector2f*>(kept.data()), kept.size()))
        return false;
    // The library's chain edges collide on their right side only; an edge collider stops bodies
    // on both sides, so the chain is made twice, the second through the points in reverse.
    const float radius = m_EdgeRadius + GetPhysics2DTuning().contactOffset;
    for (int direction = 0; direction < 2; ++direction)
    {
        if (direction == 1)
            std::reverse(kept.begin(), kept.end());
        // The library's chains take neighbours before and after; the straight continuations
        // keep both ends plain.
        const size_t n = kept.size();
        // Each ghost vertex mirrors the second point through the end: (0, 0), (1, 0) gives before
        // (-1, 0) and after (2, 0). They are worked out inside the loop because the reversal swaps
        // the ends.
        const b2Vec2 before = 2.0f * kept[0] - kept[1];
        const b2Vec2 after = 2.0f * kept[n - 1] - kept[n - 2];
        b2ChainShape* chain = NewCollider2DChainShape();
        // CreateChain copies the vertices, so reversing kept for the second pass does not disturb
        // the first chain.
        chain->CreateChain(kept.data(), int32(n), before, after);
        chain->m_radius = radius;
        shapes.push_back(chain);
    }
    return true;
}
