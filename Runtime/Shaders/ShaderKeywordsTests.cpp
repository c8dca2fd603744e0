#include "Runtime/Shaders/ShaderKeywords.h"

#include "Runtime/Logging/LogCallbacks.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "Runtime/Utilities/LogStringWithMode.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
    // A fresh global map per test, as at shader start-up; the next test finds one too.
    struct ShaderKeywordsTests : ::testing::Test
    {
        void SetUp() override
        {
            ClearLoggedMessages();
            CleanupShaderKeywords();
            InitShaderKeywords();
        }
        void TearDown() override
        {
            CleanupShaderKeywords();
            InitShaderKeywords();
        }

        ShaderGlobalKeywordMap& Global() { return *GetShaderGlobalKeywordMap(); }

        // Uses every global index left.
        void FillGlobalMap()
        {
            for (int i = 33; i < 256; ++i)
                ASSERT_EQ(i, Global().Create(("K" + std::to_string(i)).c_str()));
        }
    };
}

TEST_F(ShaderKeywordsTests, BuiltinKeywordsHoldTheFirstIndices)
{
    EXPECT_EQ(0, Global().Find("SPOT"));
    EXPECT_EQ(16, Global().Find("LIGHTPROBE_SH"));
    EXPECT_EQ(32, Global().Find("EDITOR_VISUALIZATION"));
    EXPECT_EQ(2, Global().GetType(0));
    EXPECT_EQ(10, Global().GetType(25)); // INSTANCING_ON
    EXPECT_EQ(-1, Global().Find("MY_KEYWORD"));
    EXPECT_EQ(33, Global().Create("MY_KEYWORD"));
    EXPECT_STREQ("MY_KEYWORD", Global().GetName(33));
    EXPECT_EQ(nullptr, Global().GetName(34));
}

// A request (1) stores 16; a module's claim (6) upgrades 16 only; nothing else changes a type.
TEST_F(ShaderKeywordsTests, OnlyAModuleClaimChangesAStoredType)
{
    const int32_t index = Global().Create("_NORMALMAP", 1);
    EXPECT_EQ(16, Global().GetType(index));
    EXPECT_EQ(index, Global().Create("_NORMALMAP", 6));
    EXPECT_EQ(6, Global().GetType(index));
    EXPECT_EQ(index, Global().Create("_NORMALMAP", 2));
    EXPECT_EQ(6, Global().GetType(index));
    EXPECT_EQ(0, Global().Create("SPOT", 6));
    EXPECT_EQ(2, Global().GetType(0));
}

TEST_F(ShaderKeywordsTests, EnableAndDisableReportChanges)
{
    ShaderKeywordResolver resolver(&Global());
    ShaderKeywordSet set;
    EXPECT_TRUE(resolver.EnableKeyword(set, "FOG_EXP"));
    EXPECT_FALSE(resolver.EnableKeyword(set, "FOG_EXP"));
    EXPECT_TRUE(set.IsEnabled(18));
    EXPECT_TRUE(resolver.IsKeywordEnabled(set, "FOG_EXP"));
    EXPECT_TRUE(resolver.DisableKeyword(set, "FOG_EXP"));
    EXPECT_FALSE(resolver.DisableKeyword(set, "FOG_EXP"));
    EXPECT_TRUE(set.IsEmpty());
}

// Kept as designed: asking about a name no map knows adds it to the global map.
TEST_F(ShaderKeywordsTests, AskingAboutANewNameAddsIt)
{
    ShaderKeywordResolver resolver(&Global());
    ShaderKeywordSet set;
    EXPECT_FALSE(resolver.IsKeywordEnabled(set, "NEVER_SEEN"));
    EXPECT_EQ(33, Global().Find("NEVER_SEEN"));
    EXPECT_EQ(16, Global().GetType(33));
}

TEST_F(ShaderKeywordsTests, LocalKeywordsComeFirstAndFromTheirOwnRange)
{
    ShaderKeywordResolver resolver(&Global());
    EXPECT_EQ(256, resolver.GetLocalMap().Create("_ALPHATEST_ON"));
    EXPECT_EQ(256, resolver.GetLocalMap().Find("_ALPHATEST_ON"));
    ShaderKeywordSet set;
    EXPECT_TRUE(resolver.EnableKeyword(set, "_ALPHATEST_ON"));
    EXPECT_TRUE(set.IsEnabled(256));
    EXPECT_EQ(-1, Global().Find("_ALPHATEST_ON"));
    EXPECT_STREQ("_ALPHATEST_ON", resolver.GetKeywordName(256));
}

TEST_F(ShaderKeywordsTests, StringFormsSkipEmptyPiecesAndSortNames)
{
    ShaderKeywordResolver resolver(&Global());
    ShaderKeywordSet set;
    set.Enable(5);
    resolver.KeywordSetFromString(" ZETA_ON  ALPHA_ON ", set);
    ShaderKeywordSet expected;
    expected.Enable(Global().Find("ZETA_ON"));
    expected.Enable(Global().Find("ALPHA_ON"));
    EXPECT_TRUE(set == expected);
    core::string text;
    resolver.KeywordSetToString(set, text);
    EXPECT_STREQ("ALPHA_ON ZETA_ON", text.c_str());

    resolver.KeywordSetToString(ShaderKeywordSet(), text);
    EXPECT_STREQ("", text.c_str());
}

// Texts past the stack scratch go through one temporary block.
TEST_F(ShaderKeywordsTests, ALongKeywordTextIsSplitLikeAShortOne)
{
    ShaderKeywordResolver resolver(&Global());
    std::string text(2500, ' ');
    text.replace(1200, 4, "LONG");
    text += "SPOT";
    ShaderKeywordSet set;
    resolver.KeywordSetFromString(text.c_str(), set);
    EXPECT_TRUE(set.IsEnabled(0));
    EXPECT_TRUE(set.IsEnabled(Global().Find("LONG")));
}

TEST_F(ShaderKeywordsTests, TheIteratorWalksSetBitsInOrder)
{
    ShaderKeywordSet set;
    for (int index : { 300, 3, 64, 31, 32, 319 })
        set.Enable(index);
    ShaderKeywordSetIterator it(set);
    std::vector<int> seen;
    int index = 0;
    while (it.Next(index))
        seen.push_back(index);
    EXPECT_EQ((std::vector<int> { 3, 31, 32, 64, 300, 319 }), seen);
    EXPECT_FALSE(it.Next(index));
}

TEST_F(ShaderKeywordsTests, TheGlobalMapOverflowsOnceAndTheKeywordIsThenNotFound)
{
    FillGlobalMap();
    TestLogCapture log;
    EXPECT_EQ(-1, Global().Create("ONE_TOO_MANY"));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(0u, log.Messages()[0].find("Maximum number (256) of shader global keywords exceeded, keyword ONE_TOO_MANY will be ignored.\n"
                                         "You will have to delete some shaders or make them use less keywords.\nKeywords used in project now: "));
    // The list is in byte order: "DIRECTIONAL" sorts before "SPOT".
    EXPECT_LT(log.Messages()[0].find(" DIRECTIONAL "), log.Messages()[0].find(" SPOT "));

    ShaderKeywordResolver resolver(&Global());
    ShaderKeywordSet set;
    EXPECT_FALSE(resolver.EnableKeyword(set, "ONE_TOO_MANY"));
    ASSERT_EQ(2u, log.Count()); // the same overflow text is not repeated
    EXPECT_EQ("Can not find the keyword (ONE_TOO_MANY).", log.Messages()[1]);
    EXPECT_TRUE(set.IsEmpty());

    // A name without any index is skipped silently in a keyword text.
    resolver.KeywordSetFromString("ONE_TOO_MANY SPOT", set);
    EXPECT_TRUE(set.IsEnabled(0));
}

// The overflow error reaches log receivers after the map's lock is released: one that looks a
// keyword up (as a script's handler may) would otherwise spin on the lock for ever.
TEST_F(ShaderKeywordsTests, ALogReceiverMayUseTheGlobalMapDuringTheOverflowError)
{
    FillGlobalMap();
    TestLogCapture log;
    struct Receiver
    {
        static void OnLog(const void* self, const LogRecord&, LogType, bool)
        {
            *static_cast<int32_t*>(const_cast<void*>(self)) = GetShaderGlobalKeywordMap()->Find("SPOT");
        }
    };
    int32_t found = -2;
    RegisterLogCallback(&Receiver::OnLog, &found);
    {
        TestWatchdog watchdog("a log receiver waited on the global keyword map", std::chrono::seconds(10));
        EXPECT_EQ(-1, Global().Create("ONE_TOO_MANY"));
    }
    UnregisterLogCallback(&Receiver::OnLog, &found);
    EXPECT_EQ(0, found);
    EXPECT_EQ(1u, log.Count());
}

TEST_F(ShaderKeywordsTests, TheLocalMapOverflowsWithItsOwnMessage)
{
    ShaderKeywordResolver resolver(&Global());
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(256 + i, resolver.GetLocalMap().Create(("L" + std::to_string(i)).c_str()));
    TestLogCapture log;
    EXPECT_EQ(-1, resolver.GetLocalMap().Create("L64"));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(0u, log.Messages()[0].find("Maximum number (64) of shader local keywords exceeded, keyword L64 will be ignored."));
}

TEST_F(ShaderKeywordsTests, AnIndexNoMapKnowsIsAnError)
{
    ShaderKeywordResolver resolver(&Global());
    TestLogCapture log;
    EXPECT_EQ(nullptr, resolver.GetKeywordName(256));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Requesting non existent keyword at index 256.", log.Messages()[0]);

    // A set bit without a name is left out of the names.
    ShaderKeywordSet set;
    set.Enable(0);
    set.Enable(300);
    std::vector<core::string> names;
    resolver.KeywordSetToNames(set, names);
    ASSERT_EQ(1u, names.size());
    EXPECT_STREQ("SPOT", names[0].c_str());
}

TEST_F(ShaderKeywordsTests, ThreadsCreatingTheSameKeywordsAgreeOnTheirIndices)
{
    constexpr int kThreads = 4;
    constexpr int kNames = 100;
    std::vector<std::vector<int32_t>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kNames; ++i)
                seen[t].push_back(Global().Create(("T" + std::to_string((i * (t + 1)) % kNames)).c_str()));
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kNames; ++i)
    {
        const int32_t index = Global().Find(("T" + std::to_string(i)).c_str());
        EXPECT_GE(index, 33);
        EXPECT_LT(index, 33 + kNames);
    }
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kNames; ++i)
            EXPECT_EQ(Global().Find(("T" + std::to_string((i * (t + 1)) % kNames)).c_str()), seen[t][i]);
}

// Loading threads overflow the full map at once, while the main thread starts a new scene (which
// forgets what was logged): each overflow text is logged once per scene, whichever thread comes
// first, and the log-once set is never written by two threads at a time.
TEST_F(ShaderKeywordsTests, LoadingThreadsOverflowingTheGlobalMapLogEachTextOnce)
{
    FillGlobalMap();
    constexpr int kThreads = 4;
    constexpr int kNames = 50;
    TestLogCapture log;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kNames; ++i)
                EXPECT_EQ(-1, Global().Create(("LATE" + std::to_string(i)).c_str()));
        });
    threads.emplace_back([] {
        for (int i = 0; i < kNames; ++i)
            ClearLoggedMessages();
    });
    for (std::thread& thread : threads)
        thread.join();
    // Forgetting may let a text through again, but never more often than its threads logged it.
    EXPECT_GE(log.Count(), size_t(kNames));
    EXPECT_LE(log.Count(), size_t(kNames * kThreads));

    ClearLoggedMessages();
    const size_t before = log.Count();
    threads.clear();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kNames; ++i)
                Global().Create(("LATER" + std::to_string(i)).c_str());
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(before + size_t(kNames), log.Count()) << "without a new scene, each text once";
}
