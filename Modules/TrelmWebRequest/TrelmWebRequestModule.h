#pragma once
// The web-request module's row of the module table: its load starts tracking requests and
// installs the script API's redirect resolver; its unload aborts those still sending.
#include "Runtime/Interfaces/ModuleDescriptor.h"

extern const ModuleDescriptor kTrelmWebRequestModule;

void RegisterTrelmWebRequestModule();
void CleanupTrelmWebRequestModule();
