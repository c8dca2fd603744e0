#pragma once
// The one place where this module's physics words meet the names and semantics of Debian's
// Box2D 2.4.1: a "simulated" body is an enabled one, a wheel joint's spring is given as a
// stiffness and damping rather than a frequency and damping ratio, waking treats static
// bodies as always asleep, and the library's own mass reset is kept from running.

#include <box2d/b2_body.h>
#include <box2d/b2_wheel_joint.h>

#include "Runtime/Utilities/dynamic_array.h"

struct b2FixtureDef;

// The library resets a dynamic body's mass itself when a fixture with a density comes, when any
// goes and when the body's type or rotation flag changes, and asserts where float cancellation
// leaves no inertia (a shape far from the body's origin, a huge one). While a guard lives, the
// body's fixtures weigh nothing to that reset; their densities come back when it ends, and the
// caller sets the mass data (Rigidbody2D::UpdateMass).
class Body2DMassResetGuard
{
public:
    explicit Body2DMassResetGuard(b2Body& body);
    ~Body2DMassResetGuard();
    Body2DMassResetGuard(const Body2DMassResetGuard&) = delete;
    Body2DMassResetGuard& operator=(const Body2DMassResetGuard&) = delete;

private:
    struct Saved
    {
        b2Fixture* fixture;
        float density;
    };
    b2Body& m_Body;
    dynamic_array<Saved> m_Saved;
};

// These leave the mass data to the caller.
b2Fixture* CreateFixture2D(b2Body& body, const b2FixtureDef& def);
void DestroyFixture2D(b2Body& body, b2Fixture* fixture);
void SetBody2DType(b2Body& body, b2BodyType type);
void SetBody2DFixedRotation(b2Body& body, bool fixed);

// Wakes a body that can move; a static one is put to sleep instead (the library already keeps
// static bodies asleep and refuses to change their flag).
inline void WakeBody2D(b2Body& body)
{
    if (body.GetType() != b2_staticBody)
        body.SetAwake(true);
}

// Awake flag and sleep time cleared, velocities, force and torque zeroed.
inline void PutBody2DToSleep(b2Body& body)
{
    body.SetAwake(false);
}

// Whether the step sees the body at all.
inline void SetBody2DSimulated(b2Body& body, bool simulated)
{
    body.SetEnabled(simulated);
}

// A wheel joint between ground and body that lets the body slide along axis through anchor (in
// world space): connected bodies collide, no motor, a spring of the given frequency (0: none)
// and damping ratio.
inline void InitSlideJoint2D(b2WheelJointDef& def, b2Body& ground, b2Body& body, const b2Vec2& anchor, const b2Vec2& axis, float frequencyHz, float dampingRatio)
{
    def.Initialize(&ground, &body, anchor, axis);
    def.collideConnected = true;
    def.enableMotor = false;
    def.maxMotorTorque = 0.0f;
    def.motorSpeed = 0.0f;
    b2LinearStiffness(def.stiffness, def.damping, frequencyHz, dampingRatio, &ground, &body);
    def.userData.pointer = 0;
}
