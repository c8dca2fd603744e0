/*
 * Replaces the console hook for the lifetime of the object and stores each record's first line and
 * type. Hook is a static function, so it reaches the vectors through file-level pointers that the
 * constructor sets before installing it.
 */
#include "Runtime/Utilities/TestLogCapture.h"

#include "Runtime/Logging/Console.h"

#include <cstdio>
#include <cstring>

namespace
{
    TestLogCapture* s_Active = nullptr;
    std::vector<std::string>* s_Messages = nullptr;
    std::vector<int>* s_ConsoleTypes = nullptr;
}

TestLogCapture::TestLogCapture()
    : m_PreviousHook(GetConsoleHook())
{
    s_Active = this;
    s_Messages = &m_Messages;
    s_ConsoleTypes = &m_ConsoleTypes;
    SetConsoleHook(&TestLogCapture::Hook);
}

TestLogCapture::~TestLogCapture()
{
    // The earlier hook goes back before the vectors are destroyed, so later output no longer
    // reaches them.
    SetConsoleHook(m_PreviousHook);
    s_Active = nullptr;
}

int TestLogCapture::Hook(int consoleType, const char* format, va_list args)
{
    // Every printed record starts with its text as the first "%s" argument.
    std::string text;
    if (strncmp(format, "%s", 2) == 0)
    {
        // Reading from a copy leaves the caller's args where they were.
        va_list copy;
        va_copy(copy, args);
        text = va_arg(copy, const char*);
        va_end(copy);
    }
    else
    {
        char buffer[4096];
        vsnprintf(buffer, sizeof(buffer), format, args);
        text = buffer;
    }
    // Without a line break, find returns npos and substr keeps the whole text.
    s_Messages->push_back(text.substr(0, text.find('\n')));
    s_ConsoleTypes->push_back(consoleType);
    return 0;
}
