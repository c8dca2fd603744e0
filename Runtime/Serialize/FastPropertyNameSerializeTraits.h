#pragma once
// A shader property name is stored as its text (an engine string), never as its id: reading
// interns the text, writing stores the name the id has ("<noninit>" for -1).

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include <cstring>

template<>
struct SerializeTraits<FastPropertyName>
{
    static const char* GetTypeString() { return "FastPropertyName"; }
    template<class TransferFunction>
    static void Transfer(FastPropertyName& value, TransferFunction& transfer)
    {
        core::string text(kMemTempAlloc);
        if constexpr (TransferFunction::kIsWriting)
        {
            const char* name = value.GetName();
            text.assign(name, strlen(name));
        }
        transfer.TransferStringData(text);
        if constexpr (TransferFunction::kIsReading)
            value.Init(text.c_str());
    }
};
