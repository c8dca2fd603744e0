#pragma once
// Turns a script class's field layout into command lists (SerializationCommand.h): which fields
// get commands (ShouldTransferField), what each command carries (EmitSerializationCommandsForField)
// and the per-class record of all kinds (BuildClassSerializationCommands). Any thread attached
// to the script runtime, after the transfer tables are built.

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"

// One field as the builder sees it; parent: the descriptor of the field that holds the nested
// value this field lies in (null at the object's own level).
struct SerializationFieldDescriptor
{
    ScriptingFieldPtr field = nullptr;
    ScriptingClassPtr fieldClass = nullptr; // class of its type (an array's element class)
    ScriptingTypePtr type = nullptr;
    int32_t typeCode = 0;
    uint16_t attributeFlags = 0;
    const char* name = "";
    uint16_t kind = 0;
    uint32_t metaFlags = 0; // output
    int32_t depth = 0;
    ScriptingClassPtr declaringClass = nullptr;
    const SerializationFieldDescriptor* parent = nullptr;
};

struct SerializationBuildContext
{
    ScriptingClassPtr klass;
    int32_t depth; // 0 for the object itself
    uint16_t kind;
    const TransferScriptingTraits* traits;
};

// Fields nested deeper than this are cut where they could recurse.
constexpr int32_t kSerializationDepthLimit = 7;

bool ShouldTransferField(SerializationCommandList& list, ScriptingClassPtr declaringClass, int32_t depth, SerializationFieldDescriptor& field);
// asReference: as the value of a SerializeReference field, else inline.
bool IsSerializableClass(ScriptingClassPtr klass, bool asReference);
// The entry serving klass in traits, or null; a 64-bit enum is logged and answered null.
const TypeTransferEntry* FindTransferFunctions(const TransferScriptingTraits& traits, ScriptingClassPtr klass, ScriptingFieldPtr field,
                                               ScriptingClassPtr declaringClass);

void EmitSerializationCommandsForClass(const SerializationBuildContext& context, SerializationCommandList& list,
                                       ClassSerializationCommands* record, bool isBaseClass, const SerializationFieldDescriptor* parentField);
void EmitSerializationCommandsForField(const SerializationBuildContext& context, SerializationFieldDescriptor& field,
                                       SerializationCommandList& list, ClassSerializationCommands* record);

// A new record (label Mono) with the lists of kinds 1, 3, 6, 263 and 5, then those of the
// registered builders. Free it with FreeClassSerializationCommands.
ClassSerializationCommands* BuildClassSerializationCommands(ScriptingClassPtr klass);
void FreeClassSerializationCommands(ClassSerializationCommands* record);
// Builds the list of one kind and adds it to the record; warningReported carries the depth
// warning across kinds, so a class warns once.
void BuildCommandsForKind(uint16_t kind, ScriptingClassPtr klass, ClassSerializationCommands& record, bool& warningReported);

// Builders that add further kinds to every new record (the JSON module's). Main thread.
typedef void (*SerializationCommandBuilderFunction)(ScriptingClassPtr klass, ClassSerializationCommands& record, bool& warningReported);
void RegisterSerializationCommandBuilder(SerializationCommandBuilderFunction builder);
void UnregisterSerializationCommandBuilder(SerializationCommandBuilderFunction builder);
