/*
 * Checks the block's layout, the table's buckets and the look-up against each other. Each test
 * first runs the start-up registry, since the table comes from there, and walks over the block
 * step from text to text by strlen + 1. Look-ups are judged by address, not just by content,
 * because callers compare common names as pointers.
 */
#include "Runtime/Containers/CommonStringTable.h"

#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace
{
    class CommonStringTableTests : public ::testing::Test
    {
    protected:
        void SetUp() override { RegisterRuntimeInitializeAndCleanup::RunInitializations(); }
    };
}

TEST_F(CommonStringTableTests, BlockHoldsTheNamesInOrderWithATrailingEmptyText)
{
    const char* block = reinterpret_cast<const char*>(&gCommonStringBlock);
    EXPECT_STREQ("AABB", block);
    EXPECT_EQ(block, CommonString(AABB));
    // "AABB" takes four characters and a NUL, so the second name starts at byte 5.
    EXPECT_STREQ("AnimationClip", block + 5);
    EXPECT_STREQ("PPtr<Component>", CommonString(PPtr_Component));
    EXPECT_STREQ("Generic Mono", CommonString(Generic_Mono));
    EXPECT_STREQ("Type*", CommonString(Type_ptr));
    EXPECT_STREQ("m_PrefabAsset", CommonString(m_PrefabAsset));
    EXPECT_EQ(CommonString(m_PrefabAsset) + sizeof("m_PrefabAsset"), CommonStringTable::GetEmptyText());
    EXPECT_EQ(0, CommonStringTable::GetEmptyText()[0]);

    size_t names = 0;
    // Stops at the empty text, which is not counted as a name; the buckets hold it as well, hence
    // kNameCount + 1 entries there.
    for (const char* p = block; p < CommonStringTable::GetEmptyText(); p += strlen(p) + 1)
        ++names;
    EXPECT_EQ(CommonStringTable::kNameCount, names);
}

TEST_F(CommonStringTableTests, BucketsHoldEveryTextByFnv1aHash)
{
    const CommonStringTable* table = CommonStringTable::Get();
    ASSERT_NE(nullptr, table);
    // The 32-bit FNV-1a vectors of the algorithm authors' published test suite.
    const struct { const char* text; uint32_t hash; } vectors[] =
    {
        { "", 0x811c9dc5u }, { "a", 0xe40c292cu }, { "b", 0xe70c2de5u }, { "f", 0xe30c2799u },
        { "fo", 0x6222e842u }, { "foo", 0xa9f37ed7u }, { "foob", 0x3f5076efu },
        { "fooba", 0x39aaa18au }, { "foobar", 0xbf9cf968u },
    };
    for (const auto& vector : vectors)
        EXPECT_EQ(vector.hash, CommonStringTable::Hash(vector.text, strlen(vector.text))) << '"' << vector.text << '"';

    size_t total = 0;
    for (size_t i = 0; i < CommonStringTable::kBucketCount; ++i)
    {
        const dynamic_array<CommonStringEntry>& bucket = table->GetBucket(i);
        EXPECT_EQ(bucket.size(), bucket.capacity());   // shrunk to fit
        for (const CommonStringEntry& entry : bucket)
        {
            EXPECT_EQ(i, entry.hash % CommonStringTable::kBucketCount);
            EXPECT_EQ(CommonStringTable::Hash(entry.text, strlen(entry.text)), entry.hash);
        }
        total += bucket.size();
    }
    EXPECT_EQ(CommonStringTable::kNameCount + 1, total);
}

TEST_F(CommonStringTableTests, FindReturnsCanonicalAddresses)
{
    const CommonStringTable* table = CommonStringTable::Get();
    char buffer[] = "m_Name";
    EXPECT_EQ(CommonString(m_Name), table->Find(buffer));
    // The temporary string dies at the end of the statement, but the result points into the block
    // and not into it.
    EXPECT_EQ(CommonString(unsigned_long_long), table->Find(std::string("unsigned long long").c_str()));
    EXPECT_EQ(CommonStringTable::GetEmptyText(), table->Find(""));
    EXPECT_EQ(nullptr, table->Find("m_name"));
    EXPECT_EQ(nullptr, table->Find("m_Names"));
    EXPECT_EQ(nullptr, table->Find(static_cast<const char*>(nullptr)));

    // An address inside the block comes back unchanged, without a look-up of "Name".
    const char* middle = CommonString(m_Name) + 2;
    EXPECT_EQ(middle, table->Find(middle));
    EXPECT_EQ(CommonString(m_Name), table->Find(CommonString(m_Name)));

    // With a length: text need not end there, and an in-block prefix is not canonical.
    EXPECT_EQ(CommonString(m_Name), table->Find("m_NameAndMore", 6));
    // The byte after "m_N" is 'a' and not NUL, so the in-block shortcut does not apply and the
    // three bytes are looked up as a text of their own.
    EXPECT_EQ(nullptr, table->Find(CommonString(m_Name), 3));
    // Eight bytes with a NUL inside: the entry's strlen of 6 does not equal the given length.
    EXPECT_EQ(nullptr, table->Find("m_Name\0x", 8));

    // Every name, copied out of the block, is found; a text of a name's length, first and last
    // byte that differs inside is not.
    const char* text = reinterpret_cast<const char*>(&gCommonStringBlock);
    const char* end = text + sizeof(gCommonStringBlock);
    for (; text < end; text += strlen(text) + 1)
    {
        const std::string copy(text);
        EXPECT_EQ(text, table->Find(copy.c_str(), copy.size())) << copy;
    }
    // Same length, first and last byte as "m_Name", so it passes the filter and must be turned
    // away in the bucket.
    EXPECT_EQ(nullptr, table->Find("m_Nbme"));
    EXPECT_EQ(nullptr, table->Find("Item000123"));
}
