#pragma once
// Console capture for the allocator tests: every print of the capture's lifetime, formatted.

#include "Runtime/Logging/Console.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

struct CapturedLine
{
    int consoleType;
    std::string text;
};

class ConsoleCapture
{
public:
    ConsoleCapture() { s_Active = this; SetConsoleHook(&ConsoleCapture::Hook); }
    ~ConsoleCapture() { SetConsoleHook(nullptr); s_Active = nullptr; }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const std::vector<CapturedLine>& Lines() const { return m_Lines; }
    void Clear() { m_Lines.clear(); }
    // All captured text, concatenated.
    std::string Text() const
    {
        std::string all;
        for (const CapturedLine& line : m_Lines)
            all += line.text;
        return all;
    }

private:
    static int Hook(int consoleType, const char* format, va_list args)
    {
        va_list measure;
        va_copy(measure, args);
        int length = vsnprintf(nullptr, 0, format, measure);
        va_end(measure);
        std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
        vsnprintf(text.data(), text.size() + 1, format, args);
        // The default allocators' note about heap addresses outside their bitmap regions can
        // come with any allocation on a 64-bit host; it is not what these tests look at.
        if (text.find("Using memoryadresses from more than 16GB of memory") == std::string::npos && s_Active != nullptr)
            s_Active->m_Lines.push_back({ consoleType, text });
        return 0;
    }

    static inline ConsoleCapture* s_Active = nullptr;
    std::vector<CapturedLine> m_Lines;
};

// The console line of an engine record with a location: message, " \n(Filename: f Line: n)\n\n".
inline std::string LocatedLine(const std::string& message, const char* file, int line)
{
    return message + "\n \n(Filename: " + file + " Line: " + std::to_string(line) + ")\n\n";
}
