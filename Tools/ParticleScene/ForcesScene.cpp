// The forces particle scene: the ballistic system moved further by its motion modules, a force
// over lifetime (x 2, y from 0 to -3 over the life), a velocity limit of magnitude 3 (dampen 0.5,
// drag 0.5 by the particles' cross-section and squared speed) and an orbit about the system's y
// axis at 1 radian a second around (1, 0, 0). The system sits at z 10, so the orbit's swing
// towards the camera stays in front of it. Its probe logs every particle after particle frames 1,
// 10, 30 and 90, which the capture test checks against reference.py.

#include "Runtime/Math/AnimationCurve.h"
#include "Tools/DataBuilder/ParticleSystemWriter.h"
#include "Tools/ParticleScene/BallisticScene.h"
#include "Tools/SpriteKitScene/KitScene.h"

#include <string>

namespace
{
Keyframe RampKey(float time)
{
    Keyframe key(time, time);
    key.inSlope = key.outSlope = 1.0f;
    return key;
}

// 0 to 1 in a straight line over the normalised age.
const Keyframe kRamp[2] = {RampKey(0.0f), RampKey(1.0f)};

void AddMotion(ParticleSystemSettings& settings)
{
    static const char* const kModules[] = {"VelocityModule", "ForceModule", "ClampVelocityModule"};
    settings.enabledModules = kModules;
    settings.enabledModuleCount = 3;
    settings.force.x = 2.0f;
    settings.force.y.max = -3.0f;
    settings.force.y.keys = kRamp;
    settings.force.y.keyCount = 2;
    settings.velocityLimit.magnitude = 3.0f;
    settings.velocityLimit.dampen = 0.5f;
    settings.velocityLimit.drag = 0.5f;
    settings.velocity.orbitalY = 1.0f;
    settings.velocity.orbitalOffsetX = 1.0f;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    return WriteBallisticScene(builder, "Forces", Vector3f(0.0f, 0.0f, 10.0f), &AddMotion, error);
}
} // namespace

extern const KitScene kForcesScene = {
    "forces",
    "the ballistic system with a force over lifetime, a velocity limit with dampen and drag and an orbit about its y axis, its particles logged after particle frames 1, 10, 30 and 90",
    kBallisticFrames, kBallisticWidth, kBallisticHeight, &Write, &BallisticProbes,
    {"draws: frame 1, 1 draw calls", "draws: frame 29, 1 draw calls", "draws: frame 89, 1 draw calls"},
    nullptr, false, false, nullptr, nullptr,
};
