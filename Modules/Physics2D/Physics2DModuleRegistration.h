#pragma once
// The 2-D physics module: its classes (settings, rigid bodies, colliders, materials; module
// "Physics2D"), and its start-up work joined to the module's linked-module callbacks: engine
// initialisation creates the world manager and stores it in the IPhysics2D slot, engine clean-up
// destroys it. Before the type numbering, main thread.

void RegisterPhysics2DTypes();

// Each runs once per initialisation (a flag guards them); the registration installs them.
void InitializePhysics2DModule();
void CleanupPhysics2DModule();
