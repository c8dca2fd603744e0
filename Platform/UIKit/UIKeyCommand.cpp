/*
 * Defines the special key inputs, each a string that spells its own constant's name.
 */
#include "Platform/UIKit/UIKeyCommand.h"

const char* const UIKeyInputUpArrow = "UIKeyInputUpArrow";
const char* const UIKeyInputDownArrow = "UIKeyInputDownArrow";
const char* const UIKeyInputLeftArrow = "UIKeyInputLeftArrow";
const char* const UIKeyInputRightArrow = "UIKeyInputRightArrow";
const char* const UIKeyInputEscape = "UIKeyInputEscape";
