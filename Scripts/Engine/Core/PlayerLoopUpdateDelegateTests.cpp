// A script player-loop system's update as the loop invokes it: every entry, in order, and the
// first failure ends the round.
#include "Scripts/Engine/Core/PlayerLoopUpdateDelegate.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <string>

using TrelmEngine::PlayerLoopUpdateDelegate;

namespace
{
class LoopSystems : public Tarnix::Object
{
    TARNIX_CLASS(LoopSystems, Tarnix::Object)
public:
    static void First() { s_Heard += "first "; }
    static void Second() { s_Heard += "second "; }
    static void Failing()
    {
        // Logged before raising, so the failing entry itself appears in what was heard.
        s_Heard += "failing ";
        Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "system failed");
    }
    static inline std::string s_Heard;
};

PlayerLoopUpdateDelegate* Update(const char* method)
{
    // A function-local static: the class is built on the first call and reused by later ones,
    // whichever method they name.
    static Tarnix::Class* const s_Class = Tarnix::ClassBuilder<LoopSystems>(Tarnix::Image::Create("EngineScriptsLoopTests.dll"), "Game", "LoopSystems")
                                              .Method("First", &LoopSystems::First)
                                              .Method("Second", &LoopSystems::Second)
                                              .Method("Failing", &LoopSystems::Failing);
    return ScriptingTest::StaticMethodDelegate<PlayerLoopUpdateDelegate>(s_Class, method, 0);
}

PlayerLoopUpdateDelegate* Combined(std::initializer_list<const char*> methods)
{
    // The list grows from null, the left operand of the first Combine. An empty set of names would
    // return null, which must not be invoked.
    Tarnix::MulticastDelegate* all = nullptr;
    for (const char* method : methods)
        all = Tarnix::MulticastDelegate::Combine(all, Update(method));
    return static_cast<PlayerLoopUpdateDelegate*>(all);
}
} // namespace

TEST(PlayerLoopUpdateDelegateTests, TheLoopCallsEachEntryInOrderUntilOneFails)
{
    Tarnix::Image* core = Tarnix::Image::Find("TrelmEngine.CoreModule.dll");
    ASSERT_NE(nullptr, core);
    EXPECT_EQ(PlayerLoopUpdateDelegate::StaticClass(), core->FindClass("TrelmEngine.Experimental.LowLevel", "PlayerLoopUpdateDelegate"));

    LoopSystems::s_Heard.clear();
    Tarnix::Exception* error = nullptr;
    // "Second" is given twice on purpose: a repeated method stays a separate entry and runs once
    // for each place it holds.
    Combined({"Second", "First", "Second"})->Invoke(nullptr, &error);
    EXPECT_EQ(nullptr, error);
    EXPECT_EQ("second first second ", LoopSystems::s_Heard);

    LoopSystems::s_Heard.clear();
    // "Second" stands after the failing entry and must be missing from the text; the failure comes
    // back through error.
    Combined({"First", "Failing", "Second"})->Invoke(nullptr, &error);
    ASSERT_NE(nullptr, error);
    EXPECT_EQ("first failing ", LoopSystems::s_Heard);
}
