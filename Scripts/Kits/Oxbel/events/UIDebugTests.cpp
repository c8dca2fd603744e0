// The debug console: the line limit, line splitting, values joined, and the one overlay object
// it makes (the test program runs as the player plays).
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestSupport.h"
#include "Scripts/Kits/Oxbel/events/UIDebug.h"

#include <string>
#include <vector>

namespace UIDebugTest
{
using namespace Oxbel;
using OxbelTest::Utf8;

// The console's state is static and would leak from one test to the next, so it is reset on both
// sides of each test.
class UIDebugTests : public OxbelTest::OxbelFixture
{
protected:
    void SetUp() override
    {
        OxbelFixture::SetUp();
        // Runs the type initializer, so the list exists even in a test that logs nothing; Lines()
        // reads it without a null test.
        UIDebug::StaticClass()->EnsureInitialized();
        UIDebug::Clear();
        UIDebug::debugRaycast = false;
    }
    void TearDown() override
    {
        if (TE::Object::op_Implicit(UIDebug::instance))
            TE::Object::DestroyImmediate(UIDebug::instance->GetGameObject());
        // Clears the pointer to the destroyed object, so the next test begins with no overlay at
        // all.
        Tarnix::Collector::StoreReference(&UIDebug::instance, static_cast<UIDebug*>(nullptr));
        UIDebug::Clear();
        OxbelFixture::TearDown();
    }
    static std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (int32_t i = 0; i < UIDebug::lines->Count(); ++i)
            lines.push_back(Utf8((*UIDebug::lines)[i]));
        return lines;
    }
};

TEST_F(UIDebugTests, TheTwentySecondLineEvictsTheOldest)
{
    for (int i = 1; i <= 22; ++i)
        UIDebug::Log(Tarnix::String::New(("line " + std::to_string(i)).c_str()));
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(21u, lines.size());
    EXPECT_EQ("line 2", lines.front());
    EXPECT_EQ("line 22", lines.back());
    UIDebug* made = UIDebug::instance;
    EXPECT_TRUE(TE::Object::op_Implicit(made)) << "the first line made the overlay";
    // Asks for the overlay a second time; the pointer kept above shows whether the live one was
    // reused.
    UIDebug::SetDebugRaycast(true);
    EXPECT_EQ(made, UIDebug::instance) << "made once";
}

TEST_F(UIDebugTests, LinesSplitAtEveryLineFeedAndValuesJoin)
{
    UIDebug::LogLines(Tarnix::String::New("a\n\nb"));
    UIDebug::LogLines(Tarnix::String::New(""));
    UIDebug::LogLines(nullptr);
    // The third element is left null on purpose, which accounts for the trailing ", " in the
    // expected text.
    auto* values = Tarnix::ArrayOf<Tarnix::Object*>::New(3);
    Tarnix::Collector::StoreReference(&(*values)[0], Tarnix::String::New("x"));
    Tarnix::Collector::StoreReference(&(*values)[1], Tarnix::String::New("7"));
    UIDebug::Log(values);
    EXPECT_EQ((std::vector<std::string>{"a", "", "b", "x, 7, "}), Lines()) << "an empty text logs nothing; a missing value is empty";
}

TEST_F(UIDebugTests, SwitchingRaycastDebuggingOnMakesTheOverlay)
{
    EXPECT_FALSE(TE::Object::op_Implicit(UIDebug::instance));
    // Turning the switch off must not create the object, so this is checked before it is turned
    // on.
    UIDebug::SetDebugRaycast(false);
    EXPECT_FALSE(TE::Object::op_Implicit(UIDebug::instance));
    UIDebug::SetDebugRaycast(true);
    ASSERT_TRUE(TE::Object::op_Implicit(UIDebug::instance));
    EXPECT_TRUE(UIDebug::GetDebugRaycast());
}
} // namespace UIDebugTest
