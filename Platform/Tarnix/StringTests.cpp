// Strings: UTF-8 in and out, replacement of ill-formed input, equality, survival in the heap.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TarnixTestTypes.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace Tarnix;
using TarnixTest::ToUtf8;

std::u16string Units(const String* text)
{
    return std::u16string(text->GetChars(), static_cast<size_t>(text->GetLength()));
}

TEST(StringTests, WellFormedUtf8RoundTrips)
{
    struct Row
    {
        const char* utf8;
        std::u16string units;
    };
    const Row table[] = {
        {"", u""},
        {"Trelm", u"Trelm"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"\xE2\x82\xAC 5", u"\u20AC 5"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\uFFFF\U0010FFFF"},
    };
    for (const Row& row : table)
    {
        String* text = String::New(row.utf8);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(Units(text), row.units) << row.utf8;
        EXPECT_EQ(text->GetChars()[text->GetLength()], 0) << "terminating zero unit";
        EXPECT_EQ(ToUtf8(text), row.utf8);
        EXPECT_EQ(text->GetUtf8Length(), std::string(row.utf8).size());
    }
    EXPECT_EQ(String::New(nullptr), nullptr);
    EXPECT_EQ(String::NewWithLength("abc\0def", 7)->GetLength(), 7) << "embedded zero bytes are text";
}

TEST(StringTests, IllFormedUtf8BecomesReplacementCharacters)
{
    struct Row
    {
        std::string utf8;
        std::u16string units;
    };
    const Row table[] = {
        {"a\xFF" "b", u"a\uFFFDb"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                 // overlong lead bytes
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},       // overlong three-byte form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},       // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\xE2\x82", u"\uFFFD"},                       // truncated at the end
        {"\xE2\x82x", u"\uFFFDx"},                     // truncated before a character
        {"\xF0\x9F\x98", u"\uFFFD"},
        {"\x80\x80", u"\uFFFD\uFFFD"},                 // stray continuation bytes
    };
    for (const Row& row : table)
        EXPECT_EQ(Units(String::NewWithLength(row.utf8.data(), row.utf8.size())), row.units);
}

TEST(StringTests, Utf16OutputReplacesUnpairedSurrogates)
{
    const char16_t units[] = {u'a', 0xD800, u'b', 0xDC00, 0xD83D, 0xDE00};
    String* text = String::NewUtf16(units, 6);
    EXPECT_EQ(ToUtf8(text), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xF0\x9F\x98\x80");

    char small[5];
    EXPECT_EQ(text->ToUtf8(small, sizeof(small)), 4u) << "stops before a sequence that does not fit";
    EXPECT_STREQ(small, "a\xEF\xBF\xBD");
    EXPECT_EQ(String::NewUtf16(units, -1), nullptr);
}

TEST(StringTests, EqualityAndHashFollowTheText)
{
    String* a = String::New("Level 1");
    String* b = String::New("Level 1");
    String* c = String::New("Level 2");
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->Equals(b));
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    EXPECT_FALSE(a->Equals(c));
    EXPECT_FALSE(a->Equals(nullptr));
    EXPECT_FALSE(a->Equals(Game::Holder::StaticClass()->NewObject()));
    EXPECT_EQ(a->ToString(), a);
    EXPECT_EQ(String::Empty(), String::Empty());
    EXPECT_EQ(String::Empty()->GetLength(), 0);
    EXPECT_EQ(ToUtf8(Game::Holder::StaticClass()->NewObject()->ToString()), "Game.Holder");
}

__attribute__((noinline)) uint32_t MakeHolderWithText(uint32_t& weakName)
{
    Game::Holder* holder = static_cast<Game::Holder*>(Game::Holder::StaticClass()->NewObject());
    holder->m_Name = String::New("kept by its holder");
    weakName = GCHandle::NewWeak(holder->m_Name);
    return GCHandle::NewStrong(holder);
}

__attribute__((noinline)) void MakeStringGarbage()
{
    for (int i = 0; i < 20000; ++i)
        String::New("garbage that reuses freed blocks");
}

TEST(StringTests, StringReferencedOnlyFromAnObjectSurvivesCollections)
{
    uint32_t weakName = 0;
    uint32_t holderHandle = MakeHolderWithText(weakName);
    for (int round = 0; round < 3; ++round)
    {
        TarnixTest::CollectFully();
        MakeStringGarbage();
    }
    auto* holder = static_cast<Game::Holder*>(GCHandle::GetTarget(holderHandle));
    EXPECT_EQ(GCHandle::GetTarget(weakName), holder->m_Name) << "still reachable through the holder";
    EXPECT_EQ(ToUtf8(holder->m_Name), "kept by its holder");
    GCHandle::Free(weakName);
    GCHandle::Free(holderHandle);
}
} // namespace
