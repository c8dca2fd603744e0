// An animator job's inputs keep the order a deque given the same pushes would, however many
// spill past the one held inline, and a cleared list starts again from its first input.

#include "Modules/Animation/AnimatorJobInputs.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace
{
std::vector<int> Contents(const AnimatorJobInputs<int>& inputs)
{
    std::vector<int> out;
    for (const int value : inputs)
        out.push_back(value);
    EXPECT_EQ(out.size(), inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(out[i], inputs[i]);
    return out;
}
} // namespace

TEST(AnimatorJobInputs, KeepTheOrderOfFrontAndBackPushesAcrossClears)
{
    // 'b' pushes at the back, 'f' at the front, 'c' clears.
    const char* const cases[] = { "b", "f", "bb", "fb", "bf", "ff", "bbbf", "fbfbf", "bcb", "bbcfb", "fffcbbb", "bbbbbbbbbf" };
    for (const std::string script : cases)
    {
        SCOPED_TRACE(script);
        AnimatorJobInputs<int> inputs(kMemAnimation);
        std::deque<int> reference;
        int next = 1;
        for (const char step : script)
        {
            if (step == 'b')
            {
                inputs.push_back(next);
                reference.push_back(next++);
            }
            else if (step == 'f')
            {
                inputs.push_front(next);
                reference.push_front(next++);
            }
            else
            {
                inputs.clear();
                reference.clear();
            }
            EXPECT_EQ(std::vector<int>(reference.begin(), reference.end()), Contents(inputs));
            EXPECT_EQ(reference.empty(), inputs.empty());
        }
    }
}
