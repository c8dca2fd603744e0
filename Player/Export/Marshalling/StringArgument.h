#pragma once
// Marshalling::StringArgument: one managed string argument of an internal call. It is converted
// to UTF-8 at most once, and only when the engine operation asks for it; up to 15 bytes stay in
// the core string's inline buffer. Lives on the wrapper's stack.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

namespace Marshalling
{
    class StringArgument
    {
    public:
        explicit StringArgument(ScriptingStringPtr managed);
        StringArgument(const StringArgument&) = delete;
        StringArgument& operator=(const StringArgument&) = delete;

        // The UTF-8 text; empty for a null string.
        const core::string& ToCoreString();
        // The zero-terminated UTF-8 text; null for a null string. Valid while this holder lives.
        const char* ToCStringOrNull();
        bool IsNull() const { return m_Managed == nullptr; }
        ScriptingStringPtr GetManaged() const { return m_Managed; }

    private:
        bool m_Converted = false;
        core::string m_String{kMemString};
        ScriptingStringPtr m_Managed = nullptr;
    };
}
