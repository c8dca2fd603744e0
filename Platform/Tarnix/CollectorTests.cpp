// The collector with several threads: registered thread stacks are roots.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/CollectorInternal.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/TarnixTestTypes.h"

#include <gc/gc.h>
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <thread>

namespace
{
using namespace Tarnix;

// Lets two threads take turns by numbered stages. WaitFor accepts any stage at or past the wanted
// one, so a thread that arrives late does not miss its signal; callers therefore only raise the
// number.
struct Rendezvous
{
    std::mutex mutex;
    std::condition_variable changed;
    int stage = 0;

    void Advance(int to)
    {
        std::lock_guard<std::mutex> lock(mutex);
        stage = to;
        changed.notify_all();
    }
    void WaitFor(int wanted)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stage >= wanted; });
    }
};

// Allocates over any memory a collection has freed, so an object lost by mistake is likely to show
// damaged contents. Not inlined, so its pointers stay out of the caller's frame.
__attribute__((noinline)) void MakeGarbage()
{
    for (int i = 0; i < 20000; ++i)
        String::New("garbage");
}

// Stage 1: the worker has built its list. Stage 2: the main thread has collected. Stage 3: the
// worker has checked the list and unregistered.
TEST(CollectorTests, RegisteredThreadStackKeepsItsObjects)
{
    EXPECT_TRUE(Collector::IsCurrentThreadRegistered()) << "the thread that called Initialize";
    TarnixTest::Watchdog watchdog("collection during a rendezvous");
    Rendezvous rendezvous;
    uint32_t weak = GCHandle::kNone;
    bool intact = false;
    std::thread worker([&] {
        EXPECT_FALSE(Collector::IsCurrentThreadRegistered());
        EXPECT_TRUE(Collector::RegisterCurrentThread());
        EXPECT_FALSE(Collector::RegisterCurrentThread()) << "twice";
        List<String*>* names = List<String*>::New();
        for (int i = 0; i < 100; ++i)
            names->Add(String::New(("worker " + std::to_string(i)).c_str()));
        // A weak handle does not keep the list alive, so a target that is still there after the
        // collections was held by the worker's stack.
        weak = GCHandle::NewWeak(names);
        rendezvous.Advance(1);
        rendezvous.WaitFor(2); // the main thread collects while only this stack holds the list
        intact = names->Count() == 100 && TarnixTest::ToUtf8((*names)[99]) == "worker 99";
        Collector::UnregisterCurrentThread();
        rendezvous.Advance(3);
    });
    rendezvous.WaitFor(1);
    // Compared after the collections: without proof that some ran, a surviving list would show
    // nothing.
    size_t collections = Collector::GetCollectionCount();
    TarnixTest::CollectFully();
    MakeGarbage();
    TarnixTest::CollectFully();
    EXPECT_GT(Collector::GetCollectionCount(), collections);
    // Has to come before stage 2, while the worker is still waiting with the list on its stack.
    EXPECT_NE(GCHandle::GetTarget(weak), nullptr);
    rendezvous.Advance(2);
    rendezvous.WaitFor(3);
    worker.join();
    EXPECT_TRUE(intact);
    GCHandle::Free(weak);
}

// Its operator new comes from ScannedByCollector, so the names pointer lies in memory that the
// collector traces.
struct Holder : ScannedByCollector
{
    List<String*>* names = nullptr;
};

// The list reaches the holder only, not this thread's stack.
__attribute__((noinline)) uint32_t FillHolder(Holder& holder)
{
    // The slot is in collector memory, not on a stack, so the write goes through the barrier.
    Collector::Store(&holder.names, List<String*>::New());
    for (int i = 0; i < 100; ++i)
        holder.names->Add(String::New(("held " + std::to_string(i)).c_str()));
    return GCHandle::NewWeak(holder.names);
}

// The holder is the only strong path to the list: FillHolder is not inlined and hands back a weak
// handle, not the list.
TEST(CollectorTests, AnObjectMadeWithNewScannedByTheCollectorKeepsWhatItHolds)
{
    auto* holder = new Holder;
    const uint32_t weak = FillHolder(*holder);
    MakeGarbage();
    TarnixTest::CollectFully();
    MakeGarbage();
    TarnixTest::CollectFully();
    EXPECT_NE(GCHandle::GetTarget(weak), nullptr);
    EXPECT_EQ("held 99", TarnixTest::ToUtf8((*holder->names)[99]));
    delete holder;
    GCHandle::Free(weak);
}

TEST(CollectorTests, HeapFigures)
{
    EXPECT_GT(Collector::GetHeapSize(), 0u);
    EXPECT_LE(Collector::GetUsedHeapSize(), Collector::GetHeapSize());
    Collector::CollectAndReleaseMemory();
    EXPECT_LE(Collector::GetUsedHeapSize(), Collector::GetHeapSize());
}

// Static storage of the program: a root.
List<String*>* s_StaticNames = nullptr;

// Returns a weak handle for the same reason as FillHolder: no pointer to the list should be left
// in the test's frame.
__attribute__((noinline)) uint32_t FillStaticNames()
{
    Collector::Store(&s_StaticNames, List<String*>::New());
    for (int i = 0; i < 100; ++i)
        s_StaticNames->Add(String::New(("static " + std::to_string(i)).c_str()));
    return GCHandle::NewWeak(s_StaticNames);
}

TEST(CollectorTests, TheProgramsStaticStorageKeepsItsObjects)
{
    const uint32_t weak = FillStaticNames();
    MakeGarbage();
    TarnixTest::CollectFully();
    MakeGarbage();
    TarnixTest::CollectFully();
    EXPECT_NE(GCHandle::GetTarget(weak), nullptr);
    EXPECT_EQ("static 99", TarnixTest::ToUtf8((*s_StaticNames)[99]));
    // Empties the root so the list does not outlive the test. The cast is needed because the
    // template cannot deduce its type from a bare nullptr.
    Collector::Store(&s_StaticNames, static_cast<List<String*>*>(nullptr));
    GCHandle::Free(weak);
}

// The telling cases are the near misses: the collector's own library inside a system folder,
// libgcc_s with its similar name, and a "/lib/" in the middle of a path.
TEST(CollectorTests, StaticStorageOfSystemLibrariesIsNotScanned)
{
    struct Case { const char* path; bool scanned; };
    const Case cases[] = {
        { "", true },
        { nullptr, true },
        { "/lib/x86_64-linux-gnu/libgc.so.1", true },
        { "/usr/lib/x86_64-linux-gnu/libgc.so.1.5.1", true },
        { "/home/player/Game/Plugins/libnative.so", true },
        { "/opt/game/lib/libplugin.so", true },
        { "/lib/x86_64-linux-gnu/libc.so.6", false },
        { "/lib64/ld-linux-x86-64.so.2", false },
        { "/usr/lib/x86_64-linux-gnu/libLLVM-15.so.1", false },
        { "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", false },
        { "/usr/lib/x86_64-linux-gnu/libgcc_s.so.1", false },
        { "/usr/lib64/libSDL2-2.0.so.0", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.scanned, ScansStaticRootsOf(c.path)) << (c.path != nullptr ? c.path : "null");
}
// A registered thread loading and unloading a library while another collects: each load keeps
// collections out, so neither waits on the other for good.
TEST(CollectorTests, LibrariesOpenBesideCollections)
{
    EXPECT_EQ(nullptr, Collector::OpenLibrary("libno-such-library.so.9", RTLD_NOW | RTLD_LOCAL));
    // Reading dlerror() also clears it, so it is read once, straight after the failed load.
    EXPECT_NE(nullptr, dlerror());
    std::atomic<bool> loading{true};
    std::atomic<int> loads{0};
    std::thread loader([&] {
        // Only a registered thread is stopped by collections, and that is the situation under
        // test.
        Collector::RegisterCurrentThread();
        for (int i = 0; i < 200; ++i)
        {
            void* handle = Collector::OpenLibrary("libexpat.so.1", RTLD_NOW | RTLD_LOCAL);
            // Leaving early keeps the count below 200, which fails the test; the loop's end still
            // clears the flag, so the main thread stops collecting.
            if (handle == nullptr)
                break;
            if (dlsym(handle, "XML_ParserCreate") != nullptr)
                ++loads;
            dlclose(handle);
        }
        Collector::UnregisterCurrentThread();
        loading = false;
    });
    int collections = 0;
    while (loading)
    {
        Collector::Collect();
        ++collections;
    }
    loader.join();
    EXPECT_EQ(200, loads.load());
    EXPECT_GT(collections, 0);
}
} // namespace

// Parallel marking takes the processors the process may run on, however many are online: this
// program runs again pinned to one of them, where the collector must start no marker of its own.
TEST(CollectorTests, MarkersAreTheProcessorsTheProcessMayRunOn)
{
    if (std::getenv("GC_MARKERS") != nullptr || std::getenv("GC_NPROCS") != nullptr)
        GTEST_SKIP() << "the collector's own variables decide";
    // The affinity mask counts, not the number of processors online: 8 allowed give 7 extra
    // markers, 40 give 15, and 1 gives none.
    cpu_set_t allowed;
    ASSERT_EQ(0, sched_getaffinity(0, sizeof(allowed), &allowed));
    // The collector starts at most 16 markers, the initiating thread one of them.
    EXPECT_EQ(std::min(CPU_COUNT(&allowed), 16) - 1, GC_get_parallel());
    // The variable marks the pinned run, which must not start another one. With a single processor
    // allowed, the check above has already covered the pinned case.
    if (std::getenv("TRELM_MARKERS_PINNED") != nullptr || CPU_COUNT(&allowed) < 2)
        return;
    // The number of markers is settled when the collector starts, so the child has to execute the
    // program afresh; affinity and environment carry over.
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0)
    {
        int first = 0;
        // Ends within the set, since at least two processors are allowed here.
        while (!CPU_ISSET(first, &allowed))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        setenv("TRELM_MARKERS_PINNED", "1", 1);
        if (sched_setaffinity(0, sizeof(one), &one) == 0)
            execl("/proc/self/exe", "PlatformTarnixTests", "--gtest_filter=CollectorTests.MarkersAreTheProcessorsTheProcessMayRunOn", static_cast<char*>(nullptr));
        // Reached only when pinning or execl failed. _exit skips the exit handlers copied from the
        // parent, and the parent sees 127 as a failure.
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // False when a signal ended the child, in which case there is no exit status to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "pinned to one processor, the collector started markers";
}
