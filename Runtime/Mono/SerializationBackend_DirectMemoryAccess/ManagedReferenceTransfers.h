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

// Shared with the JSON kinds' references: a new array of count references of the command's
// element class when the count differs (false when it cannot be made), and the class an entry
// of the ID may be made of (serializable by reference and declared by a place that refers to
// the ID), else null.
bool ResizeManagedReferenceArray(const SerializationCommand& command, ManagedArraySlot& slot, int32_t count);
ScriptingClassPtr AcceptedManagedReferenceEntryClass(const ManagedReferencesRegistry& registry, int32_t id, ScriptingClassPtr klass);
