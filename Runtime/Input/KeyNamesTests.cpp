/*
 * Checks the key tables from both directions: chosen codes against their expected names, then
 * every named code through its name and back. The chosen codes sit mostly at the edges of the
 * ranges, where a wrong start or length would show. Names outside the table and joystick arguments
 * out of range must give 0.
 */
#include "Runtime/Input/KeyNames.h"

#include <gtest/gtest.h>

#include <string>

TEST(KeyNamesTests, NamesByRule)
{
    struct Case
    {
        int32_t code;
        const char* name;
    };
    const Case cases[] = {
        { 0, "" }, { 8, "backspace" }, { 9, "tab" }, { 13, "return" }, { 27, "escape" }, { 32, "space" }, { 33, "!" }, { 48, "0" },
        { 64, "@" }, { 65, "" }, { 90, "" }, { 91, "[" }, { 97, "a" }, { 122, "z" }, { 126, "~" }, { 127, "delete" }, { 128, "" },
        { 160, "world 0" }, { 255, "world 95" }, { 256, "[0]" }, { 265, "[9]" }, { 266, "[.]" }, { 270, "[+]" }, { 271, "enter" },
        { 273, "up" }, { 281, "page down" }, { 282, "f1" }, { 296, "f15" }, { 297, "" }, { 300, "numlock" }, { 306, "left ctrl" },
        { 322, "undo" }, { 323, "mouse 0" }, { 329, "mouse 6" }, { 330, "joystick button 0" }, { 349, "joystick button 19" },
        { 350, "joystick 1 button 0" }, { 369, "joystick 1 button 19" }, { 370, "joystick 2 button 0" },
        { 669, "joystick 16 button 19" }, { 670, "" }, { -1, "" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(std::string(KeyToString(c.code)), c.name);
        // Unnamed codes are left out because the empty name gives 0, not the code it came from.
        if (c.name[0] != '\0')
        {
            EXPECT_EQ(StringToKey(c.name), c.code);
        }
    }
}

TEST(KeyNamesTests, UnknownNamesAreNoKey)
{
    EXPECT_EQ(StringToKey(""), 0);
    EXPECT_EQ(StringToKey("A"), 0) << "upper-case letters have no codes";
    EXPECT_EQ(StringToKey("Space"), 0);
    // One past the last joystick row, so no such name was built.
    EXPECT_EQ(StringToKey("joystick 17 button 0"), 0);
    // The trailing space matters: names are not trimmed.
    EXPECT_EQ(StringToKey("mouse 0 "), 0);
}

TEST(KeyNamesTests, EveryNamedCodeRoundTrips)
{
    // The count catches a name that was lost or added by mistake, which the round trip alone would
    // miss. It also fails on a deliberate change, so adding a key name means updating the total.
    int named = 0;
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
    {
        const char* name = KeyToString(code);
        if (name[0] == '\0')
            continue;
        ++named;
        EXPECT_EQ(StringToKey(name), code) << name;
    }
    // 6 + 1 + 32 + 36 + 1 + 96 + 10 + 5 + 11 + 15 + 23 + 7 + 20 + 320
    EXPECT_EQ(named, 583);
}

TEST(KeyNamesTests, JoystickButtonToKeyEdges)
{
    struct Case
    {
        int32_t row, button, code;
    };
    // Without the range check, row 0 with button 20 would give 350, which is button 0 of joystick
    // 1, and row 17 would give 670, past the table.
    const Case cases[] = {
        { 0, 0, 330 }, { 0, 19, 349 }, { 1, 0, 350 }, { 16, 19, 669 }, { 0, 20, 0 }, { 0, -1, 0 }, { 17, 0, 0 }, { -1, 0, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoystickButtonToKey(c.row, c.button), c.code) << c.row << " " << c.button;
}
