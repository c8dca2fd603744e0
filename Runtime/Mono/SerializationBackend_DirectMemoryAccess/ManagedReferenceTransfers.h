#pragma once
// The SerializeReference fields of every binary transfer kind (the managed-reference record of
// TransferScriptingTraits) and the references section the entry points transfer after an
// object's own fields, through the current ManagedReferencesRegistry.

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"

class ManagedReferencesRegistry;

void FillManagedReferenceTransfers(uint16_t kind, TransferScriptingTraits& traits);

// The references section of kind after an object's fields; withObject: the type-tree builder
// describes a live object (its entries, as the writer stores them), else the class alone.
void TransferManagedReferences(uint16_t kind, void* transfer, ManagedReferencesRegistry& registry, bool withObject);
