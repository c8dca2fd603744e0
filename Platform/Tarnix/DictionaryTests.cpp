// Dictionary<K, V>: operations against a standard-library oracle, errors, forced collections.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/TarnixTestTypes.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace
{
using namespace Tarnix;
using IntMap = Dictionary<int32_t, int32_t>;
using NameMap = Dictionary<String*, Game::Holder*>;

// Applies the same random operation to the dictionary and to a std::map and compares their sizes
// after each step. The seed is fixed, so a failing step repeats on the next run. 20000 steps over
// 600 keys bring many removals and slot reuses.
TEST(DictionaryTests, RandomOperationsMatchAnOracle)
{
    IntMap* dictionary = IntMap::New();
    std::map<int32_t, int32_t> oracle;
    std::mt19937 random(1234);
    for (int step = 0; step < 20000; ++step)
    {
        // Maps 0..599 to -300..299, so negative keys are covered too.
        int32_t key = static_cast<int32_t>(random() % 600) - 300;
        int32_t value = static_cast<int32_t>(random());
        switch (random() % 4)
        {
            case 0:
                dictionary->Set(key, value);
                oracle[key] = value;
                break;
            case 1:
                ASSERT_EQ(dictionary->Remove(key), oracle.erase(key) == 1);
                break;
            case 2:
                // Add raises on a key that is present, so the step does nothing in that case.
                if (!oracle.count(key))
                {
                    dictionary->Add(key, value);
                    oracle[key] = value;
                }
                break;
            default:
            {
                int32_t found = 0;
                ASSERT_EQ(dictionary->TryGetValue(key, found), oracle.count(key) == 1);
                if (oracle.count(key))
                {
                    ASSERT_EQ(found, oracle[key]);
                }
            }
        }
        ASSERT_EQ(dictionary->Count(), static_cast<int32_t>(oracle.size()));
    }
    // Sorting by key removes the enumeration order, which depends on reused slots, and leaves the
    // contents to compare.
    std::map<int32_t, int32_t> seen;
    for (IntMap::Entry& entry : *dictionary)
        seen[entry.m_Key] = entry.m_Value;
    EXPECT_EQ(seen, oracle);
    dictionary->Clear();
    EXPECT_EQ(dictionary->Count(), 0);
    EXPECT_FALSE(dictionary->ContainsKey(oracle.begin()->first));
}

// Runs the action and gives the exact class of the managed exception it raised, or null when it
// raised none; other C++ exceptions pass through.
template<class Action>
Class* RaisedClass(Action action)
{
    try
    {
        action();
    }
    catch (const ManagedException& exception)
    {
        return exception.GetException()->GetClass();
    }
    return nullptr;
}

TEST(DictionaryTests, ErrorsRaiseTheCoreLibraryExceptions)
{
    IntMap* numbers = IntMap::New(4);
    numbers->Add(1, 10);
    EXPECT_EQ(RaisedClass([&] { numbers->Add(1, 11); }), ArgumentException::StaticClass());
    EXPECT_EQ(numbers->Get(1), 10) << "a refused add changes nothing";
    EXPECT_EQ(RaisedClass([&] { numbers->Get(2); }), KeyNotFoundException::StaticClass());
    // The body adds key 2 while visiting key 1; the exception comes from the iterator's next
    // comparison, not from Set.
    EXPECT_EQ(RaisedClass([&] {
                  for (IntMap::Entry& entry : *numbers)
                      numbers->Set(entry.m_Key + 1, 0);
              }),
              InvalidOperationException::StaticClass());

    NameMap* names = NameMap::New();
    EXPECT_EQ(RaisedClass([&] { names->Set(nullptr, nullptr); }), ArgumentNullException::StaticClass());
    // CheckKey runs before the test for missing buckets, so a null key raises even on an empty
    // dictionary.
    EXPECT_EQ(RaisedClass([&] { names->ContainsKey(nullptr); }), ArgumentNullException::StaticClass());
}

// Kept out of line so that its local pointers belong to a frame that has ended before the test
// collects; the returned strong handle is what the test holds on to.
__attribute__((noinline)) uint32_t BuildNameMap(int32_t count)
{
    NameMap* names = NameMap::New();
    for (int32_t i = 0; i < count; ++i)
    {
        auto* holder = static_cast<Game::Holder*>(Game::Holder::StaticClass()->NewObject());
        holder->m_Count = i;
        holder->m_Name = String::New(("holder " + std::to_string(i)).c_str());
        names->Add(String::New(("key " + std::to_string(i)).c_str()), holder);
    }
    // Fresh strings with equal text remove the even keys, so matching has to go by content; of 600
    // entries 300 are left.
    for (int32_t i = 0; i < count; i += 2)
        names->Remove(String::New(("key " + std::to_string(i)).c_str()));
    return GCHandle::NewStrong(names);
}

// Allocates 5000 unreferenced objects after each collection, so that memory freed by mistake is
// likely to be overwritten and show up as wrong data.
__attribute__((noinline)) void Churn()
{
    for (int i = 0; i < 5000; ++i)
        Game::Holder::StaticClass()->NewObject();
}

TEST(DictionaryTests, KeysAndValuesSurviveForcedCollections)
{
    EXPECT_TRUE(NameMap::Entry::StaticClass()->HasReferences());
    EXPECT_FALSE(IntMap::Entry::StaticClass()->HasReferences());
    uint32_t handle = BuildNameMap(600);
    for (int round = 0; round < 3; ++round)
    {
        TarnixTest::CollectFully();
        Churn();
    }
    auto* names = static_cast<NameMap*>(GCHandle::GetTarget(handle));
    ASSERT_EQ(names->Count(), 300);
    for (int32_t i = 0; i < 600; ++i)
    {
        Game::Holder* holder = nullptr;
        bool found = names->TryGetValue(String::New(("key " + std::to_string(i)).c_str()), holder);
        ASSERT_EQ(found, i % 2 == 1) << i;
        if (found)
        {
            EXPECT_EQ(holder->m_Count, i);
            EXPECT_EQ(TarnixTest::ToUtf8(holder->m_Name), "holder " + std::to_string(i));
        }
    }
    GCHandle::Free(handle);
}
} // namespace
