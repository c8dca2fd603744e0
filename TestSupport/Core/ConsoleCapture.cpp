/*
 * Collects console prints by installing a static hook for the lifetime of one capture object. The
 * hook has no object of its own to work on, so it finds the capture through s_Active. Locks are
 * taken in the order s_ActiveMutex, then m_Mutex.
 */
#include "TestSupport/Core/ConsoleCapture.h"

#include "TestSupport/Core/AllocatorRegionNote.h"

#include <cstdarg>
#include <cstdio>

namespace
{
    // Guards the active capture against prints from other threads while it comes and goes.
    std::mutex s_ActiveMutex;
    ConsoleCapture* s_Active = nullptr;
}

ConsoleCapture::ConsoleCapture() : m_PreviousHook(GetConsoleHooks())
{
    {
        std::lock_guard<std::mutex> lock(s_ActiveMutex);
        // Set before the hook is installed, so the first print through it already has a capture to
        // go to.
        s_Active = this;
    }
    SetConsoleHooks({&ConsoleCapture::Hook});
}

ConsoleCapture::~ConsoleCapture()
{
    // The hook goes first, then the pointer under the lock. A print already inside Hook either
    // finishes storing its line before the capture is destroyed or finds null and drops it.
    SetConsoleHooks(m_PreviousHook);
    std::lock_guard<std::mutex> lock(s_ActiveMutex);
    s_Active = nullptr;
}

void ConsoleCapture::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Lines.clear();
}

std::string ConsoleCapture::Text() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::string all;
    for (const CapturedLine& line : m_Lines)
        all += line.text;
    return all;
}

int ConsoleCapture::Hook(int consoleType, const char* format, va_list args)
{
    va_list measure;
    // Formatting consumes a va_list, so the measuring pass works on a copy and args stays fresh
    // for the real one.
    va_copy(measure, args);
    const int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The extra byte is the string's own terminator, which vsnprintf overwrites with another null.
    vsnprintf(text.data(), text.size() + 1, format, args);
    if (IsAllocatorRegionNote(text))
        return 0;
    std::lock_guard<std::mutex> active(s_ActiveMutex);
    if (s_Active != nullptr)
    {
        std::lock_guard<std::mutex> lock(s_Active->m_Mutex);
        s_Active->m_Lines.push_back({ consoleType, std::move(text) });
    }
    return 0;
}

std::string LocatedLine(const std::string& message, const char* file, int line)
{
    return message + "\n \n(Filename: " + file + " Line: " + std::to_string(line) + ")\n\n";
}
