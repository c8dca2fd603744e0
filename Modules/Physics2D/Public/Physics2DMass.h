#pragma once
// A dynamic body's mass data computed here rather than by Box2D, whose own reset sums in float
// and asserts where cancellation leaves no inertia (a shape far from the body's origin, a huge
// one): the fixtures' mass, centre and inertia in double, and the inertia the library can hold.

class b2Body;
struct b2Vec2;

struct BodyMass2D
{
    double mass = 0.0;    // 0: no solid fixture
    double centreX = 0.0; // body frame
    double centreY = 0.0;
    double inertia = 0.0; // about the centre
};

// Over the body's fixtures that have a density and are not sensors.
BodyMass2D MeasureBodyMass2D(const b2Body& body);

// The inertia about the body origin to hand to the library's SetMassData with mass and centre,
// which keeps that minus mass · |centre|² in float; what it keeps goes to held: the wanted
// inertia about the centre as near as float allows so far off the origin, and never zero.
float InertiaAboutOrigin2D(float mass, const b2Vec2& centre, float aboutCentre, float& held);
