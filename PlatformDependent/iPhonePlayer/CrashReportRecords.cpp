#include "PlatformDependent/iPhonePlayer/CrashReportRecords.h"

#include <sys/uio.h>
#include <unistd.h>

namespace CrashReportRecords
{
    namespace
    {
        template<typename Body>
        void Record(wire::Sink& sink, uint32_t field, Body body)
        {
            wire::Sink measure = wire::Sink::Measuring();
            body(measure);
            wire::WriteRecordHeader(sink, field, measure.count);
            body(sink);
        }

        // Room for the most entries the buffer keeps, each at its longest.
        constexpr size_t kStagingBytes = 64 * (CrashReport::kMaxMessage + 32);

        void WriteLogRecord(wire::Sink& sink, const char* text, size_t length, uint64_t ts, uint32_t frame, int32_t type)
        {
            Record(sink, 11, [&](wire::Sink& s) {
                wire::WriteText(s, 1, text, length);
                wire::WriteVarintField(s, 2, ts);
                wire::WriteVarintField(s, 3, frame);
                // The 16-bit log type, widened and taken as unsigned.
                wire::WriteVarintField(s, 4, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(type))));
            });
        }

        // False when the bytes are not (or no longer) readable. A system call: no fault.
        bool CopyFromProcess(char* to, const char* from, size_t length)
        {
            if (length == 0)
                return true;
            iovec local{to, length};
            iovec remote{const_cast<char*>(from), length};
            return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(length);
        }
    }

    void WriteManagedException(wire::Sink& sink, const char* type, const char* message, const char* stackTrace)
    {
        Record(sink, 10, [&](wire::Sink& s) {
            wire::WriteText(s, 1, type);
            wire::WriteText(s, 2, message);
            wire::WriteText(s, 3, stackTrace);
        });
    }

    void WriteLogMessage(wire::Sink& sink, const CrashReportLogMessage& entry)
    {
        WriteLogRecord(sink, entry.message.c_str(), entry.message.size(), entry.ts, entry.frame, entry.type);
    }

    void WriteMetadataPair(wire::Sink& sink, const core::string& key, const core::string& value)
    {
        Record(sink, 12, [&](wire::Sink& s) {
            wire::WriteText(s, 1, key.c_str(), key.size());
            wire::WriteText(s, 2, value.c_str(), value.size());
        });
    }

    bool WriteLogAndMetadata(wire::Sink& sink, const CrashReportLogBuffer& log, const std::map<core::string, core::string>& metadata)
    {
        // Another thread may write the buffer while this reads it: its texts are copied by the
        // kernel (a freed or moving text fails the copy instead of faulting here), the records
        // go to the side, and they reach the report only when no write ran meanwhile.
        static uint8_t staged[kStagingBytes];
        static char text[CrashReport::kMaxMessage];
        const uint64_t writes = log.GetWriteCount();
        if (log.GetWriterCount() != 0)
            return false;
        wire::Sink side = wire::Sink::ToMemory(staged, sizeof(staged));
        const size_t count = log.GetEntryCount();
        for (size_t i = 0; i < count && !side.failed; ++i)
        {
            const CrashReportLogMessage& entry = log.GetEntry(i);
            const size_t length = entry.message.size();
            if (length > sizeof(text) || !CopyFromProcess(text, entry.message.c_str(), length))
                return false;
            WriteLogRecord(side, text, length, entry.ts, entry.frame, entry.type);
        }
        if (side.failed || log.GetWriterCount() != 0 || log.GetWriteCount() != writes)
            return false;
        sink.Write(staged, static_cast<size_t>(side.count));
        for (const auto& pair : metadata)
            WriteMetadataPair(sink, pair.first, pair.second);
        return true;
    }
}
