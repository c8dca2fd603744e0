#include "Modules/TrelmWebRequest/Public/HTTPStatusString.h"
#include "Modules/TrelmWebRequest/Public/HeaderHelper.h"
#include "Modules/TrelmWebRequest/Public/RedirectHelper.h"
#include "Modules/TrelmWebRequest/Public/RequestHeaderValidation.h"
#include "Modules/TrelmWebRequest/Public/StatusHelper.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestError.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Text(const core::string* value)
{
    return value == nullptr ? "<none>" : std::string(value->c_str(), value->size());
}
} // namespace

TEST(WebRequestHeadersTests, NamesAreUniqueWithoutAsciiCaseAndMergeWithoutReplace)
{
    HeaderHelper headers;
    headers.Set("Accept", "a", true);
    headers.Set("ACCEPT", "b", false);
    headers.Set("X-\xC3\x84", "1", true);
    headers.Set("x-\xC3\xA4", "2", true); // other bytes than A-Z compare exactly: a second header
    headers.Set("accept", "c", false);
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(Text(headers.Find("accept")), "a,b,c");
    EXPECT_EQ(std::string(headers[0].name.c_str()), "Accept");
    headers.Set("Accept", "d", true);
    EXPECT_EQ(Text(headers.Find("Accept")), "d");
    EXPECT_EQ(Text(headers.Find("Accep")), "<none>");
}

// Each case on a fresh list: the code, and whether the pair was stored.
TEST(WebRequestHeadersTests, ValidationTable)
{
    struct Case
    {
        std::string name;
        std::string value;
        TrelmWebRequestError expected;
    };
    std::vector<Case> cases = {
        {"", "x", kWebErrorHeaderNameContainsInvalidCharacters},
        {"With Space", "x", kWebErrorHeaderNameContainsInvalidCharacters},
        {"Tab\t", "x", kWebErrorHeaderNameContainsInvalidCharacters},
        {"Del\x7F", "x", kWebErrorHeaderNameContainsInvalidCharacters},
        {"High\x80", "x", kWebErrorHeaderNameContainsInvalidCharacters},
        {"X-Custom_1.~!#$%&'*+-^`|", "x", kWebErrorOK},
        {"X-Own", "a(b)c", kWebErrorOK},
        {"X-Own", "\"a(b\"", kWebErrorOK},
        {"X-Own", "a(b(c))d", kWebErrorOK},
        {"X-Own", "a)b", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Own", "a(b", kWebErrorHeaderValueContainsInvalidCharacters},
        {"Accept-Language", "a(b)c", kWebErrorHeaderValueContainsInvalidCharacters},
        {"accept-language", "a(b)c", kWebErrorHeaderValueContainsInvalidCharacters},
        {"FROM", "(x)", kWebErrorHeaderValueContainsInvalidCharacters},
        {"Accept-Encoding", "\"(quoted)\"", kWebErrorOK},
        {"X-Own", "\"a\\\"b\"", kWebErrorOK},
        {"X-Own", "\"a\\\x01\"", kWebErrorOK},
        {"X-Own", "a\\b", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Own", "\"open", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Own", "a\r\n b", kWebErrorOK},
        {"X-Own", "a\r\n\tb", kWebErrorOK},
        {"X-Own", "a\r\nb", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Own", "a\r", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Own", "a\rb", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Own", "a\nb", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Own", "a\x7F", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Own", "caf\xC3\xA9", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Own", "", kWebErrorOK},
        {"Sec-Fetch", "x", kWebErrorCannotOverrideSystemHeaders},
        {"SEC-x", "x", kWebErrorCannotOverrideSystemHeaders},
        {"proxy-x", "x", kWebErrorCannotOverrideSystemHeaders},
        {"PROXY-Authorization", "x", kWebErrorCannotOverrideSystemHeaders},
        {"Host", "x", kWebErrorCannotOverrideSystemHeaders},
        {"X-Trelm-Version", "x", kWebErrorCannotOverrideSystemHeaders},
        {"Content-Length", "5", kWebErrorCannotOverrideSystemHeaders},
        // The system's names compare exactly, as the rules say; the transport guards the
        // framing headers in any case.
        {"host", "x", kWebErrorOK},
        {"content-length", "5", kWebErrorOK},
        {"Secret", "x", kWebErrorOK},
    };
    for (const Case& c : cases)
    {
        HeaderHelper headers;
        TrelmWebRequestError result = ValidateRequestHeader(headers, c.name, c.value, true);
        EXPECT_EQ(result, c.expected) << "'" << c.name << "': '" << c.value << "'";
        EXPECT_EQ(headers.size(), c.expected == kWebErrorOK ? 1u : 0u) << c.name;
    }
    // A rejected header leaves the list as it was.
    HeaderHelper headers;
    ASSERT_EQ(ValidateRequestHeader(headers, "X-A", "1", true), kWebErrorOK);
    EXPECT_EQ(ValidateRequestHeader(headers, "X-A", "bad\n", true), kWebErrorHeaderValueContainsInvalidCharacters);
    EXPECT_EQ(ValidateRequestHeader(headers, "x-a", "2", true), kWebErrorOK);
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(Text(headers.Find("X-A")), "2");
}

TEST(WebRequestHeadersTests, ResponseRecordsClassifyTheirStatus)
{
    struct Case
    {
        int64_t status;
        bool error, final, redirect;
    } cases[] = {
        {0, false, true, false},    {100, false, false, false}, {101, false, false, false}, {102, false, true, false},
        {200, false, true, false},  {300, false, false, true},  {301, false, false, true},  {304, false, true, false},
        {306, false, true, false},  {307, false, false, true},  {308, false, false, true},  {309, false, true, false},
        {399, false, true, false},  {400, true, true, false},   {500, true, true, false},   {-1, false, true, false},
    };
    for (const Case& c : cases)
    {
        StatusHelper response;
        response.SetStatus(c.status);
        EXPECT_EQ(response.IsError(), c.error) << c.status;
        EXPECT_EQ(response.IsFinal(), c.final) << c.status;
        EXPECT_EQ(response.IsRedirect(), c.redirect) << c.status;
    }
    StatusHelper multiple;
    multiple.SetStatus(300);
    EXPECT_FALSE(RedirectHelper::IsFollowableRedirect(multiple));
    multiple.GetHeaders().Set("location", "/x", false);
    EXPECT_TRUE(RedirectHelper::IsFollowableRedirect(multiple));
    StatusHelper found;
    found.SetStatus(302);
    EXPECT_TRUE(RedirectHelper::IsFollowableRedirect(found));
    EXPECT_TRUE(IsRedirectToGet(302));
    EXPECT_TRUE(IsRedirectToGet(303));
    EXPECT_FALSE(IsRedirectToGet(307));
    EXPECT_FALSE(IsRedirectToGet(301));
}

TEST(WebRequestHeadersTests, RedirectLimitAndCount)
{
    RedirectHelper helper;
    EXPECT_EQ(helper.GetRedirectLimit(), 32);
    EXPECT_EQ(helper.SetRedirectLimit(129), kWebErrorRedirectLimitInvalid);
    EXPECT_EQ(helper.GetRedirectLimit(), 32);
    EXPECT_EQ(helper.SetRedirectLimit(128), kWebErrorOK);
    EXPECT_EQ(helper.SetRedirectLimit(32), kWebErrorOK);
    // With the default limit the 33rd redirect fails; statuses that are no redirect are not counted.
    EXPECT_EQ(helper.CountRedirect(200), kWebErrorOK);
    EXPECT_EQ(helper.CountRedirect(304), kWebErrorOK);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(helper.CountRedirect(302), kWebErrorOK) << i;
    EXPECT_EQ(helper.GetRedirectCount(), 32);
    EXPECT_EQ(helper.CountRedirect(307), kWebErrorTooManyRedirects);
    // A limit below the redirects already followed is refused; a negative one never, kept as -1.
    EXPECT_EQ(helper.SetRedirectLimit(10), kWebErrorRedirectLimitInvalid);
    EXPECT_EQ(helper.SetRedirectLimit(-5), kWebErrorOK);
    EXPECT_EQ(helper.GetRedirectLimit(), -1);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(helper.CountRedirect(301), kWebErrorOK);
}

TEST(WebRequestHeadersTests, PhrasesAndErrorTexts)
{
    EXPECT_STREQ(GetHTTPStatusString(200), "OK");
    EXPECT_STREQ(GetHTTPStatusString(418), "I'm a teapot");
    EXPECT_STREQ(GetHTTPStatusString(511), "Network Authentication Required");
    EXPECT_STREQ(GetHTTPStatusString(306), "Unknown HTTP status");
    EXPECT_STREQ(GetHTTPStatusString(-1), "Unknown HTTP status");
    EXPECT_STREQ(GetHTTPStatusString(int64_t(1) << 40 | 200), "Unknown HTTP status");
    EXPECT_EQ(GetWebErrorString(0), nullptr);
    EXPECT_EQ(GetWebErrorString(1), nullptr);
    EXPECT_STREQ(GetWebErrorString(2), "Unknown Error");
    EXPECT_STREQ(GetWebErrorString(17), "Request aborted");
    EXPECT_STREQ(GetWebErrorString(38), "No Internet Connection");
    EXPECT_EQ(GetWebErrorString(39), nullptr);
    EXPECT_EQ(GetWebErrorString(-1), nullptr);
}
