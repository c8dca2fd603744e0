/*
 * Walks the tables of a file that opened and traps on the first index, range or lookup that does
 * not resolve. Only after that pass are the creatable objects made, filled from the file, repaired
 * and destroyed one at a time, so the reads start from entries already checked.
 */
#include "Runtime/Serialize/SerializedFileFuzzChecks.h"

#include "Runtime/Allocator/MemoryManager.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TypeTree.h"

void CheckOpenedSerializedFile(SerializedFile& file, size_t size)
{
    const dynamic_array<SerializedFileType>& types = file.GetTypes();
    for (const SerializedObjectEntry& entry : file.GetObjects())
    {
        // The sum is 64-bit: a start of 0xFFFFFFFF with size 2 would wrap to 1 in 32 bits and
        // pass.
        if (entry.typeIndex >= types.size() || uint64_t(entry.byteStart) + entry.byteSize > size)
            __builtin_trap();
        const SerializedFileType& type = types[entry.typeIndex];
        if (type.m_ScriptTypeIndex >= 0 && size_t(type.m_ScriptTypeIndex) >= file.GetScriptTypes().size())
            __builtin_trap();
        // A table that opens ascends: every entry is found by its identifier.
        if (file.FindObject(entry.localIdentifier) != &entry)
            __builtin_trap();
        ScriptTypeReference script{};
        const TypeRecord* record = nullptr;
        MemLabelId label{};
        (void)file.GetObjectInfo(entry.localIdentifier, record, script, label);
    }
    // An index equal to the external count is valid, because 0 stands for the file itself.
    for (const ScriptTypeReference& script : file.GetScriptTypes())
        if (script.localFileIndex < 0 || size_t(script.localFileIndex) > file.GetExternalCount())
            __builtin_trap();
    // Every object the engine can make is read (plain or checked), repaired as after a load,
    // and destroyed.
    dynamic_array<int64_t> creatable(kMemTempAlloc);
    file.GetAllCreatableObjects(creatable);
    for (int64_t identifier : creatable)
    {
        Object* object = Object::CreateFromCode(file.GetTypeOfObject(identifier), 0, kMemBaseObject);
        if (object == nullptr)
            continue;
        // Taken while the object surely exists; after read and repair it tells whether there is
        // still something to destroy.
        const int32_t instanceID = object->GetInstanceID();
        file.ReadObject(identifier, 0, false, nullptr, nullptr, *object);
        object->CheckConsistency();
        if (Object::StillExists(instanceID, object))
            Object::DestroyObject(object);
    }
}
