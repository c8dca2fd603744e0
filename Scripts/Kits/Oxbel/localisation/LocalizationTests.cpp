// The localisation table: tables read from CSV and key = text bytes (replacing, merging, the lazy
// load through the loader), the current language and its preference across a restart, look-ups
// with scheme variants, fallbacks and overrides, formatting, the notifications, and the refusals
// that keep what is loaded (a repeated language, a language no table has).
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestSupport.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/localisation/LocalisationTestScripts.h"
#include "Scripts/Kits/Oxbel/localisation/Localization.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"

#include <cstring>
#include <string>
#include <vector>

namespace LocalizationTest
{
using namespace Oxbel;
using OxbelTest::LocalizationSource;
using OxbelTest::Text;
using Tarnix::Collector;
namespace TE = TrelmEngine;

// Each row serves a case. "Start Mobile" and "Quit" have empty German cells, one for a variant and
// one for a plain key. "Score" is quoted and carries %s%n, which must come through formatting
// untouched. "Bad" asks for value 1, so a call with a single value cannot format it.
constexpr const char* kTable = "KEY,English,German\n"
                               "Start,Go,Los\n"
                               "Start Mobile,Tap,\n"
                               "Quit,Quit,\n"
                               "Score,\"Score: {0} %s%n\",\"Punkte: {0}\"\n"
                               "Bad,\"{1}\",\"{1}\"\n";

class LocalizationTests : public OxbelTest::OxbelFixture
{
protected:
    // The stored preferences, the resources and the listener's counters are static and outlive a
    // test, so each is emptied here. The in-memory preferences are in place before the
    // localisation state is reset, so whatever a test loads later reads an empty store.
    void SetUp() override
    {
        OxbelFixture::SetUp();
        ResetUICameraState();
        OxbelTest::StoredPreferences().clear();
        OxbelTest::InstallMemoryPreferences();
        LocalizationSource::Resources().clear();
        LocalizationSource::changes = 0;
        OxbelTest::LanguageListener::heard = 0;
        OxbelTest::LanguageListener::reaction = nullptr;
        ResetLocalization();
    }
    void TearDown() override
    {
        // A test's reaction may capture its locals by reference, and those are gone by now;
        // clearing it first keeps any later notification from calling into them.
        OxbelTest::LanguageListener::reaction = nullptr;
        ResetLocalization();
        ResetUICameraState();
        OxbelTest::UninstallMemoryPreferences();
        OxbelFixture::TearDown();
    }
    // Copies the text without a terminator, so the reader sees exactly its bytes; an empty string
    // gives an array of length zero, not null.
    static Tarnix::ArrayOf<uint8_t>* Bytes(const std::string& text)
    {
        auto* bytes = Tarnix::ArrayOf<uint8_t>::New(int32_t(text.size()));
        std::memcpy(bytes->Data(), text.data(), text.size());
        return bytes;
    }
    // Turns a null answer into "<null>", which keeps it apart from an empty text and lets it be
    // compared as a string.
    static std::string Get(const char* key)
    {
        Tarnix::String* text = Localization::Get(Text(key));
        return text != nullptr ? OxbelTest::Utf8(text) : "<null>";
    }
    static std::string Language() { return OxbelTest::Utf8(Localization::GetLanguage()); }
    // Keeps the table's own order, which the tests compare as well as the names; without any
    // languages the list is empty.
    static std::vector<std::string> Languages()
    {
        std::vector<std::string> names;
        Localization::Texts* languages = Localization::GetLanguages();
        for (int32_t i = 0; languages != nullptr && i < languages->GetLength(); ++i)
            names.push_back(OxbelTest::Utf8((*languages)[i]));
        return names;
    }
    static std::string Stored()
    {
        auto found = OxbelTest::StoredPreferences().find(Localization::LanguagePrefKey);
        return found != OxbelTest::StoredPreferences().end() ? found->second : "<none>";
    }
    // The table as the process's first read finds it, through the loader.
    static void ServeTable(const std::string& table)
    {
        LocalizationSource::Resources()[Localization::TableResourceName] = table;
        // Nothing is read here; the loader is asked at the first look-up that needs data.
        Collector::StoreReference(&Localization::customLoader, LocalizationSource::NewLoader());
    }
    // A new process: the statics from the start, the preferences kept.
    static void Restart(const std::string& table)
    {
        // The reset must come first: it returns the static fields to their start, customLoader
        // among them, so a loader installed before it would be lost.
        ResetLocalization();
        ServeTable(table);
    }
    // The listener sits on the root's own object, so it is part of the tree that the broadcast
    // walks. Each call makes a further root.
    void NewRootListener()
    {
        TE::GameObject* root = NewWrapped("root");
        root->AddComponent<UIRoot>();
        root->AddComponent<OxbelTest::LanguageListener>();
    }
};

TEST_F(LocalizationTests, WithoutDataGetLogsAnErrorAndAnswersNull)
{
    EXPECT_EQ("<null>", Get("Start"));
    EXPECT_FALSE(Localization::Has(Text("Start")));
    // One error for both calls above: Get reports the missing data, and Has answers false without
    // adding a second.
    ASSERT_EQ(1u, Errors().size());
    EXPECT_NE(std::string::npos, Errors()[0].find("no localisation data"));
    EXPECT_EQ("<null>", Get("")) << "an empty key";
}

TEST_F(LocalizationTests, TheFirstReadMakesTheFirstLanguageCurrentAndStoresNothingUntilOneIsChosen)
{
    ServeTable(kTable);
    EXPECT_EQ("Go", Get("Start"));
    EXPECT_EQ((std::vector<std::string>{"English", "German"}), Languages());
    EXPECT_EQ("English", Language());
    // English is current only by default, being the first column, and a default is not written as
    // a preference. SetLanguage below does write it.
    EXPECT_EQ("<none>", Stored());
    EXPECT_EQ("Nowhere", Get("Nowhere")) << "a missing key answers itself";
    Localization::SetLanguage(Text("German"));
    EXPECT_EQ("Los", Get("Start"));
    EXPECT_EQ("Quit", Get("Quit")) << "an empty German cell falls back to English";
    EXPECT_EQ("German", Stored());
    // The choice survives a restart of the table.
    Restart(kTable);
    // With the statics reset, "Los" can only come from the stored German: the lazy load takes the
    // preference over the first column.
    EXPECT_EQ("Los", Get("Start"));
    EXPECT_EQ("German", Language());
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(LocalizationTests, AStoredLanguageNoTableHasFallsToTheFirstWithOneWarning)
{
    OxbelTest::StoredPreferences()[Localization::LanguagePrefKey] = "French";
    ServeTable(kTable);
    EXPECT_EQ("Go", Get("Start"));
    // The second look-up shows that the warning belongs to the load and not to each Get; the count
    // below stays at one.
    EXPECT_EQ("Go", Get("Start"));
    ASSERT_EQ(1u, Warnings().size());
    EXPECT_NE(std::string::npos, Warnings()[0].find("French"));
    EXPECT_EQ("English", Language());
    EXPECT_EQ("French", Stored()) << "the preference is not changed";
}

TEST_F(LocalizationTests, SchemeVariantsWinOnlyWhereTheyHoldAText)
{
    ASSERT_TRUE(Localization::LoadCsv(Bytes(kTable), false));
    struct Case
    {
        InputScheme scheme;
        const char* language;
        const char* start;
    };
    // Touch looks for "Start Mobile" first. In English that holds "Tap"; its German cell is empty,
    // so the plain key's "Los" wins over the variant's English text. No "Start Controller" row
    // exists, so Controller answers "Go", as Mouse does.
    for (const Case& c : {Case{InputScheme::Mouse, "English", "Go"}, Case{InputScheme::Touch, "English", "Tap"},
                          Case{InputScheme::Touch, "German", "Los"}, Case{InputScheme::Controller, "English", "Go"}})
    {
        UICamera::SetCurrentScheme(c.scheme);
        Localization::SetLanguage(Text(c.language));
        EXPECT_EQ(c.start, Get("Start")) << c.language << " under scheme " << int(c.scheme);
    }
    // An override wins over the tables and the variant; an empty one removes it.
    UICamera::SetCurrentScheme(InputScheme::Touch);
    Localization::SetOverride(Text("Start"), Text("Override"));
    // The variant rule holds among overrides too: Touch finds the one for "Start Mobile" first,
    // while Mouse adds no suffix and gets the plain key's.
    Localization::SetOverride(Text("Start Mobile"), Text("Override Mobile"));
    EXPECT_EQ("Override Mobile", Get("Start"));
    UICamera::SetCurrentScheme(InputScheme::Mouse);
    EXPECT_EQ("Override", Get("Start"));
    // The override of "Start Mobile" is still there, but the Mouse scheme never asks for it, so
    // the table's "Go" shows again.
    Localization::SetOverride(Text("Start"), Text(""));
    EXPECT_EQ("Go", Get("Start"));
    EXPECT_TRUE(Localization::Exists(Text("Quit")));
    EXPECT_FALSE(Localization::Exists(Text("Nowhere")));
}

TEST_F(LocalizationTests, RefusedTablesChangeNothing)
{
    ASSERT_TRUE(Localization::LoadCsv(Bytes(kTable), false));
    struct Case
    {
        const char* bytes;
        const char* error;
    };
    // The first header has a single field and the second input has no bytes; both are refused
    // silently. The third names English twice, and that refusal logs an error with the language's
    // name.
    for (const Case& c : {Case{"KEY\nStart,Other\n", nullptr}, Case{"", nullptr}, Case{"KEY,English,German,English\nStart,A,B,C\n", "English"}})
    {
        // Clears the log per case, so the error count below belongs to this table alone.
        ClearLog();
        EXPECT_FALSE(Localization::LoadCsv(Bytes(c.bytes), false)) << c.bytes;
        EXPECT_EQ("Go", Get("Start")) << c.bytes;
        EXPECT_EQ((std::vector<std::string>{"English", "German"}), Languages()) << c.bytes;
        if (c.error == nullptr)
            EXPECT_TRUE(Errors().empty()) << c.bytes;
        else
        {
            ASSERT_EQ(1u, Errors().size()) << c.bytes;
            EXPECT_NE(std::string::npos, Errors()[0].find(c.error));
        }
    }
    EXPECT_FALSE(Localization::LoadCsv(nullptr, false));
}

TEST_F(LocalizationTests, ARepeatedKeyKeepsTheLaterRowWithAWarning)
{
    // The two rows of "A" are not adjacent, so the repeat has to be noticed across the table and
    // not just against the row before.
    ASSERT_TRUE(Localization::LoadCsv(Bytes("KEY,English\nA,first\nB,b\nA,second\n"), false));
    EXPECT_EQ("second", Get("A"));
    ASSERT_EQ(1u, Warnings().size());
    EXPECT_NE(std::string::npos, Warnings()[0].find(": A"));
}

TEST_F(LocalizationTests, ChoosingALanguageNoTableHasKeepsTheTablesAndTheLanguage)
{
    NewRootListener();
    ASSERT_TRUE(Localization::LoadCsv(Bytes(kTable), false));
    Localization::SetLanguage(Text("German"));
    // Choosing German has already been broadcast, so the count is taken here and compared, not
    // expected to be zero.
    const int heard = OxbelTest::LanguageListener::heard;
    Localization::SetLanguage(Text("French"));
    EXPECT_EQ("German", Language());
    EXPECT_EQ("Los", Get("Start"));
    EXPECT_EQ("German", Stored());
    EXPECT_EQ(heard, OxbelTest::LanguageListener::heard) << "nothing changed, nothing is broadcast";
    ASSERT_EQ(1u, Warnings().size());
    EXPECT_NE(std::string::npos, Warnings()[0].find("French"));
}

TEST_F(LocalizationTests, FormatTreatsTheTableTextAsDataAndAnswersTheKeyWhenItCannot)
{
    ASSERT_TRUE(Localization::LoadCsv(Bytes(kTable), false));
    // "{0}" takes the 7, and %s%n stays as written because the text is a composite format, not a
    // printf one.
    EXPECT_EQ("Score: 7 %s%n", OxbelTest::Utf8(Localization::Format(Text("Score"), TE::BoxInt32(7))));
    EXPECT_TRUE(Errors().empty());
    // "{1}" needs a second value and only one is given, so formatting fails: the answer is the
    // key, not the raw "{1}", and the error names the key.
    EXPECT_EQ("Bad", OxbelTest::Utf8(Localization::Format(Text("Bad"), TE::BoxInt32(7))));
    ASSERT_EQ(1u, Errors().size());
    EXPECT_NE(std::string::npos, Errors()[0].find("Bad"));
    // The same failure through the array overload: one element, left null, is still one value, and
    // the error reports that count.
    auto* values = Tarnix::ArrayOf<Tarnix::Object*>::New(1);
    EXPECT_EQ("Bad", OxbelTest::Utf8(Localization::Format(Text("Bad"), values)));
    ASSERT_EQ(2u, Errors().size());
    EXPECT_NE(std::string::npos, Errors()[1].find("1 values: Bad"));
}

TEST_F(LocalizationTests, TheChangeReachesEveryRootWhenAReceiverDestroysItsOwn)
{
    // Three roots; the first's listener destroys its root as it hears the change.
    for (int i = 0; i < 3; ++i)
        NewRootListener();
    int destroyed = 0;
    // The reaction runs for every listener, but only the first call, when the counter is still 0,
    // destroys its root. The counter is captured by reference, so the reaction must not be used
    // after this test's body.
    OxbelTest::LanguageListener::reaction = [&destroyed](OxbelTest::LanguageListener* listener) {
        if (destroyed++ == 0)
            TE::Object::DestroyImmediate(listener->GetGameObject());
    };
    ASSERT_TRUE(Localization::LoadCsv(Bytes(kTable), false));
    Localization::SetLanguage(Text("German"));
    // The count includes the listener that destroyed its own root. A walk by index over a list
    // that shrinks meanwhile would step past the root that moved into the freed place and give 2.
    EXPECT_EQ(3, OxbelTest::LanguageListener::heard) << "the roots after the destroyed one hear it too";
    EXPECT_TRUE(Exceptions().empty());
}

TEST_F(LocalizationTests, MergingATableAddsItsLanguagesAndNotifies)
{
    NewRootListener();
    // Installed before the first read, so the counts below start from zero and cover both reads.
    Collector::StoreReference(&Localization::onChange, LocalizationSource::NewChangeCallback());
    ASSERT_TRUE(Localization::LoadCsv(Bytes(kTable), false));
    EXPECT_EQ(1, LocalizationSource::changes) << "a replacing read runs the callback";
    EXPECT_EQ(0, OxbelTest::LanguageListener::heard) << "and broadcasts nothing";
    // The header puts Spanish before German and leaves English out, so fields must be matched to
    // languages by name, not by position. The "Start" row stops after Spanish and has no German
    // field at all.
    ASSERT_TRUE(Localization::LoadCsv(Bytes("KEY,Spanish,German\nStart,Vamos\nNew,Nuevo,Neu\n"), true));
    // The replacing read gave 1; the merge adds one for the read and one from the notification,
    // which also makes the single broadcast.
    EXPECT_EQ(3, LocalizationSource::changes) << "once after the read, once in the notification";
    EXPECT_EQ(1, OxbelTest::LanguageListener::heard);
    // Known languages keep their slots and new ones go to the end, whatever the order of the
    // merged header.
    EXPECT_EQ((std::vector<std::string>{"English", "German", "Spanish"}), Languages());
    Localization::SetLanguage(Text("Spanish"));
    EXPECT_EQ("Vamos", Get("Start"));
    EXPECT_EQ("Quit", Get("Quit")) << "an earlier key's Spanish is its English";
    EXPECT_EQ("Nuevo", Get("New"));
    Localization::SetLanguage(Text("German"));
    EXPECT_EQ("Neu", Get("New"));
    EXPECT_EQ("Los", Get("Start")) << "a row without a German field keeps the German text";
    // SetText adds a language, its text in the new slot and the first language's.
    Localization::SetText(Text("French"), Text("Hello"), Text("Bonjour"));
    EXPECT_EQ((std::vector<std::string>{"English", "German", "Spanish", "French"}), Languages());
    Localization::SetLanguage(Text("English"));
    // "Hello" was set for French only, yet English answers it, since a new key's text also fills
    // the first language's slot.
    EXPECT_EQ("Bonjour", Get("Hello"));
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(LocalizationTests, ALanguageResourceStandsInWithoutATable)
{
    // No resource named "Localization" is served, so the load turns to the language's own one. The
    // lines cover a comment to skip, an equals sign with spaces around it, and one without.
    LocalizationSource::Resources()["English"] = "// a comment\nStart = Go on\nQuit=Stop\n";
    Collector::StoreReference(&Localization::customLoader, LocalizationSource::NewLoader());
    EXPECT_EQ("Go on", Get("Start"));
    EXPECT_EQ((std::vector<std::string>{"English"}), Languages());
    // Unlike the first read of a table, which stores nothing, taking a language's own resource
    // does write the preference.
    EXPECT_EQ("English", Stored());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LocalizationTests, ReloadReadsTheTableAgainAndNotifies)
{
    NewRootListener();
    ServeTable(kTable);
    EXPECT_EQ("Go", Get("Start"));
    // Installed after the first look-up, so the first load is not in the callback count. The
    // listener has been counting since its root was made, so the two totals at the end cover
    // different spans.
    Collector::StoreReference(&Localization::onChange, LocalizationSource::NewChangeCallback());
    // The loader stays the same and only the resource behind it changes, so "Again" proves that
    // Reload read the bytes anew instead of keeping the loaded table.
    LocalizationSource::Resources()[Localization::TableResourceName] = "KEY,English\nStart,Again\n";
    ASSERT_TRUE(Localization::Reload());
    EXPECT_EQ("Again", Get("Start"));
    EXPECT_EQ(3, LocalizationSource::changes);
    EXPECT_EQ(2, OxbelTest::LanguageListener::heard);
}
} // namespace LocalizationTest
