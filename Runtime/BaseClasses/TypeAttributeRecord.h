#pragma once
// An attribute kind: the set of classes (by runtime type index) whose registration lists an
// attribute of this kind. Static initialisers of every unit that uses a kind call Link; the
// record joins the process-wide list once. TypeManager::BuildTypeIndices fills the class sets.
// Load time and main thread only.

#include <cstdint>

struct TypeRecord;

class TypeAttributeRecord
{
public:
    static constexpr uint32_t kClassCapacity = 1024;

    explicit constexpr TypeAttributeRecord(const TypeRecord* key) : m_ClassSet(), m_Key(key), m_Next(nullptr), m_Registered(false) {}

    // Joins the process-wide list unless already in it.
    void Link();

    const TypeRecord* GetKey() const { return m_Key; }
    bool HasClass(uint32_t runtimeTypeIndex) const;
    void AddClass(uint32_t runtimeTypeIndex);
    void ClearClasses();

    static TypeAttributeRecord* GetFirst() { return s_First; }
    TypeAttributeRecord* GetNext() const { return m_Next; }

private:
    uint32_t m_ClassSet[kClassCapacity / 32];
    const TypeRecord* m_Key;
    TypeAttributeRecord* m_Next;
    bool m_Registered;

    static TypeAttributeRecord* s_First;
};
