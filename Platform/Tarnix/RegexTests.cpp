// System.Text.RegularExpressions.Regex over std::regex: matches anywhere in the input, a refused
// pattern, and an input far longer than a recursive matcher's stack would take.
#include "Platform/Tarnix/Regex.h"

#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TarnixTestTypes.h"

#include <gtest/gtest.h>

#include <string>

using Tarnix::Regex;

namespace
{
Tarnix::String* Str(const std::string& text) { return Tarnix::String::NewWithLength(text.data(), text.size()); }
} // namespace

TEST(RegexTests, MatchesAnywhereInTheInput)
{
    // Optional white space, at least two words joined by dots, then either the end or a slash and
    // anything. "example.com:80" fails at the colon, and "example" has no dot. The two bytes of
    // the accented letter are each taken by the dot after the slash.
    Regex* hostFirst = Regex::New(Str("^\\s*\\w+(?:\\.\\w+)+(\\/.*)?$"));
    EXPECT_EQ("^\\s*\\w+(?:\\.\\w+)+(\\/.*)?$", Tarnix::Utf8Of(hostFirst->ToString()));
    const struct
    {
        const char* input;
        bool match;
    } rows[] = {
        {"example.com", true},    {" www.example.org/a?b", true}, {"example.com:80", false}, {"example", false},
        {"/example.com", false},  {"http://a.b/", false},         {"a.b/\xc3\xa9", true},      {"", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.match, hostFirst->IsMatch(Str(row.input))) << row.input;
    EXPECT_TRUE(Regex::New(Str("b+c"))->IsMatch(Str("abbbcd"))) << "unanchored";

    // The lambda hands back the message of the raised exception, and a find result of 0 means the
    // message begins with the expected text.
    EXPECT_EQ(0u, std::string(Tarnix::Utf8Of([] {
                      try
                      {
                          Regex::New(Str("(a"));
                      }
                      catch (const Tarnix::ManagedException& e)
                      {
                          return e.As<Tarnix::ArgumentException>()->GetMessage();
                      }
                      return static_cast<Tarnix::String*>(nullptr);
                  }()))
                      .find("Invalid pattern '(a': "));
}

TEST(RegexTests, ALongInputDoesNotExhaustTheStack)
{
    Regex* hostFirst = Regex::New(Str("^\\s*\\w+(?:\\.\\w+)+(\\/.*)?$"));
    const std::string path(150000, 'a');
    EXPECT_TRUE(hostFirst->IsMatch("example.com/" + path));
    // The dot does not match a line feed and the pattern must reach the end of the input, so one
    // trailing line feed turns the match into a failure after the whole 150000-character path.
    EXPECT_FALSE(hostFirst->IsMatch("example.com/" + path + "\n"));
}
