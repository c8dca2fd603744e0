// The byte stores of memory files, the memory file and the adapter that opens an IFile through
// a FileAccessor.
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MultiBlocksMemoryFileData.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/SingleBlockMemoryFileData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // The buffer starts as question marks, so bytes that ReadAt claims but does not fill would
    // show up in the comparison.
    std::string ReadAll(MemoryFileData& data)
    {
        std::string bytes(size_t(data.GetSize()), '?');
        EXPECT_EQ(bytes.size(), data.ReadAt(0, bytes.size(), bytes.data()));
        return bytes;
    }
}

// Follows one sparse store through a write far past its start, a shrink, a regrowth and a lock.
TEST(MemoryFileTests, MultiBlockDataAllocatesOnlyWrittenBlocksAndReadsGapsAsZeros)
{
    MultiBlocksMemoryFileData* data = TRELM_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile);
    const uint64_t third = 2 * MultiBlocksMemoryFileData::kDefaultBlockSize;
    // The write starts 10 bytes into the third block. The size becomes third + 15, although the
    // first two blocks never get memory.
    EXPECT_EQ(5u, data->WriteAt(third + 10, 5, "hello"));
    EXPECT_EQ(third + 15, data->GetSize());
    EXPECT_FALSE(data->IsBlockAllocated(0));
    EXPECT_FALSE(data->IsBlockAllocated(1));
    EXPECT_TRUE(data->IsBlockAllocated(2));
    std::vector<char> bytes(size_t(third + 15), 'x');
    // Asks for 100 bytes more than there are and gets only what lies before the end. The buffer
    // was filled with "x", so the zeros of the gap must have been written by ReadAt.
    EXPECT_EQ(bytes.size(), data->ReadAt(0, bytes.size() + 100, bytes.data()));
    EXPECT_EQ(std::vector<char>(size_t(third + 10), 0), std::vector<char>(bytes.begin(), bytes.begin() + third + 10));
    EXPECT_EQ("hello", std::string(bytes.end() - 5, bytes.end()));
    EXPECT_EQ(0u, data->ReadAt(third + 16, 4, bytes.data()));

    // Shrinking forgets the bytes past the end: growing again reads zeros there.
    data->SetSize(third + 11);
    // Only "h" at third + 10 survives the shrink to third + 11. The four bytes regained here must
    // not show the old "ello".
    data->SetSize(third + 15);
    char tail[5];
    EXPECT_EQ(5u, data->ReadAt(third + 10, 5, tail));
    // The explicit length is needed, since a plain literal would end at its first zero.
    EXPECT_EQ(std::string("h\0\0\0\0", 5), std::string(tail, 5));
    data->SetSize(10);
    EXPECT_FALSE(data->IsBlockAllocated(2));

    // Above one block LockData hands out a whole copy.
    data->SetSize(0);
    std::string text(20000, 'a');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = char('a' + i % 26);
    data->WriteAt(0, text.size(), text.data());
    void* locked = nullptr;
    ASSERT_TRUE(data->LockData(locked));
    EXPECT_EQ(text, std::string(static_cast<const char*>(locked), text.size()));
    // The locked pointer has to go back to the same object, which frees the copy and releases its
    // mutex.
    data->UnlockData(locked);
    SharedObject::Release(data);
}

TEST(MemoryFileTests, ClonesAreIndependentCopies)
{
    // With blocks of 4 bytes, the ten digits spread over three blocks, so Clone has to copy a
    // partly filled last block too. The second form lets its single block grow from 4 bytes.
    MemoryFileData* forms[2] = {
        TRELM_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, 4),
        TRELM_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, nullptr, 4, false)
    };
    for (MemoryFileData* data : forms)
    {
        data->WriteAt(0, 10, "0123456789");
        MemoryFileData* copy = data->Clone();
        ASSERT_NE(nullptr, copy);
        // The clone arrives with one reference, which belongs to the caller and is released below.
        EXPECT_EQ(1, copy->GetRefCount());
        // Written in the middle of a block, so two stores sharing that block would both change.
        copy->WriteAt(2, 2, "ab");
        EXPECT_EQ("0123456789", ReadAll(*data));
        EXPECT_EQ("01ab456789", ReadAll(*copy));
        SharedObject::Release(copy);
        SharedObject::Release(data);
    }
}

TEST(MemoryFileTests, WrappedMemoryIsNeverWrittenPastItsCapacity)
{
    char buffer[8] = { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h' };
    char guard[4] = { 'G', 'G', 'G', 'G' };
    // The data works directly on the caller's buffer. The last argument is false, so the buffer is
    // not freed with the data and may live on the stack.
    SingleBlockMemoryFileData* data = TRELM_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, buffer, 8, false);
    EXPECT_EQ("abcdefgh", ReadAll(*data));
    // Only 8 - 5 = 3 bytes fit, so "XYZ" is stored and the count says so. At offset 8 nothing fits
    // and the count is 0.
    EXPECT_EQ(3u, data->WriteAt(5, 10, "XYZWVU"));
    EXPECT_EQ(0u, data->WriteAt(8, 1, "!"));
    EXPECT_EQ("abcdeXYZ", std::string(buffer, 8));
    data->SetSize(4);
    EXPECT_EQ(4u, data->GetSize());
    // Wrapped memory cannot grow, so the size stops at the capacity of 8 instead of reaching 100.
    data->SetSize(100);
    EXPECT_EQ(8u, data->GetSize());
    EXPECT_EQ("GGGG", std::string(guard, 4));
    SharedObject::Release(data);

    // Owned wrapped memory is freed with the data.
    void* owned = TRELM_MALLOC(kMemFile, 16);
    memset(owned, 'o', 16);
    // Ownership passes here, so the block must come from the allocator under the same label and
    // must not be freed by the test.
    data = TRELM_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, owned, 16, true);
    EXPECT_EQ(std::string(16, 'o'), ReadAll(*data));
    SharedObject::Release(data);
}

TEST(MemoryFileTests, ModesSeekingAndReadingAtTheEnd)
{
    MemoryFile writer(kMemFile, nullptr, kFileOpenWrite);
    ASSERT_TRUE(writer.Open());
    uint64_t count = 0;
    EXPECT_TRUE(writer.Write(6, "abcdef", &count));
    EXPECT_EQ(6u, count);
    char bytes[8];
    EXPECT_FALSE(writer.Read(1, bytes, &count)) << "write mode does not read";

    // A second file over the same bytes. It takes its own reference, which is why closing the
    // writer further down does not take the bytes away from it.
    MemoryFile reader(kMemFile, writer.Data(), kFileOpenRead);
    EXPECT_EQ(2, writer.Data()->GetRefCount()) << "each file holds one reference";
    EXPECT_FALSE(reader.Write(1, "x", &count));
    EXPECT_FALSE(reader.SetLength(0));
    EXPECT_TRUE(reader.Seek(6, kFileSeekBegin)) << "exactly the size";
    EXPECT_FALSE(reader.Seek(7, kFileSeekBegin));
    EXPECT_FALSE(reader.Seek(-1, kFileSeekBegin));
    // From the end, the offset counts backwards: 6 - 2 = 4. The read that follows asks for 8 bytes
    // and gets the last two.
    EXPECT_TRUE(reader.Seek(2, kFileSeekEnd));
    EXPECT_EQ(4u, reader.GetPosition());
    EXPECT_TRUE(reader.Read(8, bytes, &count));
    EXPECT_EQ(2u, count);
    EXPECT_EQ("ef", std::string(bytes, 2));
    EXPECT_TRUE(reader.ReadAt(6, 4, bytes, &count)) << "at the end: nothing, but no error";
    EXPECT_EQ(0u, count);
    // One past the size is an error, while exactly the size is a valid position with nothing left
    // to read.
    EXPECT_FALSE(reader.ReadAt(7, 4, bytes, &count));
    EXPECT_FALSE(reader.Seek(0, FileSeekOrigin(7)));

    EXPECT_TRUE(writer.Close());
    // A closed file cannot be opened again. It has let go of its data, so writes fail and its size
    // reads as 0.
    EXPECT_FALSE(writer.Open());
    EXPECT_FALSE(writer.Write(1, "x", &count));
    EXPECT_EQ(0u, writer.GetSize());
    EXPECT_EQ(6u, reader.GetSize()) << "the reader's reference keeps the bytes";
}

TEST(MemoryFileTests, MemoryFileEntryReadsAndWritesTheCallersMemory)
{
    char memory[6] = { '1', '2', '3', '4', '5', '6' };
    // The entry carries the file itself instead of a path and a handler. The memory must stay
    // valid until the file is closed, because it is used in place.
    FileSystemEntry entry = MakeMemoryFileEntry(kMemFile, kFileOpenReadWrite, memory, sizeof(memory), false);
    EXPECT_EQ(nullptr, entry.Handler());
    EXPECT_FALSE(entry.Exists()) << "no handler: path queries answer false";
    FileAccessor file;
    ASSERT_TRUE(file.Open(entry, kFileOpenReadWrite));
    EXPECT_EQ(6u, file.GetSize());
    char bytes[6];
    uint64_t count = 0;
    EXPECT_TRUE(file.ReadAt(1, 3, bytes, &count));
    EXPECT_EQ("234", std::string(bytes, size_t(count)));
    // Offset 4 leaves 6 - 4 = 2 bytes, so "ab" is stored. The call still returns true, and only
    // the count tells that it was cut short.
    EXPECT_TRUE(file.WriteAt(4, 4, "abcd", &count));
    EXPECT_EQ(2u, count) << "cut at the caller's buffer";
    EXPECT_EQ("1234ab", std::string(memory, 6));
    EXPECT_TRUE(file.Close());
}

// The adapter used to destroy itself in Close while the caller's entry (and the accessor's
// copy) still named it, so the next use of either read freed memory. It now lives until the
// last entry lets go; after Close it only fails.
TEST(MemoryFileTests, NoEntryHoldsADanglingAdapterAfterClose)
{
    struct Order
    {
        bool closeFirst;
        bool entryDiesFirst;
    };
    // All four combinations of closing first or not and of which holder dies first.
    const Order orders[] = { { true, true }, { true, false }, { false, true }, { false, false } };
    for (const Order& order : orders)
    {
        FileSystemEntry* entry = new FileSystemEntry(MakeMemoryFileEntry(kMemFile, kFileOpenRead, nullptr, 0, false));
        FileAccessor* file = new FileAccessor();
        ASSERT_TRUE(file->Open(*entry, kFileOpenRead));
        // This copy outlives both deletes below, so the last reference is dropped at the end of
        // the loop body in each case.
        FileSystemEntry copy(*entry);
        if (order.closeFirst)
        {
            EXPECT_TRUE(file->Close());
            EXPECT_TRUE(file->Close()) << "closing twice";
            // Every holder still reaches a live adapter, which refuses everything now.
            EXPECT_EQ(0u, entry->GetSize());
            EXPECT_EQ(0u, copy.GetSize());
            char byte;
            EXPECT_FALSE(file->Read(1, &byte, nullptr));
            // A fresh accessor with a valid entry is refused too, so the closed state sits in the
            // shared adapter and not in the accessor.
            FileAccessor again;
            EXPECT_FALSE(again.Open(copy, kFileOpenRead)) << "one open-close cycle";
        }
        if (order.entryDiesFirst)
        {
            delete entry;
            delete file;
        }
        else
        {
            delete file;
            delete entry;
        }
    }
}
