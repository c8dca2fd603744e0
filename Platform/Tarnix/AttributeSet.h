#pragma once
// AttributeSet: the custom attributes of a class, field or method, in declaration order. Each
// entry keeps the attribute class and a factory; attribute objects are built on request.
#include "Platform/Tarnix/MetaAllocator.h"

#include <cstdint>
#include <vector>

namespace Tarnix
{
class Class;
class Object;
template<class T>
class ArrayOf;

class AttributeSet
{
public:
    using CreateFunction = Object* (*)();

    int32_t GetCount() const { return static_cast<int32_t>(m_Entries.size()); }
    Class* GetAttributeClass(int32_t index) const { return m_Entries[index].klass; }
    // An attribute of that class or of a subclass is present.
    bool Contains(const Class* attributeClass) const;
    // A new attribute object of the first matching entry; null when none matches.
    Object* Construct(const Class* attributeClass) const;
    // New attribute objects of every entry, in declaration order (an object[] array).
    ArrayOf<Object*>* ConstructAll() const;

private:
    friend class ClassFactory;
    struct Entry
    {
        Class* klass;
        CreateFunction create;
    };
    std::vector<Entry, MetaAllocator<Entry>> m_Entries;
};
} // namespace Tarnix
