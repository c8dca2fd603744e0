// System.Text.Encoding against Python 3's codecs (bytes below from str.encode and bytes.decode
// with errors="replace"): the built-in UTF-8 and US-ASCII, names reaching glibc's iconv, and the
// names it refuses.
#include "Platform/Tarnix/Encoding.h"

#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TarnixTestTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tarnix::Encoding;

namespace
{
// Chosen to tell the charsets apart: U+00E9 and U+00FF exist in both ISO-8859-1 and windows-1252,
// while U+20AC is byte 128 in windows-1252 and has no place in ISO-8859-1, where it becomes 63,
// the '?'.
const std::u16string kText = u"Ann \u00e9\u20ac \u00ff";

Tarnix::String* Str(const std::u16string& text) { return Tarnix::String::NewUtf16(text.data(), int32_t(text.size())); }
std::u16string Units(Tarnix::String* text) { return std::u16string(text->GetChars(), size_t(text->GetLength())); }
std::vector<uint8_t> Bytes(Tarnix::ArrayOf<uint8_t>* bytes) { return std::vector<uint8_t>(bytes->Data(), bytes->Data() + bytes->GetLength()); }
// An empty vector gives an array of length zero, not null, which the empty-input check below
// depends on.
Tarnix::ArrayOf<uint8_t>* ByteArray(const std::vector<uint8_t>& bytes)
{
    auto* array = Tarnix::ArrayOf<uint8_t>::New(int32_t(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        (*array)[int32_t(i)] = bytes[i];
    return array;
}

// The exception class's name GetEncoding raised with its parameter, or "" when it answered.
std::string Refusal(Tarnix::String* name)
{
    try
    {
        Encoding::GetEncoding(name);
        return "";
    }
    catch (const Tarnix::ManagedException& e)
    {
        // The null case is asked first because ArgumentNullException derives from
        // ArgumentException, and the more general test would match it as well.
        if (auto* nullArgument = e.As<Tarnix::ArgumentNullException>())
            return "ArgumentNullException " + Tarnix::Utf8Of(nullArgument->m_ParamName);
        if (auto* argument = e.As<Tarnix::ArgumentException>())
            return "ArgumentException " + Tarnix::Utf8Of(argument->m_ParamName);
        return "other";
    }
}
} // namespace

TEST(EncodingTests, EncodesAndDecodesAsPythonsCodecs)
{
    struct Case
    {
        const char* name;
        // The expected name is lower case although the requested one may not be, so each row also
        // checks the folding.
        const char* webName;
        int32_t codePage;
        std::vector<uint8_t> encoded;   // kText.encode(name, "replace")
        std::vector<uint8_t> undecodable;
        std::u16string decoded;         // undecodable.decode(name, "replace")
    };
    // In the UTF-8 row C3 opens a two-byte sequence but 28 does not continue it, so C3 becomes
    // U+FFFD and 28 is read as '('; the final E9 is cut short and gives another U+FFFD. ISO-8859-1
    // assigns a character to every byte, so its row has no replacement. In windows-1252 only 81 is
    // unassigned.
    const Case cases[] = {
        {"UTF-8", "utf-8", 65001, {65, 110, 110, 32, 195, 169, 226, 130, 172, 32, 195, 191}, {0x41, 0xC3, 0x28, 0xE9}, u"A\uFFFD(\uFFFD"},
        {"us-ascii", "us-ascii", 20127, {65, 110, 110, 32, 63, 63, 32, 63}, {0x41, 0x80, 0xE9}, u"A??"},
        {"ISO-8859-1", "iso-8859-1", 0, {65, 110, 110, 32, 233, 63, 32, 255}, {0x41, 0x80, 0xE9}, u"A\u0080\u00e9"},
        {"Windows-1252", "windows-1252", 0, {65, 110, 110, 32, 233, 128, 32, 255}, {0x41, 0x80, 0x81, 0xE9}, u"A\u20ac\uFFFD\u00e9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Encoding* encoding = Encoding::GetEncoding(Tarnix::String::New(c.name));
        // ASSERT rather than EXPECT, since the lines below dereference the encoding.
        ASSERT_NE(nullptr, encoding);
        // Utf8Of's std::string makes this a comparison of contents, not of pointers.
        EXPECT_EQ(c.webName, Tarnix::Utf8Of(encoding->GetWebName()));
        EXPECT_EQ(c.codePage, encoding->GetCodePage());
        EXPECT_EQ(c.encoded, Bytes(encoding->GetBytes(Str(kText))));
        EXPECT_EQ(c.decoded, Units(encoding->GetString(ByteArray(c.undecodable))));
        // Empty input takes its own path in each kind: no units to copy, and for iconv no input to
        // pass.
        EXPECT_EQ(u"", Units(encoding->GetString(ByteArray({}))));
    }
    // Pointer equality: the aliases must answer the shared object, not an equal new one.
    EXPECT_EQ(Encoding::GetUTF8(), Encoding::GetEncoding(Tarnix::String::New("utf8")));
    EXPECT_EQ(Encoding::GetASCII(), Encoding::GetEncoding(Tarnix::String::New("ASCII")));
    EXPECT_EQ(std::vector<uint8_t>({0x61, 0xEF, 0xBF, 0xBD}), Bytes(Encoding::GetUTF8()->GetBytes(Str(u"a\xD800"))))
        << "an unpaired surrogate is written as U+FFFD";
}

TEST(EncodingTests, UnknownNamesAndNullArgumentsRaise)
{
    EXPECT_EQ("ArgumentNullException name", Refusal(nullptr));
    // "no-such-charset" is well formed and is turned down by iconv_open. The others never get that
    // far: one is empty, two contain '/' and one contains a space.
    for (const char* name : {"no-such-charset", "", "utf-8//IGNORE", "ISO-8859-1//TRANSLIT", "x y"})
        EXPECT_EQ("ArgumentException name", Refusal(Tarnix::String::New(name))) << name;
    try
    {
        // If nothing is thrown, ADD_FAILURE records it and the test goes on to the null array
        // below.
        Encoding::GetUTF8()->GetBytes(nullptr);
        ADD_FAILURE() << "a null text was encoded";
    }
    catch (const Tarnix::ManagedException& e)
    {
        EXPECT_NE(nullptr, e.As<Tarnix::ArgumentNullException>());
    }
    try
    {
        // The null check precedes the choice by m_Kind, so one encoding is enough to cover it.
        Encoding::GetASCII()->GetString(nullptr);
        ADD_FAILURE() << "a null array was decoded";
    }
    catch (const Tarnix::ManagedException& e)
    {
        EXPECT_NE(nullptr, e.As<Tarnix::ArgumentNullException>());
    }
}
