#pragma once
// The JSON module's script-field transfer kinds (9 reads, 8 writes): registered once the script
// manager has loaded the assemblies (the rows look up the loaded core classes), removed at
// clean-up. A second call of either does nothing.

#include "Runtime/Interfaces/ModuleDescriptor.h"

void InitializeJSONSerializeModule();
void CleanupJSONSerializeModule();

// Its row of the module table: no classes; StartJSONSerializeModule and StopJSONSerializeModule
// as load and unload.
extern const ModuleDescriptor kJSONSerializeModule;

// The module's part of the engine's start-up and shut-down (the linked-module list runs them):
// from start on, every load of the script assemblies registers the kinds anew, so their rows
// never point at classes of assemblies that were unloaded; the stop also removes the kinds.
void StartJSONSerializeModule();
void StopJSONSerializeModule();
// Registers the kinds when their tables are missing (never registered, or freed with the other
// kinds at shut-down): the JSON entry points call it, so a conversion never runs without them.
void EnsureJSONSerializeKinds();
