// WebForm's body and headers and WebTranscoder's coders, byte for byte; the form's draws from the
// engine's shared generator against the generator itself; the URL utilities' initial URLs and
// redirect targets as tables.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/Encoding.h"
#include "Platform/Tarnix/String.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Math/Random.h"
#include "Scripts/Engine/Core/Random.h"
#include "Scripts/Engine/WebRequest/WebForm.h"
#include "Scripts/Engine/WebRequest/WebRequestUtils.h"
#include "Scripts/Engine/WebRequest/WebTranscoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace WebFormTest
{
using ExportTest::RaisedBy;
using Tarnix::String;
using TrelmEngine::WebForm;
using TrelmEngine::WebRequestUtils;
using TrelmEngine::WebTranscoder;
typedef Tarnix::ArrayOf<uint8_t> Bytes;

// The length comes from the string and not from a terminator, so texts with zero bytes inside
// arrive whole.
Bytes* BytesOf(const std::string& text)
{
    Bytes* bytes = Bytes::New(int32_t(text.size()));
    std::memcpy(bytes->Data(), text.data(), text.size());
    return bytes;
}

// The explicit length keeps zero bytes, which the round trip over all 256 byte values depends on.
std::string TextOf(Bytes* bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes->Data()), size_t(bytes->GetLength()));
}

TEST(WebFormTests, BodiesAndCoders)
{
    struct Field
    {
        const char* name;
        const char* value;
    };
    const struct
    {
        const char* what;
        std::vector<Field> fields;
        const char* data;
    } rows[] = {
        {"two fields", {{"name", "Ann Lee"}, {"score", "10"}}, "name=Ann+Lee&score=10"},
        {"a repeated name adds a field", {{"a", "1"}, {"a", "2"}}, "a=1&a=2"},
        {"no field", {}, ""},
        {"reserved characters escaped, unreserved ones and ( ) * not", {{"k&=+%", "/?#~-_.*()!'"}},
         "k%26%3d%2b%25=%2f%3f%23~-_.*()%21%27"},
        {"UTF-8 bytes as lower-case escapes", {{"caf\xc3\xa9", "x y"}}, "caf%c3%a9=x+y"},
    };
    for (const auto& row : rows)
    {
        // Each row gets a fresh form, as fields can only be added and would otherwise carry over
        // into the next body.
        WebForm* form = WebForm::New();
        for (const Field& field : row.fields)
            form->AddField(String::New(field.name), String::New(field.value));
        EXPECT_EQ(row.data, TextOf(form->GetData())) << row.what;
        EXPECT_EQ(int32_t(row.fields.size()), form->m_PartNames->Count()) << row.what;
        EXPECT_EQ(int32_t(row.fields.size()), form->m_PartData->Count()) << row.what;
        // Both sides are pointers, so this compares the identity of the two arrays and not their
        // contents.
        EXPECT_NE(form->GetData(), form->GetData()) << "a new array on each read";
    }

    // Every byte escapes and unescapes to itself; escaped, only unreserved printable bytes stay.
    std::string all;
    // The counter is an int because an eight-bit one would wrap from 255 to 0 and never end the
    // loop.
    for (int b = 0; b < 256; ++b)
        all += char(b);
    Bytes* escaped = WebTranscoder::EncodeUrl(BytesOf(all));
    // The round trip holds only because a literal '+' is escaped as %2b; left as it is, it would
    // decode to a space.
    EXPECT_EQ(all, TextOf(WebTranscoder::DecodeUrl(escaped)));
    // The range test must come first: strchr also finds the terminator, so a zero byte would count
    // as one of the listed characters.
    for (uint8_t c : *escaped)
        EXPECT_TRUE(c > 32 && c < 127 && std::strchr("\"<>\\^`{|}", c) == nullptr) << int(c);
    // The length of 6 is given because the text starts with a zero byte, at which a plain C string
    // would end.
    EXPECT_EQ("%00%1f+%7f%80%ff", TextOf(WebTranscoder::EncodeUrl(BytesOf(std::string("\x00\x1f \x7f\x80\xff", 6)))));
    // An escape cut short by the end of the input stays as text, as "x%4" does. One with two
    // characters after the '%' that are not both hexadecimal digits becomes a single '?', so "%4g"
    // loses all three characters. Digits of either case are accepted.
    const struct
    {
        std::string in, decoded;
    } decodes[] = {
        {"a+b", "a b"}, {"%41", "A"}, {"x%4", "x%4"}, {"%zz", "?"}, {"%4g", "?"}, {"%e2%9C%93", "\xe2\x9c\x93"}, {"%", "%"}, {"", ""},
    };
    for (const auto& row : decodes)
        EXPECT_EQ(row.decoded, TextOf(WebTranscoder::DecodeUrl(BytesOf(row.in)))) << row.in;
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object", RaisedBy([] { WebTranscoder::EncodeUrl(nullptr); }));

    // The tables are the type initialiser's statics.
    EXPECT_EQ("0123456789abcdef", TextOf(WebTranscoder::s_LowerHexDigits));
    EXPECT_EQ('%', WebTranscoder::s_UrlEscapeByte);
    EXPECT_EQ("+", TextOf(WebTranscoder::s_UrlSpaceDecoded));
    EXPECT_EQ("+", TextOf(WebTranscoder::s_UrlSpaceEncoded));
    EXPECT_EQ("@&;:<>=?\"'/\\!#%+$,{}|^[]`", TextOf(WebTranscoder::s_UrlForbidden));
}

TEST(WebFormTests, HeadersAndRefusedFields)
{
    WebForm* form = WebForm::New();
    form->AddField(String::New("a"), -12);
    // The first 30 characters are the exception's type name with its colon and space, so the
    // message after them is not pinned.
    EXPECT_EQ("System.ArgumentNullException: ", RaisedBy([&] { form->AddField(String::New("n"), static_cast<String*>(nullptr)); }).substr(0, 30));
    // Only the field added before the refused one is counted, so the body below holds a single
    // pair.
    EXPECT_EQ(1, form->m_PartNames->Count());
    EXPECT_EQ("a=-12", TextOf(form->GetData()));

    auto* headers = form->GetHeaders();
    ASSERT_EQ(1, headers->Count());
    String* type = nullptr;
    ASSERT_TRUE(headers->TryGetValue(String::New("Content-Type"), type));
    EXPECT_EQ("application/x-www-form-urlencoded", Tarnix::Utf8Of(type));
    EXPECT_NE(headers, form->GetHeaders());

    // The null name is accepted here and raises only when the body is built. This comes last
    // because the form can no longer produce a body afterwards.
    form->AddField(nullptr, String::New("v"));
    EXPECT_EQ("System.ArgumentNullException: ", RaisedBy([&] { form->GetData(); }).substr(0, 30)) << "a null name, when the body is made";
}

TEST(WebFormTests, AFieldsValueIsWrittenInItsEncoding)
{
    EXPECT_EQ(20127, WebForm::GetDefaultEncoding()->GetCodePage()) << "US-ASCII";
    WebForm* form = WebForm::New();
    // The accented letter is the single byte E9 in ISO-8859-1, where UTF-8 would give the two
    // bytes C3 A9.
    form->AddField(String::New("n"), String::New("caf\xc3\xa9"), Tarnix::Encoding::GetEncoding(String::New("ISO-8859-1")));
    form->AddField(String::New("a"), String::New("caf\xc3\xa9"), WebForm::GetDefaultEncoding());
    // The '?' that ASCII substitutes is itself a reserved character, so the URL encoder then
    // writes it as %3f.
    EXPECT_EQ("n=caf%e9&a=caf%3f", TextOf(form->GetData())) << "one byte for the accented letter; ASCII writes '?'";
    EXPECT_EQ("System.NullReferenceException", RaisedBy([&] { form->AddField(String::New("x"), String::New("y"), nullptr); }).substr(0, 29));
    EXPECT_EQ("System.ArgumentNullException: ",
              RaisedBy([&] { form->AddField(String::New("x"), nullptr, Tarnix::Encoding::GetUTF8()); }).substr(0, 30));
    EXPECT_EQ(2, form->m_PartNames->Count()) << "a refused field adds nothing";
    EXPECT_EQ(2, form->m_PartData->Count());
}

// One draw of the shared generator per boundary character, mapped to digits and letters; the
// script API's next value is the draw after them.
TEST(WebFormTests, TheBoundaryTakesFortyDrawsOfTheSharedGenerator)
{
    for (uint32_t seed : {1234u, 0u, 0xfffffffeu})
    {
        // Seeding comes directly before the construction, since any draw in between would shift
        // the whole boundary.
        GetScriptingRandom().SetSeed(seed);
        WebForm* form = WebForm::New();
        // Taken at once, because this value must be the first draw after the constructor's forty.
        const float next = TrelmEngine::Random::GetValue();

        // The unqualified name is the runtime's generator; the script-side class of the same name
        // is written with its namespace. This private instance replays the sequence without
        // touching the shared one.
        Random generator;
        generator.SetSeed(seed);
        std::string expected;
        for (int i = 0; i < 40; ++i)
        {
            const int32_t c = generator.RangeInt(48, 110);
            // The mapping is written out again here on purpose of comparison, so a change to the
            // constructor's ranges or offsets has to be made in both places.
            expected += char(c < 58 ? c : c + 7 < 91 ? c + 7 : c + 13);
        }
        EXPECT_EQ(expected, TextOf(form->m_Boundary)) << seed;
        EXPECT_EQ(generator.GetFloat(), next) << "the 41st draw";
    }
    // Two forms in a row must continue one sequence. If a form reseeded the generator or drew a
    // different number of values, the next raw value would differ from the one after 80 draws.
    GetScriptingRandom().SetSeed(5);
    WebForm::New();
    WebForm::New();
    const uint32_t afterTwo = GetScriptingRandom().Get();
    Random generator;
    generator.SetSeed(5);
    for (int i = 0; i < 80; ++i)
        generator.RangeInt(48, 110);
    EXPECT_EQ(generator.Get(), afterTwo) << "two forms, 80 draws";
}

TEST(WebRequestUtilsTests, InitialUrls)
{
    const char* const kLocal = "http://localhost/";
    const struct
    {
        const char* target;
        const char* url;
    } rows[] = {
        {"", ""},
        {"/path", "http://localhost/path"},
        {"/a/b?x=1#f", "http://localhost/a/b?x=1#f"},
        {"example.com/path", "http://example.com/path"},
        {"www.example.org", "http://www.example.org/"},
        // Not the host-name pattern (a port): parsed as a URI of the scheme "www.example.org".
        {"www.example.org:8080", "www.example.org:8080"},
        {"./rel", "http://localhost/rel"},
        {"../../up", "http://localhost/up"},
        {"rel/x y", "http://localhost/rel/x%20y"},
        {"HTTP://Example.COM:80/a b/./c/../d", "http://example.com/a%20b/d"},
        {"https://h:443/p", "https://h/p"},
        {"http://h/%41%zz", "http://h/%41%zz"},
        {"http://h/a%20b c", "http://h/a%20b c"},
        {"http://h/\xc3\xa9", "http://h/%C3%A9"},
        {"file:///data/a%20b", "file:///data/a b"},
        {"file://localhost/tmp/x", "file:///tmp/x"},
        {"file://server/share/x", "file://server/share/x"},
        {"mailto:x", "mailto:x"},
        {"mailto:someone@example.com?subject=a%20b#top", "mailto:someone@example.com?subject=a%20b#top"},
        {"jar:file:///a.apk!/x", "jar:file:///a.apk!/x"},
        {"jar:file:/a.apk!/x%20y", "jar:file:///a.apk!/x y"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.url, Tarnix::Utf8Of(WebRequestUtils::MakeInitialUrl(String::New(row.target), String::New(kLocal)))) << row.target;
    EXPECT_EQ("System.UriFormatException: Invalid URI: The hostname could not be parsed.",
              RaisedBy([&] { WebRequestUtils::MakeInitialUrl(String::New("http://"), String::New(kLocal)); }));
    // Two leading slashes introduce a host, so the space falls into the host name and is refused,
    // where a space in a path would be escaped.
    EXPECT_EQ("System.UriFormatException: Invalid URI: The hostname could not be parsed.",
              RaisedBy([&] { WebRequestUtils::MakeInitialUrl(String::New("//a b/"), String::New(kLocal)); }));
    // A relative target needs an absolute base, so the failure here comes from the local URL and
    // not from the target.
    EXPECT_EQ("System.UriFormatException: Invalid URI: The format of the URI could not be determined.",
              RaisedBy([&] { WebRequestUtils::MakeInitialUrl(String::New("./x"), String::New("not absolute")); }));
}

TEST(WebRequestUtilsTests, RedirectTargets)
{
    // A relative location replaces the last path segment, so "w?k=1" against "/x/y" gives
    // "/x/w?k=1", and the base's own query is dropped. "//b.example/v" takes only the scheme from
    // the base. The port 8080 survives because it is not the default for http.
    const struct
    {
        const char* base;
        const char* location;
        const char* target;
    } rows[] = {
        {"http://a.example/x/y?q", "/z", "http://a.example/z"},
        {"http://a.example/x/y", "w?k=1", "http://a.example/x/w?k=1"},
        {"http://a.example/x/y", "../w", "http://a.example/w"},
        {"http://a.example/x/y", "//b.example/v", "http://b.example/v"},
        {"http://a.example/x/y", "https://b.example/q", "https://b.example/q"},
        {"http://a.example:8080/x", "/y z", "http://a.example:8080/y%20z"},
        {"http://a.example/x", "file:///etc/hostname", "file:///etc/hostname"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.target, Tarnix::Utf8Of(WebRequestUtils::RedirectTo(String::New(row.base), String::New(row.location)))) << row.location;
    // An empty location raises an index error; it does not resolve to the base URL.
    EXPECT_EQ("System.IndexOutOfRangeException: Index was outside the bounds of the array.",
              RaisedBy([] { WebRequestUtils::RedirectTo(String::New("http://a/"), String::New("")); }));
    // Ports end at 65535, so 99999 is refused even though it consists of digits only.
    EXPECT_EQ("System.UriFormatException: Invalid URI: Invalid port specified.",
              RaisedBy([] { WebRequestUtils::RedirectTo(String::New("http://a/"), String::New("http://a:99999/")); }));
}
} // namespace WebFormTest
