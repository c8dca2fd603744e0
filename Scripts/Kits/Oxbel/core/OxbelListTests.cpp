// The kit's list: growth, insertion, removal, trimming, the stable sort's comparer calls, the
// enumerator, the float search and a reference list's elements kept alive by its buffer.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Field.h"
#include "Platform/Tarnix/Reflection.h"
#include "Platform/Tarnix/SharedGenerics.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Kits/Oxbel/core/OxbelList.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestSupport.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace OxbelListTest
{
using Oxbel::OxbelList;
using OxbelTest::Raised;
using Ints = OxbelList<float>;

// The list's live elements as text, and its capacity.
std::string Contents(Ints* list)
{
    // Elements are cut to whole numbers, so this suits only lists of small integral values; the
    // NaN list further down is checked without it.
    std::string text;
    for (int32_t i = 0; i < list->size; ++i)
        text += (i ? "," : "") + std::to_string(static_cast<int>(list->buffer->Data()[i]));
    return text;
}
int32_t Capacity(Ints* list)
{
    // Zero stands for no storage at all.
    return list->buffer ? list->buffer->GetLength() : 0;
}
// Built through Add, so a list of 1 to 32 items has capacity 32, which the index checks at the end
// rely on.
Ints* Of(std::initializer_list<float> items)
{
    Ints* list = Ints::New();
    for (float item : items)
        list->Add(item);
    return list;
}

class OxbelListTests : public OxbelTest::OxbelFixture
{
};

TEST_F(OxbelListTests, GrowthInsertionRemovalAndTrimmingAsTheTableSays)
{
    Ints* list = Ints::New();
    EXPECT_EQ(nullptr, list->buffer);
    list->Add(0);
    EXPECT_EQ(32, Capacity(list));
    // Items 1 to 31 fill the first 32 slots, and the 33rd Add finds size equal to capacity and
    // doubles it to 64.
    for (int i = 1; i < 33; ++i)
        list->Add(float(i));
    EXPECT_EQ(64, Capacity(list));
    // The whole old array must have been copied across in the growth.
    for (int i = 0; i < 33; ++i)
        ASSERT_EQ(float(i), list->buffer->Data()[i]);

    // Trim leaves exactly 5 slots. The next Add doubles that to 10, which is below the minimum, so
    // the capacity becomes 32.
    Ints* five = Of({1, 2, 3, 4, 5});
    five->Trim();
    EXPECT_EQ(5, Capacity(five));
    five->Add(6);
    EXPECT_EQ(32, Capacity(five));

    // Trimming an empty list drops the array instead of keeping one of zero length, so ToArray
    // returns null and the next Add starts again at 32.
    Ints* empty = Ints::New();
    empty->Add(1);
    empty->RemoveAt(0);
    empty->Trim();
    EXPECT_EQ(nullptr, empty->buffer);
    EXPECT_EQ(nullptr, empty->ToArray());
    empty->Add(1);
    EXPECT_EQ(32, Capacity(empty));

    // Each row gives the starting items, one change and the expected text. An Insert outside the
    // live range appends, a RemoveAt outside it does nothing, Remove takes only the first match,
    // and Pop on an empty list gives the default.
    const struct
    {
        std::vector<float> before;
        void (*change)(Ints*);
        const char* after;
    } rows[] = {
        {{1, 2}, [](Ints* l) { l->Insert(l->size, 9); }, "1,2,9"},
        {{1, 2}, [](Ints* l) { l->Insert(-1, 9); }, "1,2,9"},
        {{1, 2}, [](Ints* l) { l->Insert(0, 9); }, "9,1,2"},
        {{1, 2}, [](Ints* l) { l->RemoveAt(l->size); }, "1,2"},
        {{1, 2}, [](Ints* l) { l->RemoveAt(-1); }, "1,2"},
        {{1, 7, 2, 7}, [](Ints* l) { EXPECT_TRUE(l->Remove(7)); }, "1,2,7"},
        {{1, 2}, [](Ints* l) { EXPECT_FALSE(l->Remove(7)); }, "1,2"},
        {{1, 2}, [](Ints* l) { EXPECT_EQ(2, l->Pop()); }, "1"},
        {{}, [](Ints* l) { EXPECT_EQ(0, l->Pop()); }, ""},
    };
    for (const auto& row : rows)
    {
        Ints* changed = Ints::New();
        for (float item : row.before)
            changed->Add(item);
        row.change(changed);
        EXPECT_EQ(row.after, Contents(changed));
    }

    // Vacated slots hold the default; Clear keeps the storage and its contents; Release drops it.
    Ints* removed = Of({1, 7, 2, 7});
    // The list becomes 1,2,7 and slot 3 is cleared; the Pop then takes the 7 and clears slot 2.
    removed->Remove(7);
    EXPECT_EQ(0, removed->buffer->Data()[3]);
    removed->Pop();
    EXPECT_EQ(0, removed->buffer->Data()[2]);
    removed->Clear();
    EXPECT_EQ(0, removed->size);
    // Clear only resets the count, so the old first element is still in its slot.
    EXPECT_EQ(1, removed->buffer->Data()[0]);
    removed->Release();
    EXPECT_EQ(nullptr, removed->buffer);

    // ToArray hands out the trimmed storage itself.
    Ints* shared = Of({4, 5});
    Tarnix::ArrayOf<float>* array = shared->ToArray();
    EXPECT_EQ(shared->buffer, array);
    EXPECT_EQ(2, array->GetLength());
}

TEST_F(OxbelListTests, TheSortAsksAboutNeighboursInItsPassOrderAndKeepsEqualsInPlace)
{
    // Pass one swaps 3 past 1 and then past 2, giving 1,2,3. Since something moved, a second pass
    // asks about (1,2) and (2,3), finds nothing to swap and ends the sort.
    std::vector<std::pair<int, int>> calls;
    Ints* list = Of({3, 1, 2});
    list->SortBy([&](float left, float right) {
        calls.emplace_back(int(left), int(right));
        return left > right ? 1 : left < right ? -1 : 0;
    });
    EXPECT_EQ("1,2,3", Contents(list));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{3, 1}, {3, 2}, {1, 2}, {2, 3}}), calls);

    // A comparer that answers 0 never causes a swap, so five elements cost one pass of four
    // questions and keep their order.
    int compared = 0;
    Ints* equal = Of({5, 4, 3, 2, 1});
    equal->SortBy([&](float, float) { return ++compared, 0; });
    EXPECT_EQ(4, compared);
    EXPECT_EQ("5,4,3,2,1", Contents(equal));

    // Stable: colours equal in red keep their order.
    auto* colours = OxbelList<TrelmEngine::Color>::New();
    // Green serves as a label here. The element with red 1 moves behind the two with red 0, which
    // must stay in the order 1, 2.
    colours->Add({1, 0, 0, 1});
    colours->Add({0, 1, 0, 1});
    colours->Add({0, 2, 0, 1});
    colours->SortBy([](const TrelmEngine::Color& a, const TrelmEngine::Color& b) { return a.r > b.r ? 1 : 0; });
    EXPECT_EQ(1.0f, colours->buffer->Data()[0].g);
    EXPECT_EQ(2.0f, colours->buffer->Data()[1].g);
    EXPECT_EQ(0.0f, colours->buffer->Data()[2].g);

    // The script form: a null comparer on two elements raises; on one it is never asked.
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.",
              Raised([&] { Of({2, 1})->Sort(nullptr); }));
    // With one element the null check is skipped and the sort loop is not entered, so the missing
    // comparer is not called.
    Of({1})->Sort(nullptr);
}

TEST_F(OxbelListTests, SearchesEnumerationAndTheReferenceListsBuffer)
{
    // An ordinary == would never find NaN, so this pins the list's own float equality.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Ints* floats = Of({1, nan, 2});
    EXPECT_TRUE(floats->Contains(nan));
    EXPECT_EQ(1, floats->IndexOf(nan));
    EXPECT_EQ(-1, Ints::New()->IndexOf(1));

    // The enumerator walks the live elements; Reset is not supported; no buffer, no elements.
    auto* walker = floats->GetEnumerator();
    std::vector<float> seen;
    while (walker->MoveNext())
        seen.push_back(walker->GetCurrent());
    EXPECT_EQ(3u, seen.size());
    // The enumerator stays finished after its last step, so asking again does not restart the
    // walk.
    EXPECT_FALSE(walker->MoveNext());
    EXPECT_EQ("System.NotSupportedException: Specified method is not supported.", Raised([&] { walker->Reset(); }));
    EXPECT_FALSE(Ints::New()->GetEnumerator()->MoveNext());

    // A reference list over the shared body: its elements survive a full collection.
    Tarnix::Class* strings = Tarnix::String::StaticClass();
    // The C++ type is the shared one, but the class is made for String, and the new list must
    // report that class as its own.
    Tarnix::Class* klass = Tarnix::MakeGenericInstance(Oxbel::GetOxbelListDefinition(), &strings, 1);
    ASSERT_NE(nullptr, klass);
    auto* texts = OxbelList<Tarnix::Canon<0>*>::New(klass);
    EXPECT_EQ(klass, texts->GetClass());
    for (int i = 0; i < 100; ++i)
        texts->Add(Tarnix::FromObject<Tarnix::Canon<0>*>(OxbelTest::Text(("text " + std::to_string(i)).c_str())));
    // The null goes in last, at index 100, after the hundred strings.
    texts->Add(nullptr);
    Tarnix::Collector::Collect();
    Tarnix::Collector::Collect();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ("text " + std::to_string(i), OxbelTest::Utf8(reinterpret_cast<Tarnix::String*>(texts->buffer->Data()[i]))) << i;
    // This is a newly made string, so the match comes from Equals on its text and not from the
    // same pointer.
    EXPECT_TRUE(texts->Contains(Tarnix::FromObject<Tarnix::Canon<0>*>(OxbelTest::Text("text 7"))));
    EXPECT_TRUE(texts->Remove(nullptr)); // the first null element
    EXPECT_EQ(100, texts->size);

    // The script class: "OxbelList`1" with buffer and size, the indexer marked obsolete.
    Tarnix::Class* list = Ints::StaticClass();
    EXPECT_EQ(Oxbel::GetOxbelListDefinition(), list->GetGenericDefinition());
    EXPECT_STREQ("buffer", list->GetFields()[0]->GetName());
    EXPECT_STREQ("size", list->GetFields()[1]->GetName());
    // The indexer is checked against capacity: with 32 slots, index 32 raises while 31 is accepted
    // and gives the default.
    EXPECT_EQ("System.IndexOutOfRangeException: Index was outside the bounds of the array.", Raised([&] { Of({1})->GetItem(32); }));
    EXPECT_EQ(0.0f, Of({1})->GetItem(31)); // a slot between size and capacity
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.",
              Raised([&] { Ints::New()->GetItem(0); }));
}
} // namespace OxbelListTest
