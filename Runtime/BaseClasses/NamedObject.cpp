/*
 * Holds an asset's name, replaces it only when the text really changes, and transfers it after the
 * base class's data.
 */
#include "Runtime/BaseClasses/NamedObject.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectNameTransfer.h"

#include <cstring>

TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(NamedObject)

NamedObject::NamedObject(MemLabelId label)
    : EditorExtension(label)
{
}

void NamedObject::SetName(const char* name)
{
    // Null counts as the empty name; strcmp and strlen below need a real string.
    if (name == nullptr)
        name = "";
    if (strcmp(m_Name.c_str(), name) != 0)
        m_Name.Assign(name, strlen(name), GetMemoryLabel());
}

template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferObjectName(transfer, m_Name, GetMemoryLabel());
}
TRELM_IMPLEMENT_SERIALIZE(NamedObject)
