#pragma once
// The JSON kinds' SerializeReference fields (the managedReference record of their tables).

#include <cstdint>

struct TransferScriptingTraits;

void FillJSONManagedReferenceTransfers(uint16_t kind, TransferScriptingTraits& traits);
