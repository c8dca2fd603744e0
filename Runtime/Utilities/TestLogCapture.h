#pragma once
// Test helper: collects the messages printed to the console while it exists (and keeps them
// off standard output). One at a time, on the thread that logs.

#include <cstdarg>
#include <string>
#include <vector>

class TestLogCapture
{
public:
    TestLogCapture();
    ~TestLogCapture();
    TestLogCapture(const TestLogCapture&) = delete;
    TestLogCapture& operator=(const TestLogCapture&) = delete;

    // Each record's message (the console text up to its first line break).
    const std::vector<std::string>& Messages() const { return m_Messages; }
    // Console types: 0 error, 1 assert, 2 warning, 3 log.
    const std::vector<int>& ConsoleTypes() const { return m_ConsoleTypes; }
    size_t Count() const { return m_Messages.size(); }

private:
    static int Hook(int consoleType, const char* format, va_list args);

    std::vector<std::string> m_Messages;
    std::vector<int> m_ConsoleTypes;
    int (*m_PreviousHook)(int, const char*, va_list);
};
