/*
 * Checks conversion, copying, assignment and borrowing through the text, length and ownership that
 * UTF16String reports.
 */
#include "Runtime/Utilities/TextUtil.h"

#include <gtest/gtest.h>

TEST(TextUtilTests, UTF16StringFromUTF8OwnsItsUnits)
{
    // U+1F600 is four UTF-8 bytes and a surrogate pair: two units in an eight-byte buffer.
    UTF16String smile("\xF0\x9F\x98\x80", kMemUTF16String);
    // ASSERT stops the test on a wrong length, before the units are indexed. 0x1F600 minus 0x10000
    // is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
    ASSERT_EQ(2, smile.GetLength());
    EXPECT_TRUE(smile.OwnsBuffer());
    EXPECT_EQ(0xD83D, smile.GetText()[0]);
    EXPECT_EQ(0xDE00, smile.GetText()[1]);

    UTF16String empty("", kMemUTF16String);
    EXPECT_EQ(nullptr, empty.GetText());
    EXPECT_EQ(0, empty.GetLength());
    EXPECT_FALSE(empty.OwnsBuffer());
}

TEST(TextUtilTests, UTF16StringCopiesAndAssigns)
{
    UTF16String text("hello", kMemUTF16String);
    UTF16String copy(text, kMemTempAlloc);
    ASSERT_EQ(5, copy.GetLength());
    // Different pointers show that the copy has its own buffer.
    EXPECT_NE(text.GetText(), copy.GetText());
    EXPECT_EQ('o', copy.GetText()[4]);

    UTF16String other("xy", kMemUTF16String);
    other = text;
    EXPECT_EQ(5, other.GetLength());
    EXPECT_EQ('h', other.GetText()[0]);
    auto& same = other;
    other = same;   // self-assignment keeps the text
    EXPECT_EQ(5, other.GetLength());
    EXPECT_EQ('h', other.GetText()[0]);

    // The byte count decides, not the NUL, so only "ab" is converted.
    other.AssignUTF8("abc", 2);
    EXPECT_EQ(2, other.GetLength());
    EXPECT_EQ('b', other.GetText()[1]);
    const char16_t scriptChars[] = u"borrowed";
    other.BorrowManagedString(scriptChars, 8);
    EXPECT_EQ(8, other.GetLength());
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(scriptChars), other.GetText());
    EXPECT_FALSE(other.OwnsBuffer());
    // Copying a borrowed string makes an owned buffer, so the copy doesn't depend on scriptChars.
    UTF16String copyOfBorrowed(other, kMemUTF16String);
    EXPECT_TRUE(copyOfBorrowed.OwnsBuffer());
    // A null source resets the string; the borrowed array itself is left alone.
    other.BorrowManagedString(nullptr, 0);
    EXPECT_EQ(0, other.GetLength());
    EXPECT_EQ(nullptr, other.GetText());
}
