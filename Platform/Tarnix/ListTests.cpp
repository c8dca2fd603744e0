// List<T>: operations, errors, enumeration and survival under forced collections.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/TarnixTestTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace Tarnix;

std::vector<int32_t> Contents(List<int32_t>* list)
{
    std::vector<int32_t> values;
    for (int32_t value : *list)
        values.push_back(value);
    return values;
}

// Gives the class of the managed exception the action raised, or null when it returned normally,
// so comparing with an expected class also fails if nothing was raised. The action is a plain
// function pointer, so lambdas passed here can't capture and get the list as their argument.
Class* RaisedClassOfListCall(void (*action)(List<int32_t>*), List<int32_t>* list)
{
    try
    {
        action(list);
    }
    catch (const ManagedException& exception)
    {
        return exception.GetException()->GetClass();
    }
    return nullptr;
}

TEST(ListTests, BasicOperations)
{
    List<int32_t>* list = List<int32_t>::New();
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->Capacity(), 0);
    for (int32_t i = 1; i <= 5; ++i)
        list->Add(i * 10);
    EXPECT_EQ(list->Capacity(), 8) << "4, then doubled";
    // Both ends of the valid range: index 0 shifts all five items up, and index 6 then equals the
    // count, so that insert appends.
    list->Insert(0, 5);
    list->Insert(6, 60);
    EXPECT_EQ(Contents(list), (std::vector<int32_t>{5, 10, 20, 30, 40, 50, 60}));
    // Drops the 10. Remove then goes by value: 40 is found and taken out, while 41 is absent and
    // leaves the list as it was.
    list->RemoveAt(1);
    EXPECT_TRUE(list->Remove(40));
    EXPECT_FALSE(list->Remove(41));
    EXPECT_EQ(Contents(list), (std::vector<int32_t>{5, 20, 30, 50, 60}));
    EXPECT_EQ(list->IndexOf(50), 3);
    EXPECT_TRUE(list->Contains(60));
    (*list)[0] = 7;
    EXPECT_EQ((*list)[0], 7);
    // Read just before Clear, so the later check covers Clear alone. Any increase passes; the size
    // of the step is not fixed.
    int32_t version = list->m_Version;
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
    EXPECT_GT(list->m_Version, version);
    EXPECT_EQ(List<int32_t>::New(16)->Capacity(), 16);
}

TEST(ListTests, AddingAnItemOfTheListItselfWhileGrowing)
{
    List<int32_t>* list = List<int32_t>::New();
    // Four items fill the first capacity of 4, so the next Add has to grow the array.
    for (int32_t i = 0; i < 4; ++i)
        list->Add(i);
    list->Add((*list)[2]); // the reference points into the array that growing replaces
    EXPECT_EQ((*list)[4], 2);
}

TEST(ListTests, ErrorsRaiseTheCoreLibraryExceptions)
{
    List<int32_t>* list = List<int32_t>::New();
    list->Add(1);
    list->Add(2);
    Class* outOfRange = ArgumentOutOfRangeException::StaticClass();
    // With two items, 2 is the first index past the end for reading and removing. Insert also
    // accepts the count itself, so its first bad index is 3.
    EXPECT_EQ(RaisedClassOfListCall([](List<int32_t>* l) { (*l)[2]; }, list), outOfRange);
    EXPECT_EQ(RaisedClassOfListCall([](List<int32_t>* l) { (*l)[-1]; }, list), outOfRange);
    EXPECT_EQ(RaisedClassOfListCall([](List<int32_t>* l) { l->Insert(3, 0); }, list), outOfRange);
    EXPECT_EQ(RaisedClassOfListCall([](List<int32_t>* l) { l->RemoveAt(2); }, list), outOfRange);
    // Add itself succeeds; the error comes when the loop moves on over a list that has changed.
    // The test for 1 limits the body to one addition.
    EXPECT_EQ(RaisedClassOfListCall([](List<int32_t>* l) {
                  for (int32_t value : *l)
                      if (value == 1)
                          l->Add(3);
              },
                          list),
              InvalidOperationException::StaticClass());
    EXPECT_EQ(Contents(list), (std::vector<int32_t>{1, 2, 3})) << "the change itself happened";
    EXPECT_EQ(RaisedClassOfListCall([](List<int32_t>*) { List<int32_t>::New(-1); }, list), outOfRange);
}

// Not inlined, so the local list pointer lives in a frame that is gone before the test collects,
// leaving the handle to keep the list. The caller must free the handle.
__attribute__((noinline)) uint32_t BuildNames(int32_t count)
{
    List<String*>* names = List<String*>::New();
    for (int32_t i = 0; i < count; ++i)
        names->Add(String::New(("name " + std::to_string(i)).c_str()));
    return GCHandle::NewStrong(names);
}

// Allocates right after a collection, so memory wrongly freed from the list is likely to be reused
// and its strings to read back wrong.
__attribute__((noinline)) void ChurnListGarbage()
{
    for (int i = 0; i < 5000; ++i)
        ArrayOf<String*>::New(4);
}

TEST(ListTests, ItemsSurviveForcedCollections)
{
    uint32_t handle = BuildNames(1000);
    for (int round = 0; round < 3; ++round)
    {
        TarnixTest::CollectFully();
        ChurnListGarbage();
    }
    auto* names = static_cast<List<String*>*>(GCHandle::GetTarget(handle));
    ASSERT_EQ(names->Count(), 1000);
    // Steps of 37 sample 28 items and end exactly on the last one, since 27 * 37 = 999.
    for (int32_t i = 0; i < names->Count(); i += 37)
        EXPECT_EQ(TarnixTest::ToUtf8((*names)[i]), "name " + std::to_string(i));
    String* probe = String::New("name 500");
    EXPECT_EQ(names->IndexOf(probe), 500) << "reference items compare with Equals";
    names->RemoveAt(0);
    // The last item is now "name 999" at index 998: five characters plus three digits make 8.
    EXPECT_EQ((*names)[names->Count() - 1]->GetLength(), 8);
    EXPECT_EQ(names->m_Items->Data()[names->Count()], nullptr) << "the vacated slot drops its reference";
    GCHandle::Free(handle);
}
} // namespace
