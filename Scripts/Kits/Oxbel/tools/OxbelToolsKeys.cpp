#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <string>

namespace Oxbel
{
namespace
{
struct KeyCaption
{
    int32_t code;
    const char* caption;
};

// Ascending by code: the reverse lookup walks it in that order.
constexpr KeyCaption kCaptions[] = {
    {8, "BS"}, {9, "Tab"}, {12, "Clr"}, {13, "Enter"}, {19, "Pause"}, {27, "Esc"}, {32, "Space"},
    {33, "!"}, {34, "\""}, {35, "#"}, {36, "$"}, {38, "&"}, {39, "'"}, {40, "("}, {41, ")"},
    {42, "*"}, {43, "+"}, {44, ","}, {45, "-"}, {46, "."}, {47, "/"},
    {48, "0"}, {49, "1"}, {50, "2"}, {51, "3"}, {52, "4"}, {53, "5"}, {54, "6"}, {55, "7"}, {56, "8"}, {57, "9"},
    {58, ":"}, {59, ";"}, {60, "<"}, {61, "="}, {62, ">"}, {63, "?"}, {64, "@"},
    {91, "["}, {92, "\\"}, {93, "]"}, {94, "^"}, {95, "_"}, {96, "`"},
    {97, "A"}, {98, "B"}, {99, "C"}, {100, "D"}, {101, "E"}, {102, "F"}, {103, "G"}, {104, "H"}, {105, "I"},
    {106, "J"}, {107, "K"}, {108, "L"}, {109, "M"}, {110, "N"}, {111, "O"}, {112, "P"}, {113, "Q"}, {114, "R"},
    {115, "S"}, {116, "T"}, {117, "U"}, {118, "V"}, {119, "W"}, {120, "X"}, {121, "Y"}, {122, "Z"},
    {127, "Del"},
    {256, "K0"}, {257, "K1"}, {258, "K2"}, {259, "K3"}, {260, "K4"}, {261, "K5"}, {262, "K6"}, {263, "K7"}, {264, "K8"}, {265, "K9"},
    {266, "K."}, {267, "K/"}, {268, "K*"}, {269, "K-"}, {270, "K+"}, {271, "KEnter"}, {272, "K="},
    {273, "Up"}, {274, "Down"}, {275, "Right"}, {276, "Left"},
    {277, "Ins"}, {278, "Home"}, {279, "End"}, {280, "PgUp"}, {281, "PgDn"},
    {282, "F1"}, {283, "F2"}, {284, "F3"}, {285, "F4"}, {286, "F5"}, {287, "F6"}, {288, "F7"}, {289, "F8"},
    {290, "F9"}, {291, "F10"}, {292, "F11"}, {293, "F12"}, {294, "F13"}, {295, "F14"}, {296, "F15"},
    {300, "Num"}, {301, "Caps"}, {302, "Scroll"}, {303, "RShift"}, {304, "LShift"}, {305, "RCtrl"}, {306, "LCtrl"},
    {307, "RAlt"}, {308, "LAlt"},
    {323, "M0"}, {324, "M1"}, {325, "M2"}, {326, "M3"}, {327, "M4"}, {328, "M5"}, {329, "M6"},
    {330, "J0"}, {331, "J1"}, {332, "J2"}, {333, "J3"}, {334, "J4"}, {335, "J5"}, {336, "J6"}, {337, "J7"},
    {338, "J8"}, {339, "J9"}, {340, "J10"}, {341, "J11"}, {342, "J12"}, {343, "J13"}, {344, "J14"}, {345, "J15"},
    {346, "J16"}, {347, "J17"}, {348, "J18"}, {349, "J19"},
};
static_assert(std::size(kCaptions) == 148);

// The reverse map's own captions of the pause and colon keys.
constexpr KeyCaption kSecondCaptions[] = {{19, "PS"}, {58, "Colon"}};

// Toggles: not scanned.
constexpr int32_t kLockKeys[] = {300, 301, 302};

const char* ReverseCaption(const KeyCaption& key)
{
    for (const KeyCaption& second : kSecondCaptions)
        if (second.code == key.code)
            return second.caption;
    return key.caption;
}
} // namespace

Tarnix::String* OxbelTools::GetKeyCaption(int32_t keyCode)
{
    const auto* found = std::lower_bound(std::begin(kCaptions), std::end(kCaptions), keyCode,
                                         [](const KeyCaption& key, int32_t code) { return key.code < code; });
    if (found == std::end(kCaptions) || found->code != keyCode)
        return nullptr;
    Tarnix::String* caption = Tarnix::String::New(found->caption);
    if (!caption)
        throw std::bad_alloc();
    return caption;
}

int32_t OxbelTools::KeyCodeFromCaption(Tarnix::String* caption)
{
    if (!caption || caption->GetLength() == 0)
        return 0;
    const std::string text = Tarnix::Utf8Of(caption);
    for (const KeyCaption& key : kCaptions)
        if (text == ReverseCaption(key))
            return key.code;
    return 0;
}

void OxbelTools::FillKeys()
{
    auto* scan = Tarnix::ArrayOf<int32_t>::New(static_cast<int32_t>(std::size(kCaptions) - std::size(kLockKeys)));
    if (!scan)
        throw std::bad_alloc();
    int32_t next = 0;
    for (const KeyCaption& key : kCaptions)
        if (std::find(std::begin(kLockKeys), std::end(kLockKeys), key.code) == std::end(kLockKeys))
            scan->Data()[next++] = key.code;
    Tarnix::Collector::StoreReference(&keys, scan);
}
} // namespace Oxbel
