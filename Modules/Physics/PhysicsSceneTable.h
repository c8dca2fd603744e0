#pragma once
// The class start-up's and clean-up's share of the scene table: the default scene, the change
// systems and the engine callbacks. Main thread.

// After the kit started: the default scene (handle 0 on the first start), the collider change
// systems, the scene-unload callback, the initialised flag.
void StartSceneTable();
// The reverse, then every scene is torn down and freed.
void StopSceneTable();
