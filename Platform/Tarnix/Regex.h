#pragma once
// System.Text.RegularExpressions.Regex over std::regex: the pattern in ECMAScript syntax, matched
// against the input's UTF-8 bytes (so \w, \d and \s are ASCII classes). The pattern compiles once,
// at construction, for libstdc++'s breadth-first matcher: its depth does not grow with the input,
// so a long input cannot exhaust the stack, and back-references are refused. Not implemented:
// options, Match objects and groups, Replace, Split, time-outs.
#include "Platform/Tarnix/Object.h"

#include <cstdint>
#include <string>

namespace Tarnix
{
class Image;
class String;

class Regex : public Object
{
    TARNIX_CLASS(Regex, Object)

public:
    // A null pattern raises ArgumentNullException naming "pattern", one std::regex refuses
    // ArgumentException.
    void Ctor(String* pattern);
    static Regex* New(String* pattern);
    // Whether the pattern matches anywhere in the input. A null input raises
    // ArgumentNullException naming "input".
    bool IsMatch(String* input);
    bool IsMatch(const std::string& input) const;
    String* ToString() override { return m_Pattern; }
    // Frees the compiled pattern.
    void Finalize();

    String* m_Pattern;
    void* m_Compiled; // the std::regex; null once finalised
    int32_t m_Slot;   // its place in the table of compiled patterns
};

void RegisterRegex(Image* corlib);
} // namespace Tarnix
