/*
 * Measures a body's mass from its fixtures in double and prepares the inertia for Box2D's float
 * arithmetic. Polygons are integrated here, while other shapes use the library's mass data; both
 * end up as mass, centre and inertia about that centre, which MeasureBodyMass2D combines.
 * InertiaAboutOrigin2D is the last step, applied to the values meant for SetMassData.
 */
#include "Modules/Physics2D/Public/Physics2DMass.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>

namespace
{
// A polygon's mass, centre and inertia about that centre: triangles fanned from its first
// vertex, as the library does, in double.
BodyMass2D MeasurePolygon(const b2PolygonShape& polygon, double density)
{
    // Working relative to the first vertex keeps the numbers small for a shape far from the body's
    // origin, so little is lost to cancellation.
    const double sx = polygon.m_vertices[0].x, sy = polygon.m_vertices[0].y;
    double area = 0.0, cx = 0.0, cy = 0.0, inertia = 0.0;
    for (int i = 1; i + 1 < polygon.m_count; ++i)
    {
        const double ax = polygon.m_vertices[i].x - sx, ay = polygon.m_vertices[i].y - sy;
        const double bx = polygon.m_vertices[i + 1].x - sx, by = polygon.m_vertices[i + 1].y - sy;
        const double cross = ax * by - ay * bx;
        const double triangle = 0.5 * cross;
        area += triangle;
        cx += triangle * (ax + bx) / 3.0;
        cy += triangle * (ay + by) / 3.0;
        inertia += (0.25 / 3.0) * cross * (ax * ax + bx * ax + bx * bx + ay * ay + by * ay + by * by);
    }
    BodyMass2D measured;
    // Written so that NaN fails as well as zero or negative area; the result then has no mass.
    if (!(area > 0.0))
        return measured;
    cx /= area;
    cy /= area;
    measured.mass = density * area;
    measured.centreX = sx + cx;
    measured.centreY = sy + cy;
    // The sum is about the first vertex, so the parallel-axis term moves it to the centre. A unit
    // square of density 1 sums to 2/3, its centre lies (0.5, 0.5) from the vertex, and 2/3 - 1/2
    // leaves 1/6.
    measured.inertia = density * inertia - measured.mass * (cx * cx + cy * cy);
    return measured;
}

BodyMass2D MeasureFixture(const b2Fixture& fixture)
{
    const b2Shape& shape = *fixture.GetShape();
    if (shape.GetType() == b2Shape::e_polygon)
        return MeasurePolygon(static_cast<const b2PolygonShape&>(shape), fixture.GetDensity());
    b2MassData data;
    fixture.GetMassData(&data);
    BodyMass2D measured;
    measured.mass = data.mass;
    measured.centreX = data.center.x;
    measured.centreY = data.center.y;
    // The library gives inertia about the body's origin. Taking off mass times squared distance
    // can fall just below zero through float rounding, hence the floor.
    measured.inertia = std::max(0.0, double(data.I) - measured.mass * (measured.centreX * measured.centreX + measured.centreY * measured.centreY));
    return measured;
}
} // namespace

// Takes two passes because the common centre must be known before any offset from it. Masses 1 at
// x = 0 and 3 at x = 4 give a centre of 3, and the offsets add 1 · 9 + 3 · 1 = 12 to the inertia.
// Without mass the result stays all zero, which also avoids the division.
BodyMass2D MeasureBodyMass2D(const b2Body& body)
{
    // Masses and first moments, then the parallel-axis sum about the common centre.
    double mass = 0.0, mx = 0.0, my = 0.0;
    for (const b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        if (fixture->GetDensity() != 0.0f && !fixture->IsSensor())
        {
            const BodyMass2D one = MeasureFixture(*fixture);
            mass += one.mass;
            mx += one.mass * one.centreX;
            my += one.mass * one.centreY;
        }
    BodyMass2D total;
    if (!(mass > 0.0))
        return total;
    total.mass = mass;
    total.centreX = mx / mass;
    total.centreY = my / mass;
    for (const b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        if (fixture->GetDensity() != 0.0f && !fixture->IsSensor())
        {
            const BodyMass2D one = MeasureFixture(*fixture);
            const double dx = one.centreX - total.centreX, dy = one.centreY - total.centreY;
            total.inertia += one.inertia + one.mass * (dx * dx + dy * dy);
        }
    return total;
}

float InertiaAboutOrigin2D(float mass, const b2Vec2& centre, float aboutCentre, float& held)
{
    // The library's own float expression, so its subtraction is predicted exactly.
    const float shift = mass * b2Dot(centre, centre);
    float aboutOrigin = aboutCentre + shift;
    // Two steps above the shift: positive even if the library rounds the shift one step apart.
    const float leastHeld = std::nextafter(std::nextafter(shift, INFINITY), INFINITY);
    // With mass 1 and centre (4096, 0) the shift is 16777216, where floats are 2 apart. An inertia
    // of 0.5 vanishes in the sum, so 16777220 is returned and held becomes 4.
    if (aboutOrigin < leastHeld)
        aboutOrigin = leastHeld;
    held = aboutOrigin - shift;
    return aboutOrigin;
}
