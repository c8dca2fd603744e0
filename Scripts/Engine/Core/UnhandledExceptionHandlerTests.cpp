/*
 * Checks the whole path from a raised unhandled exception to the log and the native handler.
 * RaisedOnce clears the shared recorder, raises one object through the domain and keeps what was
 * recorded, while Chain supplies an exception with two inner ones. The test counts calls relative
 * to the number of subscriptions, because the domain's event outlives a single test.
 */
#include "Scripts/Engine/Core/UnhandledExceptionHandler.h"

#include "Platform/Tarnix/AppDomain.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/EngineScriptsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The calls one unhandled exception makes, with as many subscriptions as there are now.
struct RaisedOnce
{
    explicit RaisedOnce(Tarnix::Object* exceptionObject)
    {
        EngineScriptsTest::Recorded& recorded = EngineScriptsTest::GetRecorded();
        // Cleared before each raise, so the copies below hold the calls of this raise alone.
        recorded.loggedExceptions.clear();
        recorded.nativeHandlerCalls.clear();
        Tarnix::AppDomain::RaiseUnhandledException(exceptionObject);
        // Copied, since the next RaisedOnce clears the shared recorder while the test may still
        // read this one.
        logged = recorded.loggedExceptions;
        native = recorded.nativeHandlerCalls;
    }
    std::vector<std::string> logged;
    std::vector<std::string> native;
};

// Three linked exceptions, outer to middle to innermost. Only the outer one gets a stack trace,
// which is the one the native handler is expected to receive.
Tarnix::Exception* Chain()
{
    Tarnix::Exception* innermost = Tarnix::Exception::FromName("System", "ArgumentException", "innermost");
    Tarnix::Exception* middle = Tarnix::Exception::FromName("System", "InvalidOperationException", "middle");
    Tarnix::Exception* outer = Tarnix::Exception::FromName("System", "InvalidOperationException", "outer");
    Tarnix::Collector::StoreReference(&middle->m_InnerException, innermost);
    Tarnix::Collector::StoreReference(&outer->m_InnerException, middle);
    Tarnix::Collector::StoreReference(&outer->m_StackTrace, Tarnix::String::New("Game.Player:Update ()"));
    return outer;
}
} // namespace

TEST(UnhandledExceptionHandlerTests, AnUnhandledExceptionIsLoggedWithItsInnerOnesThenHandedToTheNativeHandler)
{
    TrelmEngine::UnhandledExceptionHandler::RegisterUECatcher();
    RaisedOnce chain(Chain());
    // One subscription per registration (start-up may have made one before this test).
    const size_t subscriptions = chain.native.size();
    ASSERT_GE(subscriptions, 1u);
    // Each subscription logs the outer, middle and innermost exception, so two subscriptions would
    // give 6 entries and 2 native calls.
    ASSERT_EQ(3 * subscriptions, chain.logged.size());
    // Entries 0 to 2 come from the first subscription to run; later ones repeat the same three.
    EXPECT_EQ("InvalidOperationException: outer", chain.logged[0]);
    EXPECT_EQ("InvalidOperationException: middle", chain.logged[1]);
    EXPECT_EQ("ArgumentException: innermost", chain.logged[2]);
    EXPECT_EQ("InvalidOperationException|outer|Game.Player:Update ()", chain.native[0]);

    // Not an exception: the native handler gets three nulls and nothing is logged.
    RaisedOnce text(Tarnix::String::New("not an exception"));
    EXPECT_TRUE(text.logged.empty());
    ASSERT_EQ(subscriptions, text.native.size());
    EXPECT_EQ("(null)|(null)|(null)", text.native[0]);

    // A second registration subscribes the same delegate again.
    Tarnix::UnhandledExceptionEventHandler* first = TrelmEngine::UnhandledExceptionHandler::s_HandlerDelegate;
    TrelmEngine::UnhandledExceptionHandler::RegisterUECatcher();
    // The same pointer shows that the cached delegate was reused and no second one was created.
    EXPECT_EQ(first, TrelmEngine::UnhandledExceptionHandler::s_HandlerDelegate);
    EXPECT_EQ(subscriptions + 1, RaisedOnce(Tarnix::String::New("again")).native.size());
    // One removal to match the second registration, so the extra subscription is not left to later
    // tests.
    Tarnix::AppDomain::GetCurrentDomain()->RemoveUnhandledException(first);
}
