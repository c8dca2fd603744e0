/*
 * Captures the process's images and threads ahead of time and, on a crash signal, encodes them
 * with a backtrace into a file that the next start can load or purge. enable copies the path into
 * a static buffer, has Refresh publish a snapshot, warms the unwinder and then installs
 * HandleCrash. From there control runs through WriteLiveReport, the optional callback,
 * RestorePrevious and raise. The handler reads file-level globals, not the object, so a path set
 * on the object reaches it through enable. The pending-report methods use the object's path
 * directly and work without enable.
 */
#include "Platform/CrashReporter/NativeCrashReporter.h"

#include "Platform/CrashReporter/ProtobufWire.h"

#define UNW_LOCAL_ONLY
#include <libunwind.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <link.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
    constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
    constexpr size_t kMaxImages = 512;
    constexpr size_t kMaxImageName = 256;
    constexpr size_t kMaxBuildIdBytes = 32;
    constexpr size_t kMaxThreads = 1024;
    constexpr int kMaxFrames = 256;
    constexpr size_t kAltStackSize = 256 * 1024; // sanitizers' handlers need more than SIGSTKSZ

    struct ImageEntry
    {
        char name[kMaxImageName];
        char uuid[kMaxBuildIdBytes * 2 + 1];
        uint64_t base;
        uint64_t size;
    };

    // What the handler reads: filled off to the side, then published by one atomic index.
    struct Snapshot
    {
        ImageEntry images[kMaxImages];
        size_t imageCount;
        uint32_t threads[kMaxThreads];
        size_t threadCount;
    };

    // Static storage, so neither a refresh nor the handler allocates. Refresh fills the slot that
    // is not published while the handler can read the other.
    Snapshot g_Snapshots[2];
    // Index into g_Snapshots; -1 until the first Refresh, and the handler then leaves out the
    // other threads and the images.
    std::atomic<int> g_Published{-1};
    std::mutex g_RefreshMutex;

    char g_LivePath[4096];
    NativeCrashCallbacks g_Callbacks;
    std::atomic<bool> g_HaveCallbacks{false};
    std::atomic<bool> g_InHandler{false};
    // Parallel to kSignals: entry i holds the action that kSignals[i] had before enable.
    struct sigaction g_Previous[std::size(kSignals)];
    void* g_Frames[kMaxFrames];
    alignas(16) char g_AltStack[kAltStackSize];

    // Truncates to capacity - 1 bytes and terminates, so capacity must be at least 1. A 300-byte
    // name copied into a 256-byte field keeps its first 255 bytes.
    void CopyText(char* to, size_t capacity, const char* from)
    {
        size_t length = std::min(std::strlen(from), capacity - 1);
        std::memcpy(to, from, length);
        to[length] = '\0';
    }

    // Walks the notes of each PT_NOTE segment in mapped memory and writes the GNU build id as
    // lowercase hex. hex needs kMaxBuildIdBytes * 2 + 1 bytes and stays empty when no such note is
    // found. A 20-byte id gives 40 digits.
    void ReadBuildId(const dl_phdr_info* info, char* hex)
    {
        hex[0] = '\0';
        for (int i = 0; i < info->dlpi_phnum; ++i)
        {
            const ElfW(Phdr)& header = info->dlpi_phdr[i];
            if (header.p_type != PT_NOTE)
                continue;
            const uint8_t* at = reinterpret_cast<const uint8_t*>(info->dlpi_addr + header.p_vaddr);
            const uint8_t* end = at + header.p_memsz;
            while (static_cast<size_t>(end - at) >= sizeof(ElfW(Nhdr)))
            {
                const ElfW(Nhdr)* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
                // The sizes in a note exclude padding, so both are rounded up to 4 to find what
                // follows: 5 becomes 8, while 20 stays 20.
                size_t nameSize = (note->n_namesz + 3) & ~size_t(3);
                size_t descSize = (note->n_descsz + 3) & ~size_t(3);
                const uint8_t* desc = at + sizeof(ElfW(Nhdr)) + nameSize;
                if (desc + descSize > end)
                    break;
                // The name size of 4 counts the terminator, so the comparison covers "GNU" and its
                // zero byte.
                if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(at + sizeof(ElfW(Nhdr)), "GNU", 4) == 0)
                {
                    static const char digits[] = "0123456789abcdef";
                    size_t bytes = std::min<size_t>(note->n_descsz, kMaxBuildIdBytes);
                    for (size_t b = 0; b < bytes; ++b)
                    {
                        hex[b * 2] = digits[desc[b] >> 4];
                        hex[b * 2 + 1] = digits[desc[b] & 15];
                    }
                    hex[bytes * 2] = '\0';
                    return;
                }
                at = desc + descSize;
            }
        }
    }

    // Callback for dl_iterate_phdr that appends one image to the snapshot passed as data.
    // Returning nonzero stops the iteration, which happens once the table is full; 0 moves on to
    // the next object.
    int AddImage(dl_phdr_info* info, size_t, void* data)
    {
        Snapshot& snapshot = *static_cast<Snapshot*>(data);
        if (snapshot.imageCount == kMaxImages)
            return 1;
        // The image spans from its lowest PT_LOAD address to its highest end. Segments at 0x0 with
        // size 0x1000 and at 0x2000 with size 0x500 give low 0, high 0x2500 and size 0x2500.
        uint64_t low = UINT64_MAX, high = 0;
        for (int i = 0; i < info->dlpi_phnum; ++i)
        {
            const ElfW(Phdr)& header = info->dlpi_phdr[i];
            if (header.p_type != PT_LOAD)
                continue;
            low = std::min<uint64_t>(low, header.p_vaddr);
            high = std::max<uint64_t>(high, header.p_vaddr + header.p_memsz);
        }
        // No PT_LOAD segment was seen, so there is no address range to record.
        if (low == UINT64_MAX)
            return 0;
        ImageEntry& image = snapshot.images[snapshot.imageCount];
        const char* name = info->dlpi_name;
        char exe[kMaxImageName];
        if (snapshot.imageCount == 0 && (name == nullptr || name[0] == '\0'))
        {
            // The program itself comes first, unnamed.
            ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
            // readlink adds no terminator, hence the byte held back above; a failure returns -1
            // and leaves the name empty.
            exe[length > 0 ? length : 0] = '\0';
            name = exe;
        }
        CopyText(image.name, sizeof(image.name), name != nullptr ? name : "");
        ReadBuildId(info, image.uuid);
        // Segment addresses are relative to the load address, so the base is their sum, the lowest
        // mapped address of the image.
        image.base = info->dlpi_addr + low;
        image.size = high - low;
        ++snapshot.imageCount;
        return 0;
    }

    // Lists the thread ids from /proc/self/task. If the folder can't be opened the list is empty,
    // and ids past kMaxThreads are dropped.
    void ReadThreads(Snapshot& snapshot)
    {
        snapshot.threadCount = 0;
        DIR* tasks = opendir("/proc/self/task");
        if (tasks == nullptr)
            return;
        while (dirent* entry = readdir(tasks))
        {
            // Skips "." and "..", which don't start with a digit.
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9' || snapshot.threadCount == kMaxThreads)
                continue;
            snapshot.threads[snapshot.threadCount++] = static_cast<uint32_t>(std::strtoul(entry->d_name, nullptr, 10));
        }
        closedir(tasks);
    }

    // Rebuilds the snapshot in the unpublished slot, then publishes it. The mutex keeps two
    // refreshes from filling the same slot; the handler takes no lock, since the thread it
    // interrupted might hold it.
    void Refresh()
    {
        std::lock_guard<std::mutex> lock(g_RefreshMutex);
        // From -1 or 1 the next slot is 0, from 0 it is 1.
        int next = g_Published.load(std::memory_order_acquire) == 0 ? 1 : 0;
        Snapshot& snapshot = g_Snapshots[next];
        // AddImage appends, so the count left from this slot's earlier use must be cleared first.
        snapshot.imageCount = 0;
        dl_iterate_phdr(AddImage, &snapshot);
        ReadThreads(snapshot);
        // Release pairs with the acquire load in WriteLiveReport: a handler that sees this index
        // also sees the tables filled before it.
        g_Published.store(next, std::memory_order_release);
    }

    // The si_code's name for the signal, or its number.
    const char* CodeName(int signal, int code, char* buffer)
    {
        // These codes mean the same for every signal, so they are tested first. The ones below
        // share small numbers between signals and need the signal to tell them apart.
        switch (code)
        {
            case SI_USER: return "SI_USER";
            case SI_TKILL: return "SI_TKILL";
            case SI_QUEUE: return "SI_QUEUE";
            case SI_KERNEL: return "SI_KERNEL";
            default: break;
        }
        switch (signal)
        {
            case SIGSEGV:
                if (code == SEGV_MAPERR) return "SEGV_MAPERR";
                if (code == SEGV_ACCERR) return "SEGV_ACCERR";
                break;
            case SIGBUS:
                if (code == BUS_ADRALN) return "BUS_ADRALN";
                if (code == BUS_ADRERR) return "BUS_ADRERR";
                if (code == BUS_OBJERR) return "BUS_OBJERR";
                break;
            case SIGILL:
                if (code == ILL_ILLOPC) return "ILL_ILLOPC";
                if (code == ILL_ILLOPN) return "ILL_ILLOPN";
                if (code == ILL_PRVOPC) return "ILL_PRVOPC";
                break;
            case SIGFPE:
                if (code == FPE_INTDIV) return "FPE_INTDIV";
                if (code == FPE_FLTDIV) return "FPE_FLTDIV";
                if (code == FPE_FLTINV) return "FPE_FLTINV";
                break;
            case SIGTRAP:
                if (code == TRAP_BRKPT) return "TRAP_BRKPT";
                if (code == TRAP_TRACE) return "TRAP_TRACE";
                break;
            default: break;
        }
        // "#<code>" without a formatting call.
        char digits[16];
        int count = 0;
        // Negating as unsigned keeps the smallest int from overflowing. For -60 the value is 60,
        // the digits are collected as '0', '6' and then copied in reverse, giving "#-60".
        unsigned value = code < 0 ? 0u - static_cast<unsigned>(code) : static_cast<unsigned>(code);
        do
            digits[count++] = static_cast<char>('0' + value % 10);
        while ((value /= 10) != 0);
        char* at = buffer;
        *at++ = '#';
        if (code < 0)
            *at++ = '-';
        while (count > 0)
            *at++ = digits[--count];
        *at = '\0';
        // The longest result is '#', '-', ten digits and the terminator, 13 bytes. The caller's
        // buffer must outlive the returned pointer, which may point into it.
        return buffer;
    }

    const char* SignalName(int signal)
    {
        switch (signal)
        {
            case SIGSEGV: return "SIGSEGV";
            case SIGBUS: return "SIGBUS";
            case SIGILL: return "SIGILL";
            case SIGFPE: return "SIGFPE";
            case SIGABRT: return "SIGABRT";
            case SIGTRAP: return "SIGTRAP";
            default: return "UNKNOWN";
        }
    }

    // Writes a nested record whose length must precede its content: body runs once against a
    // counting sink and once against the real one. Both runs must encode the same bytes, so body
    // must not change what it reads. Nesting multiplies the runs: a frame inside a thread record
    // is encoded four times.
    template<typename Body>
    void WriteRecord(wire::Sink& sink, uint32_t field, Body body)
    {
        wire::Sink measure = wire::Sink::Measuring();
        body(measure);
        wire::WriteRecordHeader(sink, field, measure.count);
        body(sink);
    }

    // Encodes the report straight to the file: field 1 is the signal, each field 2 a thread, each
    // field 3 an image. frameCount must not exceed the entries filled in g_Frames.
    void WriteLiveReport(int signal, const siginfo_t* info, int frameCount)
    {
        // O_TRUNC drops an earlier report at this path; 0600 limits the new file to its owner.
        int fd = ::open(g_LivePath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        wire::Sink sink = wire::Sink::ToFile(fd);
        char codeBuffer[24];
        const char* code = CodeName(signal, info != nullptr ? info->si_code : 0, codeBuffer);
        uint64_t address = info != nullptr ? reinterpret_cast<uint64_t>(info->si_addr) : 0;
        WriteRecord(sink, 1, [&](wire::Sink& s) {
            wire::WriteText(s, 1, SignalName(signal));
            wire::WriteText(s, 2, code);
            wire::WriteVarintField(s, 3, address);
        });
        // The kernel thread id, the same numbering as the /proc/self/task names, so it can be
        // compared with the snapshot.
        uint32_t self = static_cast<uint32_t>(syscall(SYS_gettid));
        WriteRecord(sink, 2, [&](wire::Sink& s) {
            wire::WriteVarintField(s, 1, self);
            // 1 marks the crashing thread; the records for the others carry 0.
            wire::WriteVarintField(s, 2, 1);
            for (int i = 0; i < frameCount; ++i)
                WriteRecord(s, 3, [&](wire::Sink& f) { wire::WriteVarintField(f, 1, reinterpret_cast<uint64_t>(g_Frames[i])); });
        });
        int published = g_Published.load(std::memory_order_acquire);
        if (published >= 0)
        {
            const Snapshot& snapshot = g_Snapshots[published];
            for (size_t i = 0; i < snapshot.threadCount; ++i)
            {
                // The crashing thread already has its record, with frames.
                if (snapshot.threads[i] == self)
                    continue;
                WriteRecord(sink, 2, [&](wire::Sink& s) {
                    wire::WriteVarintField(s, 1, snapshot.threads[i]);
                    wire::WriteVarintField(s, 2, 0);
                });
            }
            for (size_t i = 0; i < snapshot.imageCount; ++i)
            {
                const ImageEntry& image = snapshot.images[i];
                WriteRecord(sink, 3, [&](wire::Sink& s) {
                    wire::WriteText(s, 1, image.name);
                    wire::WriteText(s, 2, image.uuid);
                    wire::WriteVarintField(s, 3, image.base);
                    wire::WriteVarintField(s, 4, image.size);
                });
            }
        }
        ::fsync(fd);
        ::close(fd);
    }

    // The actions from before enable (the default, or a sanitizer's report), so the re-raised
    // signal ends the process as it would have without the reporter.
    void RestorePrevious()
    {
        for (size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], &g_Previous[i], nullptr);
    }

    // The first thread to arrive writes the report, and g_InHandler stays set afterwards. The
    // callback runs after the report is on file, so a crash inside it can't cost the report.
    void HandleCrash(int signal, siginfo_t* info, void* userContext)
    {
        // A second crash (in here, or on another thread meanwhile) only ends the process.
        if (!g_InHandler.exchange(true))
        {
            // A negative result is an unwinder error; the report is then written without frames.
            int frameCount = unw_backtrace(g_Frames, kMaxFrames);
            WriteLiveReport(signal, info, frameCount > 0 ? frameCount : 0);
            if (g_HaveCallbacks.load(std::memory_order_acquire) && g_Callbacks.handleSignal != nullptr)
                g_Callbacks.handleSignal(info, userContext, g_Callbacks.context);
        }
        RestorePrevious();
        // Blocked until the handler returns; then the previous action ends the process (a
        // fault's instruction would also fault again on return).
        raise(signal);
    }
}

NativeCrashReporter& NativeCrashReporter::sharedReporter()
{
    static NativeCrashReporter reporter;
    return reporter;
}

// Rejects null, empty, "." and "..". Slashes are allowed here because LiveReportPath replaces
// them.
bool NativeCrashReporter::IsUsableBundleIdentifier(const char* bundleIdentifier)
{
    return bundleIdentifier != nullptr && *bundleIdentifier != '\0' && std::strcmp(bundleIdentifier, ".") != 0 && std::strcmp(bundleIdentifier, "..") != 0;
}

// Tries bundleIdentifier, then fallbackName, then "unidentified". Replacing slashes keeps the name
// to a single folder: "a/b" becomes "a_b" and "../x" becomes ".._x".
std::string NativeCrashReporter::LiveReportPath(const char* cachesPath, const char* bundleIdentifier, const char* fallbackName)
{
    const char* name = IsUsableBundleIdentifier(bundleIdentifier) ? bundleIdentifier : IsUsableBundleIdentifier(fallbackName) ? fallbackName : "unidentified";
    std::string bundle = name;
    for (char& c : bundle)
        if (c == '/')
            c = '_';
    return std::string(cachesPath != nullptr ? cachesPath : "") + "/" + kDataFolderName + "/" + bundle + "/live_report.plcrash";
}

// Takes effect at once for the pending-report methods, but the handler keeps its old path until
// enable is called again.
void NativeCrashReporter::setLiveReportPath(const std::string& path)
{
    m_LivePath = path;
}

namespace
{
    // Creates each parent folder of file in turn and leaves the last component alone. For
    // "/a/b/report" it makes "/a" and then "/a/b"; the search starts at 1 to skip the leading
    // slash. Existing folders are accepted.
    bool MakeFolders(const std::string& file, std::string* error)
    {
        for (size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1))
        {
            std::string folder = file.substr(0, slash);
            if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            {
                if (error != nullptr)
                    *error = "could not create " + folder + ": " + std::strerror(errno);
                return false;
            }
        }
        return true;
    }
}

bool NativeCrashReporter::enable(std::string* error)
{
    // The static buffer also holds the terminator, so the longest accepted path is 4095 bytes.
    if (m_LivePath.empty() || m_LivePath.size() >= sizeof(g_LivePath))
    {
        if (error != nullptr)
            *error = m_LivePath.empty() ? "no live report path set" : "live report path too long";
        return false;
    }
    if (!MakeFolders(m_LivePath, error))
        return false;
    CopyText(g_LivePath, sizeof(g_LivePath), m_LivePath.c_str());
    Refresh();
    // Returning here on a repeated call also protects g_Previous: installing again would save
    // HandleCrash as its own previous action.
    if (m_Enabled)
        return true;
    // The unwinder sets itself up on first use (it may allocate): not in the handler.
    unw_backtrace(g_Frames, kMaxFrames);

    stack_t stack;
    std::memset(&stack, 0, sizeof(stack));
    stack.ss_sp = g_AltStack;
    stack.ss_size = sizeof(g_AltStack);
    if (sigaltstack(&stack, nullptr) != 0)
    {
        if (error != nullptr)
            *error = std::string("could not set the signal stack: ") + std::strerror(errno);
        return false;
    }
    // SA_ONSTACK uses the stack registered above, which lets the handler run even when the
    // thread's own stack is exhausted.
    for (size_t i = 0; i < std::size(kSignals); ++i)
    {
        struct sigaction action;
        std::memset(&action, 0, sizeof(action));
        action.sa_sigaction = HandleCrash;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        if (sigaction(kSignals[i], &action, &g_Previous[i]) != 0)
        {
            // errno is saved before the rollback, whose sigaction calls may change it. Entries
            // before i were replaced and get their old actions back.
            int code = errno;
            for (size_t j = 0; j < i; ++j)
                sigaction(kSignals[j], &g_Previous[j], nullptr);
            if (error != nullptr)
                *error = std::string("could not install the signal handlers: ") + std::strerror(code);
            return false;
        }
    }
    m_Enabled = true;
    return true;
}

// True for any regular file at the path, even an empty one; false when no path is set.
bool NativeCrashReporter::hasPendingCrashReport() const
{
    struct stat info;
    return !m_LivePath.empty() && stat(m_LivePath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// data must not be null and comes back empty on failure, while error may be null.
bool NativeCrashReporter::loadPendingCrashReportDataAndReturnError(std::vector<uint8_t>* data, std::string* error) const
{
    data->clear();
    auto fail = [&](const char* what, int code) {
        if (error != nullptr)
            *error = std::string(what) + " " + m_LivePath + ": " + std::strerror(code);
        data->clear();
        return false;
    };
    // O_NONBLOCK keeps the open from waiting if the path is a FIFO; the regular-file check on the
    // descriptor then refuses it.
    const int fd = ::open(m_LivePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fail("could not open", errno);
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) > kMaxReportBytes)
    {
        const int code = errno != 0 && !S_ISREG(info.st_mode) ? EINVAL : EFBIG;
        ::close(fd);
        return fail("could not read", code);
    }
    // The file may still grow or shrink: read what is there, up to the bound.
    data->resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < data->size())
    {
        const ssize_t got = ::read(fd, data->data() + done, data->size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            const int code = errno;
            ::close(fd);
            return fail("could not read", code);
        }
        // End of file before the expected size: the file shrank, and the resize below drops the
        // unread tail.
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    data->resize(done);
    ::close(fd);
    return true;
}

// A report that is already gone counts as purged, so repeated calls succeed.
bool NativeCrashReporter::purgePendingCrashReportAndReturnError(std::string* error)
{
    if (unlink(m_LivePath.c_str()) == 0 || errno == ENOENT)
        return true;
    if (error != nullptr)
        *error = "could not remove " + m_LivePath + ": " + std::strerror(errno);
    return false;
}

// The struct is copied, but context remains the caller's pointer and must stay valid while the
// callbacks are set.
void NativeCrashReporter::setCrashCallbacks(const NativeCrashCallbacks* callbacks)
{
    g_HaveCallbacks.store(false, std::memory_order_release);
    if (callbacks == nullptr)
        return;
    g_Callbacks = *callbacks;
    // Pairs with the acquire load in HandleCrash, so a handler that sees true also sees the copied
    // fields.
    g_HaveCallbacks.store(true, std::memory_order_release);
}

// Does nothing before enable, which takes its own first snapshot.
void NativeCrashReporter::refreshLoadedImages()
{
    if (m_Enabled)
        Refresh();
}
