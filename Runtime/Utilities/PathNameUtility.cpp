/*
 * Splits, joins and compares path text without touching the file system. Functions that yield a
 * path build a new string, except SkipPathPrefix, which returns a pointer into its argument, and
 * ConvertBackslashesToSlashes, which edits in place. Those last two aside, arguments are views and
 * need no terminator. Only ReplacePathPrefix and ConvertBackslashesToSlashes convert backslashes;
 * elsewhere a backslash is an ordinary character unless passed as a separator.
 */
#include "Runtime/Utilities/PathNameUtility.h"

#include "Runtime/Core/Containers/String.h"

#include <cstring>

namespace
{
    core::string Make(std::string_view text) { return core::string(text, kMemString); }

    core::string WithForwardSlashes(std::string_view text)
    {
        core::string result = Make(text);
        for (char& c : result)
            if (c == '\\')
                c = '/';
        return result;
    }

    size_t LastComponentStart(std::string_view path)
    {
        const size_t slash = path.rfind('/');
        return slash == std::string_view::npos ? 0 : slash + 1;
    }
}

core::string AppendPathName(std::string_view a, std::string_view b)
{
    if (a.empty())
        return Make(b);
    if (b.empty())
        return Make(a);
    core::string result(kMemString);
    result.reserve(a.size() + b.size() + 1);
    const bool aEnds = a.back() == '/';
    const bool bStarts = b.front() == '/';
    result.append(a.data(), a.size());
    // 'x/' and '/y' would give two slashes, so b's is dropped; 'x' and 'y' have none, so one is
    // added. With a single slash the parts join as they are.
    if (aEnds && bStarts)
        b.remove_prefix(1);
    else if (!aEnds && !bStarts)
        result.push_back('/');
    result.append(b.data(), b.size());
    return result;
}

core::string AppendPathNameExtension(std::string_view path, std::string_view extension)
{
    core::string result = Make(path);
    if (!extension.empty())
    {
        result.push_back('.');
        result.append(extension.data(), extension.size());
    }
    return result;
}

core::string GetPathNameExtension(std::string_view path)
{
    // Cutting to the last component first keeps a dot in a folder name out: 'a.b/c' has no
    // extension.
    const std::string_view last = path.substr(LastComponentStart(path));
    const size_t dot = last.rfind('.');
    return dot == std::string_view::npos ? Make("") : Make(last.substr(dot + 1));
}

core::string DeletePathNameExtension(std::string_view path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder, so 'a.b/c' stays whole. A leading dot
    // counts as an extension: 'dir/.x' becomes 'dir/'.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return Make(path);
    return Make(path.substr(0, dot));
}

core::string DeleteLastPathNameComponent(std::string_view path, std::string_view separators)
{
    // For '/a//b/' last is 4 (the b), separator is 3 and parentEnd is 1, giving '/a'.
    const size_t last = path.find_last_not_of(separators);
    if (last == std::string_view::npos)
        return Make("");
    const size_t separator = path.find_last_of(separators, last);
    if (separator == std::string_view::npos)
        return Make("");
    // Handled apart because separator - 1 would wrap to the largest size_t and search from the
    // path's end, so '/a' would be returned as its own parent.
    if (separator == 0)
        return Make("/");
    const size_t parentEnd = path.find_last_not_of(separators, separator - 1);
    if (parentEnd == std::string_view::npos)
        return Make("/");
    return Make(path.substr(0, parentEnd + 1));
}

core::string DeleteLastPathNameComponent(std::string_view path)
{
    return DeleteLastPathNameComponent(path, "/");
}

core::string GetLastPathNameComponent(std::string_view path)
{
    return Make(path.substr(LastComponentStart(path)));
}

core::string DeleteFirstPathNameComponent(std::string_view path)
{
    // A leading slash is itself the first one: '/a/b' gives 'a/b'.
    const size_t slash = path.find('/');
    return slash == std::string_view::npos ? Make("") : Make(path.substr(slash + 1));
}

core::string StripLeadingSlash(std::string_view path)
{
    if (path.size() >= 2 && path[0] == '/' && path[1] != '/')
        return Make(path.substr(1));
    return Make(path);
}

core::string ReplacePathPrefix(std::string_view path, std::string_view oldPrefix, std::string_view newPrefix)
{
    const core::string convertedPath = WithForwardSlashes(path);
    const core::string convertedOld = WithForwardSlashes(oldPrefix);
    const std::string_view pathView = convertedPath;
    // Only a real prefix is stripped; anything else would cut into (or past) the path.
    if (pathView.substr(0, convertedOld.size()) != std::string_view(convertedOld))
        return convertedPath;
    // With 'a\b\c', 'a\b' and 'x' the remainder is '/c' and the result 'x/c'.
    return AppendPathName(WithForwardSlashes(newPrefix), pathView.substr(convertedOld.size()));
}

const char* SkipPathPrefix(const char* text, const char* prefix, size_t prefixLength, bool mustBegin)
{
    const std::string_view view(text);
    const std::string_view wanted(prefix, prefixLength);
    const size_t found = mustBegin ? (view.substr(0, prefixLength) == wanted ? 0 : std::string_view::npos) : view.find(wanted);
    if (found == std::string_view::npos)
        return text;
    // With mustBegin false, 'x/Assets//a' and 'Assets' are found at 2, continue at 8 and skip both
    // slashes to reach 'a'. The terminating NUL stops the loop.
    const char* result = text + found + prefixLength;
    while (*result == '/')
        ++result;
    return result;
}

char* ConvertBackslashesToSlashes(char* text)
{
    for (; *text != 0; ++text)
        if (*text == '\\')
            *text = '/';
    return text;
}

bool PathStartsWithFolder(std::string_view path, std::string_view folder)
{
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    while (!folder.empty() && folder.back() == '/')
        folder.remove_suffix(1);
    if (path.size() < folder.size())
        return false;
    for (size_t i = 0; i < folder.size(); ++i)
    {
        const unsigned char a = (unsigned char)path[i];
        const unsigned char b = (unsigned char)folder[i];
        if ((a >= 'A' && a <= 'Z' ? a + 32 : a) != (b >= 'A' && b <= 'Z' ? b + 32 : b))
            return false;
    }
    // The size check leaves only longer paths for the second test, so the index is in range. A
    // folder that is empty after trimming matches just an empty path or one starting with '/'.
    return path.size() == folder.size() || path[folder.size()] == '/';
}
