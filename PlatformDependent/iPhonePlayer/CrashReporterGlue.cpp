/*
 * Connects the native crash reporter to the engine across two runs of the program. In the run that
 * crashes, the installed callback appends the managed exception, log and metadata to the live
 * report. At a later start, StartCrashReporter saves the pending report in the reports folder,
 * under a timestamped name and a fixed one, and IPhoneCrashReporterInit parses the fixed-name copy
 * into a CrashReport and deletes it. StartCrashReporter therefore has to run first for a report to
 * be picked up in the same start. Unhandled managed exceptions join this path by recording their
 * texts and trapping.
 */
#include "PlatformDependent/iPhonePlayer/CrashReporterGlue.h"

#include "Modules/TrelmAnalytics/CrashReporting/CrashReporter.h"
#include "Platform/CrashReporter/NativeCrashReporter.h"
#include "Platform/Foundation/AtomicFileWrite.h"
#include "Platform/Foundation/BoundedFileRead.h"
#include "Platform/Foundation/FoundationPaths.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLog.h"
#include "PlatformDependent/iPhonePlayer/CrashReportRecords.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Threads/CurrentThread.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Guards against a second installation, and makes the callback do nothing while it is false.
    bool g_CallbackInstalled = false;
    // Kept for the life of the process: the callback cannot allocate.
    char g_LiveReportPath[4096];

    // Copied to the heap when recorded; read by the callback.
    bool g_HaveManagedException = false;
    char* g_ExceptionTexts[3] = {nullptr, nullptr, nullptr};

    NSUncaughtExceptionHandler* g_PreviousUncaughtHandler = nullptr;

    // A fixed name, so each newly saved pending report replaces a copy not yet picked up.
    const char* kPendingCopyName = "crash-pending.plcrash";

    // Creates each missing folder along the path, from the top down, and succeeds when they
    // already exist. For "/a/b" it tries "/a", then "/a/b".
    bool MakeFolders(const std::string& folder, std::string* error)
    {
        if (folder.empty())
        {
            *error = "no caches folder";
            return false;
        }
        for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1))
        {
            std::string part = folder.substr(0, slash);
            struct stat info;
            // EEXIST is fine only for a directory; stat follows links, so a link to one passes
            // too.
            if (mkdir(part.c_str(), 0700) != 0 && !(errno == EEXIST && stat(part.c_str(), &info) == 0 && S_ISDIR(info.st_mode)))
            {
                *error = "could not create " + part + ": " + std::strerror(errno == EEXIST ? ENOTDIR : errno);
                return false;
            }
            if (slash == std::string::npos)
                return true;
        }
    }

    void OnUncaughtException(NSException* exception)
    {
        std::string symbols;
        for (const std::string& line : exception->callStackSymbols())
            symbols += line + "\n";
        NSLog("Uncaught exception: %s: %s\n%s", exception->name().c_str(), exception->reason().c_str(), symbols.c_str());
        // The handler that was installed earlier still gets the exception.
        if (g_PreviousUncaughtHandler != nullptr)
            g_PreviousUncaughtHandler(exception);
    }

    // Meant for the signal handler, where stdio is not allowed: write is async-signal-safe.
    void SignalSafeLog(const char* text)
    {
        ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
        (void)ignored;
    }
}

core::string GetCrashReportsFolder()
{
    const char* caches = TrelmCachesPath();
    core::string folder(caches != nullptr ? caches : "");
    folder.append("/CrashReports");
    return folder;
}

core::string GetLiveCrashReportPath()
{
    const char* caches = TrelmCachesPath();
    const std::string program = NSBundle::mainBundle().executablePath();
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole name is kept.
    const std::string fallback = program.substr(program.rfind('/') + 1);
    return NativeCrashReporter::LiveReportPath(caches != nullptr ? caches : "", NSBundle::mainBundle().bundleIdentifier().c_str(), fallback.c_str()).c_str();
}

void InstallCrashCallback()
{
    if (g_CallbackInstalled)
    {
        NSLog("Crash callback already added!");
        return;
    }
    g_CallbackInstalled = true;
    core::string path = GetLiveCrashReportPath();
    if (!NativeCrashReporter::IsUsableBundleIdentifier(NSBundle::mainBundle().bundleIdentifier().c_str()))
        std::printf("CrashReporter: the bundle has no usable identifier; its reports go to %s\n", path.c_str());
    // Filled before the callback is registered below, as the callback opens this path.
    std::snprintf(g_LiveReportPath, sizeof(g_LiveReportPath), "%s", path.c_str());
    NativeCrashReporter& reporter = NativeCrashReporter::sharedReporter();
    reporter.setLiveReportPath(path.c_str());
    NativeCrashCallbacks callbacks;
    callbacks.version = 0;
    callbacks.handleSignal = CrashCallbackAppendEngineData;
    reporter.setCrashCallbacks(&callbacks);
}

// The callback and live path are in place before the reporter is enabled, so a crash right after
// enabling is covered. A failure to enable does not stop the pending report of an earlier run from
// being saved.
void StartCrashReporter()
{
    InstallCrashCallback();
    NativeCrashReporter& reporter = NativeCrashReporter::sharedReporter();
    std::string error;
    if (reporter.enable(&error))
        std::printf("CrashReporter: initialized\n");
    else
        NSLog("CrashReporter: could not enable crash reporter: %s", error.c_str());

    if (reporter.hasPendingCrashReport())
    {
        const std::string folder = GetCrashReportsFolder().c_str();
        std::vector<uint8_t> bytes;
        // Each step runs only if the one before succeeded; after a failure here the report is not
        // purged, so a later start can try again.
        if (!MakeFolders(folder, &error))
            std::printf("CrashReporter: could not create crash report directory: %s\n", error.c_str());
        else if (!reporter.loadPendingCrashReportDataAndReturnError(&bytes, &error))
            std::printf("CrashReporter: failed to load crash report data: %s\n", error.c_str());
        else
        {
            char name[64];
            std::snprintf(name, sizeof(name), "crash-%llu.plcrash", static_cast<unsigned long long>(std::time(nullptr)));
            if (WriteFileAtomically((folder + "/" + name).c_str(), bytes.data(), bytes.size(), &error))
            {
                std::printf("CrashReporter: saved pending crash report.\n");
                // Purged only once the timestamped file is written, so a failed save does not cost
                // the report.
                if (!reporter.purgePendingCrashReportAndReturnError(&error))
                    std::printf("CrashReporter: couldn't remove pending report: %s\n", error.c_str());
            }
            else
                std::printf("CrashReporter: couldn't save crash report.\n");
            // Tried even when the timestamped file failed: this is the copy
            // IPhoneCrashReporterInit reads.
            if (WriteFileAtomically((folder + "/" + kPendingCopyName).c_str(), bytes.data(), bytes.size(), &error))
                std::printf("CrashReporter: saved copy of pending crash report.\n");
            else
                std::printf("CrashReporter: couldn't save copy of pending crash report.\n");
        }
        std::fflush(stdout);
    }

    NSUncaughtExceptionHandler* current = NSGetUncaughtExceptionHandler();
    // On a second start the current handler is already this one; saving it as the previous one
    // would make it call itself without end.
    if (current != OnUncaughtException)
        g_PreviousUncaughtHandler = current;
    NSSetUncaughtExceptionHandler(OnUncaughtException);
}

void CrashCallbackAppendEngineData(siginfo_t*, void*, void*)
{
    if (!g_CallbackInstalled)
        return;
    // No O_CREAT: the records only make sense behind a report that already exists, and O_APPEND
    // puts them at its end.
    int fd = ::open(g_LiveReportPath, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
    {
        SignalSafeLog("Could not open the crashlog output file\n");
        return;
    }
    wire::Sink sink = wire::Sink::ToFile(fd);
    if (g_HaveManagedException)
        CrashReportRecords::WriteManagedException(sink, g_ExceptionTexts[0], g_ExceptionTexts[1], g_ExceptionTexts[2]);
    // Adds nothing when another thread was changing the log during the read; an exception record
    // written before it stays in the file.
    if (const CrashReporter* engine = GetCrashReporter())
        CrashReportRecords::WriteLogAndMetadata(sink, engine->GetLogBuffer(), engine->GetMetadata());
    ::fsync(fd);
    ::close(fd);
}

// Copies the texts ahead of the crash, because the callback cannot allocate. A later call replaces
// the texts of an earlier one.
void RecordManagedExceptionForCrashReport(const core::string& type, const core::string& message, const core::string& stackTrace)
{
    const core::string* texts[3] = {&type, &message, &stackTrace};
    // Lowered while the texts are freed and replaced, as the callback reads them only when the
    // flag is up.
    g_HaveManagedException = false;
    for (int i = 0; i < 3; ++i)
    {
        std::free(g_ExceptionTexts[i]);
        g_ExceptionTexts[i] = strdup(texts[i]->c_str());
    }
    g_HaveManagedException = true;
}

// Ends the process through a signal, so the crash path runs and the callback can add the exception
// recorded before.
void TrapForCrashReport()
{
#if defined(__clang__)
    __builtin_debugtrap();
#else
    // GCC has no debug trap: the same signal, raised.
    raise(SIGTRAP);
#endif
    // Reached only when the trap was ignored: end all the same.
    std::abort();
}

// Does not come back on the main thread, where the process ends here. On other threads nothing is
// recorded and 0 is returned.
int TrelmReportUnhandledException(const core::string& type, const core::string& message, const core::string& stackTrace)
{
    if (!IsMainThread())
        return 0;
    RecordManagedExceptionForCrashReport(type, message, stackTrace);
    TrapForCrashReport();
}

// Returns a pointer into report.images, so it is valid only as long as the report. The first image
// listed that contains the address wins.
const CrashReportImageInfo* FindReportImageForAddress(const ParsedCrashReport& report, uint64_t address, bool* isFirst)
{
    for (size_t i = 0; i < report.images.size(); ++i)
    {
        const CrashReportImageInfo& image = report.images[i];
        // The end is exclusive: base 0x1000 and size 0x100 hold 0x10ff but not 0x1100. Subtracting
        // the base instead of adding the size cannot overflow for an image near the top of the
        // address space.
        if (address >= image.imageBaseAddress && address - image.imageBaseAddress < image.imageSize)
        {
            *isFirst = i == 0;
            return &image;
        }
    }
    *isFirst = false;
    return nullptr;
}

namespace
{
    // A copy no start can read would be reported again at every start; the report it was copied
    // from stays in the folder under its own name.
    void DeleteUnreadablePendingCopy(const core::string& path)
    {
        if (unlink(path.c_str()) == 0)
            printf_console("CrashReporter: Deleted the pending crash report it could not read: %s\n", path.c_str());
        else
            printf_console("CrashReporter: Failed to delete the pending crash report it could not read: %s - Error: %s\n", path.c_str(), std::strerror(errno));
    }
}

// Returns null when no report could be read; otherwise a new report that this code keeps no
// pointer to.
CrashReport* IPhoneCrashReporterInit()
{
    core::string path = GetCrashReportsFolder();
    path.append("/");
    path.append(kPendingCopyName);
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
    {
        printf_console("CrashReporter: No pending report exists at %s", path.c_str());
        return nullptr;
    }
    std::string bytes;
    const BoundedReadResult read = ReadFileWithinBound(path.c_str(), NativeCrashReporter::kMaxReportBytes, bytes, BoundedReadSource::kRegularFile);
    if (read.status != BoundedReadStatus::kRead)
    {
        printf_console("CrashReporter: failed to load crash report data: %s\n",
                       read.status == BoundedReadStatus::kTooLarge ? "the file is too large" : std::strerror(read.error));
        // Other read failures may pass, so the file stays for the next start; one that is too
        // large would fail each time.
        if (read.status == BoundedReadStatus::kTooLarge)
            DeleteUnreadablePendingCopy(path);
        return nullptr;
    }
    std::string error;
    std::unique_ptr<ParsedCrashReport> parsed = CrashReportParser::Parse(bytes.data(), bytes.size(), &error);
    if (parsed == nullptr)
    {
        printf_console("CrashReporter: Could not parse crash report: %s\n", error.c_str());
        DeleteUnreadablePendingCopy(path);
        return nullptr;
    }

    CrashReport* report = TRELM_NEW(CrashReport, kMemCrashReporter)();
    report->hasNativeCrash = true;
    CrashReportNativeCrash& native = report->nativeCrash;
    native.signalName = parsed->signalInfo.name.c_str();
    native.signalCode = parsed->signalInfo.code.c_str();
    native.signalAddress = parsed->signalInfo.address;
    native.signalPc = 0;
    for (const CrashReportThreadInfo& parsedThread : parsed->threads)
    {
        CrashReportThread thread;
        thread.number = parsedThread.threadNumber;
        thread.crashed = parsedThread.crashed;
        for (const CrashReportStackFrame& parsedFrame : parsedThread.stackFrames)
        {
            const uint64_t pc = parsedFrame.instructionPointer;
            CrashReportFrame frame;
            frame.absolutePc = pc;
            bool isFirst = false;
            if (const CrashReportImageInfo* image = FindReportImageForAddress(*parsed, pc, &isFirst))
            {
                frame.imageUuid = image->imageUUID.c_str();
                frame.imageName = image->imageName.c_str();
                frame.imageBaseAddress = image->imageBaseAddress;
                // The first image in the report counts as the user's own code.
                frame.isUserImage = isFirst;
                frame.relativePc = pc - image->imageBaseAddress;
            }
            else
            {
                // An address inside no listed image is taken for code generated at run time.
                frame.managed = true;
                frame.managedFrameDescription = "Mono JIT frame";
            }
            // A refused frame ends this thread's list; the frames already added are kept.
            if (!thread.AddFrame(frame))
                break;
        }
        if (!report->AddThread(thread))
            break;
    }
    if (parsed->hasManagedException)
    {
        const CrashReportExceptionInfo& exception = parsed->managedException;
        report->SetManagedException(exception.type.c_str(), exception.message.c_str(), exception.stackTrace.c_str());
    }
    report->logMessages.clear();
    for (const CrashReportLogInfo& log : parsed->logMessages)
    {
        CrashReportLogMessage message;
        message.message = log.message.c_str();
        message.ts = log.timestamp;
        message.frame = log.framecount;
        message.type = static_cast<int32_t>(log.type);
        report->logMessages.push_back(message);
    }
    report->userMetadata.clear();
    for (const CrashReportMetadataInfo& pair : parsed->userMetadata)
        report->userMetadata.emplace_back(pair.key.c_str(), pair.value.c_str());

    // Removed only after its contents have been taken over into report, so the next start does not
    // report it again. If removal fails, the report is still returned.
    if (unlink(path.c_str()) == 0)
        printf_console("CrashReporter: Successfully deleted pending crash report after sending it: %s", path.c_str());
    else
        printf_console("CrashReporter: Failed to delete pending crash report after sending it: %s - Error: %s", path.c_str(), std::strerror(errno));
    return report;
}

namespace CrashReporterGlueTesting
{
    void Reset()
    {
        // Lets InstallCrashCallback run in full again; the exception texts stay allocated until
        // the next recording frees them.
        g_CallbackInstalled = false;
        g_HaveManagedException = false;
        NativeCrashReporter::sharedReporter().setCrashCallbacks(nullptr);
    }
}
