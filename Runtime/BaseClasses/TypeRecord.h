#pragma once
// TypeRecord: the runtime type of one engine class (or of a message parameter type). One static
// record per class; TypeManager::RegisterType fills it and BuildTypeIndices numbers it.
// After numbering a class and all classes derived from it occupy the runtime type indices
// [runtimeTypeIndex, runtimeTypeIndex + descendantCount), so the is-derived test is a single
// unsigned comparison.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>
#include <cstdint>

class Object;
struct TypeRecord;

// Makes an unregistered instance (label, creation mode); abstract classes give null.
typedef Object* (*TypeFactory)(MemLabelId label, int mode);
typedef void (*TypeCallback)();

// One {kind, value} pair of a class's attribute list; the kind is the address of a record that
// names the attribute kind and is never registered itself.
struct TypeAttribute
{
    const TypeRecord* kind;
    const void* value;
};

struct TypeRecord
{
    static constexpr uint32_t kUnnumbered = 0x80000000u;

    const TypeRecord* base;
    TypeFactory factory;
    const char* className;
    const char* classNamespace;
    const char* module;
    int32_t classID;
    int32_t size;
    uint32_t runtimeTypeIndex;
    uint32_t descendantCount;
    bool isAbstract;
    bool isSealed;
    bool isEditorOnly; // false for every class here; nothing depends on it
    bool isStripped;
    const TypeAttribute* attributes;
    size_t attributeCount;

    // True when this type is `type` or derives from it. Both must be numbered.
    bool IsDerivedFrom(const TypeRecord* type) const { return runtimeTypeIndex - type->runtimeTypeIndex < type->descendantCount; }
    bool IsNumbered() const { return runtimeTypeIndex != kUnnumbered; }
};

// A record in its never-registered state; classes refer to their record's address before
// registration fills it (for example as a message parameter type).
#define TRELM_UNREGISTERED_TYPE_RECORD { nullptr, nullptr, "[UNREGISTERED]", "", "undefined", -1, -1, TypeRecord::kUnnumbered, 0, false, false, false, false, nullptr, 0 }

// Index test on a runtime type index, as objects store it in their flag word.
inline bool IsTypeIndexDerivedFrom(uint32_t runtimeTypeIndex, const TypeRecord* type) { return runtimeTypeIndex - type->runtimeTypeIndex < type->descendantCount; }
