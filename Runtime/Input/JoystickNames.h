#pragma once
// JoystickNames: the process-wide list of joystick device names; index + 1 is the joystick
// number (the input manager's joystick row and the N of "joystick N button M"). Main thread.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class JoystickNames
{
public:
    JoystickNames() : m_Names(kMemInput) {}

    // -1 for null; the index of the first entry with the name, else the name appended.
    static int FindOrAdd(const char* name);
    // Empties the list.
    static void Clear() { Get().m_Names.clear(); }

    size_t GetCount() const { return m_Names.size(); }
    const core::string& GetName(size_t index) const { return m_Names[index]; }

    static JoystickNames& Get();

private:
    dynamic_array<core::string> m_Names;
};
