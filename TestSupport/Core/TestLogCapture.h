#pragma once
// Test helper: collects the records logged while it exists (through a log callback) and keeps
// them off standard output. One at a time. Other threads may log meanwhile (a socket's receive
// thread does): Records() copies under the collector's lock; the other accessors are for tests
// that log on one thread only.

#include "Runtime/Logging/ConsoleHooks.h"
#include "Runtime/Logging/LogRecord.h"

#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

class TestLogCapture
{
public:
    TestLogCapture();
    ~TestLogCapture();
    TestLogCapture(const TestLogCapture&) = delete;
    TestLogCapture& operator=(const TestLogCapture&) = delete;

    const std::vector<std::string>& Messages() const { return m_Messages; }
    const std::vector<int>& Modes() const { return m_Modes; }
    const std::vector<int>& InstanceIDs() const { return m_InstanceIDs; }
    const std::vector<std::string>& Files() const { return m_Files; }
    const std::vector<int>& Lines() const { return m_Lines; }
    size_t Count() const { return m_Messages.size(); }
    // The messages logged as errors, in order.
    std::vector<std::string> Errors() const;
    // The messages logged as warnings, in order.
    std::vector<std::string> Warnings() const;

    struct Record
    {
        std::string message;
        int mode;
    };
    std::vector<Record> Records() const;

private:
    static void Collect(const void* self, const LogRecord& record, LogType type, bool isMainThread);
    static int Silence(int consoleType, const char* format, va_list args);

    std::vector<std::string> m_Messages;
    std::vector<int> m_Modes;
    std::vector<int> m_InstanceIDs;
    std::vector<std::string> m_Files;
    std::vector<int> m_Lines;
    ConsoleHooks m_PreviousHook;
    mutable std::mutex m_Lock;
};
