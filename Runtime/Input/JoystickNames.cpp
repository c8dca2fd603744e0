/*
 * Finds or appends names in one process-wide list by linear search. Entries are not removed
 * singly, so an index keeps its meaning until Clear empties the list.
 */
#include "Runtime/Input/JoystickNames.h"

#include "Runtime/Utilities/RuntimeStatic.h"

#include <string_view>

namespace
{
    RuntimeStatic<JoystickNames> s_JoystickNames(kMemInput);
}

JoystickNames& JoystickNames::Get()
{
    return *s_JoystickNames;
}

int JoystickNames::FindOrAdd(const char* name)
{
    if (name == nullptr)
        return -1;
    dynamic_array<core::string>& names = Get().m_Names;
    // An empty name is not null: it is stored and found like any other.
    const std::string_view wanted(name);
    for (size_t i = 0; i < names.size(); ++i)
        if (std::string_view(names[i].c_str(), names[i].size()) == wanted)
            return int(i);
    names.push_back(core::string(wanted, kMemInput));
    return int(names.size() - 1);
}
