/*
 * Holds the one process-wide record of solver tunables, filled from Box2D's constants during
 * static initialisation. Both accessors return that same object, so a write through the writable
 * one shows at once in references taken earlier from the other.
 */
#include "Modules/Physics2D/Public/Physics2DTuning.h"

#include <box2d/b2_common.h>

namespace
{
    Physics2DTuning MakeLibraryTuning()
    {
        Physics2DTuning tuning;
        tuning.contactOffset = b2_polygonRadius;
        // The one solver value written as a number here; it equals the settings' default.
        tuning.velocityThreshold = 1.0f;
        tuning.maxLinearCorrection = b2_maxLinearCorrection;
        tuning.maxAngularCorrection = b2_maxAngularCorrection;
        tuning.maxTranslationSpeed = b2_maxTranslation;
        tuning.maxTranslationSpeedSquared = b2_maxTranslationSquared;
        tuning.maxRotationSpeed = b2_maxRotation;
        tuning.maxRotationSpeedSquared = b2_maxRotationSquared;
        tuning.baumgarteScale = b2_baumgarte;
        tuning.baumgarteTimeOfImpactScale = b2_toiBaumgarte;
        tuning.timeToSleep = b2_timeToSleep;
        tuning.linearSleepTolerance = b2_linearSleepTolerance;
        tuning.angularSleepTolerance = b2_angularSleepTolerance;
        tuning.jobOptions = PhysicsJobOptions2D();
        return tuning;
    }

    Physics2DTuning s_Tuning = MakeLibraryTuning();
}

const Physics2DTuning& GetPhysics2DTuning()
{
    return s_Tuning;
}

Physics2DTuning& GetWritablePhysics2DTuning()
{
    return s_Tuning;
}
