#pragma once
// Test types of the serialization tests: an object that references other objects.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Utilities/dynamic_array.h"

// "m_Strong" (flag 0x41), "m_Weak" (no flags) and "m_List" (a vector of references, 0x40).
// Registered as the replacement of class IDs 90298 and 90299.
class TestReferencingObject : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(TestReferencingObject, NamedObject)
    TRELM_DECLARE_SERIALIZE(TestReferencingObject)
public:
    explicit TestReferencingObject(MemLabelId label) : NamedObject(label), m_List(label) {}

    PPtr<Object> m_Strong;
    PPtr<Object> m_Weak;
    dynamic_array<PPtr<Object>> m_List;
    int32_t m_Count = 0;
};

void RegisterSerializeTestTypes();
