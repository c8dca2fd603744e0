#pragma once
// BatchDeleteObjects: deletes engine objects in two halves. The main thread takes them out of
// the object registry in batches of at most 256 (one bounded hold of the registry lock each);
// the thread "BatchDeleteObjects" runs their destructors and frees their memory. Objects handed
// over can no longer be found by ID.
//
// Stream record per batch: count (4 bytes; 0 ends the worker), 4 bytes of padding, then count
// object pointers (null ones are skipped).
//
// Main thread only, between Initialize and Cleanup.

#include <cstdint>

class Object;

class BatchDeleteObjects
{
public:
    static constexpr uint32_t kMaxBatchSize = 256;

    // Pointer slots reserved in the stream for one batch.
    struct Batch
    {
        uint32_t capacity;
        uint32_t written;
        Object** objects;
    };

    // Starts the worker (engine start-up). Its stream is 256 KiB below 2,048 MiB of physical
    // memory, else 1 MiB.
    static void Initialize();
    // Hands the worker an end marker and waits until it destroyed everything queued before.
    static void Cleanup();
    static bool IsRunning();

    // IDs without a registered object are skipped; an ID given twice is deleted once.
    static void DeleteByInstanceIDs(const int32_t* instanceIDs, uint32_t count);

    // Reserves min(count, 256) slots; the caller fills objects[written++] and commits.
    static Batch BeginBatch(uint32_t count);
    // Unregisters the objects under the registry lock and hands the batch to the worker. A slot
    // whose object is no longer registered, or that repeats an earlier slot, is nulled.
    static void CommitBatch(Batch& batch);

    // Tests: called on the worker after each batch with its slot count (null: none).
    typedef void BatchObserver(uint32_t count);
    static void SetBatchObserver(BatchObserver* observer);
};
