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
    EXPECT_STREQ("AnimationClip", block + 5);
    EXPECT_STREQ("PPtr<Component>", CommonString(PPtr_Component));
    EXPECT_STREQ("Generic Mono", CommonString(Generic_Mono));
    EXPECT_STREQ("Type*", CommonString(Type_ptr));
    EXPECT_STREQ("m_PrefabAsset", CommonString(m_PrefabAsset));
    EXPECT_EQ(CommonString(m_PrefabAsset) + sizeof("m_PrefabAsset"), CommonStringTable::GetEmptyText());
    EXPECT_EQ(0, CommonStringTable::GetEmptyText()[0]);

    size_t names = 0;
    for (const char* p = block; p < CommonStringTable::GetEmptyText(); p += strlen(p) + 1)
        ++names;
    EXPECT_EQ(CommonStringTable::kNameCount, names);
}

TEST_F(CommonStringTableTests, BucketsHoldEveryTextByFnv1aHash)
{
    const CommonStringTable* table = CommonStringTable::Get();
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(2166136261u, CommonStringTable::Hash("", 0));
    EXPECT_EQ(0xe40c292cu, CommonStringTable::Hash("a", 1));   // published FNV-1a test value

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
    EXPECT_EQ(CommonString(unsigned_long_long), table->Find(std::string("unsigned long long").c_str()));
    EXPECT_EQ(CommonStringTable::GetEmptyText(), table->Find(""));
    EXPECT_EQ(nullptr, table->Find("m_name"));
    EXPECT_EQ(nullptr, table->Find("m_Names"));
    EXPECT_EQ(nullptr, table->Find(static_cast<const char*>(nullptr)));

    const char* middle = CommonString(m_Name) + 2;
    EXPECT_EQ(middle, table->Find(middle));
    EXPECT_EQ(CommonString(m_Name), table->Find(CommonString(m_Name)));

    // With a length: text need not end there, and an in-block prefix is not canonical.
    EXPECT_EQ(CommonString(m_Name), table->Find("m_NameAndMore", 6));
    EXPECT_EQ(nullptr, table->Find(CommonString(m_Name), 3));
    EXPECT_EQ(nullptr, table->Find("m_Name\0x", 8));
}
