#pragma once
// The Animator component of a scene's game object, as the data builder writes it: its controller
// (no avatar: the animator binds against an identity root), culling and update modes and its
// flags. Modes the component does not know are refused, so what is written is what the player
// plays. Main thread.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class Animator;
class GameObject;
class RuntimeAnimatorController;

struct AnimatorSettings
{
    RuntimeAnimatorController* controller = nullptr;
    int32_t cullingMode = 0; // 0 always, 1 no transform writes while invisible, 2 nothing while invisible
    int32_t updateMode = 0;  // 0 normal, 1 with physics, 2 unscaled time
    bool applyRootMotion = false;
    bool linearVelocityBlending = false;
    bool hasTransformHierarchy = true;
    bool allowConstantClipSamplingOptimization = true;
    bool keepAnimatorControllerStateOnDisable = false;
};

// Empty when the component keeps the settings as they are; else why it would not.
core::string CheckAnimatorSettings(const AnimatorSettings& settings);
// The game object's new Animator with the settings; null (logged, nothing added) when they are
// refused or the game object takes no Animator.
Animator* AddAnimator(GameObject& gameObject, const AnimatorSettings& settings);
