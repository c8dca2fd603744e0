#pragma once
// Stand-in structures shared by the transfer tests: one field of each value type, an aligned
// field pair, an array element, stored bools, and a record far larger in memory than stored
// with an array of it.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <type_traits>

// One field of each value type, unaligned; the round-trip tests add their own fields after
// these (SetSampleScalars and ExpectSameScalars in TransferTestSupport.h fill and compare them).
struct EveryScalar
{
    bool b = false;
    char c = 0;
    int8_t s8 = 0;
    uint8_t u8 = 0;
    int16_t s16 = 0;
    uint16_t u16 = 0;
    int32_t s32 = 0;
    uint32_t u32 = 0;
    int64_t s64 = 0;
    uint64_t u64 = 0;
    float f = 0;
    double d = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(b, "b");
        transfer.Transfer(c, "c");
        transfer.Transfer(s8, "s8");
        transfer.Transfer(u8, "u8");
        transfer.Transfer(s16, "s16");
        transfer.Transfer(u16, "u16");
        transfer.Transfer(s32, "s32");
        transfer.Transfer(u32, "u32");
        transfer.Transfer(s64, "s64");
        transfer.Transfer(u64, "u64");
        transfer.Transfer(f, "f");
        transfer.Transfer(d, "d");
    }
};

// The scalars, then a text, numbers, an array of Item and a reference: what the round-trip tests
// of the readers write (SetSampleScalars fills the scalars).
template<class Item>
struct EveryValueType : EveryScalar
{
    core::string text;
    dynamic_array<int32_t> numbers;
    dynamic_array<Item> items;
    PPtr<Object> reference;
    static const char* GetTypeString() { return "Everything"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        EveryScalar::Transfer(transfer);
        transfer.Transfer(text, "text");
        transfer.Transfer(numbers, "numbers");
        transfer.Transfer(items, "items");
        transfer.Transfer(reference, "reference");
    }
};

struct BoolAlignInt
{
    bool flag = false;
    int32_t value = 0;
    static const char* GetTypeString() { return "BoolAlignInt"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "m_Flag");
        transfer.Align();
        transfer.Transfer(value, "m_Value");
    }
};

struct Element
{
    float weight = 0;
    core::string label;
    static const char* GetTypeString() { return "Element"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(weight, "m_Weight");
        transfer.Transfer(label, "m_Label");
    }
};

// Stored as: the flag, padding to 4, the flag count (4), one byte per flag.
struct StoredFlags
{
    bool flag = false;
    dynamic_array<bool> flags;
    static const char* GetTypeString() { return "StoredFlags"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "m_Flag");
        transfer.Align();
        transfer.Transfer(flags, "m_Flags");
    }
};

// Stored as four ints (16 bytes), 4 KiB in memory: an array of it that its stored bytes cannot
// hold must be refused before the array is sized.
struct WideRecord
{
    int32_t a = 0, b = 0, c = 0, d = 0;
    uint8_t unstored[4096 - 16] = {};
    static const char* GetTypeString() { return "WideRecord"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "m_A");
        transfer.Transfer(b, "m_B");
        transfer.Transfer(c, "m_C");
        transfer.Transfer(d, "m_D");
    }
};

// Stored as the record count, then the records.
template<class T>
struct RecordArray
{
    dynamic_array<T> records { kMemDefault };
    static const char* GetTypeString() { return "RecordArray"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(records, "m_Records"); }
};

// The record shapes the array round trips run through: for each, visit(std::type_identity<T>,
// its name, a fill of record i that makes records of every size).
template<class Visit>
void ForEachRecordShape(Visit visit)
{
    visit(std::type_identity<BoolAlignInt>(), "aligned pair", [](BoolAlignInt& r, int i) { r.flag = i % 2 != 0; r.value = i * 1000; });
    visit(std::type_identity<Element>(), "number and text", [](Element& r, int i) { r.weight = float(i) / 4; r.label.assign("abcdefgh", size_t(i)); });
    visit(std::type_identity<StoredFlags>(), "flag and flag array", [](StoredFlags& r, int i) { r.flag = true; r.flags.resize_initialized(size_t(i), true); });
    visit(std::type_identity<WideRecord>(), "wide record", [](WideRecord& r, int i) { r.a = i; r.d = -i; });
    visit(std::type_identity<RecordArray<Element>>(), "nested arrays", [](RecordArray<Element>& r, int i) { r.records.resize_initialized(size_t(i)); });
}

// Stored record counts the bytes after them cannot hold at 16 bytes a WideRecord, each of which
// a reader must refuse before it sizes the array.
struct OverclaimedRecordCount
{
    const char* what;
    uint32_t count;
    size_t payload;
};
inline constexpr OverclaimedRecordCount kOverclaimedRecordCounts[] = {
    { "2^28 records in 4 bytes", 1u << 28, 4 },
    { "a record per byte", 16384, 16384 }, // 64 MiB in memory
    { "one byte short", 1024, 1024 * 16 - 1 },
};
