/*
 * Turns each service call into one escaped line and hands it to two independent sinks, a log file
 * and an in-process list. Both sit in a single shared state behind one lock, so their lines come
 * in the same order. The file takes lines between start and stop, the list while keeping is on.
 */
#include "Platform/ServiceKit/ServiceRecorder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace ServiceKit
{
namespace
{
struct Recorder
{
    std::mutex lock;
    std::FILE* file = nullptr;
    std::string path;
    // Set at the first failed write; the file is then left alone until a new log is started.
    bool writeFailed = false;
    bool keep = false;
    std::vector<std::string> records;
};

Recorder& RecorderState()
{
    static Recorder recorder;
    return recorder;
}
} // namespace

std::string EscapeServiceField(std::string_view field)
{
    std::string escaped;
    escaped.reserve(field.size());
    for (char c : field)
    {
        // Backslashes are escaped as well, so a real line feed and the two typed characters \n
        // stay distinct in the record.
        if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else if (c == '\\')
            escaped += "\\\\";
        else
            escaped += c;
    }
    return escaped;
}

bool StartServiceLog(const std::string& path, std::string& error)
{
    Recorder& recorder = RecorderState();
    std::lock_guard<std::mutex> guard(recorder.lock);
    // The old log is closed even if the new one then fails to open, leaving no log open.
    if (recorder.file != nullptr)
        std::fclose(recorder.file);
    recorder.file = std::fopen(path.c_str(), "w");
    recorder.writeFailed = false;
    if (recorder.file == nullptr)
    {
        error = "cannot write the service log " + path + ": " + std::strerror(errno);
        return false;
    }
    recorder.path = path;
    return true;
}

void StopServiceLog()
{
    Recorder& recorder = RecorderState();
    std::lock_guard<std::mutex> guard(recorder.lock);
    if (recorder.file != nullptr)
        std::fclose(recorder.file);
    recorder.file = nullptr;
}

bool IsServiceLogOpen()
{
    Recorder& recorder = RecorderState();
    std::lock_guard<std::mutex> guard(recorder.lock);
    return recorder.file != nullptr;
}

void RecordServiceCall(std::string_view service, std::string_view call, std::string_view arguments)
{
    // Built before the lock is taken, which keeps the time under it short.
    std::string line = EscapeServiceField(service) + " " + EscapeServiceField(call);
    if (!arguments.empty())
        line += " " + EscapeServiceField(arguments);
    Recorder& recorder = RecorderState();
    std::lock_guard<std::mutex> guard(recorder.lock);
    // The checks stop at the first failure. Flushing after each line hands it to the system at
    // once, so it outlives a crash of the process.
    if (recorder.file != nullptr && !recorder.writeFailed &&
        (std::fputs(line.c_str(), recorder.file) < 0 || std::fputc('\n', recorder.file) == EOF || std::fflush(recorder.file) != 0))
    {
        // Said once; the records go on in process.
        recorder.writeFailed = true;
        std::fprintf(stderr, "ServiceKit: writing the service log %s failed: %s\n", recorder.path.c_str(), std::strerror(errno));
    }
    if (recorder.keep)
        recorder.records.push_back(std::move(line));
}

void KeepServiceRecords(bool keep)
{
    Recorder& recorder = RecorderState();
    std::lock_guard<std::mutex> guard(recorder.lock);
    recorder.keep = keep;
    if (!keep)
        recorder.records.clear();
}

std::vector<std::string> TakeServiceRecords()
{
    Recorder& recorder = RecorderState();
    std::lock_guard<std::mutex> guard(recorder.lock);
    std::vector<std::string> taken;
    // The swap empties the list without copying and leaves keeping switched on.
    taken.swap(recorder.records);
    return taken;
}
} // namespace ServiceKit
