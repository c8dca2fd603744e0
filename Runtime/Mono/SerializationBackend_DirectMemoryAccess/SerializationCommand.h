#pragma once
// The records of script-field serialization: each script class is turned once per transfer kind
// into a flat list of SerializationCommand (SerializationCache.h), and a transfer of an object
// runs the list of its kind, calling one transfer function per field with the field's
// description and a TransferTarget that says where the field's container lies.
//
// Other names used for the same records elsewhere: TransferFunctionScriptingTraits
// (TransferScriptingTraits), "label" (managed-reference ID), "collect" (RegisterObject), "add
// fix-up" (AddFieldFixup, AddArrayElementFixup), ManagedTransferContext with
// isObject/base/klass/embeddedOffset/arrayView (TransferTarget with direct/base/class/
// extraOffset/arraySlot), ManagedArrayView (ManagedArraySlot), arrayOrListField (array
// adapter), nestedClass/managedReference/engineObject (nestedObject/managedReference/
// objectReference), klass/transferField/transferArray/transferFixedBuffer/
// holdsObjectReferences (TypeTransferEntry's class/single/array/fixedBuffer/
// hasObjectReferences), Scripting::InstanceIDToScriptingObject (ResolveObjectReference),
// Scripting::RuntimeObjectInit (Scripting::RunDefaultConstructor).

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct SerializationCommand;
struct TransferTarget;

// Every command, single-value, array and fixed-buffer function has this form.
typedef void (*SerializationCommandFunction)(const SerializationCommand& command, TransferTarget& target);

// A transfer kind: the kind number in the low byte, the option byte above it. Option 1 compiles
// references only (fields that can hold no engine-object reference get no command).
enum ScriptTransferKind : uint16_t
{
    kScriptTransferBinaryRead = 1,
    kScriptTransferBinaryWrite = 3,
    kScriptTransferSafeBinaryRead = 5,
    kScriptTransferTypeTree = 6,
    kScriptTransferRemap = 7 | 0x100,
    kScriptTransferJSONWrite = 8,
    kScriptTransferJSONRead = 9,
};
inline uint8_t GetTransferKindNumber(uint16_t kind) { return uint8_t(kind & 0xFF); }
inline bool IsReferencesOnlyKind(uint16_t kind) { return (kind >> 8) == 1; }

// Meta flag of the command of a fixed-size buffer field.
constexpr uint32_t kFixedBufferMetaFlag = 0x8000000;

struct SerializationCommand
{
    SerializationCommandFunction function;
    ScriptingFieldPtr field;              // null for callback commands
    const char* name;                     // the serialized name
    const char* formerName;               // the names its data was stored under before (the field's
                                          // FormerlySerializedAs attributes, one a line), or null; the
                                          // checked reader finds any
    const char* typeName;                 // name of the field type's class
    ScriptingClassPtr fieldTypeClass;     // for an array field the array class; fixed buffers: the buffer struct
    int32_t typeCode;                     // element-type code of the field's type
    int32_t offset;                       // from the object start, 16-byte header included
    bool isManagedReference;
    uint32_t metaFlags;                   // the field's | its entry's
    ScriptingClassPtr valueClass;         // the field's class; arrays and lists: the element class
    int32_t valueTypeCode;
    const char* elementTypeName;          // arrays of nested or referenced classes
    SerializationCommandFunction elementFunction; // arrays: the element type's array function
    int32_t nestedCommandCount;           // commands right after this one that belong to it
    bool isValueType;
    ScriptingMethodPtr callbackMethod;
    bool callBefore;
    bool callAfter;
};

// A managed array and its element count; count -1: the field holds no array. Lives on the
// stack of the transfer (the collector sees it there).
struct ManagedArraySlot
{
    ScriptingArrayPtr array;
    int32_t count;
};

struct SerializationCommandCursor
{
    const SerializationCommand* first;
    const SerializationCommand* current;
    const SerializationCommand* end;
    int32_t remaining;
    int32_t total;
};

// Where the fields of the value being transferred lie. direct: base is the object (or box) the
// field offsets apply to; else the value is an inline struct at extraOffset inside base.
struct TransferTarget
{
    bool direct;
    ScriptingObjectPtr base;
    ScriptingClassPtr klass;
    int32_t extraOffset; // -1 when there is none
    SerializationCommandCursor* cursor;
    void* transfer;      // the transfer object of the running kind
    ManagedArraySlot* arraySlot; // array functions only
};

// base + offset for a direct target, else base + extraOffset + offset - 16 (the runtime's
// offsets include the object header also for the fields of value types).
inline void* GetFieldAddress(const TransferTarget& target, int32_t offset)
{
    char* base = reinterpret_cast<char*>(target.base);
    return target.direct ? base + offset : base + target.extraOffset + offset - 16;
}

struct TypeTransferEntry
{
    ScriptingClassPtr klass;          // compared by identity
    SerializationCommandFunction single;
    SerializationCommandFunction array;
    SerializationCommandFunction fixedBuffer; // primitive rows only
    uint32_t metaFlags;
    bool hasObjectReferences;
};

// One transfer kind's functions. A function left null means the kind cannot transfer that case
// yet: the command builder then emits nothing for it.
struct TransferScriptingTraits
{
    dynamic_array<TypeTransferEntry> entries;
    SerializationCommandFunction callback;
    SerializationCommandFunction arrayAdapter;
    TypeTransferEntry nestedObject;
    TypeTransferEntry managedReference;
    TypeTransferEntry objectReference;

    TransferScriptingTraits();
};

struct SerializationCommandList
{
    dynamic_array<SerializationCommand> commands;
    bool depthWarningReported = false;

    SerializationCommandList();
};

// The command lists of one script class, one per kind; never changed once published.
struct ClassSerializationCommands
{
    static constexpr int kSlotCount = 9;
    struct Slot
    {
        uint16_t kind;
        SerializationCommandList list;
    };

    ScriptingClassPtr klass = nullptr;
    int32_t count = 0;
    Slot slots[kSlotCount];

    // Both bytes of the kind compared; null when the class has no list of that kind.
    const SerializationCommandList* Find(uint16_t kind) const;
    // False when all nine slots are used.
    bool Add(uint16_t kind, SerializationCommandList& list);
};
