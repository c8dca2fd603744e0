// The saved progress over a real preference store in a scratch bundle: JSON records through the
// engine's utility, the first run and its repair, unreadable saves kept aside, the setters, the
// achievements with their reward, the progress counters, and refused writes.
#include "Platform/GameKit/GameKitProfile.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/GameTestScripts.h"
#include "Scripts/Game/Screens/GameKitTestSupport.h"
#include "Scripts/Game/Screens/SocialServices.h"
#include "Scripts/Game/Shell/Achievements.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Shell/JsonHelper.h"
#include "Scripts/Game/Online/OnlineSession.h"
#include "Scripts/Game/Shell/ProgressPrefs.h"
#include "Scripts/Game/Shell/SaveData.h"
#include "Scripts/Game/Shell/SaveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace SaveDataTest
{
using namespace GameTest;
using Game::AppData;
using Game::SaveData;

// Raised gives a text that begins with the exception's class name. The tests compare that
// beginning and leave the message open.
constexpr char kNullReference[] = "System.NullReferenceException";

// A text shorter than the prefix simply compares unequal; position 0 is valid even for an empty
// text.
bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Copies the managed list into a vector, so that one comparison covers the count, the order and
// any duplicate. It needs a loaded root, since get_Current raises without one.
std::vector<int32_t> Skins()
{
    std::vector<int32_t> skins;
    Tarnix::List<int32_t>* owned = AppData::get_Current()->ownedSkins;
    for (int32_t i = 0; i < owned->Count(); ++i)
        skins.push_back((*owned)[i]);
    return skins;
}

// Used both as a saved track and as the result of a played level; in a result, the level is the
// one just played, not the next.
Game::TrackProgress* Track(int32_t level, int32_t seconds, int32_t score)
{
    auto* track = Game::NewRecord<Game::TrackProgress>();
    track->level = level;
    track->totalSeconds = seconds;
    track->totalScore = score;
    return track;
}

class SaveDataTests : public SaveFixture
{
protected:
    // The set-up a new player gets. The check matters: ResetProgress adds skin 0 without asking
    // whether it is owned, so running it on a root already set up would leave the skins as {0, 0}.
    void FirstRun()
    {
        SaveData::Load();
        if (!SaveData::root->initialised)
        {
            SaveData::ResetProgress();
            SaveData::MarkInitialised();
        }
    }
    std::string SavedText() const { return Stored(GameNames::kPrefSaveRoot); }
    std::string RejectedText() const { return Stored(GameNames::kPrefSaveRootRejected); }
    // Follows the message that the loader puts together, down to the closing quote; the flag
    // chooses between the text for a kept copy and the one for a lost copy.
    std::string RejectionError(bool kept = true) const
    {
        return std::string(GameNames::kLogSaveRootRejected) + GameNames::kPrefSaveRoot +
               (kept ? GameNames::kLogSaveRootRejectedKept : GameNames::kLogSaveRootRejectedLost) + GameNames::kPrefSaveRootRejected + "'";
    }
    // The stored text loads as a first-run root: one error, the text kept aside.
    void ExpectRejected(const std::string& text)
    {
        ClearLog();
        Store(GameNames::kPrefSaveRoot, text);
        // Taken from the store before the load, because the backup has to equal what the store
        // holds, which need not be the bytes passed in.
        const std::string stored = SavedText();
        SaveData::Load();
        ASSERT_NE(nullptr, SaveData::root);
        EXPECT_FALSE(SaveData::root->initialised);
        ASSERT_NE(nullptr, SaveData::root->appData);
        // Level 0, not 1: the track repair leaves a root alone while it is not set up, and the
        // level 1 comes from ResetProgress in the step below.
        EXPECT_EQ(0, SaveData::root->appData->track0->level);
        EXPECT_EQ(0, SaveData::root->achievements->list->Count());
        // The list must match in full, so a second error for the same text would fail too.
        EXPECT_EQ(std::vector<std::string>{RejectionError()}, Errors());
        EXPECT_EQ(stored, RejectedText());
        // This loads once more. The rejected text still stands under the save key, so it is
        // rejected again, and the new root's first save is what replaces it.
        FirstRun();
        EXPECT_EQ(1, AppData::get_Current()->track2->level) << "the first-run set-up follows";
    }
};

// --- records, resources and types -----------------------------------------------------------

TEST_F(SaveDataTests, RecordsGoToJsonAndBackWithMissingMembersAtTheirConstructorValues)
{
    // The exact text fixes the member names, their order and the compact form, all of which stored
    // saves depend on.
    Game::TrackProgress* track = Track(7, 30, 900);
    const std::string text = Utf8(Game::JsonHelper::ToJson(track));
    EXPECT_EQ("{\"level\":7,\"totalSeconds\":30,\"totalScore\":900}", text);
    Game::TrackProgress* back = Game::JsonHelper::FromJson<Game::TrackProgress>(Text(text.c_str()));
    EXPECT_EQ(900, back->totalScore);

    // The unknown member is skipped together with the array and object inside it, and totalScore,
    // which is missing, stays 0.
    Game::TrackProgress* partial = Game::JsonHelper::FromJson<Game::TrackProgress>(Text("{\"level\":3,\"other\":[1,{}]}"));
    EXPECT_EQ(3, partial->level);
    EXPECT_EQ(0, partial->totalScore);
    Game::TrackProgress* wrong = Game::JsonHelper::FromJson<Game::TrackProgress>(Text("{\"level\":\"x\",\"totalScore\":4}"));
    EXPECT_EQ(0, wrong->level) << "a member of another type keeps the constructor's value";
    EXPECT_EQ(4, wrong->totalScore);
    // A text cut off in the middle raises ArgumentException. SaveData's reader catches just that
    // type to set a save aside and passes other exceptions on.
    EXPECT_TRUE(StartsWith(Raised([] { Game::JsonHelper::FromJson<Game::TrackProgress>(Text("{\"level\":")); }), "System.ArgumentException"));
}

TEST_F(SaveDataTests, LoadResourceReadsATextAssetAndRaisesForAMissingOne)
{
    ::TextAsset* asset = CreateObjectFromCode<::TextAsset>();
    // Two members are enough: the resource goes through the same JSON reading as a save, so the
    // rest keep their initial values.
    asset->SetScriptText("{\"wins\":4,\"points\":12}");
    AddResource("Data/Stats", static_cast<TE::Object*>(Scripting::ScriptingWrapperFor(asset)));
    Game::OnlineStats* stats = Game::JsonHelper::LoadResource<Game::OnlineStats>(Text("Data/Stats"));
    ASSERT_NE(nullptr, stats);
    EXPECT_EQ(4, stats->wins);
    EXPECT_EQ(12, stats->points);
    // Nothing was added under this path, so there is no text to read and the call raises instead
    // of returning null.
    EXPECT_TRUE(StartsWith(Raised([] { Game::JsonHelper::LoadResource<Game::OnlineStats>(Text("Data/Missing")); }), kNullReference));
    // A game object at the path is no text asset.
    AddResource("Data/Object", NewObject("Holder"));
    EXPECT_TRUE(StartsWith(Raised([] { Game::JsonHelper::LoadResource<Game::OnlineStats>(Text("Data/Object")); }), kNullReference));
    ::Object::DestroyObject(asset);
}

TEST_F(SaveDataTests, ResourceSpawnerNamesTheCloneAfterThePathsLastSegment)
{
    TE::GameObject* prefab = NewObject("Prefab");
    TE::GameObject* parent = NewObject("Parent");
    // The name is what follows the last slash: "Popups/Shop" gives "Shop", "Board" has no slash
    // and is used whole, and "Popups/" leaves an empty name.
    const struct
    {
        const char* path;
        const char* name;
        bool active;
    } rows[] = {
        {"Popups/Shop", "Shop", true},
        {"Board", "Board", false},
        {"Popups/", "", true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.path);
        AddResource(row.path, prefab);
        TE::Transform* clone = Game::ResourceSpawner::Instantiate<TE::Transform>(Text(row.path), row.active, parent->GetTransform());
        ASSERT_TRUE(Alive(clone));
        // The clone has to be an object of its own; renaming or moving the prefab itself would
        // spoil it for the next row.
        EXPECT_NE(prefab, clone->GetGameObject());
        EXPECT_EQ(row.name, Utf8(clone->GetGameObject()->GetName()));
        // The active flag belongs to the clone, so the row with false shows that it is passed on
        // and not just left at its default.
        EXPECT_EQ(row.active, clone->GetGameObject()->GetActiveSelf());
        EXPECT_EQ(parent->GetTransform(), clone->GetParent());
    }
    ::TextAsset* asset = CreateObjectFromCode<::TextAsset>();
    AddResource("Data/Text", static_cast<TE::Object*>(Scripting::ScriptingWrapperFor(asset)));
    // A resource exists here but is no game object, so the cast fails; that is a different
    // exception from the one for a missing resource.
    EXPECT_TRUE(StartsWith(Raised([] { Game::ResourceSpawner::Instantiate<TE::Transform>(Text("Data/Text"), true, nullptr); }),
                           "System.InvalidCastException"));
    // Any exception will do for a missing prefab; the test leaves open which one.
    EXPECT_NE("", Raised([] { Game::ResourceSpawner::Instantiate<TE::Transform>(Text("Data/None"), true, nullptr); }))
        << "nothing to clone";
    ::Object::DestroyObject(asset);
}

TEST_F(SaveDataTests, TypeTestIsTrueForTheClassAndItsSubclassesOnly)
{
    TE::GameObject* holder = NewObject("Holder");
    EXPECT_TRUE(Game::TypeTest::Is<TE::Transform>(holder->GetTransform()));
    EXPECT_TRUE(Game::TypeTest::Is<TE::Component>(holder->GetTransform()));
    // The object owns a transform but is not one: the test looks at the class of the object given
    // and does not search its components. Null belongs to no class and gives false.
    EXPECT_FALSE(Game::TypeTest::Is<TE::Transform>(holder));
    EXPECT_FALSE(Game::TypeTest::Is<TE::Transform>(nullptr));
}

// --- first run and repair -------------------------------------------------------------------

TEST_F(SaveDataTests, TheFirstRunSetsUpAndASecondLoadReadsTheSameRoot)
{
    // The first call finds an empty store, so it sets the root up and saves it.
    FirstRun();
    AppData* data = AppData::get_Current();
    for (Game::TrackProgress* track : {data->track0, data->track1, data->track2})
        EXPECT_EQ(1, track->level);
    EXPECT_EQ(std::vector<int32_t>{0}, Skins());
    EXPECT_EQ(0, data->onlineStats->points);
    EXPECT_TRUE(data->profileOption);
    const std::string text = SavedText();
    EXPECT_NE(std::string::npos, text.find("\"initialised\":true")) << text;

    Restart();
    // Now Load finds initialised as true and the set-up is skipped. If it ran again, the skins
    // would read {0, 0}.
    FirstRun();
    EXPECT_TRUE(SaveData::root->initialised);
    EXPECT_EQ(std::vector<int32_t>{0}, Skins()) << "no second first run";
    EXPECT_EQ(text, SavedText());
    // Writing the loaded root gives the stored text again, so no member was lost, changed or moved
    // by the round trip.
    EXPECT_EQ(text, Utf8(Game::JsonHelper::ToJson(SaveData::root)));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SaveDataTests, StoredRootsOfOtherLayoutsAreRepaired)
{
    // The empty appData object gives a record whose own records are null, and Load replaces it as
    // if it were missing. The second row's record has a track0, so it is kept and only its missing
    // parts are filled in.
    const struct
    {
        const char* text;
        bool initialised;
        int32_t skin;
        int32_t level0;
    } rows[] = {
        // No appData: a fresh record and a fresh achievement container; being set up, its tracks
        // start at level 1.
        {"{\"initialised\":true,\"skin\":3,\"achievements\":{\"list\":[{\"id\":\"x\",\"progress\":1}]}}", true, 3, 1},
        // An older layout: a member missing, an unknown member, a nested record left out.
        {"{\"skin\":2,\"legacy\":[1,2],\"appData\":{\"track0\":{\"level\":9},\"ownedSkins\":[0,4]}}", false, 2, 9},
        {"{\"appData\":null,\"achievements\":null}", false, 0, 0},
        {"{\"appData\":{}}", false, 0, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        Store(GameNames::kPrefSaveRoot, row.text);
        SaveData::Load();
        Game::SaveRoot* root = SaveData::root;
        EXPECT_EQ(row.initialised, root->initialised);
        EXPECT_EQ(row.skin, root->skin);
        ASSERT_NE(nullptr, root->appData);
        EXPECT_EQ(row.level0, root->appData->track0->level);
        ASSERT_NE(nullptr, root->appData->track2);
        ASSERT_NE(nullptr, root->appData->onlineStats);
        ASSERT_NE(nullptr, root->appData->ownedSkins);
        ASSERT_NE(nullptr, root->achievements);
        ASSERT_NE(nullptr, root->achievements->list);
        // Levels 0 and 1 mark the rows whose appData was replaced. The achievements are replaced
        // along with it, so the record "x" of the first row is gone. The row with level 9 keeps
        // its own data.
        if (row.level0 <= 1)
        {
            EXPECT_EQ(0, root->achievements->list->Count()) << "a fresh container with the fresh record";
        }
        // Goes through a real setter: it writes to onlineStats and saves, and would raise if the
        // repair had left a null there.
        AppData::AddPoints(1);
        EXPECT_EQ(1, root->appData->onlineStats->points);
    }
    // The first row's track repair is logged as a warning, which Errors does not list.
    EXPECT_TRUE(Errors().empty());
}

// A set-up root whose track level a hand or a damaged write put outside the table would start
// no level: the track goes back to level 1 with one warning naming it; the rest of the root, the
// other tracks and the finished track (one past the last level) stay as saved.
TEST_F(SaveDataTests, ATrackLevelOutsideTheTableIsRepairedToLevelOne)
{
    // The table has 130 levels, so 1 to 131 is accepted and 131 means finished. The rows stand on
    // both sides of that edge: 131 stays and 132 goes back to 1. The text and the null are read as
    // 0 and repaired from there.
    const struct
    {
        const char* level;
        int32_t read;
    } rows[] = {
        {"0", 1}, {"-5", 1}, {"\"x\"", 1}, {"null", 1}, {"99999999999", 1}, {"-2147483648", 1}, {"132", 1},
        {"1", 1}, {"130", 130}, {"131", 131},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.level);
        // The other two tracks and the remaining members hold valid values that differ from the
        // defaults, so a repair that touched more than track0 would be seen.
        Store(GameNames::kPrefSaveRoot, std::string("{\"initialised\":true,\"skin\":2,\"tutorialDone\":true,\"appData\":{\"profileOption\":"
                                                    "false,\"track0\":{\"level\":") +
                                            row.level + ",\"totalScore\":77},\"track1\":{\"level\":7},\"track2\":{\"level\":131}," +
                                            "\"ownedSkins\":[0,2]}}");
        ClearLog();
        SaveData::Load();
        AppData* data = AppData::get_Current();
        EXPECT_EQ(row.read, data->track0->level);
        EXPECT_EQ(77, data->track0->totalScore);
        EXPECT_EQ(7, data->track1->level);
        EXPECT_EQ(131, data->track2->level);
        EXPECT_FALSE(data->profileOption);
        EXPECT_EQ(2, SaveData::root->skin);
        EXPECT_TRUE(SaveData::root->tutorialDone);
        EXPECT_EQ((std::vector<int32_t>{0, 2}), Skins());
        const std::vector<std::string> logged = Logged();
        // A read value of 1 does not tell a repair from a stored 1, so the row with "1" is taken
        // out by its text.
        const bool bad = std::string(row.level) != "1" && row.read == 1;
        // Counts every logged line, not just errors. The sound switches are not stored here, so
        // their repair passes over them and adds no line.
        ASSERT_EQ(bad ? 1u : 0u, logged.size()) << (logged.empty() ? "" : logged[0]);
        if (bad)
        {
            EXPECT_NE(std::string::npos, logged[0].find(GameNames::kLogSaveRootLevelRepaired)) << logged[0];
            // The warning names the track and goes on with the bad level in brackets.
            EXPECT_NE(std::string::npos, logged[0].find("track0 (")) << logged[0];
        }
        EXPECT_TRUE(Errors().empty());
    }
    // A root not set up yet is the first run's to set: its zero levels are not repaired.
    Store(GameNames::kPrefSaveRoot, "{\"appData\":{\"track0\":{\"level\":0}}}");
    ClearLog();
    SaveData::Load();
    EXPECT_EQ(0, AppData::get_Current()->track0->level);
    EXPECT_TRUE(Logged().empty());
}

// A sound switch of a set-up game holding anything but an int 0 or 1 goes back on, in one line
// naming it; 0 and 1 stay, and the other switch is left alone.
TEST_F(SaveDataTests, ASoundSwitchOutsideZeroAndOneIsRepairedToOn)
{
    // The repair reads the switch twice, with defaults 0 and 1. A text or a float gives back the
    // default each time, so the two answers differ; 5 and -1 give equal answers that are neither 0
    // nor 1. All four count as bad.
    const struct
    {
        const char* what;
        std::function<void(Tarnix::String*)> store;
        int32_t read;
    } rows[] = {
        {"5", [](Tarnix::String* key) { TE::PlayerPrefs::SetInt(key, 5); }, 1},
        {"-1", [](Tarnix::String* key) { TE::PlayerPrefs::SetInt(key, -1); }, 1},
        {"a text", [](Tarnix::String* key) { TE::PlayerPrefs::SetString(key, Tarnix::String::New("x")); }, 1},
        {"a float", [](Tarnix::String* key) { TE::PlayerPrefs::SetFloat(key, 0.5f); }, 1},
        {"0", [](Tarnix::String* key) { TE::PlayerPrefs::SetInt(key, 0); }, 0},
        {"1", [](Tarnix::String* key) { TE::PlayerPrefs::SetInt(key, 1); }, 1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        // The root is set up, as the repair requires, and its tracks are valid, so any line in the
        // log comes from the switches.
        Store(GameNames::kPrefSaveRoot, "{\"initialised\":true,\"appData\":{\"track0\":{\"level\":3},\"track1\":{\"level\":1},"
                                        "\"track2\":{\"level\":1}}}");
        Tarnix::String* music = Tarnix::String::New(GameNames::kPrefMusic);
        Tarnix::String* sound = Tarnix::String::New(GameNames::kPrefSound);
        row.store(music);
        // Sound holds a valid 0, off. A repair that reset both switches together would turn it on
        // and fail the check below.
        TE::PlayerPrefs::SetInt(sound, 0);
        ClearLog();
        SaveData::Load();
        // The default -7 is no value a switch can have. A missing key or one of another type would
        // show as -7, so this also proves that an int is now stored.
        EXPECT_EQ(row.read, TE::PlayerPrefs::GetInt(music, -7));
        EXPECT_EQ(0, TE::PlayerPrefs::GetInt(sound, -7));
        const std::vector<std::string> logged = Logged();
        const bool bad = std::string(row.what) != "0" && std::string(row.what) != "1";
        ASSERT_EQ(bad ? 1u : 0u, logged.size()) << (logged.empty() ? "" : logged[0]);
        // The switch's key follows the fixed text directly, so music must be the first one named.
        if (bad)
            EXPECT_NE(std::string::npos, logged[0].find(std::string(GameNames::kLogSwitchRepaired) + GameNames::kPrefMusic)) << logged[0];
        EXPECT_EQ(3, AppData::get_Current()->track0->level);
        // Removes the key so that no row finds the value, or the type, that the row before it
        // left.
        TE::PlayerPrefs::DeleteKey(music);
    }
}

TEST_F(SaveDataTests, SkinAndTutorialAreSavedAndDeleteAllStartsANewRoot)
{
    FirstRun();
    SaveData::SetSkin(2);
    SaveData::SetTutorialDone();
    // Values still in memory must not answer for the store, so both are read back after a restart.
    Restart();
    SaveData::Load();
    EXPECT_EQ(2, SaveData::root->skin);
    EXPECT_TRUE(SaveData::root->tutorialDone);
    // The old root is still in memory at this point; Load has to replace it and not merge into it,
    // or skin 2 would live on.
    TE::PlayerPrefs::DeleteAll();
    SaveData::Load();
    EXPECT_FALSE(SaveData::root->initialised);
    EXPECT_EQ(0, SaveData::root->skin);
    // No skins at all, not even 0: owning skin 0 comes from ResetProgress, which has not run on
    // this new root.
    EXPECT_EQ(0, AppData::get_Current()->ownedSkins->Count());
}

// Depends on the fixture leaving the root null, as no Load runs here. Root raises in that case, so
// a save or a setter called too early cannot write an empty record over the stored one.
TEST_F(SaveDataTests, NothingReadsTheRootBeforeLoad)
{
    EXPECT_TRUE(StartsWith(Raised([] { AppData::get_Current(); }), kNullReference));
    EXPECT_TRUE(StartsWith(Raised([] { SaveData::Save(); }), kNullReference));
    EXPECT_TRUE(StartsWith(Raised([] { AppData::AddPoints(1); }), kNullReference));
}

// --- unreadable saves -----------------------------------------------------------------------

TEST_F(SaveDataTests, AnUnreadableSaveIsKeptAsideAndANewRootBegins)
{
    // Ten thousand open brackets test the reader's depth: it has to refuse the text with an
    // exception rather than run out of stack.
    std::string nested(10000, '[');
    nested += std::string(10000, ']');
    // The texts fail for different reasons: cut off, nested too deeply, a string that never ends,
    // or valid JSON whose top is an array or a number. The three spaces are not an empty text, so
    // they reach the reader and are rejected, while an empty text would start a new root without
    // an error.
    const std::string rows[] = {
        "{\"initialised\":true,\"appData\":{\"track0\":{\"lev",
        nested,
        "{\"a\":" + nested + "}",
        "{\"skin\":\"" + std::string(1024 * 1024 - 64, 'a'),
        "[1,2]",
        "5",
        "   ",
    };
    for (const std::string& text : rows)
    {
        // Only the start of the text goes into the trace, since one row is about a million
        // characters long.
        SCOPED_TRACE(text.substr(0, 60));
        ExpectRejected(text);
    }
}

// Members of another type than their field keep the constructor's value; the rest is read.
TEST_F(SaveDataTests, MembersOfAnotherTypeReadAsTheirConstructorValues)
{
    // The same 1048512 letters as in the test before, but the string and the object are closed.
    // The text can be read, so it is a skin of the wrong type and not a rejected save.
    const std::string longText = "{\"initialised\":true,\"skin\":\"" + std::string(1024 * 1024 - 64, 'a') + "\"}";
    // In the last row appData is missing; the new record starts at level 0, and the root being set
    // up, the repair makes that 1.
    const struct
    {
        std::string text;
        int32_t level0;
        size_t errors;
    } rows[] = {
        // The text reads as 0, which the set-up root's repair takes back to level 1.
        {"{\"initialised\":true,\"appData\":{\"track0\":{\"level\":\"x\"},\"track1\":{\"level\":5}}}", 1, 0},
        // The engine's serializer says it met an unexpected node.
        {"{\"initialised\":true,\"appData\":{\"ownedSkins\":5,\"track0\":{\"level\":2}}}", 2, 1},
        {"{\"initialised\":true,\"skin\":NaN,\"appData\":{\"track0\":{\"level\":3}}}", 3, 0},
        {longText, 1, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text.substr(0, 60));
        ClearLog();
        Store(GameNames::kPrefSaveRoot, row.text);
        SaveData::Load();
        EXPECT_TRUE(SaveData::root->initialised);
        EXPECT_EQ(0, SaveData::root->skin);
        EXPECT_EQ(row.level0, AppData::get_Current()->track0->level);
        EXPECT_EQ(0, AppData::get_Current()->ownedSkins->Count());
        // An error here is no rejection: the row with one error still loads its level 2, and the
        // backup key stays empty.
        EXPECT_EQ(row.errors, Errors().size());
        EXPECT_EQ("", RejectedText());
    }
}

TEST_F(SaveDataTests, EverySingleByteAndRandomBytesLoadWithoutACrash)
{
    std::vector<std::string> texts;
    // Covers every byte value as a text of length one, the null byte included.
    for (int byte = 0; byte < 256; ++byte)
        texts.emplace_back(1, char(byte));
    // A fixed seed gives the same texts in every run, so a failure can be repeated.
    std::mt19937 random(149);
    for (int i = 0; i < 1000; ++i)
    {
        // The length runs from 0 to 47, so empty texts occur as well.
        std::string text(random() % 48, '\0');
        for (char& c : text)
            c = char(random() % 256);
        // Random bytes mostly fail at the first character. Every fourth text gets a valid
        // beginning, which takes the reader into the nested record before the noise starts.
        if (i % 4 == 0)
            text = "{\"appData\":" + text;
        texts.push_back(text);
    }
    for (const std::string& text : texts)
    {
        ClearLog();
        Store(GameNames::kPrefSaveRoot, text);
        // The store may hold something other than the text passed in, so the checks below go by
        // what it gives back.
        const std::string stored = SavedText();
        SaveData::Load();
        ASSERT_NE(nullptr, SaveData::root);
        ASSERT_NE(nullptr, SaveData::root->appData);
        ASSERT_NE(nullptr, SaveData::root->achievements);
        const std::vector<std::string> errors = Errors();
        // Load does not call the reader for an empty text, so it counts as a first run and must
        // log nothing.
        if (stored.empty())
        {
            EXPECT_TRUE(errors.empty());
            continue;
        }
        // What reads is a root; what does not is kept aside with one error.
        if (!errors.empty())
        {
            EXPECT_EQ(std::vector<std::string>{RejectionError()}, errors);
            EXPECT_EQ(stored, RejectedText());
        }
    }
}

TEST_F(SaveDataTests, ARejectedTextTheStoreCannotKeepIsSaidSo)
{
    FirstRun();
    const std::string good = SavedText();
    Store(GameNames::kPrefSaveRoot, "{\"skin\":");
    // Refusing starts after the broken text is in, so the one write that fails during the load is
    // the copy to the backup key.
    Refuse();
    ClearLog();
    SaveData::Load();
    // The failed copy changes the wording of the one error and nothing else: its exception stays
    // inside the load, which still ends with a new root.
    EXPECT_EQ(std::vector<std::string>{RejectionError(false)}, Errors());
    EXPECT_FALSE(SaveData::root->initialised);
    Accept();
}

// --- setters --------------------------------------------------------------------------------

TEST_F(SaveDataTests, SettersChangeTheRecordAndSaveAtOnce)
{
    FirstRun();
    AppData* data = AppData::get_Current();
    // 4 and then -10 would make -6; the points stop at 0.
    AppData::AddPoints(4);
    AppData::AddPoints(-10);
    EXPECT_EQ(0, data->onlineStats->points);

    // The match points work the same way: 2 and -3 would make -1 and end at 0. The losses further
    // down do go below zero.
    data->onlineStats->matchPoints = 2;
    auto* result = Game::NewRecord<Game::OnlineStats>();
    result->wins = 1;
    result->losses = -2;
    result->matchPoints = -3;
    AppData::AddOnlineResult(result);
    EXPECT_EQ(0, data->onlineStats->matchPoints);
    EXPECT_EQ(1, data->onlineStats->wins);
    EXPECT_EQ(-2, data->onlineStats->losses) << "added unclamped";

    AppData::AddOwnedSkin(3);
    const std::string before = SavedText();
    SaveData::root->skin = 7; // unsaved until the next save
    // The skin is owned already, so the list must not grow. The skin 7 set just above reaches the
    // text only if this call saves anyway.
    AppData::AddOwnedSkin(3);
    EXPECT_EQ((std::vector<int32_t>{0, 3}), Skins());
    EXPECT_NE(before, SavedText()) << "saved also when owned";
    EXPECT_TRUE(AppData::OwnsSkin(3));
    EXPECT_FALSE(AppData::OwnsSkin(4));

    // The second result for level 130 leaves the track at 131, so the level follows from the
    // result and is not counted up per call. Seconds and score do add up: 40 and 2 make 42, 500
    // and 5 make 505.
    AppData::AddTrack1Result(Track(130, 40, 500));
    AppData::AddTrack1Result(Track(130, 2, 5));
    EXPECT_EQ(131, data->track1->level);
    EXPECT_EQ(42, data->track1->totalSeconds);
    EXPECT_EQ(505, data->track1->totalScore);
    // From level 1 straight to 5: the new level is one past the level played, whatever lay
    // between.
    AppData::AddTrack0Result(Track(4, 0, 0));
    AppData::AddTrack2Result(Track(1, 0, 0));
    EXPECT_EQ(5, data->track0->level);
    EXPECT_EQ(2, data->track2->level);

    // Gives the points a value other than 0, so that the reset of the tracks can be seen to leave
    // them alone, along with the wins and the skins.
    AppData::AddPoints(9);
    AppData::ResetTracks();
    for (Game::TrackProgress* track : {data->track0, data->track1, data->track2})
    {
        EXPECT_EQ(1, track->level);
        EXPECT_EQ(0, track->totalSeconds + track->totalScore);
    }
    EXPECT_EQ(9, data->onlineStats->points);
    EXPECT_EQ(1, data->onlineStats->wins);
    EXPECT_EQ((std::vector<int32_t>{0, 3}), Skins());
}

TEST_F(SaveDataTests, EachSettersTextIsInTheStoreRightAfterTheCall)
{
    FirstRun();
    // The rows share one save and build on each other, so their order counts: the points start
    // from 0, and ResetTracks comes after the three track results it has to clear. The fragments
    // are searched for as they stand in the JSON, quotes and brackets included.
    const struct
    {
        const char* name;
        void (*call)();
        const char* shows;
    } rows[] = {
        {"SetUserId", [] { AppData::SetUserId(Text("u1")); }, "\"userId\":\"u1\""},
        {"SetUserName", [] { AppData::SetUserName(Text("Ada")); }, "\"userName\":\"Ada\""},
        {"SetCountryCode", [] { AppData::SetCountryCode(Text("NZ")); }, "\"countryCode\":\"NZ\""},
        {"SetLocationName", [] { AppData::SetLocationName(Text("Otago")); }, "\"locationName\":\"Otago\""},
        {"SetPushPlayerId", [] { AppData::SetPushPlayerId(Text("p9")); }, "\"pushPlayerId\":\"p9\""},
        {"SetProfileOption", [] { AppData::SetProfileOption(false); }, "\"profileOption\":false"},
        {"AddTrack0Result", [] { AppData::AddTrack0Result(Track(6, 1, 2)); }, "\"track0\":{\"level\":7,\"totalSeconds\":1,\"totalScore\":2}"},
        {"AddTrack1Result", [] { AppData::AddTrack1Result(Track(8, 0, 0)); }, "\"track1\":{\"level\":9,"},
        {"AddTrack2Result", [] { AppData::AddTrack2Result(Track(9, 0, 0)); }, "\"track2\":{\"level\":10,"},
        {"AddOnlineResult",
         [] {
             auto* result = Game::NewRecord<Game::OnlineStats>();
             result->wins = 2;
             AppData::AddOnlineResult(result);
         },
         "\"onlineStats\":{\"wins\":2,"},
        {"AddPoints", [] { AppData::AddPoints(11); }, "\"points\":11}"},
        {"AddOwnedSkin", [] { AppData::AddOwnedSkin(5); }, "\"ownedSkins\":[0,5]"},
        {"ResetTracks", [] { AppData::ResetTracks(); }, "\"track0\":{\"level\":1,\"totalSeconds\":0,\"totalScore\":0}"},
        {"SetSkin", [] { SaveData::SetSkin(4); }, "\"skin\":4"},
        {"SetTutorialDone", [] { SaveData::SetTutorialDone(); }, "\"tutorialDone\":true"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        row.call();
        // There is no Save between the call and the restart, so the fragment can come only from
        // the setter's own save.
        Restart();
        EXPECT_NE(std::string::npos, SavedText().find(row.shows)) << SavedText();
        // The next row's setter needs a root in memory, and it gets the one just stored.
        SaveData::Load();
    }
}

TEST_F(SaveDataTests, ARefusedWriteRaisesFromEverySaveAndKeepsThePreviousText)
{
    // The set-up has to be done before the refusal begins, since it saves as well and would raise.
    FirstRun();
    const std::string before = SavedText();
    Refuse();
    // Takes in the achievements and the progress counters besides the setters. The achievement
    // gets 1 of its goal of 10, so it does not complete here and no report is involved.
    const std::function<void()> calls[] = {
        [] { SaveData::Save(); },
        [] { SaveData::ResetProgress(); },
        [] { SaveData::MarkInitialised(); },
        [] { SaveData::SetSkin(1); },
        [] { SaveData::SetTutorialDone(); },
        [] { AppData::SetUserId(Text("x")); },
        [] { AppData::SetProfileOption(false); },
        [] { AppData::AddTrack0Result(Track(1, 1, 1)); },
        [] { AppData::AddOnlineResult(Game::NewRecord<Game::OnlineStats>()); },
        [] { AppData::AddPoints(1); },
        [] { AppData::AddOwnedSkin(8); },
        [] { AppData::ResetTracks(); },
        [] { Game::Achievements::AddProgress(Text(GameNames::kAchievements[0].id), 1); },
        [] { Game::ProgressPrefs::AdvanceLevel(0); },
    };
    // The index in the failure text tells which call did not raise.
    for (size_t i = 0; i < std::size(calls); ++i)
        EXPECT_TRUE(StartsWith(Raised(calls[i]), "TrelmEngine.PreferenceWriteException")) << i;
    Accept();
    Restart();
    // The records in memory have been changed by then, as a setter writes its value before it
    // saves. What must stay as it was is the stored text.
    EXPECT_EQ(before, SavedText());
}

// Sends once without a user id and once with one. Neither call may open a connection or log an
// error.
TEST_F(SaveDataTests, TheProfileGoesNowhereWhileTheSessionIsUnconnected)
{
    FirstRun();
    AppData::SendProfile();
    AppData::SetUserId(Text("player-1"));
    AppData::SendProfile();
    EXPECT_FALSE(Game::OnlineSession::isConnected);
    EXPECT_EQ("", Utf8(Game::OnlineSession::get_ConnectionId()));
    EXPECT_TRUE(Errors().empty());
}

// --- achievements ---------------------------------------------------------------------------

// Over the game's Game Center manager, signed in to the GameKit stand-in; a test may make the
// achievement reports fail.
class AchievementTests : public SaveDataTests
{
protected:
    void SetUp() override
    {
        SaveDataTests::SetUp();
        // Rewards are added to the root's points, so the root must be set up before a report can
        // be confirmed.
        FirstRun();
        gameKit = std::make_unique<GameKitScope>(R"({"localPlayer": {"signIn": "signed-in", "playerID": "G:1"}})");
        NewObject("GameCenter")->AddComponent<Game::GameCenterManager>()->SignIn();
        GameKitScope::Settle();
        // Signing in leaves records of its own; they are taken away here so that a test sees just
        // what it caused.
        GameKitScope::TakeGameKitRecords();
    }
    // Undoes the set-up in reverse: the GameKit scope ends while the fixture below it still
    // stands.
    void TearDown() override
    {
        gameKit.reset();
        SaveDataTests::TearDown();
    }
    static void FailReports()
    {
        ChangeGameKitProfile([](GameKitProfile& profile) { profile.calls["reportAchievements"].error = "offline"; });
    }
    // The achievements GameKit was told of since the last take.
    static std::vector<std::string> Reports()
    {
        // Confirmations arrive later than the call. Settling lets them in, so calling Reports also
        // brings about the reward, and the order of Points and Reports in a test matters.
        GameKitScope::Settle();
        std::vector<std::string> reports;
        for (const std::string& record : GameKitScope::TakeGameKitRecords())
            if (record.rfind("GameKit reportAchievement ", 0) == 0)
                reports.push_back(record.substr(std::strlen("GameKit reportAchievement ")));
        return reports;
    }
    // Looks only at records that exist and gives null for an achievement without progress; it
    // never creates one.
    static Game::AchievementProgress* Record(const char* id)
    {
        Tarnix::List<Game::AchievementProgress*>* list = Game::Achievements::GetProgressList()->list;
        for (int32_t i = 0; i < list->Count(); ++i)
            if (Utf8((*list)[i]->id) == id)
                return (*list)[i];
        return nullptr;
    }
    static int32_t Points() { return AppData::get_Current()->onlineStats->points; }

    std::unique_ptr<GameKitScope> gameKit;
};

TEST_F(AchievementTests, TheTableHoldsThirtyOneUniqueRowsOfRewardFive)
{
    Tarnix::List<Game::AchievementDef*>* table = Game::Achievements::Definitions();
    ASSERT_EQ(31, table->Count());
    // The goals stand in table order. Other tests choose a row by its index and rely on its goal,
    // such as 0 for 10, 3 for 30 and 21 for 1.
    const int32_t goals[] = {10, 10, 10, 30, 30, 30, 50, 50, 50, 80, 80, 80, 100, 100, 100, 120,
                             120, 120, 130, 130, 130, 1, 1, 50, 500, 20, 200, 1000, 10, 100, 1000};
    std::vector<std::string> ids;
    for (int32_t row = 0; row < 31; ++row)
    {
        EXPECT_EQ(goals[row], (*table)[row]->goal) << row;
        EXPECT_EQ(5, (*table)[row]->reward) << row;
        ids.push_back(Utf8((*table)[row]->id));
    }
    // Sorting brings equal ids next to each other, where adjacent_find sees them. A duplicate
    // would make the lookup by id ambiguous.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids.end(), std::adjacent_find(ids.begin(), ids.end()));
}

TEST_F(AchievementTests, TheGoalCompletesOnceAndAFailedReportGrantsNothing)
{
    FailReports();
    const char* id = GameNames::kAchievements[0].id; // goal 10
    // Nine steps of 1 stop just short of the goal of 10: the record exists but is neither
    // completed nor reported.
    for (int i = 0; i < 9; ++i)
        Game::Achievements::AddProgress(Text(id), 1);
    ASSERT_NE(nullptr, Record(id)) << "the fresh record joins the list";
    EXPECT_FALSE(Record(id)->completed);
    EXPECT_TRUE(Reports().empty());
    Game::Achievements::AddProgress(Text(id), 1);
    EXPECT_TRUE(Record(id)->completed);
    EXPECT_EQ(10, Record(id)->progress);
    EXPECT_EQ(std::vector<std::string>{std::string(id) + " 100.0 banner=1"}, Reports());
    // Read after Reports has settled, so the failure has come in and the points are not merely
    // late.
    EXPECT_EQ(0, Points()) << "the report failed";
    Game::Achievements::AddProgress(Text(id), 5);
    // A completed record takes no more progress: it stays at 10 and does not go to 15, and nothing
    // is reported a second time.
    EXPECT_EQ(10, Record(id)->progress);
    EXPECT_TRUE(Reports().empty()) << "reported once";

    // The failed report does not undo the completion, which was saved with the progress. Loading
    // it again grants nothing either.
    Restart();
    SaveData::Load();
    ASSERT_NE(nullptr, Record(id));
    EXPECT_TRUE(Record(id)->completed) << "the completion is saved";
    EXPECT_EQ(0, Points());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AchievementTests, AConfirmedReportAddsTheRewardAndSavesIt)
{
    const char* beyond = GameNames::kAchievements[3].id; // goal 30
    // One step goes from 0 past the goal of 30. The sum is not cut down to the goal.
    Game::Achievements::AddProgress(Text(beyond), 45);
    EXPECT_TRUE(Record(beyond)->completed);
    EXPECT_EQ(45, Record(beyond)->progress) << "the full sum is kept";
    EXPECT_EQ(0, Points()) << "not before the service confirms";
    EXPECT_EQ(std::vector<std::string>{std::string(beyond) + " 100.0 banner=1"}, Reports());
    EXPECT_EQ(5, Points());
    const char* once = GameNames::kAchievements[21].id; // goal 1
    // A goal of 1 is reached by the first call; the second finds the record completed. One report
    // and one reward follow, taking the points from 5 to 10.
    Game::Achievements::AddProgress(Text(once), 1);
    Game::Achievements::AddProgress(Text(once), 1);
    EXPECT_EQ(1u, Reports().size());
    EXPECT_EQ(10, Points());
    // The reward is added after the confirmation, later than the save of the completion, so it
    // needs a save of its own. The restart checks for that.
    Restart();
    SaveData::Load();
    EXPECT_EQ(10, Points());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AchievementTests, DuplicateRecordsAndUnknownIdsRaise)
{
    const char* id = GameNames::kAchievements[1].id;
    Game::Achievements::AddProgress(Text(id), 1);
    // A second record with the same id, put in by hand. The lookup expects a single match and
    // raises instead of picking one of the two.
    Game::AchievementProgress* copy = Game::NewRecord<Game::AchievementProgress>();
    copy->id = Text(id);
    Game::Achievements::GetProgressList()->list->Add(copy);
    EXPECT_TRUE(StartsWith(Raised([id] { Game::Achievements::AddProgress(Text(id), 1); }), "System.InvalidOperationException"));
    // Counted after the copy was added. An unknown id has to fail before a record is made for it,
    // or the save would fill with records that no definition matches.
    const int32_t count = Game::Achievements::GetProgressList()->list->Count();
    EXPECT_TRUE(StartsWith(Raised([] { Game::Achievements::AddProgress(Text("no.such.achievement"), 1); }), kNullReference));
    EXPECT_EQ(count, Game::Achievements::GetProgressList()->list->Count()) << "no record for an unknown id";
}

// --- progress counters ----------------------------------------------------------------------

TEST_F(SaveDataTests, ProgressCountersAreIntegerPreferences)
{
    using Game::ProgressPrefs;
    // No root is loaded in this test: the counters are preferences of their own and work without
    // SaveData. One never written reads as 0.
    EXPECT_EQ(0, ProgressPrefs::GetReachedLevel(2));
    ProgressPrefs::AdvanceLevel(2);
    ProgressPrefs::AdvanceLevel(2);
    EXPECT_EQ(2, ProgressPrefs::GetReachedLevel(2));
    EXPECT_EQ(0, ProgressPrefs::GetReachedLevel(1));
    // Amounts are added to what is stored, and a negative one is accepted: 4 and -1 make 3. The
    // two tallies of the same index stay apart.
    ProgressPrefs::AddTallyA(3, 4);
    ProgressPrefs::AddTallyA(3, -1);
    ProgressPrefs::AddTallyB(3, 8);
    EXPECT_EQ(3, ProgressPrefs::GetTallyA(3));
    EXPECT_EQ(8, ProgressPrefs::GetTallyB(3));
    EXPECT_EQ(0, ProgressPrefs::GetTallyB(4));
    // Reads the preference directly to fix its key, the prefix followed by the index, under which
    // values are already stored.
    EXPECT_EQ(3, TE::PlayerPrefs::GetInt(Text((std::string(GameNames::kPrefTallyAPrefix) + "3").c_str())));

    // The two questions run opposite ways: the first flag is asked whether it is clear, the second
    // whether it is set. With nothing stored the answers are therefore true and false.
    EXPECT_TRUE(ProgressPrefs::IsFlagOneClear());
    EXPECT_FALSE(ProgressPrefs::IsFlagTwoSet());
    ProgressPrefs::MarkFlagOne();
    ProgressPrefs::MarkFlagTwo();
    EXPECT_FALSE(ProgressPrefs::IsFlagOneClear());
    EXPECT_TRUE(ProgressPrefs::IsFlagTwoSet());
}

TEST_F(SaveDataTests, RecordBestStoresOnlyAHigherValueAndThenCallsBack)
{
    using Game::ProgressPrefs;
    // Writes "best" to the log that Take empties, so the number of entries is the number of
    // callbacks.
    Recorder* recorder = Recorder::New("best");
    auto* callback = static_cast<TE::Events::TrelmAction<>*>(
        NewDelegate(TE::Events::TrelmAction<>::StaticClass(), recorder, Recorder::StaticClass(), "Call", 0));
    ASSERT_NE(nullptr, callback);
    ProgressPrefs::RecordBest(50, 2, 3, callback);
    EXPECT_EQ(std::vector<std::string>{"best"}, Take());
    EXPECT_EQ(50, ProgressPrefs::GetBest());
    EXPECT_EQ(2, ProgressPrefs::GetBestSecond());
    EXPECT_EQ(3, ProgressPrefs::GetBestThird());
    // The whole file is compared, so an equal value must leave the second and third numbers alone
    // as well, not just the best.
    const std::string file = File();
    ProgressPrefs::RecordBest(50, 9, 9, callback);
    EXPECT_TRUE(Take().empty()) << "equal to the best: nothing";
    EXPECT_EQ(file, File());
    EXPECT_EQ(2, ProgressPrefs::GetBestSecond());
    // One higher is enough, and all three values are then replaced together. The callback may be
    // null; the values are stored just the same.
    ProgressPrefs::RecordBest(51, 7, 8, nullptr);
    EXPECT_EQ(51, ProgressPrefs::GetBest());
    EXPECT_EQ(8, ProgressPrefs::GetBestThird());
}
} // namespace SaveDataTest
