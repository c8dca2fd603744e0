/*
 * Runs a table of version texts through the parser, checking both the fields and the logged error,
 * then checks the comparison operators and the engine's own version. Fields gathers a version's
 * five getters into one value, so a case needs a single comparison.
 */
#include "Runtime/Utilities/TrelmVersion.h"

#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    struct Fields { int32_t major, minor, revision, releaseType, build; };

    Fields FieldsOf(const TrelmVersion& v)
    {
        return Fields { v.GetMajor(), v.GetMinor(), v.GetRevision(), v.GetReleaseType(), v.GetBuild() };
    }

    // This operator and the stream output below sit in the same namespace as Fields, so gtest
    // finds them by argument-dependent lookup; the output makes a failed case readable.
    bool operator==(const Fields& a, const Fields& b)
    {
        return a.major == b.major && a.minor == b.minor && a.revision == b.revision && a.releaseType == b.releaseType && a.build == b.build;
    }

    std::ostream& operator<<(std::ostream& out, const Fields& f)
    {
        return out << "{" << f.major << ", " << f.minor << ", " << f.revision << ", " << f.releaseType << ", " << f.build << "}";
    }
}

TEST(TrelmVersionTests, Parsing)
{
    // A null error means that nothing may be logged. The cases cover text that ends early,
    // upper-case letters, ignored trailing text and an invalid byte at each stage. After a bad
    // separator, as in "2019-1", the release type stays 0, while an early end gives 2.
    struct Case { const char* text; Fields fields; const char* error; };
    const Case cases[] =
    {
        { "2019.1.12f1", { 2019, 1, 12, 2, 1 }, nullptr },
        { "5.0.0a1", { 5, 0, 0, 0, 1 }, nullptr },
        { "2019.1", { 2019, 1, 0, 2, 0 }, nullptr },
        { "2019.1.12x", { 2019, 1, 12, 4, 0 }, nullptr },
        { "2019.1.12X7", { 2019, 1, 12, 4, 0 }, nullptr },
        { "2018.4.3P2", { 2018, 4, 3, 3, 2 }, nullptr },
        { "2019.1.12b3-extra", { 2019, 1, 12, 1, 3 }, nullptr },
        { "", { 0, 0, 0, 2, 0 }, nullptr },
        { "2019-1", { 2019, 0, 0, 0, 0 }, "Invalid version provided - separator (.) or end of string expected, got -" },
        { "v2019", { 0, 0, 0, 0, 0 }, "Invalid version provided - number digit(0 - 9) or end of string expected, got v" },
        { "2019.x", { 2019, 0, 0, 0, 0 }, "Invalid version provided - number digit(0 - 9) or end of string expected, got x" },
        { "2019.1.12q1", { 2019, 1, 12, 0, 0 }, "Invalid version provided - release type(a|b|f|p|x) or end of string expected, got q" },
        { "2019.1.12fz", { 2019, 1, 12, 2, 0 }, "Invalid version provided - number digit(0 - 9) or end of string expected, got z" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A new capture for each case starts with no messages, so the counts below belong to this
        // text alone.
        TestLogCapture log;
        EXPECT_EQ(c.fields, FieldsOf(TrelmVersion(c.text)));
        if (c.error == nullptr)
        {
            EXPECT_EQ(0u, log.Count());
        }
        else
        {
            // ASSERT guards the index on the next line, which needs at least one message.
            ASSERT_EQ(1u, log.Count());
            EXPECT_EQ(c.error, log.Messages()[0]);
        }
    }
    EXPECT_EQ(Fields({ 0, 0, 0, 0, 0 }), FieldsOf(TrelmVersion()));
}

TEST(TrelmVersionTests, Ordering)
{
    // Must stay in ascending order, because the position serves as the expected result. 2019.2
    // before 2019.10 shows that numbers are compared rather than text.
    const char* ascending[] = { "4.7.2f1", "5.0.0a1", "5.0.0b1", "2019.1.12f1", "2019.1.12p1", "2019.2.0a1", "2019.2.0a2", "2019.10.0a1" };
    const size_t count = sizeof(ascending) / sizeof(ascending[0]);
    for (size_t i = 0; i < count; ++i)
    {
        // Testing all 64 pairs covers both directions and each version against itself, so < must
        // be false for equal versions.
        for (size_t j = 0; j < count; ++j)
        {
            EXPECT_EQ(i < j, TrelmVersion(ascending[i]) < TrelmVersion(ascending[j])) << ascending[i] << " < " << ascending[j];
            EXPECT_EQ(i == j, TrelmVersion(ascending[i]) == TrelmVersion(ascending[j]));
        }
    }
}

TEST(TrelmVersionTests, CurrentVersionIsNotOlderThanTheOldestReadableData)
{
    EXPECT_EQ(TrelmVersion("2019.1.12f1"), GetCurrentTrelmVersion());
    // 5.0.0a1 is the oldest version whose data the build-settings loader accepts.
    EXPECT_FALSE(GetCurrentTrelmVersion() < TrelmVersion("5.0.0a1"));
}
