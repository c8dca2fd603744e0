#include "Runtime/Transform/TransformPath.h"

#include "Runtime/Core/Containers/String.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    struct StepCase
    {
        const char* path;
        TransformPathStepKind kind;
        const char* segment; // null when the step names no child
        const char* rest;    // null when nothing follows
    };

    std::string Segment(const TransformPathStep& step)
    {
        return step.segment == nullptr ? std::string("<none>") : std::string(step.segment, step.length);
    }
}

TEST(TransformPathTests, StepsOfRelativePaths)
{
    const StepCase cases[] = {
        { "", kPathStepSelf, nullptr, nullptr },
        { "A", kPathStepChild, "A", nullptr },
        { "A/B", kPathStepChild, "A", "B" },
        { "A/B/C", kPathStepChild, "A", "B/C" },
        { "A/", kPathStepChild, "A", "" },
        { "..", kPathStepFather, nullptr, nullptr },
        { "../C", kPathStepFatherThen, nullptr, "C" },
        { "../../C", kPathStepFatherThen, nullptr, "../C" },
        { "..x", kPathStepChild, "..x", nullptr },    // only begins with the two dots: a name
        { "..x/B", kPathStepChild, "..x", "B" },
        { ".", kPathStepChild, ".", nullptr },
        { "/Root/A", kPathStepAbsolute, nullptr, nullptr },
    };
    for (const StepCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        const TransformPathStep step = ParseTransformPathStep(c.path);
        EXPECT_EQ(step.kind, c.kind);
        EXPECT_EQ(Segment(step), c.segment == nullptr ? std::string("<none>") : std::string(c.segment));
        if (c.rest == nullptr)
            EXPECT_EQ(step.rest, nullptr);
        else
        {
            ASSERT_NE(step.rest, nullptr);
            EXPECT_STREQ(step.rest, c.rest);
        }
    }
}

TEST(TransformPathTests, ChildNamesMatchWholeSegmentsCaseSensitively)
{
    const char* path = "Arm/Hand";
    EXPECT_TRUE(TransformNameMatchesSegment("Arm", path, 3));
    EXPECT_FALSE(TransformNameMatchesSegment("Ar", path, 3));
    EXPECT_FALSE(TransformNameMatchesSegment("Armour", path, 3));
    EXPECT_FALSE(TransformNameMatchesSegment("arm", path, 3));
    EXPECT_FALSE(TransformNameMatchesSegment("Arm/Hand", path, 3));
    EXPECT_TRUE(TransformNameMatchesSegment("", path, 0));
}

// A root whose name is only the front of the first segment ("Roo" for "Root/A") is another
// object: a child "t" under it must not make "/Root" resolve.
TEST(TransformPathTests, RootNamesMustEndAtASeparatorOrTheEnd)
{
    struct Case
    {
        const char* path;
        const char* name;
        const char* rest; // null: no match
    } const cases[] = {
        { "Root/A", "Root", "A" },
        { "Root", "Root", "" },
        { "Root/", "Root", "" },
        { "Root/A/B", "Root", "A/B" },
        { "Root/A", "Roo", nullptr },
        { "Root", "Roo", nullptr },
        { "Root/A", "Root/A", "" }, // a name with a slash spans segments, as the names allow
        { "Root/A", "Rooty", nullptr },
        { "Root/A", "root", nullptr },
        { "Root", "", nullptr },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + " by " + c.name);
        const char* rest = MatchRootNameInPath(c.path, c.name);
        if (c.rest == nullptr)
            EXPECT_EQ(rest, nullptr);
        else
        {
            ASSERT_NE(rest, nullptr);
            EXPECT_STREQ(rest, c.rest);
        }
    }
}

TEST(TransformPathTests, AppendPathComponentJoinsWithOneSlash)
{
    core::string path;
    AppendPathComponent(path, "Root");
    EXPECT_STREQ(path.c_str(), "Root");
    AppendPathComponent(path, "A");
    AppendPathComponent(path, "B");
    EXPECT_STREQ(path.c_str(), "Root/A/B");
}

namespace
{
    // Nests guards the way the relative lookup recurses; returns the depth at which a guard
    // first reported Exceeded (0 when none did within limit).
    int FirstExceededDepth(int depth, int limit)
    {
        TransformPathDepthGuard guard;
        if (guard.Exceeded())
            return depth;
        if (depth == limit)
            return 0;
        return FirstExceededDepth(depth + 1, limit);
    }
}

TEST(TransformPathTests, DepthGuardStopsPast2000LevelsAndUnwinds)
{
    EXPECT_EQ(FirstExceededDepth(1, 2000), 0);
    EXPECT_EQ(FirstExceededDepth(1, 5000), 2001);
    // Every guard has been released: a fresh walk starts from the top again.
    TransformPathDepthGuard guard;
    EXPECT_FALSE(guard.Exceeded());
}
