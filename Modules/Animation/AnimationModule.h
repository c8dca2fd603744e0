#pragma once
// The animation module's start-up and clean-up (its row of the module table joins them to the
// linked module "Animation"): the humanoid binding names are built before any curve binding is
// made and released at the end; the clip kernels' rotation-order signs are filled; the curve binding cache is made with the
// engine's own custom bindings; the state machine behaviour messages take the script cache's
// module slots, and every script cache built from then on has its behaviour class flags set.
// The module's interface (IAnimation) and the animators' skin-matrix routine are published from
// start-up to clean-up. Main thread.

#include "Runtime/Interfaces/ModuleDescriptor.h"

// The clip, the legacy Animation component (its class start-up makes the animation manager), the
// avatar, the controllers and the animator.
void RegisterAnimationModuleTypes();
void InitializeAnimationModule();
void CleanupAnimationModule();

extern const ModuleDescriptor kAnimationModule;
