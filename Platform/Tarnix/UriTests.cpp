// System.Uri: the parts of absolute URIs as the class library answers them (with our escaping
// rules), the refusals and their texts, and resolution against RFC 3986's own examples (section
// 5.4, the answers Python's urllib.parse.urljoin gives for them too).
#include "Platform/Tarnix/Uri.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TarnixTestTypes.h"

#include <gtest/gtest.h>

#include <string>

using Tarnix::Uri;
using Tarnix::UriKind;

namespace
{
// Only a pointer is passed on, so the text ends at its first NUL byte; none of the literals in
// these tests holds one before its end.
Tarnix::String* Str(const std::string& text) { return Tarnix::String::New(text.c_str()); }

// "Class: message" of what the call raised, or "" when it returned.
template<class F>
std::string Raised(F&& call)
{
    // Only ManagedException is caught. Any other C++ exception leaves this helper and reaches the
    // test framework instead of becoming a text to compare.
    try
    {
        call();
        return "";
    }
    catch (const Tarnix::ManagedException& e)
    {
        Tarnix::Exception* exception = e.As<Tarnix::Exception>();
        // Class and message are joined so that one comparison pins both which exception was raised
        // and its exact wording.
        return std::string(exception->GetClass()->GetName()) + ": " + Tarnix::Utf8Of(exception->GetMessage());
    }
}
} // namespace

// Parses each row as an absolute URI and reads it back through the getters, so a row pins the
// separate parts and the rejoined whole together.
TEST(UriTests, AbsoluteUrisAnswerTheirEscapedParts)
{
    // In the second row the space becomes %20, "." goes, ".." takes "c" with it, and port 80 is
    // dropped as http's default, leaving /a%20b/d. In the row with user info, %41 and %7e decode
    // to "A" and "~", %2f stays escaped but in upper case, and the "%" of the invalid %zz becomes
    // %25. A second "#" is escaped inside the fragment, and a backslash turns into "/" in the path
    // but into %5C in the query.
    const struct
    {
        const char* text;
        const char* scheme;
        const char* host;
        const char* absolutePath;
        const char* pathAndQuery;
        const char* fragment;
        const char* absoluteUri;
        bool file, loopback;
    } rows[] = {
        {"http://h", "http", "h", "/", "/", "", "http://h/", false, false},
        {"  HTTP://Example.COM:80/a b/./c/../d?x=1 2#F g  ", "http", "example.com", "/a%20b/d", "/a%20b/d?x=1%202", "#F%20g",
         "http://example.com/a%20b/d?x=1%202#F%20g", false, false},
        {"https://h:443/p", "https", "h", "/p", "/p", "", "https://h/p", false, false},
        {"https://h:8443/p", "https", "h", "/p", "/p", "", "https://h:8443/p", false, false},
        {"http://u:pw@h/%41%7e%2f%zz", "http", "h", "/A~%2F%25zz", "/A~%2F%25zz", "", "http://u:pw@h/A~%2F%25zz", false, false},
        {"http://h/\xc3\xa9{}[]#a#b", "http", "h", "/%C3%A9%7B%7D%5B%5D", "/%C3%A9%7B%7D%5B%5D", "#a%23b",
         "http://h/%C3%A9%7B%7D%5B%5D#a%23b", false, false},
        {"http://h\\a\\b?c\\d", "http", "h", "/a/b", "/a/b?c%5Cd", "", "http://h/a/b?c%5Cd", false, false},
        {"http://[::1]:8/x", "http", "[::1]", "/x", "/x", "", "http://[::1]:8/x", false, true},
        {"http://127.0.0.1:8080/", "http", "127.0.0.1", "/", "/", "", "http://127.0.0.1:8080/", false, true},
        {"http://127.example.com/", "http", "127.example.com", "/", "/", "", "http://127.example.com/", false, false},
        {"file:///data/a%20b", "file", "", "/data/a%20b", "/data/a%20b", "", "file:///data/a%20b", true, true},
        {"file://localhost/tmp/x", "file", "localhost", "/tmp/x", "/tmp/x", "", "file://localhost/tmp/x", true, true},
        {"file://server/share/x", "file", "server", "/share/x", "/share/x", "", "file://server/share/x", true, false},
        {"mailto:someone@example.com", "mailto", "", "someone@example.com", "someone@example.com", "", "mailto:someone@example.com", false, true},
        {"jar:file:///a.apk!/x", "jar", "", "file:///a.apk!/x", "file:///a.apk!/x", "", "jar:file:///a.apk!/x", false, true},
    };
    for (const auto& row : rows)
    {
        // The same expectations run for every row, so the trace is what tells which text a failure
        // belongs to.
        SCOPED_TRACE(row.text);
        Uri* uri = Uri::New(Str(row.text), UriKind::Absolute);
        EXPECT_TRUE(uri->GetIsAbsoluteUri());
        EXPECT_EQ(row.text, Tarnix::Utf8Of(uri->GetOriginalString()));
        EXPECT_EQ(row.scheme, Tarnix::Utf8Of(uri->GetScheme()));
        // A URI without an authority, such as the mailto row, answers an empty host here and not
        // null.
        EXPECT_EQ(row.host, Tarnix::Utf8Of(uri->GetHost()));
        EXPECT_EQ(row.absolutePath, Tarnix::Utf8Of(uri->GetAbsolutePath()));
        EXPECT_EQ(row.pathAndQuery, Tarnix::Utf8Of(uri->GetPathAndQuery()));
        EXPECT_EQ(row.fragment, Tarnix::Utf8Of(uri->GetFragment()));
        EXPECT_EQ(row.absoluteUri, Tarnix::Utf8Of(uri->GetAbsoluteUri()));
        EXPECT_EQ(row.file, uri->GetIsFile());
        EXPECT_EQ(row.loopback, uri->GetIsLoopback());
    }
}

// Dot segments removed from a path without an authority can leave "//" in front; written as
// it is, the path would read back as a host.
TEST(UriTests, APathOfTwoSlashesWithoutAnAuthorityStaysAPath)
{
    for (const char* text : {"jz:././//x/y", "jz:.///x", "a:/..//x?q"})
    {
        SCOPED_TRACE(text);
        Uri* uri = Uri::New(Str(text), UriKind::Absolute);
        const std::string absolute = Tarnix::Utf8Of(uri->GetAbsoluteUri());
        // The guard "/." must stand directly after the scheme's colon: in "a:/.//x?q" the colon is
        // at 1 and "/.//" at 2.
        EXPECT_EQ(absolute.find("/.//"), absolute.find(':') + 1) << absolute;
        Uri* again = Uri::New(Str(absolute), UriKind::Absolute);
        EXPECT_EQ(absolute, Tarnix::Utf8Of(again->GetAbsoluteUri()));
        // Equal text alone would not show that a path segment had moved into the host, so the host
        // is compared as well.
        EXPECT_EQ(Tarnix::Utf8Of(uri->GetHost()), Tarnix::Utf8Of(again->GetHost()));
    }
}

// Each refused text is tied to its exact message, since scripts can see both the class and the
// wording.
TEST(UriTests, RefusalsRaiseWithTheirTexts)
{
    const struct
    {
        const char* text;
        UriKind kind;
        const char* raised;
    } rows[] = {
        {"", UriKind::Absolute, "UriFormatException: Invalid URI: The URI is empty."},
        {"  ", UriKind::Absolute, "UriFormatException: Invalid URI: The URI is empty."},
        {"/a/b", UriKind::Absolute, "UriFormatException: Invalid URI: The format of the URI could not be determined."},
        {"http://", UriKind::Absolute, "UriFormatException: Invalid URI: The hostname could not be parsed."},
        {"http:/x", UriKind::Absolute, "UriFormatException: Invalid URI: The hostname could not be parsed."},
        {"http://a b/", UriKind::Absolute, "UriFormatException: Invalid URI: The hostname could not be parsed."},
        {"http://h:99999/", UriKind::Absolute, "UriFormatException: Invalid URI: Invalid port specified."},
        {"http://h:8x/", UriKind::Absolute, "UriFormatException: Invalid URI: Invalid port specified."},
        {"1http://h/", UriKind::RelativeOrAbsolute, "UriFormatException: Invalid URI: The format of the URI could not be determined."},
        {"http://h/", UriKind::Relative,
         "UriFormatException: A relative URI cannot be created because the 'uriString' parameter represents an absolute URI."},
    };
    // A text that is wrongly accepted makes Raised answer "", which matches no row, so it fails
    // too.
    for (const auto& row : rows)
        EXPECT_EQ(row.raised, Raised([&] { Uri::New(Str(row.text), row.kind); })) << row.text;
    // The cast selects the String* overload explicitly, the form in which a null text can be
    // given.
    EXPECT_EQ("ArgumentNullException: Value cannot be null.\nParameter name: uriString",
              Raised([] { Uri::New(static_cast<Tarnix::String*>(nullptr), UriKind::Absolute); }));

    // A relative reference has no absolute parts.
    Uri* relative = Uri::New(Str("../a b?q"), UriKind::RelativeOrAbsolute);
    EXPECT_FALSE(relative->GetIsAbsoluteUri());
    // The original text keeps its space and its "..": escaping and dot removal do not show in it.
    EXPECT_EQ("../a b?q", Tarnix::Utf8Of(relative->GetOriginalString()));
    EXPECT_EQ("InvalidOperationException: This operation is not supported for a relative URI.", Raised([&] { relative->GetAbsoluteUri(); }));
    EXPECT_EQ("InvalidOperationException: This operation is not supported for a relative URI.", Raised([&] { relative->GetIsFile(); }));
    // The reference "x" is valid on its own, so the exception can only come from the relative
    // base.
    EXPECT_EQ("InvalidOperationException: This operation is not supported for a relative URI.",
              Raised([&] { Uri::New(relative, Uri::New(Str("x"), UriKind::Relative)); }));
}

// Resolves every reference against one base whose path has several segments, a parameter and a
// query, so that each part kept or replaced shows in the result.
TEST(UriTests, ReferencesResolveAsRfc3986sExamples)
{
    // A relative path replaces the base's last segment "d;p", so "g" gives /b/c/g. "?y" has no
    // path, so it keeps "d;p" and replaces only the query; "#s" keeps the query too. In
    // "../../../g" the surplus ".." stops at the root and gives /g. The ";x=1" is plain segment
    // text, so "g;x=1/../y" loses that whole segment.
    Uri* base = Uri::New(Str("http://a/b/c/d;p?q"), UriKind::Absolute);
    const struct
    {
        const char* reference;
        const char* resolved;
    } rows[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g/"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        // Escaped before resolving, like the parse.
        {"/y z", "http://a/y%20z"},
        {"//B.example:80/v", "http://b.example/v"},
    };
    for (const auto& row : rows)
    {
        // RelativeOrAbsolute is needed because the table mixes both kinds: "g:h" has a scheme of
        // its own and is taken as it is, while the others depend on the base.
        Uri* resolved = Uri::New(base, Uri::New(Str(row.reference), UriKind::RelativeOrAbsolute));
        EXPECT_EQ(row.resolved, Tarnix::Utf8Of(resolved->GetAbsoluteUri())) << row.reference;
        EXPECT_EQ(row.resolved, Tarnix::Utf8Of(resolved->GetOriginalString())) << row.reference;
    }
    // The base is fine, as file needs no host. "http:y" has a scheme, so it is parsed as absolute
    // and refused for its missing host before any resolving begins.
    EXPECT_EQ("UriFormatException: Invalid URI: The hostname could not be parsed.",
              Raised([&] { Uri::New(Uri::New(Str("file:///x"), UriKind::Absolute), Uri::New(Str("http:y"), UriKind::RelativeOrAbsolute)); }))
        << "an absolute reference is checked as it is parsed";
}
