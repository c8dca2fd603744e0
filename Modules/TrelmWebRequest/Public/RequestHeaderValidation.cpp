/*
 * Checks a header in a fixed order (name syntax, value syntax, reserved prefixes, reserved names)
 * and stores it only when all four pass. The value check is a single pass over the bytes that
 * tracks quoted strings, nested comments and folded lines.
 */
#include "Modules/TrelmWebRequest/Public/RequestHeaderValidation.h"

#include "Modules/TrelmWebRequest/Public/HeaderHelper.h"

#include <cstring>

namespace
{
// The names the system sets or that only the transport may send. Compared exactly: a name in
// another letter case is not one of them.
const char* const kForbiddenNames[] = {
    "Accept-Charset", "Access-Control-Request-Headers", "Access-Control-Request-Method", "Connection", "Content-Length", "Date",
    "DNT", "Expect", "Host", "Keep-Alive", "Origin", "Referer", "TE", "Trailer", "Transfer-Encoding", "Upgrade", "Via", "X-Trelm-Version",
};

bool ValidName(std::string_view name)
{
    if (name.empty())
        return false;
    // Read as unsigned, so bytes from 0x80 up fail the upper bound. The range test also has to
    // come before strchr, which would find a zero byte at the string's terminator.
    for (unsigned char c : name)
        if (c < 0x21 || c > 0x7E || std::strchr("()<>@,;:\\\"/[]?={}", c) != nullptr)
            return false;
    return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    // The size test comes first, as a shorter text can't match.
    return text.size() >= prefix.size() && HeaderHelper::NamesMatch(text.substr(0, prefix.size()), prefix);
}

bool ValidValue(std::string_view name, std::string_view value)
{
    // In these three headers a parenthesis outside quotes is refused instead of opening a comment.
    bool noComments = HeaderHelper::NamesMatch(name, "Accept-Encoding") || HeaderHelper::NamesMatch(name, "Accept-Language") ||
                      HeaderHelper::NamesMatch(name, "From");
    bool quoted = false;
    int depth = 0;
    for (size_t i = 0; i < value.size(); ++i)
    {
        unsigned char c = static_cast<unsigned char>(value[i]);
        if (c == '"')
            quoted = !quoted;
        else if (c == '\\')
        {
            if (!quoted || i + 1 >= value.size())
                return false;
            // Steps over the escaped byte, so \" does not close the quoted string.
            ++i;
        }
        else if (c == '\r')
        {
            // A CR is accepted only as the start of a fold: CR LF and then a space or tab. "a\r\n
            // b" passes; a value ending in CR LF does not.
            if (i + 2 >= value.size() || value[i + 1] != '\n' || (value[i + 2] != ' ' && value[i + 2] != '\t'))
                return false;
            i += 2;
        }
        else if (c == '(' && !quoted)
        {
            if (noComments)
                return false;
            ++depth;
        }
        else if (c == ')' && !quoted)
        {
            if (depth == 0)
                return false;
            // "x (a (b))" takes depth through 1, 2, 1, 0 and passes; "x )" fails at depth 0.
            --depth;
        }
        else if (c < 0x20 || c >= 0x7F)
            return false;
    }
    return !quoted && depth == 0;
}
} // namespace

TrelmWebRequestError ValidateRequestHeader(HeaderHelper& headers, std::string_view name, std::string_view value, bool replace)
{
    // The order decides the error: "Host" with a malformed value reports the value, not the
    // reserved name.
    if (!ValidName(name))
        return kWebErrorHeaderNameContainsInvalidCharacters;
    if (!ValidValue(name, value))
        return kWebErrorHeaderValueContainsInvalidCharacters;
    if (StartsWithIgnoringCase(name, "sec-") || StartsWithIgnoringCase(name, "proxy-"))
        return kWebErrorCannotOverrideSystemHeaders;
    for (const char* forbidden : kForbiddenNames)
        if (name == forbidden)
            return kWebErrorCannotOverrideSystemHeaders;
    headers.Set(name, value, replace);
    return kWebErrorOK;
}
