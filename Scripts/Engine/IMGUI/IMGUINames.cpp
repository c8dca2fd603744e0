/*
 * Defines the two fixed tables the header declares, the key names and the built-in style names.
 * Both are constant data, found by row or by slot. Their lengths are set in the header, so a new
 * row means a new count there too.
 */
#include "Scripts/Engine/IMGUI/IMGUINames.h"

namespace TrelmEngine
{
namespace IMGUINames
{
namespace KeyNameRows
{
constexpr FunctionKeyChange K = FunctionKeyChange::Keep;
constexpr FunctionKeyChange S = FunctionKeyChange::Set;
constexpr FunctionKeyChange C = FunctionKeyChange::Clear;
} // namespace KeyNameRows
using KeyNameRows::K;
using KeyNameRows::S;
using KeyNameRows::C;

// An extra row fails to compile, while a missing one leaves a last row with a null name. Two names
// may share a code: "[=]" and "[equals]" are both 272, "pgup" and "page up" both 280. Codes don't
// follow row order (left is 276, right 275), so take them from the row and don't compute them.
const KeyName kKeyNames[kKeyNameCount] = {
    {"[0]", u'0', 256, K},      {"[1]", u'1', 257, K},         {"[2]", u'2', 258, K},       {"[3]", u'3', 259, K},
    {"[4]", u'4', 260, K},      {"[5]", u'5', 261, K},         {"[6]", u'6', 262, K},       {"[7]", u'7', 263, K},
    {"[8]", u'8', 264, K},      {"[9]", u'9', 265, K},         {"[.]", u'.', 266, K},       {"[/]", u'/', 267, K},
    {"[-]", u'-', 269, K},      {"[+]", u'+', 270, K},         {"[=]", u'=', 272, K},       {"[equals]", u'=', 272, K},
    {"[enter]", u'\n', 271, K}, {kKeyUp, 0, 273, S},           {kKeyDown, 0, 274, S},       {kKeyLeft, 0, 276, S},
    {kKeyRight, 0, 275, S},     {"insert", 0, 277, S},         {"home", 0, 278, S},         {"end", 0, 279, S},
    {"pgdown", 0, 281, S},      {"pgup", 0, 280, S},           {"page up", 0, 280, S},      {"page down", 0, 281, S},
    {kKeyBackspace, 0, 8, S},   {kKeyDelete, 0, 127, S},       {"tab", 0, 9, K},            {"f1", 0, 282, S},
    {"f2", 0, 283, S},          {"f3", 0, 284, S},             {"f4", 0, 285, S},           {"f5", 0, 286, S},
    {"f6", 0, 287, S},          {"f7", 0, 288, S},             {"f8", 0, 289, S},           {"f9", 0, 290, S},
    {"f10", 0, 291, S},         {"f11", 0, 292, S},            {"f12", 0, 293, S},          {"f13", 0, 294, S},
    {"f14", 0, 295, S},         {"f15", 0, 296, S},            {"escape", 0, 27, K},        {"return", u'\n', 13, C},
    {"space", u' ', 32, C},
};

// The position is the slot less one: "Box" at index 0 is slot 1 and "ScrollView" at index 19 is
// slot 20. Reordering would move styles to other slots.
const char* const kBuiltInStyleNames[kBuiltInStyleCount] = {
    "Box",          "Button",          "Toggle",        "Label",          "TextField",       "TextArea",        "Window",
    "SliderH",      "SliderThumbH",    "SliderV",       "SliderThumbV",   "ScrollbarH",      "ScrollbarThumbH", "ScrollbarLeft",
    "ScrollbarRight", "ScrollbarV",    "ScrollbarThumbV", "ScrollbarUp",  "ScrollbarDown",   "ScrollView",
};
} // namespace IMGUINames
} // namespace TrelmEngine
