#include "Runtime/BaseClasses/ComponentList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
    // Pairs told apart by their type index; the component pointers are never followed.
    ComponentPair Pair(int32_t tag) { return ComponentPair{ tag, reinterpret_cast<Component*>(uintptr_t(0x1000 + 16 * tag)) }; }

    std::vector<int32_t> Tags(const ComponentList& list)
    {
        std::vector<int32_t> tags;
        for (const ComponentPair& pair : list)
        {
            if (pair.component != nullptr)
                EXPECT_EQ(pair.component, Pair(pair.typeIndex).component) << "a pair came apart";
            tags.push_back(pair.typeIndex);
        }
        return tags;
    }

    struct Step
    {
        const char* what;
        char op;          // 'p' push_back, 'i' insert at index, 'e' erase at index, 'r' erase [index, index + count)
        size_t index;
        int32_t tagOrCount;
        bool inlineAfter; // storage once the step is done
    };
}

// Every edit against a plain vector, up past the two pairs held inside the list, down below them
// again and back up: the order is the vector's at every step, and the list leaves its inside
// storage once, at the third pair, for good.
TEST(ComponentListTests, EditsKeepOrderAcrossTheInlineCountBothWays)
{
    const Step steps[] = {
        { "first pair", 'p', 0, 1, true },
        { "second pair", 'p', 0, 2, true },
        { "third, at the front", 'i', 0, 3, false },
        { "fourth", 'p', 0, 4, false },
        { "fifth, past the first heap block", 'p', 0, 5, false },
        { "one out of the middle", 'e', 2, 0, false },
        { "three at the front out", 'r', 0, 3, false },
        { "last out", 'e', 0, 0, false },
        { "again from empty", 'p', 0, 6, false },
        { "insert in between", 'i', 1, 7, false },
        { "insert at the end", 'i', 2, 8, false },
        { "then past the inline count", 'i', 1, 9, false },
    };
    ComponentList list(kMemBaseObject);
    std::vector<int32_t> model;
    EXPECT_TRUE(list.IsInline());
    EXPECT_TRUE(list.empty());
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        switch (step.op)
        {
            case 'p':
                list.push_back(Pair(step.tagOrCount));
                model.push_back(step.tagOrCount);
                break;
            case 'i':
                EXPECT_EQ(list.insert(list.begin() + step.index, Pair(step.tagOrCount))->typeIndex, step.tagOrCount);
                model.insert(model.begin() + long(step.index), step.tagOrCount);
                break;
            case 'e':
                EXPECT_EQ(list.erase(list.begin() + step.index), list.begin() + step.index);
                model.erase(model.begin() + long(step.index));
                break;
            case 'r':
                list.erase(list.begin() + step.index, list.begin() + step.index + size_t(step.tagOrCount));
                model.erase(model.begin() + long(step.index), model.begin() + long(step.index) + step.tagOrCount);
                break;
        }
        EXPECT_EQ(Tags(list), model);
        EXPECT_EQ(list.size(), model.size());
        EXPECT_EQ(list.IsInline(), step.inlineAfter);
        EXPECT_GE(list.capacity(), list.size());
    }
}

// A pair of the list itself handed to an edit that moves the storage (the first heap block, then
// a larger one) is copied before anything moves.
TEST(ComponentListTests, OwnPairsSurviveTheMoveTheyCause)
{
    ComponentList front(kMemBaseObject);
    front.push_back(Pair(1));
    front.push_back(Pair(2));
    front.insert(front.begin(), front[1]);
    EXPECT_EQ(Tags(front), (std::vector<int32_t>{ 2, 1, 2 }));
    front.push_back(Pair(3));
    ASSERT_EQ(front.capacity(), front.size());
    front.push_back(front[0]);
    EXPECT_EQ(Tags(front), (std::vector<int32_t>{ 2, 1, 2, 3, 2 }));

    ComponentList grown(kMemBaseObject);
    grown.push_back(Pair(4));
    grown.resize_initialized(3, grown[0]);
    EXPECT_EQ(Tags(grown), (std::vector<int32_t>{ 4, 4, 4 }));
    EXPECT_FALSE(grown.IsInline());
}

// The readers' path: clear, then a count of zeroed pairs to fill; a shorter count shrinks. A
// count the capacity word cannot hold is refused and changes nothing.
TEST(ComponentListTests, ResizeFillsShrinksAndRefusesWhatCannotBeHeld)
{
    ComponentList list(kMemBaseObject);
    list.resize_initialized(2);
    EXPECT_TRUE(list.IsInline());
    list.clear();
    list.resize_initialized(3);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FALSE(list.IsInline());
    for (const ComponentPair& pair : list)
    {
        EXPECT_EQ(pair.typeIndex, 0);
        EXPECT_EQ(pair.component, nullptr);
    }
    list[2] = Pair(5);
    list.resize_initialized(1);
    EXPECT_EQ(list.size(), 1u);
    list.resize_initialized(3, Pair(6));
    EXPECT_EQ(list[2].typeIndex, 6) << "pairs past a shrink are filled anew";

    EXPECT_FALSE(list.reserve(size_t(UINT32_MAX) + 1));
    list.resize_initialized(size_t(UINT32_MAX) + 1);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(Tags(list), (std::vector<int32_t>{ 0, 6, 6 }));
}
