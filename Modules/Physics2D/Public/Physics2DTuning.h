#pragma once
// Physics2DTuning: the process-wide solver tunables, written only by
// Physics2DSettings::ApplyTuning (main thread, on load and reset) and read by the bodies,
// shapes and world step. Angles in radians, speeds per step.
//
// Box2D 2.4.1 is Debian's shared library, with its tunables compiled in: the engine applies
// what it can at run time (the contact offset as every polygon, edge and chain shape's radius at
// creation, the velocity threshold as each fixture's restitution threshold, the iteration counts
// as Step arguments). The corrections, per-step limits, Baumgarte scales and sleep values are
// kept here exactly but the library steps with its own compiled values.

#include "Modules/Physics2D/Public/PhysicsJobOptions2D.h"

struct Physics2DTuning
{
    float contactOffset;
    float velocityThreshold;
    float maxLinearCorrection;
    float maxAngularCorrection;        // radians
    float maxTranslationSpeed;
    float maxTranslationSpeedSquared;
    float maxRotationSpeed;            // radians
    float maxRotationSpeedSquared;
    float baumgarteScale;
    float baumgarteTimeOfImpactScale;
    float timeToSleep;                 // seconds
    float linearSleepTolerance;
    float angularSleepTolerance;       // radians
    PhysicsJobOptions2D jobOptions;
};

// Until settings first apply: the library's own values and the default job options.
const Physics2DTuning& GetPhysics2DTuning();
Physics2DTuning& GetWritablePhysics2DTuning();
