#include "TestSupport/Core/ConsoleCapture.h"

#include "TestSupport/Core/AllocatorRegionNote.h"

#include <cstdarg>
#include <cstdio>

namespace
{
    ConsoleCapture* s_Active = nullptr;
}

ConsoleCapture::ConsoleCapture() : m_PreviousHook(GetConsoleHooks())
{
    s_Active = this;
    SetConsoleHooks({&ConsoleCapture::Hook});
}

ConsoleCapture::~ConsoleCapture()
{
    SetConsoleHooks(m_PreviousHook);
    s_Active = nullptr;
}

std::string ConsoleCapture::Text() const
{
    std::string all;
    for (const CapturedLine& line : m_Lines)
        all += line.text;
    return all;
}

int ConsoleCapture::Hook(int consoleType, const char* format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    const int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    vsnprintf(text.data(), text.size() + 1, format, args);
    if (s_Active != nullptr && !IsAllocatorRegionNote(text))
        s_Active->m_Lines.push_back({ consoleType, std::move(text) });
    return 0;
}

std::string LocatedLine(const std::string& message, const char* file, int line)
{
    return message + "\n \n(Filename: " + file + " Line: " + std::to_string(line) + ")\n\n";
}
