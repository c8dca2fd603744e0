/*
 * Checks the stored form of a streamed resource: its type tree and raw bytes, the values both
 * readers give back, the conversion of an older layout, and equality. Make fills a resource, Store
 * turns it into a tree with bytes, and StreamReadValue or CheckedReadValue fills a second object
 * from them. ShortResource answers the same type string with fewer and narrower fields, so its
 * stored data can be read into the full type.
 */
#include "Runtime/Serialize/StreamedResource.h"

#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    StreamedResource Make(const char* source, uint64_t offset, uint64_t size)
    {
        StreamedResource resource;
        resource.m_Source = source;
        resource.m_Offset = offset;
        resource.m_Size = size;
        return resource;
    }

    // A stored form of older data: the offset as a 32-bit number, no size.
    struct ShortResource
    {
        core::string m_Source;
        uint32_t m_Offset = 0;
        static const char* GetTypeString() { return "StreamedResource"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_Source, "m_Source");
            transfer.Transfer(m_Offset, "m_Offset");
        }
    };
}

TEST(StreamedResourceTests, TheTreeAndTheBytesOfTheThreeFields)
{
    StreamedResource resource = Make("abc", 0x1122334455667788ull, 42);
    Stored stored = Store(resource);
    const TypeTreeIterator source = stored.tree.Root().Children();
    EXPECT_STREQ("m_Source", source.Name());
    EXPECT_STREQ("string", source.Type());
    EXPECT_STREQ("Array", source.Children().Name());
    // The Array node's second child describes the element, hence the step past the first.
    EXPECT_STREQ("char", source.Children().Children().Next().Type());
    EXPECT_NE(0u, source.Children().GetNode().m_MetaFlag & 0x4000u) << "aligned after the text";
    const TypeTreeIterator offset = source.Next();
    EXPECT_STREQ("m_Offset", offset.Name());
    EXPECT_STREQ("UInt64", offset.Type());
    EXPECT_EQ(8, offset.GetNode().m_ByteSize);
    const TypeTreeIterator size = offset.Next();
    EXPECT_STREQ("m_Size", size.Name());
    EXPECT_STREQ("UInt64", size.Type());

    // Length 3, "abc", one byte of padding, then the two integers as 8 raw bytes each.
    ASSERT_EQ(size_t(4 + 4 + 8 + 8), stored.bytes.size());
    int32_t length = 0;
    memcpy(&length, stored.bytes.data(), 4);
    EXPECT_EQ(3, length);
    EXPECT_EQ(0, memcmp(stored.bytes.data() + 4, "abc", 3));
    EXPECT_EQ(0, stored.bytes[7]);
    uint64_t storedOffset = 0, storedSize = 0;
    memcpy(&storedOffset, stored.bytes.data() + 8, 8);
    memcpy(&storedSize, stored.bytes.data() + 16, 8);
    EXPECT_EQ(resource.m_Offset, storedOffset);
    EXPECT_EQ(42u, storedSize);
}

TEST(StreamedResourceTests, BothReadersGiveTheValuesBack)
{
    // 1 << 40 does not fit in 32 bits: a reader that narrowed the offset would give 0.
    StreamedResource resource = Make("data/level0.resource", 1ull << 40, 123456);
    Stored stored = Store(resource);
    StreamedResource streamed, checked;
    StreamReadValue(stored, streamed);
    CheckedReadValue(stored, checked);
    EXPECT_EQ(resource, streamed);
    EXPECT_EQ(resource, checked);
}

TEST(StreamedResourceTests, TheCheckedReadConvertsAndKeepsWhatIsMissing)
{
    ShortResource old;
    old.m_Source = "old.resource";
    old.m_Offset = 77;
    Stored stored = Store(old);
    // Starts with values unlike the stored ones: the path and the offset have to be overwritten,
    // while the 9 has to stay because the stored tree has no m_Size.
    StreamedResource read = Make("", 0, 9);
    CheckedReadValue(stored, read);
    EXPECT_EQ("old.resource", read.m_Source);
    EXPECT_EQ(77u, read.m_Offset) << "converted from unsigned int";
    EXPECT_EQ(9u, read.m_Size) << "a missing field keeps its value";
}

TEST(StreamedResourceTests, EqualOnlyWhenAllThreeFieldsAre)
{
    const StreamedResource base = Make("a", 1, 2);
    // The three middle cases change one field each, so a comparison that left out a field would
    // answer true for one of them; the last differs in all three.
    struct Case
    {
        StreamedResource other;
        bool equal;
    } const cases[] = {
        { Make("a", 1, 2), true },
        { Make("b", 1, 2), false },
        { Make("a", 3, 2), false },
        { Make("a", 1, 3), false },
        { Make("", 0, 0), false },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.equal, base == c.other) << c.other.m_Source.c_str() << " " << c.other.m_Offset << " " << c.other.m_Size;
        EXPECT_EQ(!c.equal, base != c.other);
    }
}
