#pragma once
// The JSON kinds' SerializeReference fields (the managedReference record of their tables).

#include <cstdint>

struct TransferScriptingTraits;

void FillJSONManagedReferenceTransfers(uint16_t kind, TransferScriptingTraits& traits);
// The rows of the script classes that wrap an engine value (curves, gradients, offsets).
void AppendJSONWrappedValueRows(uint16_t kind, TransferScriptingTraits& traits);
