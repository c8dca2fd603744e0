#include "Runtime/Utilities/LogStringWithMode.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstring>

namespace
{
    struct LoggedMessage
    {
        core::string message;
        int32_t mode;
        int32_t instanceID;
    };

    // Instance ID, then mode, then text byte-wise (a shorter prefix first).
    bool Less(const LoggedMessage& a, const LoggedMessage& b)
    {
        if (a.instanceID != b.instanceID)
            return a.instanceID < b.instanceID;
        if (a.mode != b.mode)
            return a.mode < b.mode;
        return std::string_view(a.message) < std::string_view(b.message);
    }

    // The ordered set, kept as a sorted array: it stays small (one entry per distinct warning).
    // Locked: loading threads log too (a shader's keywords overflowing the global map).
    class LoggedMessageSet
    {
    public:
        explicit LoggedMessageSet(MemLabelId label) : m_Entries(label) {}

        // False when the entry was already present.
        bool Insert(const core::string& message, int32_t mode, int32_t instanceID)
        {
            LoggedMessage entry { core::string::CopyWithLabel(message, m_Entries.get_memory_label()), mode, instanceID };
            Mutex::AutoLock lock(m_Mutex);
            LoggedMessage* position = std::lower_bound(m_Entries.begin(), m_Entries.end(), entry, &Less);
            if (position != m_Entries.end() && !Less(entry, *position))
                return false;
            m_Entries.insert(position, entry);
            return true;
        }

        void Clear()
        {
            Mutex::AutoLock lock(m_Mutex);
            m_Entries.clear_dealloc();
        }

    private:
        Mutex m_Mutex;
        dynamic_array<LoggedMessage> m_Entries;
    };

    RuntimeStatic<LoggedMessageSet> s_LoggedMessages(kMemUtility, "Log System", "LogMessages");
}

void LogStringWithMode(const core::string& message, int32_t mode, int32_t instanceID)
{
    // The set lives from the static initialisations to the clean-ups; outside that, log always.
    // The record is logged outside the set's lock: log receivers may log again.
    if (s_LoggedMessages.IsCreated() && !s_LoggedMessages->Insert(message, mode, instanceID))
        return;

    LogRecord record;
    record.message = message.c_str();
    record.exceptionClassName = "";
    record.stackTrace = "";
    record.consoleStackTrace = "";
    record.errorNumber = 0;
    record.file = "";
    record.line = 0;
    record.mode = mode;
    record.instanceID = instanceID;
    record.identifier = 0;
    record.forwardToCallbacks = true;
    LogDebugRecord(record);
}

void ClearLoggedMessages()
{
    if (s_LoggedMessages.IsCreated())
        s_LoggedMessages->Clear();
}
