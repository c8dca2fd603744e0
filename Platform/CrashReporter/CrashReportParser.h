#pragma once
// Reads a crash report file back: the reporter's own fields (1 signal, 2 threads, 3 images) and
// the engine's appended ones (10 managed exception, 11 log messages, 12 user metadata), all in
// protocol-buffer wire form. The bytes come from disk and may be cut or damaged: every length is
// checked against what is left before anything is read or allocated; unknown fields are skipped.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CrashReportSignalInfo
{
    std::string name;
    std::string code;
    uint64_t address = 0;
};

struct CrashReportStackFrame
{
    uint64_t instructionPointer = 0;
};

struct CrashReportThreadInfo
{
    uint32_t threadNumber = 0;
    bool crashed = false;
    std::vector<CrashReportStackFrame> stackFrames;
};

struct CrashReportImageInfo
{
    std::string imageName;
    std::string imageUUID; // the build id in hex, or empty
    uint64_t imageBaseAddress = 0;
    uint64_t imageSize = 0;
};

struct CrashReportExceptionInfo
{
    std::string type;
    std::string message;
    std::string stackTrace;
};

struct CrashReportLogInfo
{
    std::string message;
    uint64_t timestamp = 0;
    uint32_t framecount = 0;
    uint32_t type = 0;
};

struct CrashReportMetadataInfo
{
    std::string key;
    std::string value;
};

struct ParsedCrashReport
{
    CrashReportSignalInfo signalInfo;
    std::vector<CrashReportThreadInfo> threads;
    std::vector<CrashReportImageInfo> images;
    bool hasManagedException = false;
    CrashReportExceptionInfo managedException;
    std::vector<CrashReportLogInfo> logMessages;
    std::vector<CrashReportMetadataInfo> userMetadata;
};

namespace CrashReportParser
{
    // The report, or null with *error saying what is wrong and where.
    std::unique_ptr<ParsedCrashReport> Parse(const void* bytes, size_t length, std::string* error);
}
