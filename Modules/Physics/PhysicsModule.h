#pragma once
// The 3-D physics module: its classes (the manager and the physic material; module "Physics"). The manager's class
// start-up starts the physics kit, its clean-up stops it. Before the type numbering, main thread.

#include "Runtime/Interfaces/ModuleDescriptor.h"

// Its row of the module table: the classes.
extern const ModuleDescriptor kPhysicsModule;

void RegisterPhysicsTypes();
