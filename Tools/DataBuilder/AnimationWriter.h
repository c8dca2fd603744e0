#pragma once
// The legacy Animation component of a scene's game object, as the data builder writes it: its
// clips, default clip, wrap mode, automatic play, physics step and culling. Settings the
// component would repair on load or report at run time are refused, so what is written is what
// the player plays. Main thread.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <vector>

class Animation;
class AnimationClip;
class GameObject;

struct AnimationSettings
{
    std::vector<AnimationClip*> clips;  // legacy clips
    AnimationClip* defaultClip = nullptr; // one of the clips, or none
    int32_t wrapMode = 0;               // 0 default, 1 once, 2 loop, 4 ping-pong, 8 clamp forever
    bool playAutomatically = true;
    bool animatePhysics = false;
    int32_t cullingType = 0;            // 0 always, 1 while a renderer is visible
};

// Empty when the component keeps the settings as they are; else why it would not.
core::string CheckAnimationSettings(const AnimationSettings& settings);
// The game object's new Animation with the settings; null (logged, nothing added) when they are
// refused or the game object takes no Animation.
Animation* AddAnimation(GameObject& gameObject, const AnimationSettings& settings);
