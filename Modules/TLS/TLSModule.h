#pragma once
// The TLS module's row of the module table: its load hands the operations table to the script
// runtime's TLS-interface hook; its unload takes it back and frees the shared state and anchors.
#include "Runtime/Interfaces/ModuleDescriptor.h"

extern const ModuleDescriptor kTLSModule;

void RegisterTLSModule();
void CleanupTLSModule();
