#pragma once
// The transfer of a script instance's fields, one entry point per transfer kind: the class's
// command list of that kind (from the serialization cache, else built for this call only) runs
// against the instance. cachedCommands, when given, is the caller's word that keeps the class's
// record between calls (filled on first use; the caller drops it when the cache is cleared).
// Each entry point owns the managed-reference registry of its object's SerializeReference fields
// and transfers its references section after the object's fields. The thread that transfers the
// owning object, attached to the script runtime.

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"

class BinaryStreamRead;
class BinaryStreamWrite;
class JSONRead;
class JSONWrite;
class PPtrRemapper;
class SafeBinaryRead;
class TypeTreeBuilder;
struct ClassSerializationCommands;

void TransferScriptObjectStreamWrite(BinaryStreamWrite& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                     const ClassSerializationCommands** cachedCommands = nullptr);
void TransferScriptObjectStreamRead(BinaryStreamRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                    const ClassSerializationCommands** cachedCommands = nullptr);
void TransferScriptObjectRemap(PPtrRemapper& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                               const ClassSerializationCommands** cachedCommands = nullptr);
// instance may be null: the nodes then describe the class without an object.
void TransferScriptObjectTypeTree(TypeTreeBuilder& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                  const ClassSerializationCommands** cachedCommands = nullptr);
void TransferScriptObjectSafeRead(SafeBinaryRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                  const ClassSerializationCommands** cachedCommands = nullptr);
// The JSON kinds (9 and 8), defined by the JSON module, which registers their tables; nothing
// is transferred before it has. The reader reads the members of its current object, the writer
// appends to its current object; the references section is that object's member "references".
void ReadScriptObjectFromJSON(JSONRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                              const ClassSerializationCommands** cachedCommands = nullptr);
void WriteScriptObjectToJSON(JSONWrite& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             const ClassSerializationCommands** cachedCommands = nullptr);

// Runs the cursor's commands against target with the transfer object; a command may take the
// commands after it (nested values) by advancing the cursor.
void RunSerializationCommands(SerializationCommandCursor& cursor, void* transfer, const TransferTarget& target);
// Runs klass's command list of kind on instance (no references section of its own: the objects
// of the references section are transferred with it, inside the running entry point).
void RunClassSerializationCommands(uint16_t kind, void* transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                   const ClassSerializationCommands** cachedCommands = nullptr);
