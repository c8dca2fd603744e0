#pragma once
// Transfer utilities: one object's serialized state to and from bytes in memory, copying one
// object's state onto another, and path lookup in type trees. Main thread (objects are awoken).

#include <cstdint>

template<typename T> class dynamic_array;
class Object;
class TypeTreeIterator;

// Writes object's fields (stream write kind, target -2) into bytes, replacing their content.
// Logs "Error while writing serialized data." when the writer failed.
void SerializeObjectToBytes(Object& object, dynamic_array<uint8_t>& bytes, uint32_t transferFlags);
// Reads object's fields from bytes; logs "Error while reading serialized data." when the read
// went past the bytes or the data was damaged.
void DeserializeObjectFromBytes(Object& object, dynamic_array<uint8_t>& bytes, uint32_t transferFlags);
// Copies source's state onto destination in copy mode (0x4000), then checks and awakes the
// destination. Objects of other classes, or script objects of other layouts, are refused with
// "Source and Destination Types do not match" and left unchanged.
void CopyObjectData(Object& source, Object& destination);

// The descendant of node named by a dotted path ("m_Data.m_Size"), each component matched
// exactly against a child's name; a null iterator when a component has no match.
TypeTreeIterator FindNodeByPath(const TypeTreeIterator& node, const char* path);
