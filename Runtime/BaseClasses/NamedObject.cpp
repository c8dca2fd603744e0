#include "Runtime/BaseClasses/NamedObject.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <cstring>

TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(NamedObject)

NamedObject::NamedObject(MemLabelId label)
    : EditorExtension(label)
{
    m_Name.SetEmpty();
}

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (strcmp(m_Name.c_str(), name) != 0)
        m_Name.Assign(name, GetMemoryLabel());
}

template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Name, "m_Name");
}
TRELM_IMPLEMENT_SERIALIZE(NamedObject)
