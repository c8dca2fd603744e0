/*
 * Checks the path from Debug through the logger to the engine log, using the recorded messages and
 * exceptions of the test support. A recorded message reads as type number, text and the context's
 * class name, joined by bars, so "2|[w]|(null)" is a warning without context. The logger is static
 * and shared by the tests, so each of them starts with a LoggerState that puts its settings back,
 * and those that compare whole logs clear them first. The later tests cover assertions and
 * behaviours, which log through the same path.
 */
#include "Scripts/Engine/Core/Debug.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"
#include "Scripts/Engine/Core/Assert.h"
#include "Scripts/Engine/EngineScriptsTestSupport.h"

#include "Scripts/Engine/Core/EngineObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TrelmEngine::Debug;
using TrelmEngine::Logger;

namespace
{
// A log handler a script installs on the logger.
class ScriptLogHandler : public Tarnix::Object
{
    TARNIX_CLASS(ScriptLogHandler, Tarnix::Object)

public:
    // Empty because these tests look only at exceptions, but it must exist, since the interface
    // has both operations.
    void LogFormat(TrelmEngine::LogType, Tarnix::Object*, Tarnix::String*, Tarnix::ArrayOf<Tarnix::Object*>*) {}
    // Keeps the very pointers it was given, so a test can check that the same objects arrived and
    // not just equal ones.
    void LogException(Tarnix::Exception* exception, Tarnix::Object* context)
    {
        ++s_Calls;
        s_LastException = exception;
        s_LastContext = context;
    }
    // The record is static and outlives a single handler, so a test sets the count to zero before
    // it relies on it.
    static inline int s_Calls = 0;
    static inline Tarnix::Exception* s_LastException = nullptr;
    static inline Tarnix::Object* s_LastContext = nullptr;
};

// The class is built once, on the first call, and reused afterwards; each call still returns a new
// handler.
ScriptLogHandler* NewScriptLogHandler()
{
    static Tarnix::Class* const s_Class = [] {
        Tarnix::Image* image = Tarnix::Image::Create("EngineScriptsDebugTests.dll");
        return Tarnix::ClassBuilder<ScriptLogHandler>(image, "Game", "ScriptLogHandler")
            .Method("LogFormat", &ScriptLogHandler::LogFormat)
            .Method("LogException", &ScriptLogHandler::LogException)
            .Interface<TrelmEngine::ILogHandler>()
            .Get();
    }();
    return static_cast<ScriptLogHandler*>(s_Class->NewObject());
}

// Puts the default handler and settings back after a test.
struct LoggerState
{
    // Must be constructed before the test changes anything, because it remembers whichever handler
    // is installed at that moment.
    LoggerState() : handler(Debug::GetLogger()->GetLogHandler()) {}
    // Runs on early exits too, such as a failed ASSERT. The handler goes back to the remembered
    // one, while the switch and filter go to the fixed values Logger::Ctor sets, not to what they
    // were before.
    ~LoggerState()
    {
        Logger* logger = Debug::GetLogger();
        logger->SetLogHandler(handler);
        logger->SetLogEnabled(true);
        logger->SetFilterLogType(TrelmEngine::LogType::Log);
    }
    Tarnix::Object* handler;
};
} // namespace

TEST(DebugTests, TheDefaultHandlerDeclinesTheEnginesExceptionAndAScriptHandlerTakesIt)
{
    LoggerState restore;
    Tarnix::Exception* failure = Tarnix::Exception::FromName("System", "InvalidOperationException", "boom");
    Tarnix::Object* context = Tarnix::String::New("context");
    // The first half is meaningful only with the default handler installed, so the test stops here
    // if it is not.
    ASSERT_EQ(TrelmEngine::DebugLogHandler::StaticClass(), Debug::GetLogger()->GetLogHandler()->GetClass());
    // The count is compared before and after, so entries left by earlier tests do no harm.
    const size_t logged = EngineScriptsTest::GetRecorded().loggedExceptions.size();
    EXPECT_FALSE(Debug::CallOverridenDebugHandler(failure, context));
    EXPECT_EQ(logged, EngineScriptsTest::GetRecorded().loggedExceptions.size());

    ScriptLogHandler::s_Calls = 0;
    Debug::GetLogger()->SetLogHandler(NewScriptLogHandler());
    EXPECT_TRUE(Debug::CallOverridenDebugHandler(failure, context));
    EXPECT_EQ(1, ScriptLogHandler::s_Calls);
    EXPECT_EQ(failure, ScriptLogHandler::s_LastException);
    EXPECT_EQ(context, ScriptLogHandler::s_LastContext);

    // Switched off, the logger drops exceptions too; the handler still counts as installed.
    Debug::GetLogger()->SetLogEnabled(false);
    // The return value stays true, but the count below is still 1: the logger dropped this second
    // exception before it reached the handler.
    EXPECT_TRUE(Debug::CallOverridenDebugHandler(failure, context));
    EXPECT_EQ(1, ScriptLogHandler::s_Calls);
}

TEST(DebugTests, LoggingAnExceptionReachesTheEnginesExceptionLogAndNullIsRefused)
{
    LoggerState restore;
    // A reference to the live record, so the sizes checked below include what is logged after this
    // line.
    std::vector<std::string>& logged = EngineScriptsTest::GetRecorded().loggedExceptions;
    logged.clear();
    Debug::LogException(Tarnix::Exception::FromName("System", "ArgumentException", "bad"));
    ASSERT_EQ(1u, logged.size());
    EXPECT_EQ("ArgumentException: bad", logged[0]);
    // The refusal comes from the default handler, which raises before the engine call; the record
    // therefore stays at one entry.
    EXPECT_EQ(Tarnix::ArgumentNullException::StaticClass(), ScriptingTest::RaisedClass([] { Debug::LogException(nullptr); }));
    EXPECT_EQ(1u, logged.size());
}

TEST(DebugTests, TheLoggerFilterAllowsTypesUpToItsLevelAndExceptionsUnlessSwitchedOff)
{
    LoggerState restore;
    Logger* logger = Debug::GetLogger();
    // Each row holds a switch, a filter and the expected answers for four types. With the filter
    // at Warning, Log (3) is refused because it is above 2, while Warning (2) and Error (0) pass.
    // The Exception row shows that this filter stops even errors, and the last row that the switch
    // overrides everything, exceptions included.
    struct Case
    {
        bool enabled;
        TrelmEngine::LogType filter;
        bool log, warning, error, exception;
    } cases[] = {
        {true, TrelmEngine::LogType::Log, true, true, true, true},
        {true, TrelmEngine::LogType::Warning, false, true, true, true},
        {true, TrelmEngine::LogType::Exception, false, false, false, true},
        {false, TrelmEngine::LogType::Log, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        logger->SetLogEnabled(c.enabled);
        logger->SetFilterLogType(c.filter);
        EXPECT_EQ(c.log, logger->IsLogTypeAllowed(TrelmEngine::LogType::Log));
        EXPECT_EQ(c.warning, logger->IsLogTypeAllowed(TrelmEngine::LogType::Warning));
        EXPECT_EQ(c.error, logger->IsLogTypeAllowed(TrelmEngine::LogType::Error));
        EXPECT_EQ(c.exception, logger->IsLogTypeAllowed(TrelmEngine::LogType::Exception));
    }
}

namespace
{
// Empties the record and returns it by reference, so it must be called before the logging under
// test; the result then fills as messages arrive.
std::vector<std::string>& FreshLoggedMessages()
{
    std::vector<std::string>& logged = EngineScriptsTest::GetRecorded().loggedMessages;
    logged.clear();
    return logged;
}

// An empty list gives an array of length zero, not null, which lets a test pass a null format
// together with a valid array.
Tarnix::ArrayOf<Tarnix::Object*>* LogArgs(std::initializer_list<Tarnix::Object*> values)
{
    auto* array = Tarnix::ArrayOf<Tarnix::Object*>::New(static_cast<int32_t>(values.size()));
    int32_t index = 0;
    for (Tarnix::Object* value : values)
        Tarnix::Collector::StoreReference(&array->Data()[index++], value);
    return array;
}

Tarnix::String* LogText(const char* text)
{
    return Tarnix::String::New(text);
}
} // namespace

TEST(DebugTests, EachLevelReachesTheEngineLogWithItsTypeTextAndContext)
{
    LoggerState restore;
    std::vector<std::string>& logged = FreshLoggedMessages();
    Tarnix::Object* context = LogText("context");
    Debug::Log(LogText("a message"), context);
    Debug::LogWarning(LogText("a warning"), context);
    Debug::LogError(LogText("an error"), context);
    Debug::LogAssertion(LogText("an assertion"));
    // A null message is logged as the word "Null" and is not skipped.
    Debug::Log(nullptr);
    Debug::LogFormatWithContext(context, LogText("{0} of {1}"), LogArgs({LogText("one"), LogText("two")}));
    Debug::LogWarningFormat(LogText("[{0}]"), LogArgs({LogText("w")}));
    Debug::LogErrorFormatWithContext(context, LogText("e{0}"), LogArgs({LogText("!")}));
    // Goes through the logger's tagged form, which joins the two texts as "Board: tagged" and has
    // no context to give.
    Debug::GetLogger()->LogWarning(LogText("Board"), LogText("tagged"));
    // The entries are in call order. The leading numbers are LogType values: 3 for Log, 2 for
    // Warning, 0 for Error and 1 for Assert. The contexts are strings, hence the class name
    // String.
    EXPECT_EQ((std::vector<std::string>{"3|a message|String", "2|a warning|String", "0|an error|String", "1|an assertion|(null)",
                                        "3|Null|(null)", "3|one of two|String", "2|[w]|(null)", "0|e!|String", "2|Board: tagged|(null)"}),
              logged);
}

TEST(DebugTests, AWarningFilterDropsLogsAndKeepsWarningsErrorsAndExceptions)
{
    LoggerState restore;
    std::vector<std::string>& logged = FreshLoggedMessages();
    std::vector<std::string>& exceptions = EngineScriptsTest::GetRecorded().loggedExceptions;
    exceptions.clear();
    // From here Log (3) is above the filter (2) and is dropped, with or without a format; Warning
    // (2) and Error (0) still pass.
    Debug::GetLogger()->SetFilterLogType(TrelmEngine::LogType::Warning);
    Debug::Log(LogText("dropped"));
    Debug::LogFormat(LogText("dropped {0}"), LogArgs({LogText("too")}));
    Debug::LogWarning(LogText("kept"));
    Debug::LogError(LogText("kept too"));
    // Debug's exception path does not consult the filter, so this is expected in the exception
    // record.
    Debug::LogException(Tarnix::Exception::FromName("System", "InvalidOperationException", "thrown"));
    EXPECT_EQ((std::vector<std::string>{"2|kept|(null)", "0|kept too|(null)"}), logged);
    EXPECT_EQ((std::vector<std::string>{"InvalidOperationException: thrown"}), exceptions);
}

TEST(DebugTests, TheDefaultHandlerRefusesANullFormatOrArgumentArray)
{
    LoggerState restore;
    std::vector<std::string>& logged = FreshLoggedMessages();
    // The type is Log and the filter is at Log, so the call does reach the handler. One argument
    // is null at a time, so each refusal is seen on its own.
    EXPECT_EQ(Tarnix::ArgumentNullException::StaticClass(), ScriptingTest::RaisedClass([] { Debug::LogFormat(nullptr, LogArgs({})); }));
    EXPECT_EQ(Tarnix::ArgumentNullException::StaticClass(), ScriptingTest::RaisedClass([] { Debug::LogFormat(LogText("{0}"), nullptr); }));
    EXPECT_TRUE(logged.empty());
}

TEST(DebugTests, AFailedAssertionLogsAnAssertOrRaisesWhenAskedTo)
{
    using namespace TrelmEngine::Assertions;
    LoggerState restore;
    std::vector<std::string>& logged = FreshLoggedMessages();
    // In the logged text the second argument comes first: "while loading", a line break, then
    // "broken". With both null, the next call logs the stock text "Assertion failed".
    Assert::Fail(LogText("broken"), LogText("while loading"));
    Assert::Fail(nullptr, nullptr);
    // Equal values log nothing, which is why four calls leave three entries.
    Assert::AreEqual(3, 3);
    // The expected value is passed first but printed last: AreEqual(3, 4) reports "Expected: 4 ==
    // 3".
    Assert::AreEqual(3, 4);
    ASSERT_EQ(3u, logged.size());
    EXPECT_EQ("1|while loading\nbroken|(null)", logged[0]);
    EXPECT_EQ("1|Assertion failed|(null)", logged[1]);
    EXPECT_EQ("1|Assertion failure. Values are not equal.\nExpected: 4 == 3|(null)", logged[2]);

    // This flag is static, so it is reset right after the one call that needs it and before the
    // ASSERT, which could leave the test early and let later tests raise.
    Assert::s_RaiseExceptions = true;
    auto* raised = ScriptingTest::RaisedAs<AssertionException>([] { Assert::Fail(LogText("broken"), LogText("detail")); });
    Assert::s_RaiseExceptions = false;
    ASSERT_NE(nullptr, raised);
    // The exception's text has the opposite order to the log: its own message first, then the
    // detail. With a null detail there is no trailing line break.
    EXPECT_EQ("broken\ndetail", ScriptingTest::Utf8(raised->GetFullMessage()));
    EXPECT_EQ("broken", ScriptingTest::Utf8(AssertionException::New(LogText("broken"), nullptr)->GetFullMessage()));
    // Still three: an assertion that raises does not log as well.
    EXPECT_EQ(3u, logged.size());
}

namespace
{
// Answers from a fixed verdict and records the order it was asked in.
struct RecordingComparer
{
    bool Equals(const int32_t& x, const int32_t& y) const
    {
        // Notes the pair before answering, so the order of the operands can be checked whatever
        // the verdict is. The list is mutable because Equals is const.
        asked.push_back(std::to_string(x) + "," + std::to_string(y));
        return verdict;
    }
    bool verdict;
    mutable std::vector<std::string> asked;
};
} // namespace

TEST(DebugTests, TypedEqualityAsksTheComparerActualFirstAndEngineObjectsTheirOwnEquality)
{
    using namespace TrelmEngine::Assertions;
    LoggerState restore;
    std::vector<std::string>& logged = FreshLoggedMessages();

    // The values differ, yet the assertion passes, so it is the comparer's verdict that decides
    // and not the numbers.
    RecordingComparer yes{true, {}};
    Assert::AreEqual<int32_t>(1, 2, LogText("ignored"), &yes);
    EXPECT_EQ((std::vector<std::string>{"2,1"}), yes.asked) << "actual, then expected";
    EXPECT_TRUE(logged.empty());
    RecordingComparer no{false, {}};
    Assert::AreEqual<int32_t>(5, 6, LogText("while loading"), &no);
    ASSERT_EQ(1u, logged.size());
    EXPECT_EQ("1|while loading\nAssertion failure. Values are not equal.\nExpected: 6 == 5|(null)", logged[0]);
    // For plain values a null comparer raises even though 1 equals 1.
    EXPECT_EQ(Tarnix::NullReferenceException::StaticClass(),
              ScriptingTest::RaisedClass([] { Assert::AreEqual<int32_t>(1, 1, nullptr, static_cast<const RecordingComparer*>(nullptr)); }));

    // Engine objects: a wrapper whose native object is gone equals null; the comparer is not asked.
    auto* gone = static_cast<TrelmEngine::GameObject*>(TrelmEngine::GameObject::StaticClass()->NewObject());
    // The comparer is null on purpose: the call passes without raising, unlike the integer case
    // above. The next call swaps the sides, so the null is tried as the expected value as well.
    Assert::AreEqual<TrelmEngine::GameObject*>(gone, nullptr, nullptr, static_cast<const DefaultEqualityComparer<TrelmEngine::GameObject*>*>(nullptr));
    Assert::AreEqual<TrelmEngine::GameObject*>(nullptr, gone, nullptr);
    EXPECT_EQ(1u, logged.size());

    // Other references through the default comparer: equal strings by text.
    Assert::AreEqual<Tarnix::String*>(LogText("same"), LogText("same"), nullptr);
    // The two "same" strings above are separate objects and passed without a log entry; these
    // differ in text and add the second one, again with the actual value printed first.
    Assert::AreEqual<Tarnix::String*>(LogText("a"), LogText("b"), nullptr);
    ASSERT_EQ(2u, logged.size());
    EXPECT_EQ("1|Assertion failure. Values are not equal.\nExpected: b == a|(null)", logged[1]);
}

// Both calls are expected as type 3 without a context, and a null message becomes "Null" just as
// it does with Debug::Log.
TEST(DebugTests, ABehavioursLogMessageIsAnOrdinaryLog)
{
    LoggerState restore;
    std::vector<std::string>& logged = FreshLoggedMessages();
    TrelmEngine::MonoBehaviour::LogMessage(LogText("from a behaviour"));
    TrelmEngine::MonoBehaviour::LogMessage(nullptr);
    EXPECT_EQ((std::vector<std::string>{"3|from a behaviour|(null)", "3|Null|(null)"}), logged);
}
