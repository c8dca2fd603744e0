/*
 * Holds one managed string and converts it on first request; later requests reuse the cached text.
 */
#include "Player/Export/Marshalling/StringArgument.h"

#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

namespace Marshalling
{
    StringArgument::StringArgument(ScriptingStringPtr managed)
    {
        ScriptingReferenceWrapper::Assign(&m_Managed, reinterpret_cast<ScriptingObjectPtr>(managed));
    }

    const core::string& StringArgument::ToCoreString()
    {
        if (m_Managed != nullptr && !m_Converted)
        {
            // A flag is needed because a converted empty string looks the same as an unconverted
            // one.
            m_Converted = true;
            m_String = Scripting::StringToCoreString(m_Managed);
        }
        return m_String;
    }

    const char* StringArgument::ToCStringOrNull()
    {
        return m_Managed != nullptr ? ToCoreString().c_str() : nullptr;
    }
}
