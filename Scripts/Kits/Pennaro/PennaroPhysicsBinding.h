#pragma once
// The kit's seams to 3-D physics filled over the engine's colliders, rigid bodies and scene
// queries: the legacy button's collider and rays, the sprites' box and mesh colliders, and the
// UI manager's ray cast (its point test stays the 2-D physics'). RegisterPennaroScripts installs
// them; tests that need answers physics cannot give install doubles over them. Main thread.

namespace Pennaro
{
void InstallPennaroPhysicsBinding();
}
