#pragma once
// Test helper: every console print (printf_console and the engine's log lines) made while it
// exists, formatted, with its console type. One at a time; the previous hook is back afterwards.
// Other threads may print meanwhile: Text() and Clear() are safe beside them, Lines() once they
// are done.

#include "Runtime/Logging/Console.h"

#include <mutex>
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
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const std::vector<CapturedLine>& Lines() const { return m_Lines; }
    void Clear();
    // All captured text, concatenated.
    std::string Text() const;

private:
    static int Hook(int consoleType, const char* format, va_list args);

    mutable std::mutex m_Mutex;
    std::vector<CapturedLine> m_Lines;
    ConsoleHooks m_PreviousHook;
};

// The console line of an engine record with a location: message, " \n(Filename: f Line: n)\n\n".
std::string LocatedLine(const std::string& message, const char* file, int line);
