#pragma once
// Shared by the libFuzzer targets of stored objects: one input read into fresh objects by both
// readers (the stream read and the type-tree-checked read).

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Object;
class TypeTree;

// The fuzzer's input in the buffer the readers take.
dynamic_array<uint8_t> CopyFuzzInput(const uint8_t* data, size_t size);

// The layout prototype's class writes now, rooted at "Base"; the caller owns it.
TypeTree* BuildRunningTypeTree(Object& prototype);

// Reads bytes into object through the checked reader against tree.
void CheckedReadFromBytes(Object& object, const TypeTree& tree, dynamic_array<uint8_t>& bytes);
