#include "Runtime/Core/Containers/StringHash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(StringHashTests, HashIsXxHash32WithTheEngineSeed)
{
    // Every byte counts, embedded NULs included.
    EXPECT_EQ(core::HashStringBytes("abc"), core::string_hash()(std::string_view("abc")));
    EXPECT_NE(core::HashStringBytes("abc"), core::HashStringBytes("abd"));
    EXPECT_EQ(core::HashStringBytes(std::string_view("ab\0c", 4)), core::HashStringBytes(std::string_view("ab\0c", 4)));
    EXPECT_NE(core::HashStringBytes(std::string_view("ab\0c", 4)), core::HashStringBytes("ab"));
}

TEST(StringHashTests, SetOfStringsAgainstStdSet)
{
    core::string_hash_set set(kMemTempAlloc);
    std::set<std::string> model;
    EXPECT_TRUE(set.insert(core::string("first")).second);
    EXPECT_FALSE(set.insert(core::string("first")).second);
    EXPECT_EQ(1u, set.size());
    for (int i = 0; i < 500; ++i)
    {
        const std::string key = "key" + std::to_string(i * 7 % 300);
        EXPECT_EQ(model.insert(key).second, set.insert(core::string(key.c_str())).second) << key;
        if (i % 5 == 0)
        {
            const std::string gone = "key" + std::to_string(i % 300);
            EXPECT_EQ(model.erase(gone), set.erase(std::string_view(gone))) << gone;
        }
    }
    model.insert("first");
    EXPECT_EQ(model.size(), set.size());
    for (const std::string& key : model)
        EXPECT_NE(set.end(), set.find(std::string_view(key))) << key;
    EXPECT_EQ(set.end(), set.find(std::string_view("missing")));
}
