/*
 * Copies the vertices of a Box2D fixture into plain vectors and compares such vectors as unordered
 * sets. A fixture of the wrong type gives an empty vector, which then fails the comparison by its
 * count, with the vertices found printed in the message.
 */
#include "Modules/Physics2D/Public/Collider2DTestSupport.h"

#include <box2d/b2_chain_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <cmath>
#include <sstream>

std::vector<Vector2f> PolygonVerticesOf(const b2Fixture& fixture)
{
    std::vector<Vector2f> out;
    // Must come before the cast, which checks nothing itself.
    if (fixture.GetType() != b2Shape::e_polygon)
        return out;
    const b2PolygonShape& shape = *static_cast<const b2PolygonShape*>(fixture.GetShape());
    for (int32 i = 0; i < shape.m_count; ++i)
        out.push_back(Vector2f(shape.m_vertices[i].x, shape.m_vertices[i].y));
    return out;
}

std::vector<Vector2f> ChainVerticesOf(const b2Fixture& fixture)
{
    std::vector<Vector2f> out;
    if (fixture.GetType() != b2Shape::e_chain)
        return out;
    const b2ChainShape& shape = *static_cast<const b2ChainShape*>(fixture.GetShape());
    // Box2D stores a closed loop with its first vertex repeated at the end, so that vertex comes
    // out twice.
    for (int32 i = 0; i < shape.m_count; ++i)
        out.push_back(Vector2f(shape.m_vertices[i].x, shape.m_vertices[i].y));
    return out;
}

::testing::AssertionResult SameVertices(const std::vector<Vector2f>& actual, const std::vector<Vector2f>& expected, float tolerance)
{
    std::ostringstream text;
    for (const Vector2f& v : actual)
        text << " (" << v.x << ", " << v.y << ")";
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " vertices instead of " << expected.size() << ":" << text.str();
    // Each actual vertex can answer for one expected vertex only, so duplicates must occur equally
    // often on both sides.
    std::vector<bool> used(actual.size(), false);
    for (const Vector2f& e : expected)
    {
        bool found = false;
        for (size_t i = 0; i < actual.size() && !found; ++i)
            if (!used[i] && std::fabs(actual[i].x - e.x) <= tolerance && std::fabs(actual[i].y - e.y) <= tolerance)
                used[i] = found = true;
        if (!found)
            return ::testing::AssertionFailure() << "no vertex at (" << e.x << ", " << e.y << ") in" << text.str();
    }
    return ::testing::AssertionSuccess();
}
