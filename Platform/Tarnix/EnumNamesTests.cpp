// Enumeration values as text: a member's name, the number of a value no member has, the
// unsigned reading of an unsigned underlying type, and the refusals.
#include "Platform/Tarnix/EnumNames.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TarnixTestTypes.h"

#include <gtest/gtest.h>

TEST(EnumNamesTests, AValuePrintsAsItsMembersNameElseAsItsNumber)
{
    const Tarnix::Class* mode = Tarnix::ClassOf<Game::Mode>();
    Tarnix::RegisterEnumNames(mode, {{"Idle", 0}, {"Running", 1}, {"Sprinting", 1}});
    EXPECT_STREQ("Idle", Tarnix::FindEnumName(mode, 0));
    // Two names of one value: the first registered.
    EXPECT_EQ("Running", Tarnix::Utf8Of(Tarnix::EnumToString(Tarnix::Box(Game::Mode::Running))));
    // The byte 200 is unsigned: no member, printed as 200, not -56.
    EXPECT_EQ(nullptr, Tarnix::FindEnumName(mode, 200));
    EXPECT_EQ("200", Tarnix::Utf8Of(Tarnix::EnumToString(Tarnix::Box(static_cast<Game::Mode>(200)))));
    EXPECT_EQ(nullptr, Tarnix::EnumToString(nullptr));
    EXPECT_EQ(nullptr, Tarnix::FindEnumName(Tarnix::ClassOf<int32_t>(), 0));
}

TEST(EnumNamesTests, ABoxOfNoEnumerationIsRefused)
{
    try
    {
        Tarnix::EnumToString(Tarnix::Box(int32_t(1)));
        FAIL() << "a boxed integer printed as an enumeration";
    }
    catch (const Tarnix::ManagedException& e)
    {
        EXPECT_NE(nullptr, e.As<Tarnix::ArgumentException>());
    }
}
