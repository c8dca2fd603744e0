#pragma once
// The animation curves of lights and cameras that must go through the components' own setters
// (copy-on-write light records and their notifications, physical camera maths): one property
// binding per class, registered with the animation module under custom kinds 25 (lights) and
// 37 (cameras) when the module is there or once it arrives, freed at the class's clean-up.
// Main thread.

void RegisterLightAnimationBindings();
void UnregisterLightAnimationBindings();
void RegisterCameraAnimationBindings();
void UnregisterCameraAnimationBindings();
