#include "Runtime/Logging/LogPrinter.h"

#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogCallbacks.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Logging/StackTraceSettings.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/ThreadSpecificValue.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    // Made before ordinary static constructors, which may already log.
    __attribute__((init_priority(102))) ThreadSpecificValue<intptr_t> s_NestingDepth;

    constexpr int kMaxNestingDepth = 2;

    int ConsoleTypeForMode(int32_t mode)
    {
        if (mode & 0x404)
            return kLogTypeLog;
        if (mode & 0x280)
            return kLogTypeWarning;
        if (mode & LogMode::kAssertMask)
            return kLogTypeAssert;
        return kLogTypeError;
    }

    bool ShowsLocation(int32_t mode, LogType type)
    {
        bool forced = (mode & LogMode::kShowLocationMask) != 0;
        if (mode & LogMode::kDontAttachStackTrace)
            return forced;
        return GetStackTraceLogType(type) != kStackTraceNone || forced;
    }

    // Message and console trace as one text. Long texts (out-of-memory reports) take system
    // memory: the printer also reports the labelled allocators' own failures.
    class ComposedText
    {
    public:
        ComposedText(const char* message, const char* trace)
        {
            if (trace == nullptr)
            {
                m_Text = message;
                return;
            }
            size_t messageLength = strlen(message);
            size_t traceLength = strlen(trace);
            size_t total = messageLength + 1 + traceLength + 1;
            char* text = total <= sizeof(m_Inline) ? m_Inline : static_cast<char*>(malloc(total));
            if (text == nullptr)
            {
                m_Text = message;
                return;
            }
            if (text != m_Inline)
                m_Heap = text;
            memcpy(text, message, messageLength);
            text[messageLength] = '\n';
            memcpy(text + messageLength + 1, trace, traceLength + 1);
            m_Text = text;
        }
        ~ComposedText() { free(m_Heap); }
        ComposedText(const ComposedText&) = delete;
        ComposedText& operator=(const ComposedText&) = delete;

        const char* Get() const { return m_Text; }

    private:
        const char* m_Text = nullptr;
        char* m_Heap = nullptr;
        char m_Inline[1024];
    };
}

int GetLogNestingDepth()
{
    return static_cast<int>(static_cast<intptr_t>(s_NestingDepth));
}

void PrintLogRecordToConsole(const LogRecord& record)
{
    LogType type = LogModeToLogType(record.mode);
    intptr_t depth = s_NestingDepth + 1;
    s_NestingDepth = depth;
    if (depth <= kMaxNestingDepth)
    {
        // Records logged from inside a callback are printed, but not handed to callbacks again.
        if (depth == 1 && record.forwardToCallbacks)
            InvokeLogCallbacks(record, type, IsMainThread());

        int consoleType = ConsoleTypeForMode(record.mode);
        if (ShowsLocation(record.mode, type))
        {
            ComposedText text(record.message, record.consoleStackTrace);
            char prefix[32] = "";
            if (record.errorNumber != 0)
                snprintf(prefix, sizeof(prefix), "Error: %i ", record.errorNumber);
            bool multiLine = record.consoleStackTrace != nullptr || strchr(text.Get(), '\n') != nullptr;
            PrintToConsole(consoleType, "%s %s(%sFilename: %s Line: %i)%s", text.Get(), multiLine ? "\n" : "", prefix,
                record.file, record.line, multiLine ? "\n\n" : "\n");
        }
        else
        {
            PrintToConsole(consoleType, "%s\n", record.message);
        }
    }
    s_NestingDepth = depth - 1;
}
