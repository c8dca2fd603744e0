/*
 * Run with kCrashChildOption and a scenario as its only argument, the process starts the crash
 * reporter and then goes down the way the scenario asks; run any other way it is a Google Test
 * program. main makes that choice before Google Test sees the arguments. The scenario functions
 * never return: they end in the crash itself, or in an exit code from 3 to 7 that tells which step
 * did not go as expected. In an address sanitizer build a malloc hook, installed on the test path
 * only, feeds one atomic counter that the tests reset and read.
 */
#include "PlatformDependent/iPhonePlayer/CrashReporterTestChild.h"

#ifndef TRELM_ADDRESS_SANITIZER
// It must have a value, not just be absent: AllocationsAreCounted uses the name in an ordinary
// expression, where an undefined macro would not compile.
#define TRELM_ADDRESS_SANITIZER 0
#endif

#include "Modules/TrelmAnalytics/CrashReporting/CrashReporter.h"
#include "Modules/TrelmConnect/CrashReportingSettings.h"
#include "PlatformDependent/iPhonePlayer/CrashReporterGlue.h"
#include "PlatformDependent/iPhonePlayer/PlatformCallsIPhone.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Misc/Plugins/Plugins.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>
#if TRELM_ADDRESS_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
    // Atomic because the hook runs on whichever thread allocates.
    std::atomic<size_t> g_Allocations{0};

#if TRELM_ADDRESS_SANITIZER
    // Every heap block of the process passes the sanitizer's allocator.
    void OnMalloc(const volatile void*, size_t)
    {
        // Relaxed order is enough, as no other data is published through the counter. Nothing here
        // may allocate, or the hook would enter itself again.
        g_Allocations.fetch_add(1, std::memory_order_relaxed);
    }
    // Frees are not subtracted: the counter tells how many blocks were allocated, not how many are
    // live.
    void OnFree(const volatile void*) {}
#endif

    void StartReporting()
    {
        // The upload that does nothing is put in place before the reporter is created and started,
        // so no report of a child can reach the real one.
        CrashReporter::SetUploadForTests([](const core::string&, const core::string&) {});
        CrashReporter::Create();
        CrashReportingSettings settings;
        settings.m_Enabled = true;
        settings.m_EventUrl = "http://127.0.0.1:1/crash";
        GetCrashReporter()->Configure(settings);
        StartCrashReporter();
    }

    // Logs three lines, records a managed exception and traps.
    [[noreturn]] void Trap()
    {
        StartReporting();
        for (uint32_t i = 1; i <= 3; ++i)
            GetCrashReporter()->OnLogMessage("", ("child line " + std::to_string(i)).c_str(), "", 3);
        RecordManagedExceptionForCrashReport("System.InvalidOperationException", "the child gave up", "at Child.Run ()");
        TrapForCrashReport();
    }

    // An unhandled script exception reported as the script binding reports it: from a worker
    // thread nothing happens; from the main thread the process ends with the trap.
    [[noreturn]] void Unhandled()
    {
        StartReporting();
        InstallIPhonePlatformHooks();
        auto text = [](const char* value) { return PlatformText{value, std::strlen(value)}; };
        bool reportedFromWorker = true;
        // The join comes before the flag is read, which is why a plain bool will do. It starts as
        // true, so only an answer of false from the worker's call gets past the check below.
        std::thread([&] { reportedFromWorker = PlatformReportUnhandledException(text("W"), text("worker"), text("at W ()")); }).join();
        if (reportedFromWorker)
            std::exit(3);
        PlatformReportUnhandledException(text("System.NullReferenceException"), text("Object reference not set"), text("at Game.Update ()"));
        std::exit(4);
    }

    // A C++ exception escapes what would be the run loop.
    [[noreturn]] void UncaughtCpp()
    {
        StartReporting();
        // Neither this function nor main catches it, so the C++ runtime ends the process through
        // std::terminate.
        throw std::runtime_error("escaped the run loop");
    }

    // A plug-in library loaded after start faults inside itself.
    [[noreturn]] void PluginFault()
    {
        StartReporting();
        char self[4096];
        const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
        // readlink writes no terminator and returns -1 on failure, so the string is built from an
        // explicit length, 0 in that case.
        std::string path(self, length > 0 ? size_t(length) : 0);
        // Keeps everything up to the last slash, so "/a/b/tests" gives "/a/b/" plus the library's
        // name. Without a slash, npos + 1 wraps to 0 and the bare name is left.
        path = path.substr(0, path.rfind('/') + 1) + "libCrashReporterTestPlugin.so";
        void* library = LoadPluginLibrary(path.c_str(), true);
        // Exit code 5 means the symbol was not found, 6 that the faulting function came back.
        auto fault = reinterpret_cast<void (*)()>(FindPluginSymbol(library, "TrelmCrashTestFault"));
        if (fault == nullptr)
            std::exit(5);
        fault();
        std::exit(6);
    }

    // Deeper and deeper until the thread's stack runs out.
    __attribute__((noinline)) uint64_t Recurse(volatile uint64_t depth)
    {
        // Volatile, so the optimizer must keep the array: each call takes at least 512 bytes, and
        // 512 calls use up 256 KiB.
        volatile char frame[512];
        frame[depth % sizeof(frame)] = char(depth);
        // The read after the call keeps this from being a tail call, which could be turned into a
        // loop that uses no further stack.
        return Recurse(depth + 1) + frame[0];
    }

    // An engine thread (a job worker's kind) overflows its stack; the main thread waits.
    [[noreturn]] void WorkerOverflow()
    {
        StartReporting();
        Thread worker;
        worker.SetName("Worker 0");
        worker.Run([](void*) -> void* { return reinterpret_cast<void*>(Recurse(0)); }, nullptr, 256 * 1024);
        worker.WaitForExit(false);
        std::exit(7);
    }

    // Another thread logs without pause while this one faults.
    [[noreturn]] void BusyLog()
    {
        StartReporting();
        std::atomic<bool> started{false};
        // The loop has no end, so the thread is detached rather than joined. Its reference to the
        // local flag stays valid because this function never returns.
        std::thread([&] {
            for (uint64_t i = 0;; ++i)
            {
                GetCrashReporter()->OnLogMessage("", i % 2 ? "a short line" : "a rather longer line that takes a while to copy into its slot", "", 3);
                started.store(true, std::memory_order_release);
            }
        }).detach();
        // Waits until at least one message has gone through completely, so the fault below meets a
        // logger that is already running.
        while (!started.load(std::memory_order_acquire))
        {
        }
        RecordManagedExceptionForCrashReport("T", "M", "S");
        volatile int* nowhere = reinterpret_cast<volatile int*>(0x10); // mapped by nothing
        *nowhere = 1;
        std::abort();
    }
}

void ResetAllocationCount()
{
    g_Allocations.store(0);
}

size_t AllocationCount()
{
    return g_Allocations.load();
}

bool AllocationsAreCounted()
{
    return TRELM_ADDRESS_SANITIZER != 0;
}

int main(int argc, char** argv)
{
    const size_t optionLength = std::strlen(kCrashChildOption);
    // Exactly one argument is accepted: the option followed by anything else runs the tests.
    // "--crash-child=trap" leaves "trap" as the scenario.
    if (argc == 2 && std::strncmp(argv[1], kCrashChildOption, optionLength) == 0)
    {
        const std::string scenario = argv[1] + optionLength;
        if (scenario == "trap")
            Trap();
        if (scenario == "busy-log")
            BusyLog();
        if (scenario == "unhandled")
            Unhandled();
        if (scenario == "uncaught-cpp")
            UncaughtCpp();
        if (scenario == "plugin-fault")
            PluginFault();
        if (scenario == "worker-overflow")
            WorkerOverflow();
        // Reached only by a name that matched nothing, since each scenario function above is
        // noreturn. The code 2 is not used by any of them.
        std::fprintf(stderr, "unknown crash scenario %s\n", scenario.c_str());
        return 2;
    }
#if TRELM_ADDRESS_SANITIZER
    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
