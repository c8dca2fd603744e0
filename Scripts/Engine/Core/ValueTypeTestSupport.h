#pragma once
// Helpers of the value-type tests: a script string as UTF-8, and the class of the managed
// exception a call raises (null when it raises none).
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"

#include <string>
#include <vector>

namespace ValueTypeTest
{
inline std::string TextOf(Tarnix::String* text)
{
    if (!text)
        return "(null)";
    std::vector<char> buffer(text->GetUtf8Length() + 1);
    text->ToUtf8(buffer.data(), buffer.size());
    return std::string(buffer.data());
}

template<class F>
Tarnix::Class* RaisedClass(F&& call)
{
    try
    {
        call();
    }
    catch (const Tarnix::ManagedException& e)
    {
        return e.GetException()->GetClass();
    }
    return nullptr;
}
} // namespace ValueTypeTest
