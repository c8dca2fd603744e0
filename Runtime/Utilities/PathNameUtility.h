#pragma once
// Path names: '/' is the only separator on this platform. Results are new strings under
// "String". Any thread.

#include "Runtime/Core/Containers/StringFwd.h"

#include <cstddef>
#include <string_view>

// a and b with exactly one '/' at the seam where neither or both have one there; an empty side
// gives the other ('a//' + '//b' keeps its inner separators: 'a///b').
core::string AppendPathName(std::string_view a, std::string_view b);
// path + "." + extension; path alone when the extension is empty.
core::string AppendPathNameExtension(std::string_view path, std::string_view extension);
// The text after the last '.' of the last component; "" when that component has none.
core::string GetPathNameExtension(std::string_view path);
// path without the extension of its last component.
core::string DeletePathNameExtension(std::string_view path);
// The parent folder: trailing separators ignored, runs of separators count as one, the root's
// parent is "" and a top-level entry's parent is "/" ('/a/b/' -> '/a', '/a' -> '/', 'a' -> '').
core::string DeleteLastPathNameComponent(std::string_view path);
// The same with a set of separator bytes (on this platform the set holds only '/').
core::string DeleteLastPathNameComponent(std::string_view path, std::string_view separators);
// The text after the last '/' (all of it when there is none).
core::string GetLastPathNameComponent(std::string_view path);
// The text after the first '/'; "" when there is none.
core::string DeleteFirstPathNameComponent(std::string_view path);
// Drops one leading '/' (not from "/" or from a path that starts with "//").
core::string StripLeadingSlash(std::string_view path);
// newPrefix joined with what follows oldPrefix in path, with '\' read as '/' in all three.
// A path that does not begin with oldPrefix is returned unchanged (separators converted).
core::string ReplacePathPrefix(std::string_view path, std::string_view oldPrefix, std::string_view newPrefix);
// Into text: with mustBegin, past prefix when text begins with it; else past its first
// occurrence anywhere; then past any '/'. text itself when the prefix is not found.
const char* SkipPathPrefix(const char* text, const char* prefix, size_t prefixLength, bool mustBegin);
// Turns every '\' into '/' in place; returns the terminating NUL.
char* ConvertBackslashesToSlashes(char* text);
inline bool IsPathSeparator(char c) { return c == '/'; }
// path begins with the folder, ASCII case-insensitively: a trailing '/' of either text is
// ignored, and path ends right after the folder or continues with '/' ('Assets/a' and
// 'assets' are in "Assets"; 'AssetsX/a' is not).
bool PathStartsWithFolder(std::string_view path, std::string_view folder);
