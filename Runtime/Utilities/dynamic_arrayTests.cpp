/*
 * Pins down how a growable array behaves from the outside: its capacity steps, which memory label
 * and storage an array ends up with after copy, assign, swap and move, how it treats borrowed
 * storage, and how it refuses impossible counts. Tracked is the element type for the lifetime
 * test; it reports a bytewise move through its own address and a missed construction or
 * destruction through a shared live count. ValuesOf turns such an array into a plain vector for
 * comparison and checks the elements on the way.
 */
#include "Runtime/Utilities/dynamic_array.h"

#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // Not bitwise relocatable: it knows its own address, and counts live instances, so any
    // bytewise move or missed construction/destruction shows.
    struct Tracked
    {
        // Shared by the whole process, so the test that uses it sets it to 0 first; the
        // constructors raise it and the destructor lowers it.
        static int s_Live;
        int value;
        // Set to this on construction. If the bytes are copied to another address, the copy still
        // holds the old address and Check fails.
        Tracked* self;

        Tracked(int v = 0) : value(v), self(this) { ++s_Live; }
        Tracked(const Tracked& o) : value(o.value), self(this) { o.Check(); ++s_Live; }
        Tracked(Tracked&& o) noexcept : value(o.value), self(this) { o.Check(); ++s_Live; }
        // Both sides must already be constructed, so assigning into raw memory trips Check.
        // Neither self nor s_Live changes, because no object begins or ends here.
        Tracked& operator=(const Tracked& o) { Check(); o.Check(); value = o.value; return *this; }
        ~Tracked() { Check(); self = nullptr; --s_Live; }
        // Uses EXPECT, not ASSERT, because it is called from constructors and the destructor,
        // where a fatal assertion's return statement would not compile or would skip the rest.
        void Check() const { EXPECT_EQ(self, this) << "element moved bytewise or used after destruction"; }
    };
    int Tracked::s_Live = 0;

    std::vector<int> ValuesOf(const dynamic_array<Tracked>& a)
    {
        std::vector<int> out;
        for (const Tracked& t : a)
        {
            t.Check();
            out.push_back(t.value);
        }
        return out;
    }
}

TEST(DynamicArrayTests, PushBackGrowth)
{
    dynamic_array<int> a;
    std::vector<size_t> capacities;
    for (int i = 0; i < 9; ++i)
    {
        a.push_back(i);
        capacities.push_back(a.capacity());
    }
    // Capacity goes from 0 to 1 and then doubles when full: the fifth push finds 4 of 4 used and
    // moves to 8, the ninth finds 8 of 8 and moves to 16.
    EXPECT_EQ(capacities, (std::vector<size_t>{ 1, 2, 4, 4, 8, 8, 8, 8, 16 }));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(a[i], i);
}

TEST(DynamicArrayTests, ReserveRule)
{
    struct Case { size_t request; bool exact; size_t expected; };
    const Case cases[] = {
        { 3, false, 4 },    // fits: nothing happens
        { 5, false, 8 },    // below twice the capacity: doubles
        { 8, false, 8 },
        { 9, false, 9 },    // at least twice: takes the request
        { 5, true, 5 },
        { 100, true, 100 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "reserve(" << c.request << ", " << c.exact << ")");
        dynamic_array<int> a;
        // The exact reserve pins the starting capacity to 4, which the expected values in the
        // table are worked out from: 5 is below 2 * 4 and gives 8, while 9 is above it and is
        // taken as it is. The one element shows that the contents survive a reallocation.
        a.reserve(4, true);
        a.push_back(7);
        a.reserve(c.request, c.exact);
        EXPECT_EQ(a.capacity(), c.expected);
        EXPECT_EQ(a.size(), 1u);
        EXPECT_EQ(a[0], 7);
        EXPECT_TRUE(a.owns_data());
    }
}

TEST(DynamicArrayTests, Labels)
{
    dynamic_array<int> plain;
    EXPECT_EQ(plain.get_memory_label().identifier, 75);

    dynamic_array<int> temp(kMemTempAlloc);
    temp.push_back(1);
    temp.push_back(2);
    temp.push_back(3);

    struct Row { const char* name; MemLabelId label; size_t capacity; };
    // Three pushes took temp to capacity 4 (1, 2, 4), so the 3 expected for copy and assigned
    // shows that they allocate for the size and do not inherit the capacity.
    dynamic_array<int> copy(temp);
    dynamic_array<int> assigned(kMemDefault);
    assigned.assign(temp);
    dynamic_array<int> a(kMemDefault), b(kMemManager);
    b.push_back(9);
    // Before the swap a is empty with kMemDefault and b holds one element with kMemManager;
    // afterwards the label, the storage and the capacity have all changed sides.
    a.swap(b);
    dynamic_array<int> movedFrom(kMemManager);
    movedFrom.push_back(1);
    dynamic_array<int> moved(kMemDefault);
    moved = std::move(movedFrom);

    // The rows are matched by index with expectedLabels and expectedCapacities below, so a new row
    // needs an entry at the same place in both.
    const Row rows[] = {
        { "copy construction takes the source's label, exact capacity", copy.get_memory_label(), copy.capacity() },
        { "assign keeps the label, exact capacity", assigned.get_memory_label(), assigned.capacity() },
        { "swap exchanges labels (a)", a.get_memory_label(), a.capacity() },
        { "swap exchanges labels (b)", b.get_memory_label(), b.capacity() },
        { "move takes the label with the storage", moved.get_memory_label(), moved.capacity() },
    };
    const int expectedLabels[] = { kMemTempAlloc.identifier, kMemDefault.identifier, kMemManager.identifier, kMemDefault.identifier, kMemManager.identifier };
    const size_t expectedCapacities[] = { 3, 3, 1, 0, 1 };
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i)
    {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(rows[i].label.identifier, expectedLabels[i]);
        EXPECT_EQ(rows[i].capacity, expectedCapacities[i]);
    }
    EXPECT_EQ(a[0], 9);
    EXPECT_EQ(moved[0], 1);
    EXPECT_TRUE(movedFrom.empty());
}

TEST(DynamicArrayTests, ForeignStorageIsAdoptedOnGrowth)
{
    int foreign[4] = { 1, 2, 3, 4 };
    dynamic_array<int> a;
    // The array only borrows these four ints. Its capacity is the length of the range, so it
    // counts as full and the next push has to allocate.
    a.assign_external(foreign, foreign + 4);
    EXPECT_FALSE(a.owns_data());
    EXPECT_EQ(a.capacity(), 4u);
    EXPECT_EQ(a.data(), foreign);

    a.push_back(5);
    EXPECT_TRUE(a.owns_data());
    EXPECT_NE(a.data(), foreign);
    EXPECT_EQ(a.capacity(), 8u);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{ 1, 2, 3, 4, 5 }));
    // Writing through the array after growth must leave the stack array alone, which proves the
    // elements were copied out.
    a[0] = 100;
    EXPECT_EQ(foreign[0], 1);
    // Destruction frees only the owned block (freeing the stack array would be caught).
}

TEST(DynamicArrayTests, ForeignStorageIsNeverFreed)
{
    int foreign[3] = { 1, 2, 3 };
    {
        dynamic_array<int> a;
        a.assign_external(foreign, foreign + 3);
        // Drops the borrowed pointer without freeing it. An array with no storage reports that it
        // owns its data, so the flag has to be reset here as well.
        a.clear_dealloc();
        EXPECT_EQ(a.data(), nullptr);
        EXPECT_TRUE(a.owns_data());
    }
    {
        dynamic_array<int> a;
        a.assign_external(foreign, foreign + 3);
        a.set_capacity(3);   // exact, but still has to take ownership
        EXPECT_TRUE(a.owns_data());
        EXPECT_EQ(a[2], 3);
    }
}

TEST(DynamicArrayTests, ResizeVariants)
{
    dynamic_array<int> a;
    // From capacity 0 the request of 3 is at least twice the old capacity and is taken as it is.
    // That is the 3 which the next resize doubles to 6, since 5 is below 6.
    a.resize_zeroed(3);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{ 0, 0, 0 }));
    a.resize_initialized(5, 7);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{ 0, 0, 0, 7, 7 }));
    EXPECT_EQ(a.capacity(), 6u);    // not exact: doubled from 3
    a.resize_uninitialized(2);
    EXPECT_EQ(a.size(), 2u);
    EXPECT_EQ(a.capacity(), 6u);
    a.resize_uninitialized(20, true);
    EXPECT_EQ(a.capacity(), 20u);

    // A capacity below the size cuts elements off: two elements become one. Zero, further down,
    // also gives the block back and leaves a null data pointer.
    a.set_capacity(1);
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(a.capacity(), 1u);
    a.set_capacity(0);
    EXPECT_EQ(a.data(), nullptr);
}

TEST(DynamicArrayTests, InsertAndErase)
{
    dynamic_array<int> a;
    const int first[] = { 1, 2, 3 };
    a.insert(a.begin(), first, first + 3);
    const int middle[] = { 8, 9 };
    int* at = a.insert(a.begin() + 1, middle, middle + 2);
    // The result is compared with a begin() fetched after the insert, because the insert may have
    // moved the storage and made older iterators stale.
    EXPECT_EQ(at, a.begin() + 1);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{ 1, 8, 9, 2, 3 }));

    // Inserting a piece of the array into itself, with a reallocation on the way.
    a.insert(a.begin(), a.begin() + 3, a.end());
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{ 2, 3, 1, 8, 9, 2, 3 }));

    // The range is half open: from { 2, 3, 1, 8, 9, 2, 3 } it removes indices 1 to 3, the values
    // 3, 1 and 8.
    a.erase(a.begin() + 1, a.begin() + 4);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{ 2, 9, 2, 3 }));
    a.erase(a.begin());
    a.pop_back();
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{ 9, 2 }));
}

TEST(DynamicArrayTests, PushBackOfOwnElementDuringGrowth)
{
    dynamic_array<std::string> a;
    a.push_back(std::string(40, 'x'));
    // The argument refers into the array's own block. The pushes at sizes 1, 2 and 4 reallocate,
    // so the new element must be built before the old block goes; forty characters are too long
    // for the usual in-object string buffer, so a stale read would touch freed heap memory.
    for (int i = 0; i < 6; ++i)
        a.push_back(a[0]);
    for (const std::string& s : a)
        EXPECT_EQ(s, std::string(40, 'x'));
}

TEST(DynamicArrayTests, NonRelocatableElementsAreConstructedAndDestroyed)
{
    Tracked::s_Live = 0;
    {
        dynamic_array<Tracked> a;
        for (int i = 0; i < 10; ++i)
            a.emplace_back(i);
        EXPECT_EQ(Tracked::s_Live, 10);

        // These two stay alive until the scope ends and account for the 2 in the live counts
        // below.
        const Tracked extra[] = { Tracked(100), Tracked(101) };
        a.insert(a.begin() + 2, extra, extra + 2);
        // After the first insert the array is { 0, 1, 100, 101, 2, 3, 4, ... }, so indices 5 and 6
        // are the values 3 and 4, which are copied to the front from inside the array itself.
        a.insert(a.begin(), a.begin() + 5, a.begin() + 7);
        EXPECT_EQ(ValuesOf(a), (std::vector<int>{ 3, 4, 0, 1, 100, 101, 2, 3, 4, 5, 6, 7, 8, 9 }));

        a.erase(a.begin() + 1, a.begin() + 5);
        EXPECT_EQ(ValuesOf(a), (std::vector<int>{ 3, 101, 2, 3, 4, 5, 6, 7, 8, 9 }));

        dynamic_array<Tracked> copy(a);
        // Growing from 10 to 12 adds two copies of 42 and shrinking to 11 destroys one, so the
        // last element is still 42. The temporary argument is gone by the time the live count is
        // taken.
        copy.resize_initialized(12, Tracked(42));
        copy.resize_initialized(11);
        copy.set_capacity(11);
        EXPECT_EQ(copy.back().value, 42);
        EXPECT_EQ(Tracked::s_Live, 2 + 10 + 11);

        a.assign(copy);
        EXPECT_EQ(ValuesOf(a), ValuesOf(copy));
        a.clear();
        // clear destroys the elements of a at once, not when the array dies: only extra and the 11
        // in copy remain.
        EXPECT_EQ(Tracked::s_Live, 2 + 11);
    }
    EXPECT_EQ(Tracked::s_Live, 0);
}

TEST(DynamicArrayTests, MoveOnlyElements)
{
    // unique_ptr cannot be copied, so this test compiles only if growth, erase and array move get
    // by with moving the elements.
    dynamic_array<std::unique_ptr<int> > a;
    for (int i = 0; i < 5; ++i)
        a.push_back(std::make_unique<int>(i));
    a.erase(a.begin() + 1);
    a.emplace_back(new int(9));
    dynamic_array<std::unique_ptr<int> > moved(std::move(a));
    std::vector<int> values;
    for (const std::unique_ptr<int>& p : moved)
        values.push_back(*p);
    EXPECT_EQ(values, (std::vector<int>{ 0, 2, 3, 4, 9 }));
}

TEST(DynamicArrayTests, CountWhoseByteSizeOverflowsIsRefusedAndTheArrayKept)
{
    // 2^61 + 1 elements of 8 bytes wrap to 8 bytes; 2^63 one-byte elements overflow the
    // capacity word.
    const size_t wraps = (size_t(1) << 61) + 1;
    struct Case { const char* name; std::function<void(dynamic_array<uint64_t>&)> request; };
    const Case cases[] =
    {
        { "reserve", [&](dynamic_array<uint64_t>& a) { EXPECT_FALSE(a.reserve(wraps)); } },
        { "reserve exact", [&](dynamic_array<uint64_t>& a) { EXPECT_FALSE(a.reserve(wraps, true)); } },
        { "reserve SIZE_MAX", [&](dynamic_array<uint64_t>& a) { EXPECT_FALSE(a.reserve(SIZE_MAX)); } },
        { "resize_uninitialized", [&](dynamic_array<uint64_t>& a) { a.resize_uninitialized(wraps); } },
        { "resize_zeroed", [&](dynamic_array<uint64_t>& a) { a.resize_zeroed(wraps, true); } },
        { "resize_initialized", [&](dynamic_array<uint64_t>& a) { a.resize_initialized(wraps, 7); } },
        { "set_capacity", [&](dynamic_array<uint64_t>& a) { a.set_capacity(wraps); } },
    };
    // The second pass starts with 10, 11 and 12 in the array, so a refusal that drops or
    // overwrites elements shows up in the loop at the end.
    for (bool withElements : { false, true })
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << c.name << (withElements ? " on an array with elements" : " on an empty array"));
            dynamic_array<uint64_t> a(kMemDefault);
            if (withElements)
            {
                for (uint64_t i = 0; i < 3; ++i)
                    a.push_back(i + 10);
            }
            const size_t size = a.size(), capacity = a.capacity();
            // A fresh capture for each case, made after the array is filled, so the count of 1
            // covers just the refused request.
            TestLogCapture capture;
            c.request(a);
            ASSERT_EQ(1u, capture.Count());
            // Only the 29 characters of the fixed opening sentence are compared; whatever follows
            // in the message is left open.
            EXPECT_EQ("Overflow in memory allocator.", capture.Messages()[0].substr(0, 29));
            EXPECT_EQ(size, a.size());
            EXPECT_EQ(capacity, a.capacity());
            for (size_t i = 0; i < a.size(); ++i)
                EXPECT_EQ(i + 10, a[i]);
        }
    }

    TestLogCapture capture;
    // A constructor has no result to return, so the refusal shows as an empty array and a logged
    // message. The final count of 2 is this message plus the one from the char array.
    dynamic_array<uint64_t> constructed(wraps, kMemDefault);
    EXPECT_EQ(0u, constructed.size());
    EXPECT_EQ(0u, constructed.capacity());
    dynamic_array<char> bytes(kMemDefault);
    EXPECT_FALSE(bytes.reserve(size_t(1) << 63));
    EXPECT_EQ(0u, bytes.capacity());
    EXPECT_EQ(2u, capture.Count());
}
