/*
 * Turns an object's state into bytes and back through cached stream writers and readers, and joins
 * both directions to copy one object onto another. CopyObjectData compares the types, and the
 * layouts where these vary per instance, before it writes the source into a temporary buffer and
 * reads that into the destination. Both transfers may run code that destroys objects, so IDs are
 * taken beforehand and existence is checked again between the steps. FindNodeByPath stands apart
 * and only walks a type tree.
 */
#include "Runtime/Serialize/TransferUtility.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Serialize/TransferUtility.cpp"

void SerializeObjectToBytes(Object& object, dynamic_array<uint8_t>& bytes, uint32_t transferFlags)
{
    bytes.clear();
    // The write runs the object's before-serialize callbacks, which may destroy it.
    const int32_t instanceID = object.GetInstanceID();
    MemoryCacheWriter sink(bytes);
    BinaryStreamWrite writer(transferFlags, -2, 0);
    writer.GetCachedWriter().InitWrite(sink);
    object.TransferStreamWrite(writer);
    const uint64_t written = writer.GetCachedWriter().GetPosition();
    // The left side runs first, so bytes.size() is compared only after FinishWriting has
    // succeeded, with the position taken before it.
    if (!writer.GetCachedWriter().FinishWriting() || written != bytes.size())
        TRELM_ERROR_OBJECT(instanceID, "Error while writing serialized data.");
}

void DeserializeObjectFromBytes(Object& object, dynamic_array<uint8_t>& bytes, uint32_t transferFlags)
{
    MemoryCacheReader source(bytes);
    BinaryStreamRead reader(transferFlags, object.GetMemoryLabel());
    reader.InitRead(source, 0, bytes.size());
    // The read may call out to code that destroys the object: the report names it by its ID.
    const int32_t instanceID = object.GetInstanceID();
    object.TransferStreamRead(reader);
    const bool failed = reader.GetCachedReader().HasFailed();
    const uint64_t end = reader.GetCachedReader().End();
    // Leftover bytes are no error: with 20 bytes given, an end of 16 passes and an end of 24 is
    // reported.
    if (failed || uint32_t(end) > uint32_t(bytes.size()))
        TRELM_ERROR_OBJECT(instanceID, "Error while reading serialized data.");
}

void CopyObjectData(Object& source, Object& destination)
{
    const char* const kMismatch = "Source and Destination Types do not match";
    if (source.GetType() != destination.GetType())
    {
        TRELM_ERROR_OBJECT(source.GetInstanceID(), "%s", kMismatch);
        return;
    }
    // One class can have different fields per object here, so both trees are built in copy mode
    // and compared before the destination is touched.
    if (source.HasPerInstanceLayout())
    {
        TypeTree sourceTree, destinationTree;
        GenerateTypeTree(&source, kIsCopyingObject, sourceTree);
        GenerateTypeTree(&destination, kIsCopyingObject, destinationTree);
        if (!TypeTreeEqual(sourceTree.Root(), destinationTree.Root()))
        {
            TRELM_ERROR_OBJECT(source.GetInstanceID(), "%s", kMismatch);
            return;
        }
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    const int32_t destinationID = destination.GetInstanceID();
    SerializeObjectToBytes(source, bytes, kIsCopyingObject);
    // Writing the source may have destroyed the destination, leaving this reference dangling. The
    // source is not used again and needs no check.
    if (!Object::StillExists(destinationID, &destination))
        return;
    DeserializeObjectFromBytes(destination, bytes, kIsCopyingObject);
    if (!Object::StillExists(destinationID, &destination))
        return;
    destination.CheckConsistency();
    // Asked again after CheckConsistency, because awaking a destroyed object would go through a
    // dead reference.
    if (Object::StillExists(destinationID, &destination))
        destination.AwakeFromLoad(kDefaultAwakeFromLoad);
}

// Descends one path component per round into the first child that matches, without coming back for
// a later sibling of the same name. For "m_Data.m_Size" the first round compares 6 characters and
// moves to m_Data; the rest, "m_Size", has no dot and ends the search.
TypeTreeIterator FindNodeByPath(const TypeTreeIterator& node, const char* path)
{
    TypeTreeIterator current = node;
    while (!current.IsNull())
    {
        const char* dot = strchr(path, '.');
        const size_t length = dot != nullptr ? size_t(dot - path) : strlen(path);
        TypeTreeIterator child = current.Children();
        while (!child.IsNull())
        {
            const char* name = child.Name();
            // The comparison alone would let "m_Dat" match "m_Data"; the 0 after length characters
            // demands the whole name. That read stays inside the name, since the characters before
            // it matched.
            if (name != nullptr && strncmp(name, path, length) == 0 && name[length] == '\0')
                break;
            child = child.Next();
        }
        if (child.IsNull() || dot == nullptr)
            return child;
        current = child;
        path = dot + 1;
    }
    // Reached only when node itself is null.
    return TypeTreeIterator();
}
