// The reflective field saver over the typed store: every kind of the table round-trips through a
// restart of the store, keys name the class and the field, unsupported fields are logged and
// skipped, and a failing field stops the walk with false.
#include "Scripts/Game/Shell/ReflectivePrefsSaver.h"

#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Shell/PrefsStore.h"
#include "Scripts/Game/Shell/SaveTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ReflectivePrefsSaverTest
{
using namespace GameTest;
using Game::ReflectivePrefsSaver;

// Adds the values in order; an empty initialiser gives a list with Count 0, not null, and the
// saver treats those two differently.
template<class T>
Tarnix::List<T>* ListOf(std::initializer_list<T> values)
{
    auto* list = Tarnix::List<T>::New();
    for (const T& value : values)
        list->Add(value);
    return list;
}

// Puts the expected key together on its own instead of asking the saver, so a change of the key's
// layout shows up as a failing test.
std::string Key(const char* klass, const char* field)
{
    return std::string("GameTest.") + klass + "." + GameNames::kSaverMemberKind + "." + field;
}

class ReflectivePrefsSaverTests : public SaveFixture
{
protected:
    ReflectivePrefsSaver* saver = nullptr;
    void SetUp() override
    {
        SaveFixture::SetUp();
        saver = Game::NewRecord<ReflectivePrefsSaver>();
        // A static keeps its value from one test to the next, so it is set back before each.
        SavedKinds::shared = 0;
    }
};

// The values differ from what a missing key would give, so a field that was skipped in either
// direction cannot pass by luck.
TEST_F(ReflectivePrefsSaverTests, EveryKindOfTheTableComesBackAfterARestart)
{
    auto* kinds = Game::NewRecord<SavedKinds>();
    kinds->number = -12;
    kinds->ratio = 0.5f;
    kinds->name = Text("Ada");
    // Minus 2 to the 40th does not fit 32 bits, and its low 32 bits are all zero: a writer that
    // cut it to an int would bring back 0.
    kinds->big = -(int64_t(1) << 40);
    kinds->flat = {1, 2};
    kinds->point = {3, 4, 5};
    kinds->turn = {0.5f, 0.5f, 0.5f, 0.5f};
    kinds->tint = {0.25f, 0.5f, 0.75f, 1};
    kinds->ints = ArrayOf<int32_t>({1, 2, 3});
    kinds->floats = ArrayOf<float>({1.5f});
    // The empty string as second element checks that it keeps its place and is not dropped; the
    // array must come back with length 2.
    kinds->names = ArrayOf<Tarnix::String*>({Text("x"), Text("")});
    kinds->turns = ArrayOf<TE::Quaternion>({{0, 0, 0, 1}, {1, 0, 0, 0}});
    kinds->tints = ArrayOf<TE::Color>({{1, 0, 0, 1}});
    kinds->intList = ListOf<int32_t>({9});
    // An empty list is a value to be stored and read back with Count 0; a null one would fail the
    // save.
    kinds->floatList = ListOf<float>({});
    kinds->nameList = ListOf<Tarnix::String*>({Text("y")});
    kinds->turnList = ListOf<TE::Quaternion>({{0, 1, 0, 0}});
    kinds->tintList = ListOf<TE::Color>({{0, 0, 1, 1}, {0, 1, 0, 1}});
    SavedKinds::shared = 77;
    ASSERT_TRUE(saver->Save(kinds));
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(-12, TE::PlayerPrefs::GetInt(Text(Key("SavedKinds", "number").c_str())));
    EXPECT_EQ(77, TE::PlayerPrefs::GetInt(Text(Key("SavedKinds", "shared").c_str()))) << "statics are the class's fields too";

    Restart();
    // The static lives in the process, not in the store. Without this line the 77 expected at the
    // end would still be there from before and prove nothing about the load.
    SavedKinds::shared = 0;
    auto* read = ReflectivePrefsSaver::Load<SavedKinds>(nullptr);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(-12, read->number);
    EXPECT_EQ(0.5f, read->ratio);
    EXPECT_EQ("Ada", Utf8(read->name));
    EXPECT_EQ(-(int64_t(1) << 40), read->big);
    EXPECT_EQ(2.0f, read->flat.y);
    EXPECT_EQ(5.0f, read->point.z);
    EXPECT_EQ(0.5f, read->turn.w);
    EXPECT_EQ(0.75f, read->tint.b);
    ASSERT_EQ(3, read->ints->GetLength());
    EXPECT_EQ(3, read->ints->Data()[2]);
    EXPECT_EQ(1.5f, read->floats->Data()[0]);
    ASSERT_EQ(2, read->names->GetLength());
    EXPECT_EQ("", Utf8(read->names->Data()[1]));
    // Looks at the second element, so both the length and the order of the array have to survive.
    EXPECT_EQ(1.0f, read->turns->Data()[1].x);
    EXPECT_EQ(1.0f, read->tints->Data()[0].r);
    EXPECT_EQ(9, (*read->intList)[0]);
    EXPECT_EQ(0, read->floatList->Count());
    EXPECT_EQ("y", Utf8((*read->nameList)[0]));
    EXPECT_EQ(1.0f, (*read->turnList)[0].y);
    ASSERT_EQ(2, read->tintList->Count());
    EXPECT_EQ(1.0f, (*read->tintList)[1].g);
    EXPECT_EQ(77, SavedKinds::shared);
    EXPECT_TRUE(Errors().empty());
}

// Nothing is saved first, so the reads fall back to defaults. Those are not all zeros: the
// quaternion comes back with w at 1. Arrays and lists come back empty, not null.
TEST_F(ReflectivePrefsSaverTests, MissingKeysLoadAsTheStoresDefaults)
{
    auto* read = ReflectivePrefsSaver::Load<SavedKinds>(nullptr);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0, read->number);
    EXPECT_EQ(0.0f, read->ratio);
    EXPECT_EQ("", Utf8(read->name));
    EXPECT_EQ(0, read->big);
    EXPECT_EQ(0.0f, read->point.x + read->point.y + read->point.z);
    EXPECT_EQ(1.0f, read->turn.w);
    EXPECT_EQ(0.0f, read->tint.a);
    EXPECT_EQ(0, read->ints->GetLength());
    EXPECT_EQ(0, read->names->GetLength());
    EXPECT_EQ(0, read->tintList->Count());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ReflectivePrefsSaverTests, NoFieldsSavesNothingAndUnsupportedFieldsAreLoggedAndSkipped)
{
    // A class without fields gives the walk nothing to do: the answer is true and the stored file
    // stays the same.
    const std::string before = File();
    EXPECT_TRUE(saver->Save(Game::NewRecord<NoFields>()));
    EXPECT_EQ(before, File());

    auto* mixed = Game::NewRecord<WithUnsupported>();
    mixed->first = 1;
    mixed->unsupported = 2.5;
    mixed->last = 3;
    EXPECT_TRUE(saver->Save(mixed));
    // The whole list is compared, so exactly one error is allowed for the one unsupported field,
    // and the field declared after it must still be written.
    EXPECT_EQ(std::vector<std::string>{GameNames::kLogSaverUnsupported}, Errors());
    EXPECT_EQ(3, TE::PlayerPrefs::GetInt(Text(Key("WithUnsupported", "last").c_str())));
    // The load walks the same fields and logs again; clearing here lets its own single error be
    // counted.
    ClearLog();
    auto* read = ReflectivePrefsSaver::Load<WithUnsupported>(nullptr);
    EXPECT_EQ(1, read->first);
    // The loaded object is a new one, so the skipped field holds its initial 0.0 and not the 2.5
    // of the saved object.
    EXPECT_EQ(0.0, read->unsupported);
    EXPECT_EQ(3, read->last);
    EXPECT_EQ(std::vector<std::string>{GameNames::kLogSaverUnsupported}, Errors());
}

TEST_F(ReflectivePrefsSaverTests, AFailingFieldStopsTheWalkWithFalseAndEarlierFieldsStay)
{
    // The array between first and last is left null. The walk writes first, fails at the array and
    // never comes to last, which is why the 4 is found and the key of last is missing.
    auto* broken = Game::NewRecord<WithNullStrings>();
    broken->first = 4;
    broken->last = 5;
    EXPECT_FALSE(saver->Save(broken));
    EXPECT_EQ(4, TE::PlayerPrefs::GetInt(Text(Key("WithNullStrings", "first").c_str())));
    EXPECT_FALSE(TE::PlayerPrefs::HasKey(Text(Key("WithNullStrings", "last").c_str())));
    EXPECT_FALSE(saver->Save(nullptr));

    // A refused store: the first write fails, nothing is written.
    auto* kinds = Game::NewRecord<SavedKinds>();
    Refuse();
    EXPECT_FALSE(saver->Save(kinds));
    Accept();
    // Asked after Accept, so that the answer tells what was stored during the refusal.
    EXPECT_FALSE(TE::PlayerPrefs::HasKey(Text(Key("SavedKinds", "number").c_str())));
    // A refusal the store answers with false (an array writer) fails the walk as well.
    broken->names = ArrayOf<Tarnix::String*>({Text(std::string(300, 'n').c_str())});
    EXPECT_FALSE(saver->Save(broken));
}
} // namespace ReflectivePrefsSaverTest
