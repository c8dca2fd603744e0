// libFuzzer target: a crash report file read at start-up (written by a process that was dying,
// so it may be cut anywhere, or damaged on disk). Built with TRELM_FUZZ; run by tools/fuzz.
#include "Platform/CrashReporter/CrashReportParser.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so a read past the given length is caught.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
    if (size != 0)
        std::memcpy(bytes.get(), data, size);
    std::string error;
    std::unique_ptr<ParsedCrashReport> report = CrashReportParser::Parse(bytes.get(), size, &error);
    if (report == nullptr && error.empty())
        __builtin_trap(); // a refusal always says why
    if (report != nullptr)
    {
        size_t frames = 0;
        for (const CrashReportThreadInfo& thread : report->threads)
            frames += thread.stackFrames.size();
        (void)frames;
    }
    return 0;
}
