#include "Runtime/BaseClasses/NamedObject.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(NamedObject)

namespace
{
    // Below 16 bytes, every byte loaded before any is stored (from may overlap to): two
    // overlapping words instead of a library call for each name read.
    void CopyShortText(char* to, const char* from, size_t length)
    {
        if (length >= 8)
        {
            uint64_t head, tail;
            memcpy(&head, from, 8);
            memcpy(&tail, from + length - 8, 8);
            memcpy(to, &head, 8);
            memcpy(to + length - 8, &tail, 8);
        }
        else if (length >= 4)
        {
            uint32_t head, tail;
            memcpy(&head, from, 4);
            memcpy(&tail, from + length - 4, 4);
            memcpy(to, &head, 4);
            memcpy(to + length - 4, &tail, 4);
        }
        else if (length != 0)
        {
            const char first = from[0], middle = from[length / 2], last = from[length - 1];
            to[0] = first;
            to[length / 2] = middle;
            to[length - 1] = last;
        }
    }
}

NamedObject::NamedObject(MemLabelId label)
    : EditorExtension(label)
{
    m_Name.SetEmpty();
}

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (strcmp(NamedObject::GetName(), name) != 0)
        AssignName(name, strlen(name));
}

void NamedObject::AssignName(const char* text, size_t length)
{
    // A common text stays the block's own (one address for equal names).
    const CommonStringTable* table = CommonStringTable::Get();
    if (const char* common = table != nullptr ? table->Find(text, length) : nullptr)
    {
        m_Name.Assign(common, length, GetMemoryLabel());
        return;
    }
    if (length < sizeof(m_ShortName))
    {
        CopyShortText(m_ShortName, text, length);
        m_ShortName[length] = 0;
        m_Name.Release();
        return;
    }
    m_Name.Assign(text, length, GetMemoryLabel());
}

template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, BinaryStreamRead>)
    {
        // The loader's read: the stored bytes straight into the name.
        transfer.TransferStringBytes([this](const char* text, size_t length) { AssignName(text, length); });
    }
    else
    {
        // The other kinds through a string that borrows the current name (a read that leaves
        // the field alone leaves the name).
        const char* current = NamedObject::GetName();
        core::string name = core::string::CreateBorrowed(current, strlen(current), kMemTempAlloc);
        transfer.Transfer(name, "m_Name");
        if constexpr (TransferFunction::kIsReading)
        {
            if (name.c_str() != current)
                AssignName(name.c_str(), name.size());
        }
    }
}
TRELM_IMPLEMENT_SERIALIZE(NamedObject)
