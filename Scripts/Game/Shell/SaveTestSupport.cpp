/*
 * Gives save tests their script classes and a fixture that runs the real preference code against a
 * scratch directory. SetUp installs the preference hooks and the bundle path, then calls Restart
 * to begin with no loaded state. A test saves, calls Restart and loads again to check what
 * survives, with Refuse and Accept switching failed writes on and off in between. The hooks, the
 * environment variable, the file writer and SaveData::root are process-wide, so TearDown puts each
 * back or clears it.
 */
#include "Scripts/Game/Shell/SaveTestSupport.h"

#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefsIPhone.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Game/Shell/SaveData.h"

#include <cstdlib>

namespace GameTest
{
namespace
{
bool RefuseWrite(const char*, const std::string&)
{
    // False reports a failed write, which lets a test reach the error path without a full or
    // read-only disk.
    return false;
}
} // namespace

void RegisterSaveTestScripts(Tarnix::Image* game)
{
    using Tarnix::FieldAttributes::Private;
    Tarnix::ClassBuilder<SavedKinds>(game, "GameTest", "SavedKinds")
        .Field("number", &SavedKinds::number)
        .Field("ratio", &SavedKinds::ratio, Private)
        .Field("name", &SavedKinds::name)
        .Field("big", &SavedKinds::big)
        .Field("flat", &SavedKinds::flat)
        .Field("point", &SavedKinds::point)
        .Field("turn", &SavedKinds::turn)
        .Field("tint", &SavedKinds::tint)
        .Field("ints", &SavedKinds::ints)
        .Field("floats", &SavedKinds::floats)
        .Field("names", &SavedKinds::names)
        .Field("turns", &SavedKinds::turns)
        .Field("tints", &SavedKinds::tints)
        .Field("intList", &SavedKinds::intList)
        .Field("floatList", &SavedKinds::floatList)
        .Field("nameList", &SavedKinds::nameList)
        .Field("turnList", &SavedKinds::turnList)
        .Field("tintList", &SavedKinds::tintList)
        .StaticField("shared", &SavedKinds::shared, Private);
    // Registered with no fields at all, the empty case.
    Tarnix::ClassBuilder<NoFields>(game, "GameTest", "NoFields");
    // The unsupported field sits between two others, so a test can tell whether the fields after
    // it are still handled.
    Tarnix::ClassBuilder<WithUnsupported>(game, "GameTest", "WithUnsupported")
        .Field("first", &WithUnsupported::first)
        .Field("unsupported", &WithUnsupported::unsupported)
        .Field("last", &WithUnsupported::last);
    Tarnix::ClassBuilder<WithNullStrings>(game, "GameTest", "WithNullStrings")
        .Field("first", &WithNullStrings::first)
        .Field("names", &WithNullStrings::names)
        .Field("last", &WithNullStrings::last);
}

void SaveFixture::SetUp()
{
    GameFixture::SetUp();
    // Kept before the hooks change, since TearDown restores from this copy.
    previous = GetPlatformHooks();
    PlatformHooks calls = previous;
    PlayerPrefsIPhone::Fill(calls.preferences);
    SetPlatformHooks(calls);
    setenv("TRELM_BUNDLE_PATH", (scratch / "Game.app").c_str(), 1);
    Restart();
}

void SaveFixture::TearDown()
{
    // The root is a static reference and would outlive the test, keeping its save data for the
    // next one.
    Tarnix::Collector::StoreReference(&Game::SaveData::root, nullptr);
    NSUserDefaults::SetFileWriter(nullptr);
    NSUserDefaults::ResetStandardUserDefaults();
    unsetenv("TRELM_BUNDLE_PATH");
    SetPlatformHooks(previous);
    GameFixture::TearDown();
}

void SaveFixture::Restart()
{
    // Both steps are needed to act like a new launch: with either the defaults or the root left in
    // place, a test could read back memory instead of stored data.
    NSUserDefaults::ResetStandardUserDefaults();
    Tarnix::Collector::StoreReference(&Game::SaveData::root, nullptr);
}

void SaveFixture::Refuse()
{
    NSUserDefaults::SetFileWriter(&RefuseWrite);
}

void SaveFixture::Accept()
{
    NSUserDefaults::SetFileWriter(nullptr);
}

std::string SaveFixture::Stored(const char* key)
{
    return Utf8(TrelmEngine::PlayerPrefs::GetString(Text(key)));
}

void SaveFixture::Store(const char* key, const std::string& text)
{
    // The explicit length keeps zero bytes inside the text, which a plain C string would cut
    // short.
    TrelmEngine::PlayerPrefs::SetString(Text(key), Tarnix::String::NewWithLength(text.data(), text.size()));
}

std::string SaveFixture::File() const
{
    // The preferences file lies beside the bundle, its name being the bundle path plus a suffix:
    // Game.app gives Game.app.preferences.
    return scratch.Read("Game.app.preferences");
}
} // namespace GameTest
