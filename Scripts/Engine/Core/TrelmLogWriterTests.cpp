// The engine-log text writer as the class library's console output: installed by the
// class-library initialiser, one engine console message per Write form, nothing for null, and a
// bad range raising before anything is written.
#include "Scripts/Engine/Core/TrelmLogWriter.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Encoding.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/EngineScriptsTestSupport.h"
#include "Platform/Tarnix/Exception.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Copies the units without the terminating zero, so u"xyz" gives an array of three elements.
Tarnix::ArrayOf<char16_t>* Chars(const char16_t* text)
{
    const std::u16string units(text);
    auto* chars = Tarnix::ArrayOf<char16_t>::New(int32_t(units.size()));
    for (size_t i = 0; i < units.size(); ++i)
        (*chars)[int32_t(i)] = units[i];
    return chars;
}
} // namespace

TEST(TrelmLogWriterTests, TheInitialiserSendsTheConsoleToTheEngineLogOneMessageAWrite)
{
    TrelmEngine::ClassLibraryInitializer::Init();
    Tarnix::TextWriter* out = Tarnix::Console::GetOut();
    ASSERT_TRUE(out->GetClass()->HasParent(TrelmEngine::TrelmLogWriter::StaticClass()));
    std::vector<std::string>& writes = EngineScriptsTest::GetRecorded().consoleWrites;
    // The record is shared by the tests, so entries left by earlier ones go first. The reference
    // stays valid for the writes below.
    writes.clear();
    Tarnix::Console::WriteLine(Tarnix::String::New("abc"));
    Tarnix::Console::Write(Tarnix::String::New("plain"));
    Tarnix::Console::Write(nullptr);
    out->WriteChar(u'x');
    // Start 1 and count 2 pick "yz" out of "xyz".
    out->WriteChars(Chars(u"xyz"), 1, 2);
    TrelmEngine::TrelmLogWriter::WriteStringToTrelmLog(nullptr);
    // Six calls leave four entries, as the two null ones add nothing. WriteLine's text and its
    // newline arrive as one message, not two.
    EXPECT_EQ((std::vector<std::string>{"abc\n", "plain", "x", "yz"}), writes);
    EXPECT_EQ("utf-8", Tarnix::Utf8Of(out->GetEncoding()->GetWebName()));
}

TEST(TrelmLogWriterTests, ABadRangeRaisesTheStringConstructorsErrorAndWritesNothing)
{
    TrelmEngine::ClassLibraryInitializer::Init();
    std::vector<std::string>& writes = EngineScriptsTest::GetRecorded().consoleWrites;
    writes.clear();
    Tarnix::TextWriter* out = Tarnix::Console::GetOut();
    // Start 1 plus count 5 reaches 6, past the array's length of 2.
    EXPECT_NE(nullptr, ScriptingTest::RaisedAs<Tarnix::ArgumentOutOfRangeException>([&] { out->WriteChars(Chars(u"ab"), 1, 5); }));
    // Even a count of 0 does not excuse a null array.
    EXPECT_NE(nullptr, ScriptingTest::RaisedAs<Tarnix::ArgumentNullException>([&] { out->WriteChars(nullptr, 0, 0); }));
    // One check covers both calls: neither the part of "ab" that was in range nor an empty message
    // got out.
    EXPECT_TRUE(writes.empty());
}
