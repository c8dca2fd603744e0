#pragma once
// The tile map's class, module "Tilemap", and the module's start-up work joined to its
// linked-module callbacks: initialisation installs the script tile assets' callbacks
// (TilemapScripting), clean-up takes them out and forgets the ITilemap instance. The
// registration runs after the grid's types, before the type numbering. Main thread.

#include "Runtime/Interfaces/ModuleDescriptor.h"

// Its row of the module table: the class, the start-up work as load and unload.
extern const ModuleDescriptor kTilemapModule;

void RegisterTilemapTypes();

// Each runs once per initialisation (a flag guards them).
void InitializeTilemapModule();
void CleanupTilemapModule();
