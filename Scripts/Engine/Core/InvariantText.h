#pragma once
// TrelmEngine.InvariantText: composite formatting ("{index[,alignment][:format]}", "{{" and "}}"
// for braces) with the invariant culture, which every value type's ToString goes through. The
// host's C locale never changes the output.
//
// Arguments: null prints nothing; strings print themselves; booleans "True"/"False"; integers
// take "", "G", "D<n>", "X<n>"/"x<n>" and "F<n>"; floats and doubles take "", "G" and "R" (the
// shortest text that reads back to the same value, "NaN", "Infinity", "-Infinity") and
// "F<n>"/"f<n>" (n decimals, default 2). Any other object prints its ToString and ignores a
// format. A malformed text, an unknown format or an index past the arguments raises
// FormatException; a null format or argument array raises ArgumentNullException.
#include "Platform/Tarnix/Array.h"

#include <initializer_list>

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
class InvariantText : public Tarnix::Object
{
    TARNIX_CLASS(InvariantText, Tarnix::Object)

public:
    static Tarnix::String* Format(Tarnix::String* format, Tarnix::ArrayOf<Tarnix::Object*>* args);

    // For C++ script code: boxes nothing itself; each argument is an object already (Box them).
    static Tarnix::String* Format(const char* format, std::initializer_list<Tarnix::Object*> args);
};

// A new box of the value; raises OutOfMemoryException's C++ form when the collector refuses.
Tarnix::Object* BoxFloat(float value);
Tarnix::Object* BoxInt32(int32_t value);
Tarnix::Object* BoxByte(uint8_t value);

void RegisterInvariantText(Tarnix::Image* coreModule);
} // namespace TrelmEngine
