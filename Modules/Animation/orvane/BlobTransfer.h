#pragma once
// The stored forms of the runtime's relocatable records, for the .cpp files that define their
// field walks: fixed arrays as "staticvector", arrays of a count and an OffsetPtr as "vector", and
// records behind an OffsetPtr as "OffsetPtr" holding the record as "data". Reads allocate from
// the transfer's allocator (its user data); without one they keep nothing.

#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/memory/RuntimeBaseAllocator.h"
#include "Runtime/Serialize/SerializeRecordTransfer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

namespace orvane::blob
{
// A fixed array as stored: a count and that many elements.
template<class T>
struct StaticVector
{
    dynamic_array<T> items{ kMemTempAlloc };
    bool present = false;
};

// A blob array as stored.
template<class T>
struct BlobVector
{
    dynamic_array<T> items{ kMemTempAlloc };
};

// An offset pointer as stored, holding its target.
template<class T>
struct OffsetTarget
{
    T* target;
};

// One slot of a blob table as stored; a read allocates its record from the transfer's allocator.
template<class T>
struct TableSlot
{
    T* target = nullptr;
};
} // namespace orvane::blob

template<class T>
struct SerializeTraits<orvane::blob::StaticVector<T>>
{
    static const char* GetTypeString() { return "staticvector"; }
    template<class TransferFunction>
    static void Transfer(orvane::blob::StaticVector<T>& value, TransferFunction& transfer)
    {
        value.present = true;
        transfer.TransferSTLStyleArray(value.items);
    }
};

template<class T>
struct SerializeTraits<orvane::blob::BlobVector<T>>
{
    static const char* GetTypeString() { return "vector"; }
    template<class TransferFunction>
    static void Transfer(orvane::blob::BlobVector<T>& value, TransferFunction& transfer) { transfer.TransferSTLStyleArray(value.items); }
};

template<class T>
struct SerializeTraits<orvane::blob::OffsetTarget<T>>
{
    static const char* GetTypeString() { return "OffsetPtr"; }
    template<class TransferFunction>
    static void Transfer(orvane::blob::OffsetTarget<T>& value, TransferFunction& transfer) { transfer.Transfer(*value.target, "data"); }
};

namespace orvane::blob
{
template<class TransferFunction>
RuntimeBaseAllocator* AllocatorOf(TransferFunction& transfer)
{
    return static_cast<RuntimeBaseAllocator*>(transfer.GetUserData());
}
} // namespace orvane::blob

template<class T>
struct SerializeTraits<orvane::blob::TableSlot<T>>
{
    static const char* GetTypeString() { return "OffsetPtr"; }
    // Without a record (the type tree, or a read without memory) the shape is walked and dropped.
    template<class TransferFunction>
    static void Transfer(orvane::blob::TableSlot<T>& value, TransferFunction& transfer)
    {
        T shape{};
        if constexpr (TransferFunction::kIsReading)
        {
            RuntimeBaseAllocator* allocator = orvane::blob::AllocatorOf(transfer);
            void* memory = value.target == nullptr && allocator != nullptr ? allocator->Allocate(sizeof(T), alignof(T)) : nullptr;
            if (memory != nullptr)
                value.target = new (memory) T();
        }
        transfer.Transfer(value.target != nullptr ? *value.target : shape, "data");
    }
};

namespace orvane::blob
{
// Written at full capacity; a read keeps at most the capacity (the rest is read and dropped)
// and leaves the slots past the stored count as they were. Answers the stored count (-1: absent).
template<class T, size_t N, class TransferFunction>
int64_t TransferStaticArray(TransferFunction& transfer, T (&items)[N], const char* name)
{
    StaticVector<T> stored;
    if constexpr (!TransferFunction::kIsReading)
    {
        stored.items.resize_uninitialized(N);
        std::copy(items, items + N, stored.items.begin());
    }
    transfer.Transfer(stored, name);
    if constexpr (TransferFunction::kIsReading)
    {
        if (!stored.present)
            return -1;
        std::copy(stored.items.begin(), stored.items.begin() + std::min(stored.items.size(), N), items);
    }
    return int64_t(stored.items.size());
}

// Reads always allocate a new array from the transfer's allocator (the old one stays there until
// the whole graph is released); a type-checked read that does not find the field copies the old.
template<class T, class TransferFunction>
void TransferBlobArray(TransferFunction& transfer, OffsetPtr<T>& data, uint32_t& count, const char* name)
{
    BlobVector<T> stored;
    if (!data.IsNull())
    {
        stored.items.resize_uninitialized(count);
        std::copy(data.Get(), data.Get() + count, stored.items.begin());
    }
    transfer.Transfer(stored, name);
    if constexpr (TransferFunction::kIsReading)
    {
        RuntimeBaseAllocator* allocator = AllocatorOf(transfer);
        T* memory = nullptr;
        if (!stored.items.empty() && allocator != nullptr)
            memory = static_cast<T*>(allocator->Allocate(stored.items.size() * sizeof(T), alignof(T)));
        if (memory == nullptr)
        {
            data.Set(nullptr);
            count = 0;
            return;
        }
        std::copy(stored.items.begin(), stored.items.end(), memory);
        data.Set(memory);
        count = uint32_t(stored.items.size());
    }
}

// Reads and writes always hold a record (a null one becomes a new one from the transfer's
// allocator); the type tree walks the shape of one.
template<class T, class TransferFunction>
void TransferOffsetRecord(TransferFunction& transfer, OffsetPtr<T>& pointer, const char* name)
{
    T shape{};
    OffsetTarget<T> record{ pointer.Get() };
    if (record.target == nullptr)
    {
        if constexpr (TransferFunction::kIsReading || TransferFunction::kIsWriting)
        {
            RuntimeBaseAllocator* allocator = AllocatorOf(transfer);
            void* memory = allocator != nullptr ? allocator->Allocate(sizeof(T), alignof(T)) : nullptr;
            if (memory != nullptr)
            {
                record.target = new (memory) T();
                pointer.Set(record.target);
            }
        }
        if (record.target == nullptr)
            record.target = &shape;
    }
    transfer.Transfer(record, name);
}
// A table (count slots, each an OffsetPtr to one record) stored as a "vector" of "OffsetPtr"
// holding each record as "data". A read builds new slots and records from the transfer's
// allocator; slots it could not fill stay null.
template<class T, class TransferFunction>
void TransferBlobTable(TransferFunction& transfer, OffsetPtr<OffsetPtr<T>>& table, uint32_t& count, const char* name)
{
    BlobVector<TableSlot<T>> stored;
    if (!table.IsNull())
    {
        stored.items.resize_initialized(count);
        for (uint32_t i = 0; i < count; ++i)
            stored.items[i].target = table[i].Get();
    }
    transfer.Transfer(stored, name);
    if constexpr (TransferFunction::kIsReading)
    {
        RuntimeBaseAllocator* allocator = AllocatorOf(transfer);
        OffsetPtr<T>* slots = nullptr;
        if (!stored.items.empty() && allocator != nullptr)
            slots = static_cast<OffsetPtr<T>*>(allocator->Allocate(stored.items.size() * sizeof(OffsetPtr<T>), alignof(OffsetPtr<T>)));
        if (slots == nullptr)
        {
            table.Set(nullptr);
            count = 0;
            return;
        }
        for (size_t i = 0; i < stored.items.size(); ++i)
            new (&slots[i]) OffsetPtr<T>();
        for (size_t i = 0; i < stored.items.size(); ++i)
            slots[i].Set(stored.items[i].target);
        table.Set(slots);
        count = uint32_t(stored.items.size());
    }
}
} // namespace orvane::blob
