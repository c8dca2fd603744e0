// WebForm's body and headers and WebTranscoder's coders, byte for byte; the form's draws from the
// engine's shared generator; the URL utilities' initial URLs and redirect targets as tables.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/Encoding.h"
#include "Platform/Tarnix/String.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Math/Random.h"
#include "Scripts/Engine/WebRequest/WebForm.h"
#include "Scripts/Engine/WebRequest/WebRequestUtils.h"
#include "Scripts/Engine/WebRequest/WebTranscoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace WebFormTest
{
using ExportTest::RaisedBy;
using Tarnix::String;
using TrelmEngine::WebForm;
using TrelmEngine::WebRequestUtils;
using TrelmEngine::WebTranscoder;
typedef Tarnix::ArrayOf<uint8_t> Bytes;

Bytes* BytesOf(const std::string& text)
{
    Bytes* bytes = Bytes::New(int32_t(text.size()));
    std::memcpy(bytes->Data(), text.data(), text.size());
    return bytes;
}

std::string TextOf(Bytes* bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes->Data()), size_t(bytes->GetLength()));
}

TEST(WebFormTests, TheBodyJoinsEscapedPairsInOrder)
{
    WebForm* form = WebForm::New();
    EXPECT_EQ("", TextOf(form->GetData()));
    form->AddField(String::New("a"), 1);
    form->AddField(String::New("b"), String::New("x y"));
    form->AddField(String::New("a"), String::New("caf\xc3\xa9"));
    form->AddField(String::New("k&=+%"), String::New("/?#~-_.*"));
    EXPECT_EQ("a=1&b=x+y&a=caf%c3%a9&k%26%3d%2b%25=%2f%3f%23~-_.*", TextOf(form->GetData()));
    EXPECT_EQ("System.ArgumentNullException: ", RaisedBy([&] { form->AddField(String::New("n"), static_cast<String*>(nullptr)); }).substr(0, 30));
    EXPECT_EQ(4, form->m_PartNames->Count());
    EXPECT_EQ(4, form->m_PartData->Count());

    auto* headers = form->GetHeaders();
    ASSERT_EQ(1, headers->Count());
    String* type = nullptr;
    ASSERT_TRUE(headers->TryGetValue(String::New("Content-Type"), type));
    EXPECT_EQ("application/x-www-form-urlencoded", Tarnix::Utf8Of(type));
    EXPECT_NE(headers, form->GetHeaders());
}

TEST(WebFormTests, AFieldsValueIsWrittenInItsEncoding)
{
    EXPECT_EQ(20127, WebForm::GetDefaultEncoding()->GetCodePage()) << "US-ASCII";
    WebForm* form = WebForm::New();
    form->AddField(String::New("n"), String::New("caf\xc3\xa9"), Tarnix::Encoding::GetEncoding(String::New("ISO-8859-1")));
    form->AddField(String::New("a"), String::New("caf\xc3\xa9"), WebForm::GetDefaultEncoding());
    EXPECT_EQ("n=caf%e9&a=caf%3f", TextOf(form->GetData())) << "one byte for the accented letter; ASCII writes '?'";
    EXPECT_EQ("System.NullReferenceException", RaisedBy([&] { form->AddField(String::New("x"), String::New("y"), nullptr); }).substr(0, 29));
    EXPECT_EQ("System.ArgumentNullException: ",
              RaisedBy([&] { form->AddField(String::New("x"), nullptr, Tarnix::Encoding::GetUTF8()); }).substr(0, 30));
    EXPECT_EQ(2, form->m_PartNames->Count()) << "a refused field adds nothing";
    EXPECT_EQ(2, form->m_PartData->Count());
}

TEST(WebFormTests, EachFormDrawsFortyValuesForItsBoundary)
{
    GetScriptingRandom().SetSeed(1234);
    WebForm* first = WebForm::New();
    WebForm::New();
    const uint32_t afterForms = GetScriptingRandom().Get();
    GetScriptingRandom().SetSeed(1234);
    for (int i = 0; i < 80; ++i)
        GetScriptingRandom().RangeInt(48, 110);
    EXPECT_EQ(afterForms, GetScriptingRandom().Get());
    ASSERT_EQ(40, first->m_Boundary->GetLength());
    for (uint8_t c : *first->m_Boundary)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << int(c);
}

TEST(WebTranscoderTests, Coders)
{
    const struct
    {
        std::string in, decoded;
    } decodes[] = {
        {"a+b", "a b"}, {"%41", "A"}, {"x%4", "x%4"}, {"%zz", "?"}, {"%4g", "?"}, {"%e2%9C%93", "\xe2\x9c\x93"}, {"%", "%"}, {"", ""},
    };
    for (const auto& row : decodes)
        EXPECT_EQ(row.decoded, TextOf(WebTranscoder::DecodeUrl(BytesOf(row.in)))) << row.in;
    EXPECT_EQ("%00%1f+%7f%80%ff", TextOf(WebTranscoder::EncodeUrl(BytesOf(std::string("\x00\x1f \x7f\x80\xff", 6)))));
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object", RaisedBy([] { WebTranscoder::EncodeUrl(nullptr); }));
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
        {"/a/b?x=1#f", "http://localhost/a/b?x=1#f"},
        {"example.com/path", "http://example.com/path"},
        {"www.example.org:8080", "http://www.example.org:8080/"},
        {"./rel", "http://localhost/rel"},
        {"../../up", "http://localhost/up"},
        {"HTTP://Example.COM:80/a b/./c/../d", "http://example.com/a%20b/d"},
        {"https://h:443/p", "https://h/p"},
        {"http://h/%41%zz", "http://h/%41%zz"},
        {"http://h/\xc3\xa9", "http://h/%C3%A9"},
        {"file:///tmp/a%20b", "file:///tmp/a b"},
        {"file://localhost/tmp/x", "file:///tmp/x"},
        {"file://server/share/x", "file://server/share/x"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"jar:file:///a.apk!/x", "jar:file:///a.apk!/x"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.url, WebRequestUtils::MakeInitialUrl(std::string(row.target), kLocal)) << row.target;
    EXPECT_EQ("System.FormatException: Invalid URI: The hostname could not be parsed.",
              RaisedBy([&] { WebRequestUtils::MakeInitialUrl(String::New("http://"), String::New(kLocal)); }));
}

TEST(WebRequestUtilsTests, RedirectTargets)
{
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
        {"http://a.example/x", "file:///etc/passwd", "file:///etc/passwd"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.target, Tarnix::Utf8Of(WebRequestUtils::RedirectTo(String::New(row.base), String::New(row.location)))) << row.location;
    EXPECT_EQ("System.IndexOutOfRangeException: Index was outside the bounds of the array.",
              RaisedBy([] { WebRequestUtils::RedirectTo(String::New("http://a/"), String::New("")); }));
}
} // namespace WebFormTest
