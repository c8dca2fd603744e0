#pragma once
// The "m_Name" field of a named object or game object: the loader's read hands the stored
// bytes straight to the name; every other transfer kind goes through a string that borrows the
// current name (a read that leaves the field alone leaves the name).

#include "Runtime/BaseClasses/ObjectName.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <cstring>
#include <type_traits>

template<class TransferFunction>
void TransferObjectName(TransferFunction& transfer, ObjectName& name, MemLabelId label)
{
    if constexpr (std::is_same_v<TransferFunction, BinaryStreamRead>)
    {
        transfer.TransferStringBytes([&name, label](const char* text, size_t length) { name.Assign(text, length, label); });
    }
    else
    {
        const char* current = name.c_str();
        core::string text = core::string::CreateBorrowed(current, strlen(current), kMemTempAlloc);
        transfer.Transfer(text, "m_Name");
        if constexpr (TransferFunction::kIsReading)
        {
            if (text.c_str() != current)
                name.Assign(text.c_str(), text.size(), label);
        }
    }
}
