#pragma once
// Writes a variant as the sub-program data record the player reads (ReadBinarySubProgram): the
// builder's version of the layout, its keywords by name, code, channels, the constant-buffer
// blocks (block 0: the loose values) and the resource bindings.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct SerializedSubProgram;
class ShaderKeywordResolver;

// out is replaced. Keywords are named through resolver: indices 256 and up by its local map.
void WriteSubProgramDataRecord(const SerializedSubProgram& variant, const ShaderKeywordResolver& resolver, dynamic_array<uint8_t>& out);
