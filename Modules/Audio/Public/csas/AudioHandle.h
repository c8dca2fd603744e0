#pragma once
// Versioned handles of the DSP graph's objects (graphs, nodes, connections, command blocks,
// update requests). A handle names a record of the handle pool and the version it was issued
// with; freeing the record bumps its version, so every copy of a freed handle fails the test
// even after the record was handed out again. The record's payload is the named object's index
// in its table, written once by the side that makes the object (-1 until then and once freed).

#include "Runtime/Threads/AtomicNode.h"

#include <atomic>
#include <cstdint>

// One pool entry, 16-byte aligned. Payload and version are written only by the thread that
// holds the record (after Allocate, before Free); other threads read them in validity tests.
struct alignas(16) AudioHandleRecord : AtomicLink
{
    std::atomic<int32_t> payload{-1};
    std::atomic<int32_t> version{0};
    int32_t chunkHead = 0; // 1 for the first record of each allocated chunk
};

struct AudioHandle
{
    AudioHandleRecord* record = nullptr;
    int32_t version = 0;

    // Pointer set and the version still the record's (the payload may be unassigned).
    bool Matches() const { return record != nullptr && record->version.load(std::memory_order_acquire) == version; }
    // Matches, and the object exists (payload not -1).
    bool IsValid() const { return Matches() && record->payload.load(std::memory_order_acquire) != -1; }
    // The object's index; only meaningful while IsValid.
    int32_t GetPayload() const { return record->payload.load(std::memory_order_acquire); }
    // Written by the side that makes the object, only while the handle still matches.
    bool SetPayload(int32_t index) const
    {
        if (!Matches())
            return false;
        record->payload.store(index, std::memory_order_release);
        return true;
    }
    bool IsNull() const { return record == nullptr; }
    bool operator==(const AudioHandle& other) const { return record == other.record && version == other.version; }
};
