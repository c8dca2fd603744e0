// The labelled allocators beside their peers, same work on both sides (names follow the pairing
// rule of tools/bench-ratios: <Case>/project and <Case>/peer-<name>):
//   DefaultMixed     label 10 (the default allocator) against mimalloc: each thread keeps 256
//                    blocks of 16..256 bytes alive and replaces one per iteration. In steps:
//                    the system heap behind per-thread caches of 16 freed blocks per 16-byte
//                    size class, each block with an 8-byte size header ("glibc-cache", the
//                    default allocator's own scheme), then with its used, count and peak figures
//                    ("glibc-cache-figures"); what is left is the ownership test of every free
//                    (the live-block bitmap) and the manager's label route;
//   TempJob          label 3 (the 4-frame job allocator) against mimalloc and a plain shared
//                    bump pointer: a job takes four blocks of 32..512 bytes and frees them.
//                    What the allocator must do costs in steps: the shared pointer alone (one
//                    atomic add per block on a word every thread writes: "bump"), then with the
//                    16-byte header written and its marker rewritten by the free ("bump-header");
//   TempAlloc        label 1 (the thread's stack) against a plain thread-local bump pointer:
//                    four nested scratch blocks, freed innermost first. In steps again: the
//                    pointer alone ("bump"), with each block's header written and its freed
//                    mark set by the free ("bump-marked"), with the room test and the pop over
//                    freed blocks ("bump-stack"), and with its used, count and peak figures too
//                    ("bump-stack-figures"); what is left is the engine's own lookup of the
//                    thread's stack and the test that a freed block is on it;
//   ReallocGrowth*   a block grown by half again each step from 16 bytes to 1 MiB, under labels
//                    13 and 10, against glibc's realloc.
// TRELM_BENCH_ITERATIONS=<n> runs every case exactly n iterations, so that instruction counts
// (callgrind) divide by a known number.
#include "Runtime/Allocator/MemoryManager.h"
#include "bench/Mimalloc.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>

namespace
{
    // Engine start-up runs on the main thread before anything allocates; static
    // initialisation is the closest a benchmark program has.
    const bool s_MemoryInitialized = (InitializeMainThreadMemory(), true);

    // Sizes in [low, low * 16), from a fixed sequence, so every side sees the same requests.
    struct SizeTable
    {
        explicit SizeTable(size_t low)
        {
            uint32_t x = 12345;
            for (size_t& size : sizes)
            {
                x = x * 1664525u + 1013904223u;
                size = low + (x >> 8) % (low * 15);
            }
        }
        size_t operator[](size_t i) const { return sizes[i & 1023]; }
        size_t sizes[1024];
    };
    const SizeTable s_SmallSizes(16);
    const SizeTable s_JobSizes(32);

    template<MemLabelIdentifier Label>
    struct Labelled
    {
        static void* Allocate(size_t size) { return AllocateLabelled(size, 16, MemLabelId{ Label }, kAllocateOptionNone, "bench", 1); }
        static void Free(void* p) { FreeLabelled(p, MemLabelId{ Label }); }
        static void* Reallocate(void* p, size_t size) { return ReallocateLabelled(p, size, 16, MemLabelId{ Label }, kAllocateOptionNone, "bench", 1); }
    };

    struct Mimalloc
    {
        static void* Allocate(size_t size) { return LoadMimalloc()->malloc(size); }
        static void Free(void* p) { LoadMimalloc()->free(p); }
    };

    struct Glibc
    {
        static void* Reallocate(void* p, size_t size) { return realloc(p, size); }
        static void Free(void* p) { free(p); }
    };

    // One bump pointer shared by every thread: one atomic add per block, frees are no-ops.
    struct SharedBump
    {
        static constexpr size_t kArena = 1 << 20; // reused, as the job allocator reuses its blocks
        static void* Allocate(size_t size)
        {
            static char* const arena = static_cast<char*>(malloc(kArena + 4096));
            static std::atomic<size_t> offset{0};
            size_t need = (size + 15) & ~size_t(15);
            return arena + offset.fetch_add(need, std::memory_order_relaxed) % kArena;
        }
        static void Free(void*) {}
    };

    // SharedBump with the job allocator's header: the requested size and a tag word written
    // in front of each block, the tag's marker rewritten when the block is freed.
    struct SharedBumpHeader
    {
        static constexpr uint64_t kLive = 0xD06F0Dull << 32;
        static constexpr uint64_t kFreed = 0xCDCDCDull << 32;
        static void* Allocate(size_t size)
        {
            char* start = static_cast<char*>(SharedBump::Allocate(size + 31));
            char* result = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + 31) & ~uintptr_t(15));
            uint64_t* header = reinterpret_cast<uint64_t*>(result) - 2;
            header[0] = size;
            header[1] = kLive | static_cast<uint64_t>(result - start) << 9;
            return result;
        }
        static void Free(void* p)
        {
            uint64_t& tag = static_cast<uint64_t*>(p)[-1];
            tag ^= kLive ^ kFreed;
        }
    };

    // One bump pointer per thread, rewound when the outermost block is freed.
    struct ThreadBump
    {
        static constexpr size_t kArena = 1 << 20;
        struct Arena
        {
            char* memory = static_cast<char*>(malloc(kArena));
            size_t used = 0;
            int live = 0;
            char* top = nullptr; // ThreadBumpMarked's
            ~Arena() { free(memory); }
        };
        static Arena& Mine()
        {
            thread_local Arena arena;
            return arena;
        }
        static void* Allocate(size_t size)
        {
            Arena& arena = Mine();
            void* p = arena.memory + arena.used;
            arena.used += (size + 15) & ~size_t(15);
            ++arena.live;
            return p;
        }
        static void Free(void*)
        {
            Arena& arena = Mine();
            if (--arena.live == 0)
                arena.used = 0;
        }
    };

    // ThreadBump with the label 1 stack's header (previous block, size << 1) written in front of
    // each block and its freed mark set by the free; no room test, no pop.
    struct ThreadBumpMarked
    {
        static void* Allocate(size_t size)
        {
            ThreadBump::Arena& arena = ThreadBump::Mine();
            char* result = arena.memory + ((arena.used + 15) & ~size_t(15)) + 16;
            reinterpret_cast<char**>(result)[-2] = arena.top;
            reinterpret_cast<uint32_t*>(result)[-2] = static_cast<uint32_t>(size << 1);
            arena.top = result;
            arena.used = static_cast<size_t>(result + size - arena.memory);
            ++arena.live;
            return result;
        }
        static void Free(void* p)
        {
            ThreadBump::Arena& arena = ThreadBump::Mine();
            static_cast<uint32_t*>(p)[-2] |= 1;
            if (--arena.live == 0)
            {
                arena.used = 0;
                arena.top = nullptr;
            }
        }
    };

    // A thread-local stack with the label 1 stack's discipline: a 16-byte header (previous
    // block, size << 1 | freed) in front of each block, a block below the top only marked when
    // freed, the top popped with the marked blocks under it. With Figures, the used bytes,
    // count and peak are kept as well.
    template<bool Figures>
    struct ThreadStack
    {
        static constexpr size_t kArena = 1 << 20;
        struct Header
        {
            char* previous;
            uint32_t sizeAndFreed;
            uint32_t unused;
        };
        struct State
        {
            char* memory = static_cast<char*>(malloc(kArena));
            char* top = nullptr;
            char* topEnd = memory;
            uint64_t used = 0;
            uint64_t peak = 0;
            int32_t count = 0;
            ~State() { free(memory); }
        };
        static State& Mine()
        {
            thread_local State state;
            return state;
        }
        static Header* HeaderOf(void* p) { return static_cast<Header*>(p) - 1; }
        static void* Allocate(size_t size)
        {
            State& state = Mine();
            const uintptr_t p = (reinterpret_cast<uintptr_t>(state.topEnd) + 15) & ~uintptr_t(15);
            const uintptr_t limit = reinterpret_cast<uintptr_t>(state.memory) + kArena;
            if (p >= limit || limit - p < ((size + 31) & ~size_t(15)))
                return nullptr;
            char* result = reinterpret_cast<char*>(p + 16);
            HeaderOf(result)->previous = state.top;
            HeaderOf(result)->sizeAndFreed = static_cast<uint32_t>(size << 1);
            state.top = result;
            state.topEnd = result + size;
            if constexpr (Figures)
            {
                state.used += size;
                ++state.count;
                if (state.used > state.peak)
                    state.peak = state.used;
            }
            return result;
        }
        static void Free(void* p)
        {
            State& state = Mine();
            Header* header = HeaderOf(p);
            if constexpr (Figures)
            {
                state.used -= header->sizeAndFreed >> 1;
                --state.count;
            }
            header->sizeAndFreed |= 1;
            if (p != state.top)
                return;
            char* top = header->previous;
            while (top != nullptr && (HeaderOf(top)->sizeAndFreed & 1) != 0)
                top = HeaderOf(top)->previous;
            state.top = top;
            state.topEnd = top != nullptr ? top + (HeaderOf(top)->sizeAndFreed >> 1) : state.memory;
        }
    };

    // Per-thread caches of freed blocks by 16-byte size class in front of the system heap, the
    // size in an 8-byte header in front of each block (the default allocator's layout, without
    // its ownership bitmap). With Figures, the used bytes, count and peak are kept as well.
    template<bool Figures>
    struct CachedSystemHeap
    {
        static constexpr int kClasses = 33;
        static constexpr uint32_t kPerClass = 16;
        struct Cache
        {
            uint32_t counts[kClasses] = {};
            void* blocks[kClasses][kPerClass];
            int64_t used = 0;
            int64_t peak = 0;
            int64_t count = 0;
            ~Cache()
            {
                for (int c = 0; c < kClasses; ++c)
                    for (uint32_t i = 0; i < counts[c]; ++i)
                        free(static_cast<char*>(blocks[c][i]) - 16);
            }
        };
        static Cache& Mine()
        {
            thread_local Cache cache;
            return cache;
        }
        static void Count(Cache& cache, int64_t blocks, int64_t bytes)
        {
            if constexpr (Figures)
            {
                cache.count += blocks;
                cache.used += bytes;
                if (cache.used > cache.peak)
                    cache.peak = cache.used;
            }
        }
        static void* Allocate(size_t size)
        {
            Cache& cache = Mine();
            const size_t c = (size + 15) / 16;
            void* p;
            if (cache.counts[c] != 0)
                p = cache.blocks[c][--cache.counts[c]];
            else
                p = static_cast<char*>(malloc(c * 16 + 16)) + 16;
            static_cast<uint64_t*>(p)[-1] = size << 1;
            Count(cache, 1, static_cast<int64_t>(size));
            return p;
        }
        static void Free(void* p)
        {
            Cache& cache = Mine();
            uint64_t& header = static_cast<uint64_t*>(p)[-1];
            const size_t size = header >> 1;
            Count(cache, -1, -static_cast<int64_t>(size));
            const size_t c = (size + 15) / 16;
            if (cache.counts[c] == kPerClass)
                return free(static_cast<char*>(p) - 16);
            header = UINT64_MAX << 1;
            cache.blocks[c][cache.counts[c]++] = p;
        }
    };

    template<class Heap>
    void DefaultMixed(benchmark::State& state)
    {
        constexpr size_t kLive = 256;
        void* live[kLive];
        size_t next = static_cast<size_t>(state.thread_index()) * 389;
        for (void*& p : live)
            p = Heap::Allocate(s_SmallSizes[next++]);
        for (auto _ : state)
        {
            void*& slot = live[next & (kLive - 1)];
            Heap::Free(slot);
            slot = Heap::Allocate(s_SmallSizes[next++]);
            benchmark::DoNotOptimize(slot);
        }
        for (void* p : live)
            Heap::Free(p);
    }

    template<class Heap>
    void FourBlocks(benchmark::State& state)
    {
        size_t next = static_cast<size_t>(state.thread_index()) * 389;
        for (auto _ : state)
        {
            void* blocks[4];
            for (void*& p : blocks)
            {
                p = Heap::Allocate(s_JobSizes[next++]);
                // Read-only: GCC 12 at -O3 drops the store of p before the read-write form
                // once the allocation is inlined.
                benchmark::DoNotOptimize(static_cast<void* const&>(p));
                *static_cast<char*>(p) = 1;
            }
            for (int i = 3; i >= 0; --i)
                Heap::Free(blocks[i]);
        }
    }

    template<class Heap>
    void ReallocGrowth(benchmark::State& state)
    {
        for (auto _ : state)
        {
            void* p = nullptr;
            for (size_t size = 16; size <= (1 << 20); size += size / 2)
            {
                p = Heap::Reallocate(p, size);
                static_cast<char*>(p)[size - 1] = 1;
            }
            Heap::Free(p);
        }
    }

    void Threads(benchmark::internal::Benchmark* b)
    {
        b->Threads(1)->Threads(4)->Threads(8)->UseRealTime();
    }

    void FixedIterations(benchmark::internal::Benchmark* b)
    {
        if (const char* value = getenv("TRELM_BENCH_ITERATIONS"))
            b->Iterations(strtoll(value, nullptr, 10));
    }

    template<class Function>
    benchmark::internal::Benchmark* Register(const char* name, Function function)
    {
        return benchmark::RegisterBenchmark(name, function)->Apply(FixedIterations);
    }

    const bool s_Registered = [] {
        const bool mimalloc = LoadMimalloc() != nullptr;
        Register("DefaultMixed/project", DefaultMixed<Labelled<kMemDefaultId>>)->Apply(Threads);
        if (mimalloc)
            Register("DefaultMixed/peer-mimalloc", DefaultMixed<Mimalloc>)->Apply(Threads);
        Register("DefaultMixed/peer-glibc-cache", DefaultMixed<CachedSystemHeap<false>>)->Apply(Threads);
        Register("DefaultMixed/peer-glibc-cache-figures", DefaultMixed<CachedSystemHeap<true>>)->Apply(Threads);
        Register("TempJob/project", FourBlocks<Labelled<kMemTempJobAllocId>>)->Apply(Threads);
        if (mimalloc)
            Register("TempJob/peer-mimalloc", FourBlocks<Mimalloc>)->Apply(Threads);
        Register("TempJob/peer-bump", FourBlocks<SharedBump>)->Apply(Threads);
        Register("TempJob/peer-bump-header", FourBlocks<SharedBumpHeader>)->Apply(Threads);
        Register("TempAlloc/project", FourBlocks<Labelled<kMemTempAllocId>>);
        Register("TempAlloc/peer-bump", FourBlocks<ThreadBump>);
        Register("TempAlloc/peer-bump-marked", FourBlocks<ThreadBumpMarked>);
        Register("TempAlloc/peer-bump-stack", FourBlocks<ThreadStack<false>>);
        Register("TempAlloc/peer-bump-stack-figures", FourBlocks<ThreadStack<true>>);
        Register("ReallocGrowthNewDelete/project", ReallocGrowth<Labelled<kMemNewDeleteId>>);
        Register("ReallocGrowthNewDelete/peer-glibc", ReallocGrowth<Glibc>);
        Register("ReallocGrowthDefault/project", ReallocGrowth<Labelled<kMemDefaultId>>);
        Register("ReallocGrowthDefault/peer-glibc", ReallocGrowth<Glibc>);
        return true;
    }();

    // How the manager finds a block's owner when a label does not say (frees under a foreign
    // label, reallocation across labels).
    void OwnerSearch(benchmark::State& state)
    {
        void* p = AllocateLabelled(64, 16, kMemNewDelete, kAllocateOptionNone, "bench", 1);
        for (auto _ : state)
            benchmark::DoNotOptimize(GetMemoryManager().GetAllocatorContainingPtr(p));
        FreeLabelled(p, kMemNewDelete);
    }
    BENCHMARK(OwnerSearch);
}
