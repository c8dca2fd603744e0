/*
 * Translates between key codes and key names through two fixed tables that are built together on
 * first use. One table holds a name per code and serves KeyToString directly; the other holds
 * views of those names in sorted order, which StringToKey searches by halving. Both lookups make
 * sure the tables exist before reading them, and nothing writes to them afterwards, so readers
 * need no lock. The joystick part of the table relies on JoystickButtonToKey for its layout.
 */
#include "Runtime/Input/KeyNames.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace
{
    // "joystick 16 button 19" needs 22 bytes; the formats are given room for any int.
    constexpr size_t kNameCapacity = 40;

    struct NameEntry
    {
        // Points into the names table, so a name must not change once the index has been built.
        std::string_view name;
        int32_t code;
    };

    struct KeyNameTables
    {
        char names[kKeyCodeCount][kNameCapacity];
        // By name, then by code: the last code of a repeated name (only "") is found.
        NameEntry byName[kKeyCodeCount];
    };

    // Static storage starts zeroed, which gives codes that no rule names the empty string.
    KeyNameTables s_Tables;
    std::once_flag s_Built;

    void SetName(int code, const char* name)
    {
        snprintf(s_Tables.names[code], kNameCapacity, "%s", name);
    }

    void BuildNames()
    {
        static const char* const kControlKeys[][2] = {
            { "\x08", "backspace" }, { "\x09", "tab" }, { "\x0c", "clear" }, { "\x0d", "return" }, { "\x13", "pause" }, { "\x1b", "escape" } };
        for (const auto& key : kControlKeys)
            SetName(key[0][0], key[1]);
        SetName(32, "space");
        // Only the first character is written; the zero already behind it ends the string.
        for (int code = 33; code <= 64; ++code)
            s_Tables.names[code][0] = char(code);
        // Codes 65 to 90 are skipped, so upper-case letters have no name and "A" is not found.
        for (int code = 91; code <= 126; ++code)
            s_Tables.names[code][0] = char(code);
        SetName(127, "delete");
        for (int code = 160; code <= 255; ++code)
            snprintf(s_Tables.names[code], kNameCapacity, "world %d", code - 160);
        for (int code = 256; code <= 265; ++code)
            snprintf(s_Tables.names[code], kNameCapacity, "[%d]", code - 256);

        static const char* const kFrom266[] = { "[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals", "up", "down", "right", "left",
            "insert", "home", "end", "page up", "page down" };
        // Sixteen names fill 266 to 281, right up to "f1" at 282. Their order is the code, so
        // inserting one would shift all that follow.
        for (size_t i = 0; i < sizeof(kFrom266) / sizeof(kFrom266[0]); ++i)
            SetName(266 + int(i), kFrom266[i]);
        for (int code = 282; code <= 296; ++code)
            snprintf(s_Tables.names[code], kNameCapacity, "f%d", code - 281);

        static const char* const kFrom300[] = { "numlock", "caps lock", "scroll lock", "right shift", "left shift", "right ctrl",
            "left ctrl", "right alt", "left alt", "right cmd", "left cmd", "left super", "right super", "alt gr", "compose", "help",
            "print screen", "sys req", "break", "menu", "power", "euro", "undo" };
        // Fills 300 to 322, ending just before the first mouse button at 323.
        for (size_t i = 0; i < sizeof(kFrom300) / sizeof(kFrom300[0]); ++i)
            SetName(300 + int(i), kFrom300[i]);

        for (int button = 0; button < 7; ++button)
            snprintf(s_Tables.names[kFirstMouseButtonKey + button], kNameCapacity, "mouse %d", button);
        for (int button = 0; button < kJoystickButtonCount; ++button)
            snprintf(s_Tables.names[kFirstJoystickButtonKey + button], kNameCapacity, "joystick button %d", button);
        // Starts at 1 because row 0, the buttons of any joystick, was named by the loop above.
        for (int joystick = 1; joystick < kJoystickRowCount; ++joystick)
            for (int button = 0; button < kJoystickButtonCount; ++button)
                snprintf(s_Tables.names[JoystickButtonToKey(joystick, button)], kNameCapacity, "joystick %d button %d", joystick, button);
    }

    void BuildTables()
    {
        BuildNames();
        for (int code = 0; code < kKeyCodeCount; ++code)
            s_Tables.byName[code] = { std::string_view(s_Tables.names[code]), code };
        // The array starts in code order and the sort is stable, so equal names stay in ascending
        // code order.
        std::stable_sort(std::begin(s_Tables.byName), std::end(s_Tables.byName),
            [](const NameEntry& a, const NameEntry& b) { return a.name < b.name; });
    }
}

void BuildKeyNameTables()
{
    // Threads arriving during the first build wait until it is finished.
    std::call_once(s_Built, &BuildTables);
}

int32_t StringToKey(std::string_view name)
{
    // Unnamed codes share the empty name, so it is answered here without a search.
    if (name.empty())
        return 0;
    BuildKeyNameTables();
    const NameEntry* found = std::lower_bound(std::begin(s_Tables.byName), std::end(s_Tables.byName), name,
        [](const NameEntry& entry, std::string_view wanted) { return entry.name < wanted; });
    // lower_bound gives the first name not less than the wanted one, so equality must still be
    // checked: "A" lands on a later name and yields 0. The match is exact, including case and
    // spaces.
    return found != std::end(s_Tables.byName) && found->name == name ? found->code : 0;
}

const char* KeyToString(int32_t code)
{
    if (code < 0 || code >= kKeyCodeCount)
        return "";
    BuildKeyNameTables();
    // The pointer leads into the static table; callers must not free it.
    return s_Tables.names[code];
}

int32_t JoystickButtonToKey(int32_t row, int32_t button)
{
    if (button < 0 || button >= kJoystickButtonCount || row < 0 || row >= kJoystickRowCount)
        return 0;
    // Joystick 16, button 19: 330 + 20 x 16 + 19 = 669, the last code.
    return kFirstJoystickButtonKey + kJoystickButtonCount * row + button;
}
