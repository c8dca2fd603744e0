#pragma once
// The grid module's classes: GridLayout (abstract) and Grid, module "Grid". Before the type
// numbering.

#include "Runtime/Interfaces/ModuleDescriptor.h"

// Its row of the module table: the classes.
extern const ModuleDescriptor kGridModule;

void RegisterGridTypes();
