#pragma once
// The type-tree cache: one built tree per (transfer flags, class) key, handed out as handles that
// share the cached node data. A script host's key also holds its script class, whose fields its
// tree ends with; a host without a script instance is built each time and not kept. Lookups take
// no lock and may run on any thread while another thread inserts; a replaced table is freed at
// the end of the next frame.

#include <cstddef>
#include <cstdint>

class Object;
class TypeTree;
struct TypeTreeShareableData;

namespace TypeTreeCache
{
    struct CachedTypeTreeData
    {
        uint8_t missing;           // 1 only in the value a lookup of an absent key answers
        uint32_t transferFlags;
        TypeTreeShareableData* data; // the cache holds one reference
    };

    // Drops every entry; trees handed out before keep their own references.
    void Clear();
    size_t GetEntryCount();
}

// The current type tree of object's class under transferFlags, from the cache or built and
// stored (true). Null object: an empty tree and false; a host without script instance: its tree,
// not stored, and false.
bool GenerateTypeTree(Object* object, uint32_t transferFlags, TypeTree& tree);
