/*
 * Construction puts in a console hook that prints nothing and registers a callback for log
 * records, and destruction takes both back. The callback splits each record over five parallel
 * vectors, so one index names the same record in all of them. The accessors filter or pair the
 * vectors by that index.
 */
#include "TestSupport/Core/TestLogCapture.h"

#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogCallbacks.h"
#include "TestSupport/Core/AllocatorRegionNote.h"

TestLogCapture::TestLogCapture()
    : m_PreviousHook(GetConsoleHooks())
{
    // The old hooks were saved in the initializer list, before this call replaces them.
    SetConsoleHooks({&TestLogCapture::Silence});
    RegisterLogCallback(&TestLogCapture::Collect, this);
}

TestLogCapture::~TestLogCapture()
{
    UnregisterLogCallback(&TestLogCapture::Collect, this);
    SetConsoleHooks(m_PreviousHook);
}

int TestLogCapture::Silence(int, const char*, va_list)
{
    return 0;
}

void TestLogCapture::Collect(const void* self, const LogRecord& record, LogType, bool)
{
    // These notes are dropped before anything is stored, so Count() leaves them out too.
    if (IsAllocatorRegionNote(record.message))
        return;
    TestLogCapture* capture = static_cast<TestLogCapture*>(const_cast<void*>(self));
    // One lock covers all five pushes, so Records() cannot find a message whose mode is still
    // missing.
    std::lock_guard<std::mutex> guard(capture->m_Lock);
    capture->m_Messages.push_back(record.message);
    capture->m_Modes.push_back(record.mode);
    capture->m_InstanceIDs.push_back(record.instanceID);
    capture->m_Files.push_back(record.file);
    capture->m_Lines.push_back(record.line);
}

std::vector<std::string> TestLogCapture::Errors() const
{
    std::vector<std::string> errors;
    // Bit 0 of the mode decides: mode 3 is taken, mode 2 is not.
    for (size_t i = 0; i < m_Messages.size(); ++i)
        if ((m_Modes[i] & 1) != 0)
            errors.push_back(m_Messages[i]);
    return errors;
}

std::vector<std::string> TestLogCapture::Warnings() const
{
    std::vector<std::string> warnings;
    for (size_t i = 0; i < m_Messages.size(); ++i)
        if ((m_Modes[i] & LogMode::kWarning) != 0)
            warnings.push_back(m_Messages[i]);
    return warnings;
}

std::vector<TestLogCapture::Record> TestLogCapture::Records() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    std::vector<Record> records;
    records.reserve(m_Messages.size());
    for (size_t i = 0; i < m_Messages.size(); ++i)
        records.push_back({m_Messages[i], m_Modes[i]});
    return records;
}
