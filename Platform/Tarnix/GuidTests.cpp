// System.Guid against Python's uuid module: the text forms Parse takes, the "D" text it writes,
// and its bytes in the class library's order (uuid's bytes_le); equality and boxes.
#include "Platform/Tarnix/Guid.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TarnixTestTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using Tarnix::Guid;

namespace
{
// uuid.UUID("0f8fad5b-d9cb-469f-a165-70867728950e").bytes_le, from Python 3.
const uint8_t kBytesLe[16] = {0x5b, 0xad, 0x8f, 0x0f, 0xcb, 0xd9, 0x9f, 0x46, 0xa1, 0x65, 0x70, 0x86, 0x77, 0x28, 0x95, 0x0e};
constexpr const char* kText = "0f8fad5b-d9cb-469f-a165-70867728950e";

// The FormatException's class name, or "" when Parse accepted the text.
std::string ParseFailure(const char* text)
{
    try
    {
        Guid::Parse(Tarnix::String::New(text));
        return "";
    }
    catch (const Tarnix::ManagedException& e)
    {
        return e.As<Tarnix::FormatException>() ? "FormatException" : "other";
    }
}
} // namespace

TEST(GuidTests, ParsesTheFourFormsIntoTheClassLibrarysBytes)
{
    const char* forms[] = {
        "0f8fad5b-d9cb-469f-a165-70867728950e",
        "0F8FAD5B-D9CB-469F-A165-70867728950E",
        "0f8fad5bd9cb469fa16570867728950e",
        "{0f8fad5b-d9cb-469f-a165-70867728950e}",
        "(0f8fad5b-d9cb-469f-a165-70867728950e)",
        "  0f8fad5b-d9cb-469f-a165-70867728950e\t",
    };
    for (const char* form : forms)
    {
        const Guid guid = Guid::Parse(Tarnix::String::New(form));
        EXPECT_EQ(0, std::memcmp(kBytesLe, &guid, 16)) << form;
        EXPECT_EQ(kText, guid.ToText()) << form;
        EXPECT_EQ(kText, Tarnix::Utf8Of(guid.ToString())) << form;
    }
    EXPECT_EQ("00000000-0000-0000-0000-000000000000", Guid::GetEmpty().ToText());
}

TEST(GuidTests, RefusesMalformedTexts)
{
    const char* malformed[] = {
        "",
        "0f8fad5b-d9cb-469f-a165-70867728950",   // a digit short
        "0f8fad5b-d9cb-469f-a165-70867728950e0", // a digit long
        "0f8fad5bd-9cb-469f-a165-70867728950e",  // a dash misplaced
        "0f8fad5b-d9cb-469f-a165-70867728950g",  // not hex
        "{0f8fad5b-d9cb-469f-a165-70867728950e)", // mismatched brackets
        "[0f8fad5b-d9cb-469f-a165-70867728950e]",
    };
    for (const char* text : malformed)
        EXPECT_EQ("FormatException", ParseFailure(text)) << '"' << text << '"';
    EXPECT_THROW(Guid::Parse(nullptr), Tarnix::ManagedException);
}

TEST(GuidTests, EqualityIsByBytesAndBoxesOfGuidOnly)
{
    const Guid a = Guid::Parse(Tarnix::String::New(kText));
    Guid b = a;
    EXPECT_TRUE(Guid::op_Equality(a, b));
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    b.m_K ^= 1;
    EXPECT_TRUE(Guid::op_Inequality(a, b));
    EXPECT_TRUE(a.Equals(Tarnix::Box(a)));
    EXPECT_FALSE(a.Equals(Tarnix::Box(b)));
    EXPECT_FALSE(a.Equals(Tarnix::Box(int32_t{0})));
    EXPECT_FALSE(a.Equals(static_cast<Tarnix::Object*>(nullptr)));
    EXPECT_FALSE(a.Equals(Guid::GetEmpty()));
}
