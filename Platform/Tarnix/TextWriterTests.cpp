// System.IO.TextWriter's forms reaching the one a subclass overrides, one Write per WriteLine,
// the string constructor's range errors, and System.Console's installed output.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Encoding.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TarnixTestTypes.h"
#include "Platform/Tarnix/TextWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tarnix;

namespace TextWriterTest
{
using TarnixTest::RaisedClassName;

// One entry for each WriteChars call that passed its range check. The tests share the list, so
// each clears it before writing.
std::vector<std::u16string> s_Writes;

// Takes the ranged form only: every other form must arrive through it.
class RecordingWriter : public TextWriter
{
    TARNIX_CLASS(RecordingWriter, TextWriter)

public:
    void WriteChars(ArrayOf<char16_t>* chars, int32_t start, int32_t count) override
    {
        // An override replaces the base's check as well, so it must make its own. Coming before
        // the append, a raise leaves no entry behind.
        CheckRange(chars, start, count);
        s_Writes.emplace_back(&(*chars)[start], size_t(count));
    }
};

RecordingWriter* NewRecordingWriter()
{
    // The static is initialised on the first call only, so the class is registered once and later
    // calls just create further instances of it.
    static Class* klass = ClassBuilder<RecordingWriter>(Image::Create("TarnixTextWriterTests.dll"), "Game", "RecordingWriter");
    return static_cast<RecordingWriter*>(klass->NewObject());
}

// Copies a literal without its terminator: u"xyz" gives an array of 3.
ArrayOf<char16_t>* Chars(const char16_t* text)
{
    const std::u16string units(text);
    auto* chars = ArrayOf<char16_t>::New(int32_t(units.size()));
    for (size_t i = 0; i < units.size(); ++i)
        (*chars)[int32_t(i)] = units[i];
    return chars;
}

TEST(TextWriterTests, EveryFormReachesTheRangedWriteOnceAndWriteLineAddsItsBreak)
{
    RecordingWriter* writer = NewRecordingWriter();
    s_Writes.clear();
    writer->WriteString(String::New("abc"));
    writer->WriteString(nullptr);
    writer->WriteLine(String::New("line"));
    writer->WriteLine(nullptr);
    writer->WriteChars(Chars(u"xyz"), 1, 2);
    // Five calls leave four entries: WriteString(nullptr) writes nothing, while WriteLine(nullptr)
    // still writes its break. Start 1 and count 2 of "xyz" give "yz".
    EXPECT_EQ((std::vector<std::u16string>{u"abc", u"line\n", u"\n", u"yz"}), s_Writes);
}

TEST(TextWriterTests, ABadRangeRaisesAsTheStringConstructorDoesAndWritesNothing)
{
    RecordingWriter* writer = NewRecordingWriter();
    s_Writes.clear();
    // Each row fails at a chosen check: the null array, the negative start, the negative count,
    // then a range of 1 + 2 over 2 characters. In the last row start + count would overflow 32
    // bits, so it passes only if the check avoids that sum.
    const struct
    {
        ArrayOf<char16_t>* chars;
        int32_t start, count;
        const char* raised;
    } cases[] = {
        {nullptr, 0, 0, "System.ArgumentNullException"},
        {Chars(u"ab"), -1, 1, "System.ArgumentOutOfRangeException"},
        {Chars(u"ab"), 0, -1, "System.ArgumentOutOfRangeException"},
        {Chars(u"ab"), 1, 2, "System.ArgumentOutOfRangeException"},
        {Chars(u"ab"), 2147483647, 2, "System.ArgumentOutOfRangeException"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.raised, RaisedClassName([&] { writer->WriteChars(c.chars, c.start, c.count); })) << c.start << " " << c.count;
    // Looked at once after the loop, which covers all the rows, since none of them may have added
    // an entry.
    EXPECT_TRUE(s_Writes.empty());
}

TEST(TextWriterTests, TheConsoleWritesThroughItsInstalledWriterFoundByScriptCode)
{
    RecordingWriter* writer = NewRecordingWriter();
    s_Writes.clear();
    EXPECT_EQ("System.ArgumentNullException", RaisedClassName([] { Console::SetOut(nullptr); }));
    // Nothing puts the former writer back, so console output goes on landing in s_Writes until
    // another SetOut.
    Console::SetOut(writer);
    EXPECT_EQ(writer, Console::GetOut());
    // As script code calls it: the static WriteLine(String) found by name and argument count.
    const Method* writeLine = Console::StaticClass()->FindOwnMethod("WriteLine", 1);
    // Stops the test here if the lookup failed, before the null method would be invoked.
    ASSERT_NE(nullptr, writeLine);
    void* arguments[] = {String::New("hello")};
    Exception* error = nullptr;
    // The target is null because the method is static. With an error slot given, a script
    // exception would be reported there, and the next line expects none.
    Invoke(writeLine, nullptr, arguments, &error);
    EXPECT_EQ(nullptr, error);
    Console::Write(String::New("plain"));
    // Only the first entry ends in a break: Console::Write passes its text on unchanged.
    EXPECT_EQ((std::vector<std::u16string>{u"hello\n", u"plain"}), s_Writes);
    EXPECT_STREQ("utf-8", Utf8Of(writer->GetEncoding()->GetWebName()).c_str());
}
} // namespace TextWriterTest
