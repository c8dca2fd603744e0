#pragma once
// The member rows of the script classes that wrap an engine value (curves, gradients, rect
// offsets, GUI styles), appended to a kind's table after the plain rows.

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"

void AppendWrappedValueRows(uint16_t kind, TransferScriptingTraits& traits);
// The row of the GUI module's style class, when the module is registered.
void AppendStyleRow(uint16_t kind, TransferScriptingTraits& traits);
