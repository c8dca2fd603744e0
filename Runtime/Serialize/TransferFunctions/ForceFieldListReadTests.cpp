/*
 * Checks that two readers fill a list of references alike: the checked one, which finds fields
 * through the stored tree, and the stream one, which takes the bytes in order. A holder is stored
 * as a list and a trailing field, then read into a holder whose list already has entries, so a
 * resize and a refusal can be told apart. The trailing field starts at 77 and is stored as 99:
 * reading 99 shows that the reader found its place after the list. Damage is made by overwriting
 * the leading count.
 */
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>
#include <vector>

namespace
{
    // A list field as a module holds it, with a field after it.
    struct ListHolder
    {
        dynamic_array<PPtr<Object>> list;
        int32_t after = 77;

        static const char* GetTypeString() { return "ListHolder"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The checked reader has to open the field before the list call and close it after,
            // and skips the call when the tree has no such field. The stream reader has no fields
            // to open. Other transfers, such as the one that stores the holder, take the plain
            // route by name.
            if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
            {
                if (transfer.OpenField("influenceList", "vector", nullptr, true) != 0)
                {
                    transfer.TransferForceFieldList(list);
                    transfer.CloseField();
                }
            }
            else if constexpr (std::is_same_v<TransferFunction, BinaryStreamRead>)
                transfer.TransferForceFieldList(list);
            else
                transfer.Transfer(list, "influenceList");
            transfer.Align();
            transfer.Transfer(after, "after");
        }
    };

    // The same bytes under a tree whose elements are of another reference type and not one
    // fixed-size block (the alignment inside them), so the checked read goes element by element.
    struct LooseReference
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        static const char* GetTypeString() { return "PPtr<Other>"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(fileID, "m_FileID");
            transfer.Transfer(pathID, "m_PathID");
            // Fields of 4 and 8 bytes already end on a multiple of 4, so this adds no padding: it
            // changes how the tree describes the element, not its stored size.
            transfer.Align();
        }
    };
    struct LooseHolder
    {
        dynamic_array<LooseReference> list;
        int32_t after = 77;
        static const char* GetTypeString() { return "ListHolder"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(list, "influenceList");
            transfer.Align();
            transfer.Transfer(after, "after");
        }
    };

    // An older layout without the array.
    struct NoArrayHolder
    {
        // Has the list's name but no array below it; the value 3 must not be taken for a count.
        int32_t influenceList = 3;
        int32_t after = 77;
        static const char* GetTypeString() { return "ListHolder"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(influenceList, "influenceList");
            transfer.Transfer(after, "after");
        }
    };

    Stored StoreIDs(std::vector<int32_t> ids)
    {
        ListHolder holder;
        for (int32_t id : ids)
            holder.list.push_back(PPtr<Object>(id));
        holder.after = 99;
        return Store(holder);
    }

    std::vector<int32_t> IDs(const ListHolder& holder)
    {
        std::vector<int32_t> ids;
        for (const PPtr<Object>& p : holder.list)
            ids.push_back(p.GetInstanceID());
        return ids;
    }

    void Fill(ListHolder& holder, std::vector<int32_t> ids)
    {
        holder.list.clear();
        for (int32_t id : ids)
            holder.list.push_back(PPtr<Object>(id));
    }

    // Both readers over the same stored bytes; true when the reader failed.
    bool ReadChecked(Stored& stored, ListHolder& holder)
    {
        MemoryCacheReader source(stored.bytes);
        SafeBinaryRead reader;
        // Start hands back the reader's cache, which needs its source and range before the root is
        // opened; the holder's fields are then looked up inside that root.
        reader.Start(stored.tree.Root(), 0, stored.bytes.size(), 0, kMemDefault).InitRead(source, 0, stored.bytes.size());
        reader.OpenField("Base", ListHolder::GetTypeString(), nullptr, true);
        holder.Transfer(reader);
        reader.CloseField();
        const bool failed = reader.GetCachedReader().HasFailed();
        reader.End();
        return failed;
    }

    bool ReadStream(Stored& stored, ListHolder& holder)
    {
        MemoryCacheReader source(stored.bytes);
        BinaryStreamRead reader(0, kMemDefault);
        reader.InitRead(source, 0, stored.bytes.size());
        holder.Transfer(reader);
        const bool failed = reader.GetCachedReader().HasFailed();
        reader.GetCachedReader().End();
        return failed;
    }

    using ReadFunction = bool (*)(Stored&, ListHolder&);
    struct Reader
    {
        const char* name;
        ReadFunction read;
    };
    const Reader kReaders[] = {{"checked", &ReadChecked}, {"stream", &ReadStream}};

    // Leaves the elements and the total length as they are, so the count can disagree with the
    // bytes behind it.
    void SetStoredCount(Stored& stored, int32_t count)
    {
        // The list is the first field: its count leads the bytes.
        std::memcpy(stored.bytes.data(), &count, 4);
    }
} // namespace

TEST(ForceFieldListReadTests, ResizesToTheStoredCountInBothReaders)
{
    for (const Reader& reader : kReaders)
    {
        SCOPED_TRACE(reader.name);
        {
            Stored empty = StoreIDs({});
            ListHolder holder;
            Fill(holder, {5, 6, 7});
            EXPECT_FALSE(reader.read(empty, holder));
            EXPECT_TRUE(holder.list.empty());
            EXPECT_EQ(99, holder.after);
        }
        {
            Stored shorter = StoreIDs({41});
            ListHolder holder;
            Fill(holder, {5, 6, 7, 8});
            const size_t capacity = holder.list.capacity();
            EXPECT_FALSE(reader.read(shorter, holder));
            EXPECT_EQ(std::vector<int32_t>({41}), IDs(holder));
            EXPECT_EQ(capacity, holder.list.capacity()) << "shrinking keeps the storage";
        }
        {
            // The 0 in the middle is a null reference: it must keep its place, or the IDs after it
            // would shift.
            Stored longer = StoreIDs({41, 0, 43, 44, 45});
            ListHolder holder;
            Fill(holder, {5});
            EXPECT_FALSE(reader.read(longer, holder));
            EXPECT_EQ(std::vector<int32_t>({41, 0, 43, 44, 45}), IDs(holder));
            EXPECT_EQ(5u, holder.list.capacity()) << "grown to exactly the stored length";
            EXPECT_EQ(99, holder.after);
        }
    }
}

TEST(ForceFieldListReadTests, ElementsOfOneFixedSizeReadAsElementByElement)
{
    Stored plain = StoreIDs({11, -12, 13});
    LooseHolder loose;
    for (int32_t id : {11, -12, 13})
        loose.list.push_back(LooseReference{id, int64_t(id) * 1000});
    loose.after = 99;
    Stored byElement = Store(loose);
    ASSERT_EQ(plain.bytes.size(), byElement.bytes.size());
    // Both forms take 4 + 3 * 12 + 4 = 44 bytes, but the loose path IDs are 11000, -12000 and
    // 13000, so just the counts are compared. With transfer flag 0x1 clear the instance ID comes
    // from the file ID, and the path IDs must not show in the result.
    EXPECT_EQ(0, std::memcmp(plain.bytes.data(), byElement.bytes.data(), 4)) << "the same count";

    ListHolder a, b;
    EXPECT_FALSE(ReadChecked(plain, a));
    EXPECT_FALSE(ReadChecked(byElement, b));
    EXPECT_EQ(std::vector<int32_t>({11, -12, 13}), IDs(a));
    EXPECT_EQ(IDs(a), IDs(b));
    EXPECT_EQ(99, b.after);
}

// The name is found and the field opens, but there is no array inside it. That is an older layout,
// not damage: no failure is set, the list stays 5 and 6, and the next field is still found by
// name.
TEST(ForceFieldListReadTests, AStoredFieldWithoutAnArrayLeavesTheList)
{
    NoArrayHolder old;
    old.after = 99;
    Stored stored = Store(old);
    ListHolder holder;
    Fill(holder, {5, 6});
    EXPECT_FALSE(ReadChecked(stored, holder));
    EXPECT_EQ(std::vector<int32_t>({5, 6}), IDs(holder));
    EXPECT_EQ(99, holder.after);
}

// The bytes have room for 28 / 12 = 2 references; a count of 3 would need 36 bytes and is refused
// just like INT32_MAX. The negative counts check that they are not mistaken for an empty list,
// which would clear the old entries without a failure.
TEST(ForceFieldListReadTests, CountsTheBytesCannotHoldAreRefusedAndLeaveTheList)
{
    // Two references and the field after them: 28 bytes after the count.
    const int32_t counts[] = {-1, INT32_MIN, INT32_MAX, 3};
    for (const Reader& reader : kReaders)
        for (int32_t count : counts)
        {
            SCOPED_TRACE(testing::Message() << reader.name << " count " << count);
            Stored stored = StoreIDs({41, 42});
            SetStoredCount(stored, count);
            ListHolder holder;
            Fill(holder, {5, 6, 7});
            const size_t capacity = holder.list.capacity();
            TestLogCapture log;
            EXPECT_TRUE(reader.read(stored, holder));
            EXPECT_EQ(std::vector<int32_t>({5, 6, 7}), IDs(holder));
            EXPECT_EQ(capacity, holder.list.capacity()) << "nothing allocated";
            EXPECT_FALSE(log.Errors().empty()) << "the damage is reported";
        }
}
