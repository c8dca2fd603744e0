#pragma once
// The kit's seam to 3-D physics filled over the engine's colliders, rigid bodies, collision
// messages and line cast. RegisterTargetingScripts installs it; tests that need answers physics
// cannot give install doubles over it. Main thread.

namespace Targeting
{
void InstallTargetingPhysicsBinding();
}
