#pragma once
// The JSON kinds' script-field rows beyond the plain ones, and their SerializeReference fields.

#include <cstdint>

class GUIStyle;
struct TransferScriptingTraits;

void FillJSONManagedReferenceTransfers(uint16_t kind, TransferScriptingTraits& traits);
// Members of references sections that this thread's reads have looked at: each once when its
// section is indexed, and an entry once more when its label is read. A work count for tests.
uint64_t GetReferenceSectionMembersVisited();
// The rows of the script classes that wrap an engine value (curves, gradients, offsets).
void AppendJSONWrappedValueRows(uint16_t kind, TransferScriptingTraits& traits);
// The row of the GUI module's script style class; none without the module.
void AppendJSONStyleRow(uint16_t kind, TransferScriptingTraits& traits);
// A style read from outside keeps a texture or font reference only while it names a live
// object of that class; others become 0.
void KeepLiveStyleReferences(GUIStyle& style);
