#pragma once
// The one place where this module's physics words meet the names and semantics of Debian's
// Box2D 2.4.1: a "simulated" body is an enabled one, a wheel joint's spring is given as a
// stiffness and damping rather than a frequency and damping ratio, and waking treats static
// bodies as always asleep.

#include <box2d/b2_body.h>
#include <box2d/b2_wheel_joint.h>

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
