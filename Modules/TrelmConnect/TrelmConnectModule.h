#pragma once
// The connected-service settings module: its row of the module table registers the settings
// class (310, "TrelmConnectSettings"); nothing to load.

#include "Runtime/Interfaces/ModuleDescriptor.h"

extern const ModuleDescriptor kTrelmConnectModule;

void RegisterTrelmConnectTypes();
