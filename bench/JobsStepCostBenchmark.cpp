// What each step the job queue's rules ask of every job costs on one thread, with the queue's
// own primitives and nothing in between: the floor under EmptyJobs/project/1 that no change of
// the dispatch around these steps can go below. Each case runs its step for 1,000 records (as
// many as EmptyJobs has jobs), so its time reads as nanoseconds per job beside
// EmptyJobs/peer-tbb/1, oneTBB's whole cost of 1,000 tasks. The steps of one empty job of
// EmptyJobs (queued, then combined into one fence):
//   GroupStartAndComplete ... the group word's two double-width transitions: started, then
//                             completed with its dependents taken
//   DependentAttach ......... the combining job hung on the group's dependents list
//   CountDown ............... the group's remaining count, the pending entry's hold on the
//                             record, and the combining group's count: three atomic
//                             subtractions
//   ReadyStack .............. a push onto a ready stack and the pop that takes it
//   PendingRing ............. the scheduling thread's push into its pending ring and the
//                             claim that takes it
#include "Runtime/Threads/AtomicList.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/SingleProducerRing.h"

#include "bench/JobsBenchmarkWork.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

namespace
{
    using namespace JobsBench;

    struct alignas(64) StepRecord
    {
        AtomicList list;
        std::atomic<uint32_t> remaining{0};
        AtomicLink job;
    };

    std::vector<StepRecord> MakeRecords()
    {
        std::vector<StepRecord> records(kEmptyJobs);
        for (StepRecord& record : records)
            record.list.Init();
        return records;
    }

    void JobStep_GroupStartAndComplete(benchmark::State& state)
    {
        std::vector<StepRecord> records = MakeRecords();
        for (auto _ : state)
        {
            for (StepRecord& record : records)
            {
                const uint64_t tag = record.list.LoadTag();
                record.list.SetUnshared(&record.job, tag);
                benchmark::DoNotOptimize(record.list.CompareClearAndBump(&record.job, tag));
                benchmark::DoNotOptimize(record.list.Exchange(tag + 2));
            }
        }
        state.SetItemsProcessed(state.iterations() * kEmptyJobs);
    }
    BENCHMARK(JobStep_GroupStartAndComplete);

    void JobStep_DependentAttach(benchmark::State& state)
    {
        std::vector<StepRecord> records = MakeRecords();
        AtomicLink dependent;
        for (auto _ : state)
        {
            for (StepRecord& record : records)
            {
                record.list.SetUnshared(nullptr, 1);
                benchmark::DoNotOptimize(record.list.Add(&dependent, &dependent, 1));
            }
        }
        state.SetItemsProcessed(state.iterations() * kEmptyJobs);
    }
    BENCHMARK(JobStep_DependentAttach);

    void JobStep_CountDown(benchmark::State& state)
    {
        std::vector<StepRecord> records = MakeRecords();
        std::atomic<uint32_t> combining{0};
        for (auto _ : state)
        {
            combining.store(kEmptyJobs, std::memory_order_relaxed);
            for (StepRecord& record : records)
            {
                record.remaining.store(0x80000001u, std::memory_order_relaxed);
                benchmark::DoNotOptimize(record.remaining.fetch_sub(1, std::memory_order_seq_cst));
                benchmark::DoNotOptimize(record.remaining.fetch_sub(0x80000000u, std::memory_order_seq_cst));
                benchmark::DoNotOptimize(combining.fetch_sub(1, std::memory_order_seq_cst));
            }
        }
        state.SetItemsProcessed(state.iterations() * kEmptyJobs);
    }
    BENCHMARK(JobStep_CountDown);

    void JobStep_ReadyStack(benchmark::State& state)
    {
        std::vector<StepRecord> records = MakeRecords();
        AtomicStack* stack = AtomicStack::Create();
        for (auto _ : state)
        {
            for (StepRecord& record : records)
            {
                stack->PushAll(&record.job, &record.job);
                benchmark::DoNotOptimize(stack->Pop());
            }
        }
        AtomicStack::Destroy(stack);
        state.SetItemsProcessed(state.iterations() * kEmptyJobs);
    }
    BENCHMARK(JobStep_ReadyStack);

    void JobStep_PendingRing(benchmark::State& state)
    {
        std::vector<StepRecord> records = MakeRecords();
        SingleProducerRing* ring = SingleProducerRing::Create(1024, kMemThread);
        for (auto _ : state)
        {
            for (StepRecord& record : records)
                ring->Push(&record);
            for (int i = 0; i < kEmptyJobs; ++i)
                benchmark::DoNotOptimize(ring->Pop());
        }
        SingleProducerRing::Destroy(ring, kMemThread);
        state.SetItemsProcessed(state.iterations() * kEmptyJobs);
    }
    BENCHMARK(JobStep_PendingRing);
}
