/*
 * Checks the category lookups against a hand-written sample of table rows, so an entry moved from
 * its number shows up.
 */
#include "Runtime/Profiler/ProfilerCategories.h"

#include "Runtime/Profiler/ProfilerMarker.h"

#include <gtest/gtest.h>

TEST(ProfilerCategoriesTests, NamesAndColoursByNumber)
{
    struct Case { uint16_t category; const char* name; ProfilerCategoryColorRGBA color; };
    // The last row is the first number past the table, 31, and covers the fallback of both
    // lookups.
    const Case cases[] = {
        { 0, "Render", { 123, 158, 5, 255 } },
        { 3, "Skelt Jobs", { 52, 136, 167, 255 } },
        { 8, "Audio", { 80, 160, 93, 255 } },
        { 13, "Gi", { 136, 40, 7, 255 } },
        { 24, "Internal", { 100, 100, 100, 191 } },
        { 27, "UI Render", { 97, 73, 133, 255 } },
        { 30, "Input", { 78, 201, 240, 255 } },
        { kProfilerCategoryCount, "", { 0, 0, 0, 0 } },
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.name, ProfilerCategoryName(c.category)) << c.category;
        const ProfilerCategoryColorRGBA color = ProfilerCategoryColor(c.category);
        // The colour struct has no equality operator, so the channels are compared one by one.
        EXPECT_EQ(c.color.r, color.r) << c.category;
        EXPECT_EQ(c.color.g, color.g) << c.category;
        EXPECT_EQ(c.color.b, color.b) << c.category;
        EXPECT_EQ(c.color.a, color.a) << c.category;
    }
}
