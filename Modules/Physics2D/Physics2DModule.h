#pragma once
// The 2-D physics module: its classes (settings, rigid bodies, colliders, materials; module
// "Physics2D"), and its start-up work joined to the module's linked-module callbacks: engine
// initialisation creates the world manager and stores it in the IPhysics2D slot, engine clean-up
// destroys it. Before the type numbering, main thread.

#include "Runtime/Interfaces/ModuleDescriptor.h"

// Its row of the module table: the classes, the start-up work as load and unload, the IPhysics2D
// slot, and the two cells that step the worlds through the slot while the world plays.
extern const ModuleDescriptor kPhysics2DModule;

void RegisterPhysics2DTypes();

// Each runs once per initialisation (a flag guards them).
void InitializePhysics2DModule();
void CleanupPhysics2DModule();
