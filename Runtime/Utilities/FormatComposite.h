#pragma once
// Composite formatting: "{key[,alignment][:format]}" placeholders, where key is an argument
// index or an argument name. Used for thread names ("{0}.{1} {2}" -> "Job.Worker 3").
//
//   - '{{' and '}}' give one brace, also inside a placeholder; a lone '}' is copied; an
//     unterminated '{' is copied with the rest of the text.
//   - A key that names no argument leaves its placeholder in the output as it was.
//   - alignment > 0 pads with spaces on the left, < 0 on the right, up to |alignment| bytes.
//   - Integers take D, F, X, E or G formats with an optional precision ("x4" -> "00ff").
//
// The result carries the "TempAlloc" label.

#include "Runtime/Core/Containers/String.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

struct FormatArgument
{
    // Writes the argument's text to out; format is the text after ':' (may be empty).
    typedef void (*AppendFunction)(const FormatArgument& argument, std::string_view format, core::string& out);

    const char* name;           // null: reachable by index only
    AppendFunction append;
    const char* text;
    int32_t number;

    // text must outlive the FormatComposite call.
    static FormatArgument Text(const char* text, const char* name = nullptr);
    static FormatArgument Int(int32_t value, const char* name = nullptr);
};

core::string FormatComposite(std::string_view format, const FormatArgument* arguments, size_t count);

inline FormatArgument MakeFormatArgument(const char* text) { return FormatArgument::Text(text); }
inline FormatArgument MakeFormatArgument(int32_t value) { return FormatArgument::Int(value); }
inline FormatArgument MakeFormatArgument(const FormatArgument& argument) { return argument; }

//     FormatComposite("{0}.{1} {2}", "Job", "Worker", 3)
//     FormatComposite("{name}", FormatArgument::Text("x", "name"))
template<typename... Args>
    requires (requires { MakeFormatArgument(std::declval<const Args&>()); } && ...)
core::string FormatComposite(std::string_view format, const Args&... args)
{
    const FormatArgument list[sizeof...(Args) + 1] = { MakeFormatArgument(args)... };
    return FormatComposite(format, list, sizeof...(Args));
}
