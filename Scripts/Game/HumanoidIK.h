#pragma once
// Game.HumanoidIK, the humanoid scene's behaviour on the rig's root, beside its Animator:
// - Awake: builds a humanoid avatar for the rig (every transform named after a human body bone
//   is that bone) and gives it to the animator, which binds again;
// - OnAnimatorIK(layer): puts the goal `goal` (0 left foot, 1 right foot, 2 left hand, 3 right
//   hand) at the world position of `target`, at full weight, for this frame's IK pass;
// - LateUpdate (after the frame's animation): writes, flushed,
//     humanoid <frame> <time> <IK passes this frame> <goal bone x y z> <target x y z>
//   frame counting its LateUpdates from 1, the time Time.time, every number "%.9g".
// An avatar that is not built, or a missing animator, target or goal bone, is one line
// "HumanoidIK: ..." saying so.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace TrelmEngine
{
class Animator;
class Transform;
} // namespace TrelmEngine

namespace Game
{
class HumanoidIK : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(HumanoidIK, TrelmEngine::MonoBehaviour)
public:
    void Awake();
    void OnAnimatorIK(int32_t layer);
    void LateUpdate();
    void OnDestroy();

    TrelmEngine::Animator* animator;
    TrelmEngine::Transform* target;
    int32_t goal;
    // Run time: the LateUpdates so far, the IK passes since the last one and the avatar made.
    int32_t frames;
    int32_t passes;
    int32_t avatarID;
};

void RegisterHumanoidIK(Tarnix::Image* game);
} // namespace Game
