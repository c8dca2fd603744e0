#include "Runtime/Utilities/Argv.h"

namespace
{
    int s_Argc = 0;
    const char* const* s_Argv = nullptr;

    char ToLowerAscii(char c)
    {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }

    // argument == "-" + name, ASCII case-insensitive.
    bool IsOption(const char* argument, const char* name)
    {
        if (argument == nullptr || argument[0] != '-')
            return false;
        const char* a = argument + 1;
        for (; *a != '\0' && *name != '\0'; ++a, ++name)
        {
            if (ToLowerAscii(*a) != ToLowerAscii(*name))
                return false;
        }
        return *a == '\0' && *name == '\0';
    }

    int FindOption(const char* name)
    {
        if (name == nullptr)
            return -1;
        for (int i = 0; i < s_Argc; ++i)
        {
            if (IsOption(s_Argv[i], name))
                return i;
        }
        return -1;
    }

    bool IsValue(const char* argument)
    {
        if (argument == nullptr || argument[0] == '\0')
            return false;
        if (argument[0] != '-')
            return true;
        unsigned char next = static_cast<unsigned char>(argument[1]);
        return next == '\0' || (next >= '0' && next <= '9');
    }
}

void InitializeArguments(int argc, const char* const* argv)
{
    s_Argc = argv != nullptr && argc > 0 ? argc : 0;
    s_Argv = argv;
}

bool HasArgument(const char* name)
{
    return FindOption(name) >= 0;
}

const char* GetFirstArgumentValue(const char* name)
{
    int index = FindOption(name);
    if (index < 0 || index + 1 >= s_Argc || !IsValue(s_Argv[index + 1]))
        return "";
    return s_Argv[index + 1];
}
