/*
 * Checks core::string by where its characters end up (inline, owned or borrowed) as well as by its
 * text, size and capacity. The first tests run table rows: a setup step and a change act on a
 * fresh string, then the resulting state is compared with the row. Later tests cover text taken
 * from the string itself, labels, moves, searching, replacing and ordering, using std::string and
 * std::string_view as the reference where the expected answer is computed. Borrowed literals are
 * read again after changes, since a write through a borrower would show there.
 */
#include "Runtime/Core/Containers/String.h"

#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace
{
    enum class Storage { Inline, Owned, Borrowed };

    // Inline is asked first, so whatever is neither inline nor borrowed counts as Owned.
    Storage StorageOf(const core::string& s)
    {
        if (s.is_inline())
            return Storage::Inline;
        return s.is_borrowed() ? Storage::Borrowed : Storage::Owned;
    }

    const char* const kLong20 = "abcdefghijklmnopqrst";   // 20 bytes, outlives every borrower
    // Five bytes fit the 15 inline characters, so a copy taken of this borrowed text lands inline,
    // while one of kLong20 needs the heap.
    const char* const kShort5 = "vwxyz";

    // One table row: setUp brings a fresh string to the starting state, change is the step under
    // test, and the fields after them describe the state once change has run.
    struct Transition
    {
        const char* name;
        std::function<void(core::string&)> setUp;
        std::function<void(core::string&)> change;
        Storage storage;
        size_t size;
        // The terminator is not counted: a 16-byte owned text reports 16. Inline strings report 15
        // and borrowed ones 0.
        size_t capacity;
        // Null skips the text check in StateTransitions, for resize rows that state only size and
        // storage. The overflow test compares the text of every row, so its rows must set it.
        const char* text;
    };

    // Fills the slot of a row that needs no setup or no change. An empty std::function would throw
    // when the loop calls it.
    void Nothing(core::string&) {}
}

TEST(StringTests, StateTransitions)
{
    // Assign and plain resize take exactly the size asked for, while append and growing resize
    // take the larger of the need and twice the capacity. From 15 characters, adding 5 needs 20
    // and gets 30, but adding 20 needs 35, more than 30, and gets 35. A borrowed text is copied
    // first, so pushing one character onto 20 borrowed ones goes from a copy of capacity 20 to 40.
    const Transition cases[] = {
        { "default is empty inline", Nothing, Nothing, Storage::Inline, 0, 15, "" },
        { "15 bytes stay inline", Nothing, [](core::string& s) { s.assign("123456789012345"); }, Storage::Inline, 15, 15, "123456789012345" },
        { "16 bytes are owned exactly", Nothing, [](core::string& s) { s.assign("1234567890123456"); }, Storage::Owned, 16, 16, "1234567890123456" },
        { "assign never shrinks", [](core::string& s) { s.assign(kLong20); }, [](core::string& s) { s.assign("abc"); }, Storage::Owned, 3, 20, "abc" },
        { "assign beyond capacity is exact", [](core::string& s) { s.assign("1234567890123456"); }, [](core::string& s) { s.assign(kLong20); }, Storage::Owned, 20, 20, kLong20 },
        { "append doubles from 15", [](core::string& s) { s.assign("123456789012345"); }, [](core::string& s) { s.append("abcde", 5); }, Storage::Owned, 20, 30, "123456789012345abcde" },
        { "append past double takes the need", [](core::string& s) { s.assign("123456789012345"); }, [](core::string& s) { s.append(kLong20); }, Storage::Owned, 35, 35, "123456789012345abcdefghijklmnopqrst" },
        { "owned append doubles", [](core::string& s) { s.assign("1234567890123456"); }, [](core::string& s) { s.push_back('x'); }, Storage::Owned, 17, 32, "1234567890123456x" },
        { "resize exact", Nothing, [](core::string& s) { s.resize(40); }, Storage::Owned, 40, 40, nullptr },
        { "resize growing doubles", [](core::string& s) { s.assign("1234567890123456"); }, [](core::string& s) { s.resize(20, true); }, Storage::Owned, 20, 32, nullptr },
        { "reserve small moves owned back inline", [](core::string& s) { s.assign("1234567890123456"); s.assign("abc"); }, [](core::string& s) { s.reserve(10); }, Storage::Inline, 3, 15, "abc" },
        { "reserve below size does nothing", [](core::string& s) { s.assign(kLong20); }, [](core::string& s) { s.reserve(3); }, Storage::Owned, 20, 20, kLong20 },
        { "borrowed", Nothing, [](core::string& s) { s.assign_external(kLong20, 20); }, Storage::Borrowed, 20, 0, kLong20 },
        { "borrowed data() copies to owned", [](core::string& s) { s.assign_external(kLong20, 20); }, [](core::string& s) { s.data()[0] = 'A'; }, Storage::Owned, 20, 20, "Abcdefghijklmnopqrst" },
        { "short borrowed data() copies inline", [](core::string& s) { s.assign_external(kShort5, 5); }, [](core::string& s) { s[1] = 'W'; }, Storage::Inline, 5, 15, "vWxyz" },
        { "borrowed append copies then doubles", [](core::string& s) { s.assign_external(kLong20, 20); }, [](core::string& s) { s.push_back('!'); }, Storage::Owned, 21, 40, "abcdefghijklmnopqrst!" },
        { "borrowed append of nothing stays borrowed", [](core::string& s) { s.assign_external(kLong20, 20); }, [](core::string& s) { s.append("", 0); }, Storage::Borrowed, 20, 0, kLong20 },
        { "borrowed assign short goes inline", [](core::string& s) { s.assign_external(kLong20, 20); }, [](core::string& s) { s.assign("abc"); }, Storage::Inline, 3, 15, "abc" },
        { "borrowed assign long is exact", [](core::string& s) { s.assign_external(kShort5, 5); }, [](core::string& s) { s.assign(kLong20); }, Storage::Owned, 20, 20, kLong20 },
        { "deallocate returns to inline", [](core::string& s) { s.assign(kLong20); }, [](core::string& s) { s.deallocate(); }, Storage::Inline, 0, 15, "" },
    };

    for (const Transition& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new string for each row keeps capacity left over from one row out of the next.
        core::string s;
        c.setUp(s);
        c.change(s);
        EXPECT_EQ(StorageOf(s), c.storage);
        EXPECT_EQ(s.size(), c.size);
        EXPECT_EQ(s.capacity(), c.capacity);
        // The terminator must sit at index size in every storage. For a borrowed row this reads
        // the literal's own one, kLong20[20].
        EXPECT_EQ(s.c_str()[s.size()], '\0');
        if (c.text != nullptr)
        {
            EXPECT_STREQ(s.c_str(), c.text);
        }
    }
    // The borrowed texts were never written.
    EXPECT_STREQ(kLong20, "abcdefghijklmnopqrst");
    EXPECT_STREQ(kShort5, "vwxyz");
}

TEST(StringTests, SizeThatOverflowsIsRefusedAndTheStringKept)
{
    // SIZE_MAX plus one for a terminator wraps to 0. SIZE_MAX - 1 plus one does not wrap, yet it
    // must be refused too, so a check for that wrap alone would not pass. The last row ends inline
    // with capacity 15 because the five borrowed bytes are copied before the new size is refused.
    const Transition cases[] = {
        { "reserve inline", [](core::string& s) { s.assign("abc"); }, [](core::string& s) { s.reserve(SIZE_MAX); }, Storage::Inline, 3, 15, "abc" },
        { "reserve owned", [](core::string& s) { s.assign(kLong20); }, [](core::string& s) { s.reserve(SIZE_MAX); }, Storage::Owned, 20, 20, kLong20 },
        { "reserve borrowed", [](core::string& s) { s.assign_external(kLong20, 20); }, [](core::string& s) { s.reserve(SIZE_MAX); }, Storage::Borrowed, 20, 0, kLong20 },
        { "reserve one below", [](core::string& s) { s.assign("abc"); }, [](core::string& s) { s.reserve(SIZE_MAX - 1); }, Storage::Inline, 3, 15, "abc" },
        { "resize inline", [](core::string& s) { s.assign("abc"); }, [](core::string& s) { s.resize(SIZE_MAX); }, Storage::Inline, 3, 15, "abc" },
        { "resize owned growing", [](core::string& s) { s.assign(kLong20); }, [](core::string& s) { s.resize(SIZE_MAX, true); }, Storage::Owned, 20, 20, kLong20 },
        { "resize borrowed takes its copy first", [](core::string& s) { s.assign_external(kShort5, 5); }, [](core::string& s) { s.resize(SIZE_MAX); }, Storage::Inline, 5, 15, kShort5 },
    };
    for (const Transition& c : cases)
    {
        SCOPED_TRACE(c.name);
        core::string s;
        c.setUp(s);
        // Capturing starts after setUp, so the count below covers only what change logs.
        TestLogCapture capture;
        c.change(s);
        // This has to be an ASSERT: the next check indexes the first message, which does not exist
        // when nothing was logged.
        ASSERT_EQ(1u, capture.Count());
        // The expected sentence is 29 characters long, so whatever follows it in the message is
        // left out of the comparison.
        EXPECT_EQ("Overflow in memory allocator.", capture.Messages()[0].substr(0, 29));
        EXPECT_EQ(StorageOf(s), c.storage);
        EXPECT_EQ(s.size(), c.size);
        EXPECT_EQ(s.capacity(), c.capacity);
        EXPECT_STREQ(s.c_str(), c.text);
    }
    EXPECT_STREQ(kShort5, "vwxyz");
}

TEST(StringTests, CopiesOfBorrowedKeepBorrowing)
{
    core::string borrowed = core::string::CreateBorrowed(kLong20, 20);
    core::string copy(borrowed);
    EXPECT_TRUE(copy.is_borrowed());
    // EXPECT_EQ on two char pointers compares addresses, so this proves the text is shared.
    // EXPECT_STREQ would also pass for a separate copy.
    EXPECT_EQ(copy.c_str(), kLong20);

    // Assigning a borrowed string to an owned one drops the owned buffer and shares the text.
    core::string owned("an owned text of more than fifteen bytes");
    owned = borrowed;
    EXPECT_TRUE(owned.is_borrowed());
    EXPECT_EQ(owned.c_str(), kLong20);
    // Destroying all three must free nothing (the sanitizer catches a free of the literal).
}

// The source pointer lies inside the string being assigned, so the text must survive while its own
// buffer is overwritten.
TEST(StringTests, AssignFromOwnText)
{
    core::string owned(kLong20);
    // No length is given, so the text runs to the terminator: 20 - 3 = 17 bytes move to the front
    // of a buffer they overlap.
    owned.assign(owned.c_str() + 3);
    EXPECT_STREQ(owned.c_str(), "defghijklmnopqrst");
    EXPECT_EQ(owned.size(), 17u);

    core::string small("0123456789");
    small.assign(small.c_str() + 4, 3);
    EXPECT_STREQ(small.c_str(), "456");

    // A length beyond the string's end is cut at the end instead of reading past it.
    core::string tail("0123456789");
    tail.assign(tail.c_str() + 6, 100);
    EXPECT_STREQ(tail.c_str(), "6789");

    // A piece of a borrowed text is copied; the borrowed text stays untouched.
    core::string borrowed = core::string::CreateBorrowed(kLong20, 20);
    // Four bytes fit inline, so the string stops borrowing although its source was the borrowed
    // text.
    borrowed.assign(borrowed.c_str() + 2, 4);
    EXPECT_STREQ(borrowed.c_str(), "cdef");
    EXPECT_TRUE(borrowed.is_inline());
    EXPECT_STREQ(kLong20, "abcdefghijklmnopqrst");
}

TEST(StringTests, AppendFromOwnTextAcrossGrowth)
{
    // Inline to owned: the source bytes lived in the inline buffer that growth overwrites.
    core::string s("abcdefghij");
    // 10 + 10 = 20 characters do not fit in 15, so the string moves to the heap while its source
    // is still the inline buffer.
    s.append(s.c_str(), s.size());
    EXPECT_STREQ(s.c_str(), "abcdefghijabcdefghij");

    // Room left inline: no growth.
    core::string room("abc");
    // The length is passed because the first appended character overwrites the terminator at index
    // 3, so a search for the end during the copy would run on.
    room.append(room.c_str(), 3);
    EXPECT_STREQ(room.c_str(), "abcabc");
    EXPECT_TRUE(room.is_inline());

    // Owned reallocation.
    core::string t("0123456789012345");
    // 16 + 6 = 22 exceeds the owned capacity of 16. The source points into the old buffer, which
    // must stay readable until its six bytes have been copied.
    t.append(t.c_str() + 10, 6);
    EXPECT_STREQ(t.c_str(), "0123456789012345012345");
}

TEST(StringTests, Labels)
{
    core::string plain;
    // A string made without a label is pinned to this number, and the last check expects the same
    // one from a concatenation whose only string operand is plain.
    EXPECT_EQ(plain.get_memory_label().identifier, 73);

    core::string temp(kLong20, kMemTempAlloc);
    // A plain copy takes over the source's label; CopyWithLabel below is how a copy gets a
    // different one.
    core::string copy(temp);
    EXPECT_EQ(copy.get_memory_label().identifier, kMemTempAlloc.identifier);

    core::string relabelled = core::string::CopyWithLabel(temp, kMemDefault);
    EXPECT_EQ(relabelled.get_memory_label().identifier, kMemDefault.identifier);
    EXPECT_STREQ(relabelled.c_str(), kLong20);

    // Assignment keeps the destination's label, also when moving a heap buffer between labels.
    core::string target(kMemDefault);
    target = std::move(temp);
    EXPECT_EQ(target.get_memory_label().identifier, kMemDefault.identifier);
    EXPECT_STREQ(target.c_str(), kLong20);
    // Reading temp after the move is intended: a moved-from string must be empty even when the
    // labels differ.
    EXPECT_TRUE(temp.empty());

    // The result takes the label of the first string operand; with a C string on one side, it
    // takes that of the only string there is.
    EXPECT_EQ(core::Concat(copy, plain).get_memory_label().identifier, kMemTempAlloc.identifier);
    EXPECT_EQ(core::ConcatCString(copy, "x").get_memory_label().identifier, kMemTempAlloc.identifier);
    EXPECT_EQ(core::ConcatCStringFirst("x", plain).get_memory_label().identifier, 73);
}

TEST(StringTests, ConcatReservesTheTotal)
{
    core::string a("0123456789");
    core::string b("abcdefghij");
    core::string ab = core::Concat(a, b);
    EXPECT_STREQ(ab.c_str(), "0123456789abcdefghij");
    // 10 + 10 is reserved up front. Appending b to an inline copy of a would have doubled 15 to 30
    // instead.
    EXPECT_EQ(ab.capacity(), 20u);
    EXPECT_STREQ(core::ConcatCString(a, "xyz").c_str(), "0123456789xyz");
    EXPECT_STREQ(core::ConcatCStringFirst("xyz", b).c_str(), "xyzabcdefghij");
}

TEST(StringTests, Equality)
{
    // The explicit length keeps the zero byte and the 'c' after it, giving a size of 4.
    core::string withNul("ab\0c", 4);
    EXPECT_FALSE(withNul.EqualsCString("ab"));
    // Seen as a C string the argument ends at its first zero byte, so this compares four
    // characters with the two of "ab".
    EXPECT_FALSE(withNul.EqualsCString("ab\0c"));
    EXPECT_TRUE(core::string("abc").EqualsCString("abc"));
    EXPECT_FALSE(core::string("abc").EqualsCString("abcd"));
    EXPECT_FALSE(core::string("abc").EqualsCString("ab"));
    EXPECT_TRUE(core::string().EqualsCString(""));

    // Equality depends on the characters and not on the storage: one side is inline here and the
    // other borrowed.
    EXPECT_TRUE(core::string("abc") == core::string::CreateBorrowed("abc", 3));
    EXPECT_FALSE(core::string("abc") == core::string("abd"));
    EXPECT_FALSE(core::string("abc") == core::string("ab"));
    // Both sizes are known to operator==, so the zero byte is compared like any other character.
    EXPECT_TRUE(withNul == core::string("ab\0c", 4));
}

TEST(StringTests, FindLastOf)
{
    struct Case { const char* text; const char* set; size_t pos; size_t expected; };
    const size_t npos = core::string::npos;
    // pos is the last index looked at. In "a/b/c", pos 2 skips the slash at 3 and finds the one at
    // 1, and pos 0 still examines the first character. An empty set matches nothing.
    const Case cases[] = {
        { "a/b/c", "/", npos, 3 },
        { "a/b/c", "/", 2, 1 },
        { "a/b/c", "/", 1000, 3 },        // pos beyond the end searches from the last character
        { "a/b\\c", "/\\", npos, 3 },
        { "abc", "/", npos, npos },
        { "", "/", npos, npos },
        { "a/b", "", npos, npos },
        { "/abc", "/", 0, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " | " + c.set);
        EXPECT_EQ(core::string(c.text).find_last_of(c.set, c.pos), c.expected);
    }
}

TEST(StringTests, MoveKeepsStorage)
{
    core::string owned(kLong20);
    // Taken before the move, because afterwards owned no longer refers to this buffer.
    const char* buffer = owned.c_str();
    core::string moved(std::move(owned));
    // The same address shows that the heap buffer was handed over and not copied.
    EXPECT_EQ(moved.c_str(), buffer);
    EXPECT_TRUE(owned.empty());
    // The source must let go of the buffer, otherwise both destructors would free it.
    EXPECT_TRUE(owned.is_inline());

    core::string small("short");
    // Inline characters live inside the object itself, so there is no buffer to hand over and they
    // have to be copied.
    core::string movedSmall(std::move(small));
    EXPECT_STREQ(movedSmall.c_str(), "short");
    EXPECT_TRUE(movedSmall.is_inline());
}

TEST(StringTests, RFind)
{
    const core::string text("abcabc");
    const size_t npos = core::string::npos;
    struct Case { const char* pattern; size_t pos; size_t expected; };
    // pos limits where a match may start, not where it ends: "abc" with pos 3 matches 3 to 5,
    // while "c" with pos 4 skips the one at 5 and finds 2.
    const Case cases[] =
    {
        { "abc", npos, 3 },
        { "abc", 2, 0 },
        { "abc", 3, 3 },
        { "c", 4, 2 },
        { "x", npos, npos },
        { "abcabcd", npos, npos },   // longer than the string
        { "", npos, 6 },             // empty pattern: min(pos, size)
        { "", 2, 2 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, text.rfind(c.pattern, c.pos, strlen(c.pattern))) << c.pattern << " " << c.pos;
    // A pattern longer than the string must be caught before sizes are subtracted: 0 - 1 in size_t
    // is a huge start position.
    EXPECT_EQ(npos, core::string().rfind("a", npos, 1));
    EXPECT_EQ(0u, core::string().rfind("", npos, 0));
    // Without a position the search starts from the end, so the second "ab" is found.
    EXPECT_EQ(3u, text.rfind(core::string("ab")));
}

namespace
{
    // Builds from pointer and size, so a zero byte inside the text or a wrong size shows up in the
    // comparison instead of cutting the text short.
    std::string Std(const core::string& s) { return std::string(s.c_str(), s.size()); }
}

TEST(StringReplaceTests, PositionCountAndLengthRules)
{
    struct Case { const char* start; size_t position; size_t count; const char* text; const char* expected; };
    // A count past the end is cut: position 2 with count 100 on six characters replaces the last
    // four. The heap row grows to 20 + 6 = 26 characters, beyond the 15 that fit inline.
    const Case cases[] = {
        { "abcdef", 6, 0, "XY", "abcdefXY" },       // at the end: appends
        { "abcdef", 2, 100, "XY", "abXY" },         // the count stops at the end
        { "abcdef", 1, 3, "XYZ", "aXYZef" },        // same length: only characters change
        { "abcdef", 1, 3, "", "aef" },
        { "abcdef", 0, 0, "12345678901234567890", "12345678901234567890abcdef" }, // grows to the heap
        { "", 0, 0, "x", "x" },
    };
    for (const Case& c : cases)
    {
        core::string s(c.start);
        const size_t before = s.size();
        s.replace(c.position, c.count, c.text, strlen(c.text));
        EXPECT_EQ(c.expected, Std(s)) << c.start << " @" << c.position;
        EXPECT_EQ(0, s.c_str()[s.size()]);
        // Picks rows whose text is as long as the range it replaces and whose range ends inside
        // the string, such as three characters at position 1 of six. Their size must not move.
        if (strlen(c.text) == c.count && c.position + c.count <= before)
        {
            EXPECT_EQ(before, s.size());
        }
    }

    // A null text opens a gap for the caller to fill.
    core::string number("12345");
    // One character is opened at index 3, moving "45" to index 4. Its content is not to be relied
    // on, so it is written before the text is compared.
    number.replace(3, 0, nullptr, 1);
    number[3] = '.';
    EXPECT_EQ("123.45", Std(number));
}

// A gap whose storage is refused (its size overflows) leaves the string as it was.
TEST(StringReplaceTests, GapThatCannotBeStoredLeavesTheStringKept)
{
    // One of 20 characters goes, so the new size is 19 + length. For SIZE_MAX that wraps to 18 and
    // for SIZE_MAX - 2 to 16, both smaller than the current string, so the wrapped sum would look
    // like a harmless shrink.
    for (size_t length : { SIZE_MAX, SIZE_MAX - 2 })
    {
        core::string s(kLong20);
        TestLogCapture capture;
        s.replace(2, 1, nullptr, length);
        EXPECT_EQ(kLong20, Std(s)) << length;
        EXPECT_EQ(20u, s.size());
        // So does a text from the string itself whose temporary copy is refused.
        s.replace(2, 1, s.c_str() + 1, length);
        EXPECT_EQ(kLong20, Std(s)) << length;
    }
}

// Replacing with a piece of the same string behaves as with a separate copy of that piece, on
// both sides of the temporary-copy size limit.
TEST(StringReplaceTests, TextFromTheSameStringActsAsACopy)
{
    // The third operation below uses the whole string as its text, so these are text lengths too;
    // 1999 and 2000 differ by a single byte.
    for (size_t size : { size_t(40), size_t(1999), size_t(2000), size_t(5000) })
    {
        std::string model(size, ' ');
        // Neighbouring characters differ, so a piece copied from a shifted place does not match
        // the model.
        for (size_t i = 0; i < size; ++i)
            model[i] = char('a' + i % 26);
        struct Op { size_t position, count, from, length; };
        // With size 40, the first operation puts 5 characters in place of 20 and leaves 25; the
        // second puts 20 in place of one and leaves 59. The last asks for 40 characters from
        // position 20, which is cut to the 20 that remain.
        const Op ops[] = {
            { 0, size / 2, size / 4, size / 8 },          // shorter, from inside the replaced range
            { size / 3, 1, 0, size / 2 },                 // longer
            { 1, size - 2, 0, size },                     // the whole string into most of itself
            { size / 2, size, size / 2, size - size / 2 }, // the replaced range itself
        };
        for (const Op& op : ops)
        {
            core::string s(model.c_str(), model.size());
            // The text pointer refers to the buffer that replace is about to shift or reallocate.
            s.replace(op.position, op.count, s.c_str() + op.from, op.length);
            std::string expected = model;
            // substr makes a separate string first, so the reference result involves no overlap.
            expected.replace(op.position, op.count, model.substr(op.from, op.length));
            EXPECT_EQ(expected, Std(s)) << "size " << size << " position " << op.position;
        }
    }
}

TEST(StringReplaceTests, BorrowedTextIsNeverWritten)
{
    // Static, so the characters outlive both strings that borrow them.
    static const char external[] = "borrowed text";
    core::string s = core::string::CreateBorrowed(external, strlen(external));
    s.replace(0, 8, "own", 3);
    EXPECT_EQ("own text", Std(s));
    EXPECT_STREQ("borrowed text", external);

    core::string other = core::string::CreateBorrowed(external, strlen(external));
    // Erasing needs no extra room but still shifts characters, so the borrowed text has to be
    // copied before it is changed.
    other.erase(0, 9);
    EXPECT_EQ("text", Std(other));
    EXPECT_STREQ("borrowed text", external);
}

// Compare reads blocks of 32, 16, eight and four bytes, a short tail as an overlapping last
// block: at every length (past three blocks of 32), a difference at every position, in both
// directions, with zero bytes and bytes above 0x7F, must give the byte-wise answer (the first
// difference of the unsigned bytes, else the size difference). Long texts take the wide blocks
// where the processor has them, so the portable prefix scan is checked on its own as well.
TEST(StringReplaceTests, CompareFindsTheFirstDifferenceAtEveryPosition)
{
    const std::string text = std::string("Assets/Sprites/Capsule_07/Falling.png:\x80\xFF!") + "/Levels/Level_12/Spawner.asset#Capsule\x7F\x01" + "|Shaders/Sprite.shader";
    for (size_t length = 1; length <= text.size(); ++length)
    {
        const std::string base = text.substr(0, length);
        for (size_t position = 0; position < length; ++position)
        {
            // 0x00 sorts below every other byte and 0xFE above all but 0xFF, so differences of
            // both signs occur.
            for (unsigned char other : {static_cast<unsigned char>(0x00), static_cast<unsigned char>(0x41), static_cast<unsigned char>(0xFE)})
            {
                std::string changed = base;
                // Writing the same byte would leave the texts equal, with no difference at this
                // position to find.
                if (static_cast<unsigned char>(changed[position]) == other)
                    continue;
                changed[position] = static_cast<char>(other);
                // Both bytes are taken as unsigned: 'A' against 0xFE gives 65 - 254 = -189. As
                // signed chars, 0xFE would be -2 and the sign would flip.
                const int expected = static_cast<unsigned char>(base[position]) - static_cast<int>(other);
                ASSERT_EQ(expected, core::string::Compare(base, changed, false)) << "length " << length << ", difference at " << position;
                ASSERT_EQ(-expected, core::string::Compare(changed, base, false)) << "length " << length << ", difference at " << position;
                ASSERT_EQ(position, core::string_detail::CommonPrefixLength(base.data(), changed.data(), length)) << "length " << length;
            }
            // A proper prefix: the size decides.
            ASSERT_EQ(static_cast<int>(length - position), core::string::Compare(base, std::string_view(base).substr(0, position), false));
        }
        // The copy has its own buffer, so the bytes must be compared and equal addresses cannot
        // settle it.
        ASSERT_EQ(0, core::string::Compare(base, std::string(base), false)) << "length " << length;
    }
}

// Against std::string_view's ordering (memcmp underneath) and std::mismatch for where the bytes
// part: lengths either side of every block size, the difference first, in the middle, last or
// nowhere, one text a proper prefix of the other, and each text at its own offset from a line so
// the wide loads meet every alignment. Each text ends where its allocation ends, so a read past
// either one is caught by the address sanitizer.
TEST(StringReplaceTests, CompareMatchesStdAtEveryAlignment)
{
    const size_t lengths[] = { 1, 3, 4, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 95, 96, 97, 128, 129, 200 };
    const size_t offsets[] = { 0, 1, 7, 15, 16, 31, 33, 63 };
    enum class Change { First, Middle, Last, None, ShorterB, ShorterA };
    // Puts the text at offset in a new block that ends with the text's last byte. No terminator is
    // added; the caller owns the block and must keep it alive while a view refers to it.
    const auto placed = [](std::string_view text, size_t offset) {
        std::unique_ptr<char[]> storage(new char[offset + text.size()]);
        std::memcpy(storage.get() + offset, text.data(), text.size());
        return storage;
    };
    for (size_t length : lengths)
    {
        const char pattern[] = "Assets/Capsule\x80\xFF_07.png";
        std::string base(length, ' ');
        // The pattern repeats without its terminator, so the only zero byte in these texts is the
        // one the Middle change writes.
        for (size_t i = 0; i < length; ++i)
            base[i] = pattern[i % (sizeof(pattern) - 1)];
        for (Change change : { Change::First, Change::Middle, Change::Last, Change::None, Change::ShorterB, Change::ShorterA })
        {
            std::string a = base;
            std::string b = base;
            // First raises 'A' to 'B' in b, so a sorts lower; Middle puts a zero in b, so a sorts
            // higher. Last changes a instead: 0xFE beats most pattern bytes, but at length 16 it
            // meets 0xFF and the answer is -1. At length 1 all three touch index 0, and the
            // shorter variants leave one text empty.
            if (change == Change::First)
                b[0] = static_cast<char>(b[0] + 1);
            else if (change == Change::Middle)
                b[length / 2] = '\0';
            else if (change == Change::Last)
                a[length - 1] = static_cast<char>(0xFE);
            else if (change == Change::ShorterB)
                b.pop_back();
            else if (change == Change::ShorterA)
                a.pop_back();
            // Only the sign of string_view's result is specified, so it is reduced to -1, 0 or 1
            // before use.
            const int sign = (std::string_view(a).compare(b) > 0) - (std::string_view(a).compare(b) < 0);
            const size_t shorter = std::min(a.size(), b.size());
            // The scan stops at the shorter size; reaching it means that all shared bytes agree.
            const size_t at = static_cast<size_t>(std::mismatch(a.begin(), a.begin() + shorter, b.begin()).first - a.begin());
            // Compare promises the value and not just the sign: the byte difference, or the size
            // difference when the shared part agrees. For length 3 with ShorterB, at is 2, equal
            // to shorter, and 3 - 2 = 1 is expected.
            const int expected = at < shorter ? static_cast<unsigned char>(a[at]) - static_cast<unsigned char>(b[at]) : static_cast<int>(a.size()) - static_cast<int>(b.size());
            for (size_t aOffset : offsets)
            {
                for (size_t bOffset : { size_t(0), size_t(3), size_t(33) })
                {
                    // New blocks for every pair of offsets, so each text again ends exactly at the
                    // end of its own allocation.
                    const std::unique_ptr<char[]> x = placed(a, aOffset);
                    const std::unique_ptr<char[]> y = placed(b, bOffset);
                    const std::string_view left(x.get() + aOffset, a.size());
                    const std::string_view right(y.get() + bOffset, b.size());
                    const int result = core::string::Compare(left, right, false);
                    ASSERT_EQ(sign, (result > 0) - (result < 0)) << "length " << length << ", change " << int(change) << ", offsets " << aOffset << "/" << bOffset;
                    ASSERT_EQ(expected, result) << "length " << length << ", change " << int(change) << ", offsets " << aOffset << "/" << bOffset;
                    ASSERT_EQ(-expected, core::string::Compare(right, left, false)) << "length " << length << ", change " << int(change);
                }
            }
        }
    }
}

TEST(StringReplaceTests, EraseCompareAndFromStringRef)
{
    core::string s("abcdef");
    s.erase(2, 100);
    EXPECT_EQ("ab", Std(s));
    // A count of zero and a position beyond the end both leave the string alone; std::string would
    // throw for the second.
    s.erase(1, 0);
    s.erase(5, 1);
    EXPECT_EQ("ab", Std(s));
    core::string t("abcdef");
    t.erase(1, 2);
    EXPECT_EQ("adef", Std(t));

    struct Case { const char* a; const char* b; bool ignoreCase; int sign; };
    // 0xE9 against 'e' must come out positive, 233 - 101; a signed char would make it negative.
    const Case cases[] = {
        { "abc", "abc", false, 0 }, { "abc", "abd", false, -1 }, { "abc", "ab", false, 1 },
        { "ABC", "abc", false, -1 }, { "ABC", "abc", true, 0 }, { "\xE9", "e", false, 1 }, { "", "", true, 0 },
    };
    for (const Case& c : cases)
    {
        const int result = core::string::Compare(c.a, c.b, c.ignoreCase);
        EXPECT_EQ(c.sign, (result > 0) - (result < 0)) << c.a << " vs " << c.b;
    }
    EXPECT_EQ('c' - 'd', core::string::Compare("abc", "abd", false));
    EXPECT_EQ(1, core::string::Compare("abc", "ab", false));
    // Equal up to the shorter one, sizes apart by more than INT_MAX: only the size decides (the
    // long view is never read past the shorter size).
    const std::string_view huge("x", size_t(INT_MAX) + 2);
    EXPECT_LT(core::string::Compare("", huge, false), 0);
    EXPECT_GT(core::string::Compare(huge, "", true), 0);

    // The view covers four of the literal's nine characters, so the length must come from the view
    // and not from a search for the terminator.
    const core::string copy = core::string::FromStringRef(std::string_view("view text", 4), kMemTempAlloc);
    EXPECT_EQ("view", Std(copy));
    EXPECT_EQ(kMemTempAlloc.identifier, copy.get_memory_label().identifier);
}
