#pragma once
// The 3-D physics module: its classes (the manager, the physic material, the colliders; module
// "Physics") and its fixed-update cell. The manager's class start-up starts the physics kit, its
// clean-up stops it. Before the type numbering, main thread.

#include "Runtime/Interfaces/ModuleDescriptor.h"

// Its row of the module table: the classes and the cell.
extern const ModuleDescriptor kPhysicsModule;

void RegisterPhysicsTypes();
