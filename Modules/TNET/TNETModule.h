#pragma once
// The transport module's row of the module table: its load registers the process-exit clean-up
// (for a transport scripts leave running), its unload stops the transport with the engine, so
// the network thread is joined before what it uses goes. The transport itself starts only when
// scripts call Init.
#include "Runtime/Interfaces/ModuleDescriptor.h"

extern const ModuleDescriptor kTNETModule;

void LoadTNETModule();
void UnloadTNETModule();
