#pragma once
// Text helpers of the GPU program back ends: the stage blocks of a combined GLSL text and the
// names GL reports for structure members and arrays. Pure functions, any thread.

#include "Runtime/Core/Containers/String.h"

#include <cstddef>

// The bodies of every block that opens with "#ifdef " tag and a white-space character and ends at
// its matching "#endif" (nested "#if" blocks stay in the body), concatenated under the source's
// label. rest, when given, receives the source without those blocks (directives included).
core::string ExtractDefineBlock(const char* tag, const core::string& source, core::string* rest);

// A member of a structure or of an array of structures ("lights[2].color", "lightsArray.color").
// False: not a structure member. True with error empty: the parts are set; true with error set:
// the name is a structure member this parser cannot take (error names it).
bool ParseStructParameterName(const char* name, core::string& structName, core::string& memberName, int& arrayIndex, core::string& error);

// An array name as GL reports it: true, with the length of the name without its index, for a
// name without brackets and for one ending in a single "[0]"; false for every other bracket form
// (an element past 0, nested or inner indices).
bool ParseArrayParameterName(const char* name, size_t& baseLength);

// True when the name ends with "[0]" (endsWithIndex, length at least 4) or the array size is above 1.
bool IsArrayUniformName(const char* name, size_t length, int arraySize, bool& endsWithIndex);
