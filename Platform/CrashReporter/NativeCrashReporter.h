#pragma once
// The process's native crash reporter. Enabled, it catches SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT and SIGTRAP on an alternate stack and writes the live report: the signal, the
// crashing thread's frames (and the other threads, without frames), the loaded images. Then it
// calls the post-crash callback and re-raises the signal with the action it had before.
//
// Everything the handler touches is prepared beforehand (the path, the image and thread tables,
// the stack buffer): at signal time it only formats numbers and calls open/write/close. The
// live report left by a crash is the pending report of the next start; purging deletes it.
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct NativeCrashCallbacks
{
    uint32_t version = 0;
    void* context = nullptr;
    // In the signal handler, after the live report is written and closed.
    void (*handleSignal)(siginfo_t* info, void* userContext, void* context) = nullptr;
};

class NativeCrashReporter
{
public:
    static constexpr const char* kDataFolderName = "TrelmCrashReporter";
    // A report past this is not one of ours: refused when loaded.
    static constexpr uint64_t kMaxReportBytes = 64u << 20;

    static NativeCrashReporter& sharedReporter();
    // "<caches>/TrelmCrashReporter/<bundle id, each '/' as '_'>/live_report.plcrash". An
    // identifier that names no folder of its own (empty, "." or "..", which every such bundle
    // would share or which leaves the folder) is refused: fallbackName stands in, as alike.
    static std::string LiveReportPath(const char* cachesPath, const char* bundleIdentifier, const char* fallbackName);
    static bool IsUsableBundleIdentifier(const char* bundleIdentifier);

    // Where the live report goes; before enable and the pending-report calls (main thread).
    void setLiveReportPath(const std::string& path);
    const char* liveReportPath() const { return m_LivePath.c_str(); }

    // Creates the report's folder, captures the images and threads and installs the handlers.
    // False with *error on failure (nothing installed). A second call only refreshes.
    bool enable(std::string* error);
    bool hasPendingCrashReport() const;
    bool loadPendingCrashReportDataAndReturnError(std::vector<uint8_t>* data, std::string* error) const;
    bool purgePendingCrashReportAndReturnError(std::string* error);
    // Copied; null clears.
    void setCrashCallbacks(const NativeCrashCallbacks* callbacks);
    // Captures the loaded images and the threads again (after a library is loaded). Any thread.
    void refreshLoadedImages();

private:
    NativeCrashReporter() = default;

    std::string m_LivePath;
    bool m_Enabled = false;
};
