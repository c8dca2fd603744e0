#pragma once
// A text's alignment within its lines. FromAnchor is asked for, never stored: the column of the
// text's anchor (upper, middle or lower left, centre or right) picks the other three.

#include <cstdint>

enum class TextAlignment : int32_t { Left = 0, Center = 1, Right = 2, FromAnchor = 3 };
