// The screens' small scripts and rankings: the counting label frame by frame, the quit handler
// over the input manager's axis and Escape, the result cache per mode, the rating prompt once
// its games are finished; the leaderboard popups' own row, cache and fill; the avatar procedure
// against a loopback server (the paths it asked for, the cache, the flags among the resources).
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Screens/Avatar.h"
#include "Scripts/Game/Screens/GameConfig.h"
#include "Scripts/Game/Screens/Leaderboards.h"
#include "Scripts/Game/Screens/PopupPanel.h"
#include "Scripts/Game/Screens/ScreenCounters.h"
#include "Scripts/Game/Screens/ScreenTestSupport.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Shell/SoundManager.h"
#include "Scripts/Game/Shell/TextureCache.h"
#include "Scripts/Game/Shell/WebTestSupport.h"
#include "Scripts/Kits/Oxbel/layout/UIGrid.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/widgets/UITexture.h"
#include "TestSupport/Web/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ScreenCountersTest
{
using namespace GameTest;
using Strings = std::vector<std::string>;

// The time follows from the level, ten seconds each, so level 40 is expected as "Time 400 s" and
// level 12 as "Time 120 s". The country is empty unless a test gives one.
Game::AppData* Record(const char* id, const char* name, int32_t level, const char* country = "")
{
    Game::AppData* record = Game::AppData::NewEmpty();
    Tarnix::Collector::StoreReference(&record->userId, Tarnix::String::New(id));
    Tarnix::Collector::StoreReference(&record->userName, Tarnix::String::New(name));
    Tarnix::Collector::StoreReference(&record->countryCode, Tarnix::String::New(country));
    record->track0->level = level;
    record->track0->totalSeconds = level * 10;
    return record;
}

// --- the counting label -------------------------------------------------------------------------

class CountersTests : public ScreenFixture
{
};

TEST_F(CountersTests, TheCountingLabelStepsTowardsItsTargetOrShowsAtOnce)
{
    struct Case
    {
        int32_t step, value;
        bool immediate;
        Strings shown; // after the call, then after each frame
    };
    // In the first case the count runs 5, 10, 15, with 15 cut to 12, and the repeated 12 shows
    // that a finished count stays put. In the second, value 0 writes its text in the call itself,
    // although current is 0 already.
    const Case cases[] = {
        {5, 12, false, {"", "5", "10", "12", "12"}},
        {5, 0, false, {"0", "0"}},
        {0, 12, false, {"12", "12"}},
        {5, 12, true, {"12", "12"}},
        // A step pointing away reaches the target in one frame through the clamp.
        {-5, 12, false, {"", "12", "12"}},
    };
    for (const Case& c : cases)
    {
        // A new counter for each case, so every count starts from 0 and none inherits the last
        // one's numbers.
        auto* counter = NewObject("Counter")->AddComponent<Game::CountUpLabel>();
        Tarnix::Collector::StoreReference(&counter->valueLabel, Label("Value"));
        counter->step = c.step;
        // A frame with current and target both 0 writes nothing, which is why the cases that count
        // expect an empty text right after SetValue.
        Frame();
        counter->SetValue(c.value, c.immediate);
        Strings shown{Text(counter->valueLabel)};
        // Starts at 1 because entry 0 was read straight after the call; the length of the expected
        // list sets how many frames run.
        for (size_t i = 1; i < c.shown.size(); ++i)
        {
            Frame();
            shown.push_back(Text(counter->valueLabel));
        }
        EXPECT_EQ(c.shown, shown) << "step " << c.step << ", value " << c.value;
    }
    auto* bare = NewObject("Bare")->AddComponent<Game::CountUpLabel>();
    bare->step = 3;
    bare->SetValue(7, false);
    // Three frames of step 3 give 3, 6, then 9 cut to 7.
    Frames(3);
    EXPECT_EQ(7, bare->current) << "without a label the numbers still change";
    // There is no caption label either; the check is that the call gets through.
    bare->SetCaption(Tarnix::String::New("x"));
}

// --- the quit handler ---------------------------------------------------------------------------

class QuitTests : public ScreenFixture
{
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // The key name tables come before the StringToKey call below, which looks up a key by its
        // name.
        BuildKeyNameTables();
        input = CreateObjectFromCode<InputManager>();
        // Puts this manager in the context's slot, so the scripts' axis reads and quit request
        // reach the object the tests inspect.
        SetManagerBySlot(ManagerContext::kInputManager, input);
        InputAxis axis;
        axis.SetName(GameNames::kButtonQuit);
        axis.positiveButton = StringToKey("q");
        // Large values make the axis jump to its full value and back instead of ramping, since
        // Press holds a key for a single frame.
        axis.gravity = axis.sensitivity = 1000.0f;
        input->AddAxis(axis);
    }
    void TearDown() override
    {
        // Taken out of the slot before it is destroyed, so the context never points at a dead
        // manager; the base fixture goes last, the reverse of SetUp.
        SetManagerBySlot(ManagerContext::kInputManager, nullptr);
        ::Object::DestroyObject(input);
        ScreenFixture::TearDown();
    }
    // One frame with the key down and one with it up. The scripts run between ProcessInput and
    // InputEndFrame, so they see the key go down in that frame, and the release lets the next
    // Press begin from an idle keyboard.
    void Press(const char* key)
    {
        input->SetKeyState(StringToKey(key), true);
        input->ProcessInput();
        Frame();
        input->InputEndFrame();
        input->SetKeyState(StringToKey(key), false);
        input->ProcessInput();
        Frame();
        input->InputEndFrame();
    }
    Game::QuitHandler* Handler(const char* axis, bool onEscape)
    {
        TE::GameObject* object = NewObject("Quit");
        // Kept inactive while the fields are set, because Start reads quitAxisName a single time
        // and a name assigned later would be missed.
        object->SetActive(false);
        auto* handler = object->AddComponent<Game::QuitHandler>();
        // Replaces the name that Ctor stored, also when the test wants an empty one.
        Tarnix::Collector::StoreReference(&handler->quitAxisName, Tarnix::String::New(axis));
        handler->quitOnEscape = onEscape;
        object->SetActive(true);
        // Lets Start run, so axisAvailable is settled when the caller gets the handler.
        Frame();
        return handler;
    }

    InputManager* input = nullptr;
};

// The fixture does define an axis on "q", but a handler with an empty name returns early from
// Start and never reads it.
TEST_F(QuitTests, WithNoAxisAndEscapeOffNothingQuits)
{
    Game::QuitHandler* handler = Handler("", false);
    EXPECT_FALSE(handler->axisAvailable);
    Press("escape");
    Press("q");
    EXPECT_FALSE(input->ShouldQuit());
}

TEST_F(QuitTests, EscapeQuitsWithExitCodeZeroWhenAsked)
{
    Handler("", true);
    // With no axis name, only the Escape branch of Update can lead to Quit here.
    Press("escape");
    EXPECT_TRUE(input->ShouldQuit());
    EXPECT_EQ(0, input->GetExitCode());
}

TEST_F(QuitTests, TheQuitAxisQuitsAndAnUnknownAxisNever)
{
    // This input manager reads an unknown axis as 0 rather than refusing it.
    Game::QuitHandler* unknown = Handler("Nowhere", false);
    // The key moves the fixture's own axis, while the one this handler reads stays at 0.
    Press("q");
    EXPECT_FALSE(input->ShouldQuit());
    // Removed first, so the quit seen below can only come from the second handler.
    TE::Object::DestroyImmediate(unknown->GetGameObject());
    Game::QuitHandler* handler = Handler(GameNames::kButtonQuit, false);
    EXPECT_TRUE(handler->axisAvailable);
    Press("q");
    EXPECT_TRUE(input->ShouldQuit());
}

// --- the result cache and the rating prompt -----------------------------------------------------

TEST_F(CountersTests, TheResultCacheKeepsEachModesSlotAndNothingInOnlineMode)
{
    // Its entries are never looked at; the test compares just the pointer.
    auto* reply = static_cast<Game::LeaderboardReply*>(Game::LeaderboardReply::StaticClass()->NewObject());
    Game::GameMode::SetMode1();
    Game::ModeResultCache::SetTopList(reply);
    Game::ModeResultCache::SetModeFlag(true);
    EXPECT_EQ(reply, Game::ModeResultCache::GetTopList());
    // Slot 2 was never written, so null and false here show that mode 1's values aren't shared
    // between modes.
    Game::GameMode::SetMode2();
    EXPECT_EQ(nullptr, Game::ModeResultCache::GetTopList());
    EXPECT_FALSE(Game::ModeResultCache::GetModeFlag());
    Game::GameMode::SetMode3();
    // Mode 3 has no slot: both setters drop their value, and the reads below give null and false
    // rather than what was just passed.
    Game::ModeResultCache::SetTopList(reply);
    Game::ModeResultCache::SetModeFlag(true);
    EXPECT_EQ(nullptr, Game::ModeResultCache::GetTopList());
    EXPECT_FALSE(Game::ModeResultCache::GetModeFlag());
    EXPECT_EQ(nullptr, Game::ModeResultCache::CurrentList());
    // Back in mode 1, whose reply and flag must have survived the calls made in mode 3.
    Game::GameMode::SetMode1();
    Game::ModeResultCache::CurrentList()->Add(Record("a", "A", 1));
    Game::ModeResultCache::ClearLists();
    EXPECT_EQ(0, Game::ModeResultCache::CurrentList()->Count());
    EXPECT_EQ(reply, Game::ModeResultCache::GetTopList()) << "the replies stay";
    EXPECT_TRUE(Game::ModeResultCache::GetModeFlag()) << "the flags stay";
}

TEST_F(CountersTests, TheRatingPromptIsAskedForOnceAfterTheConfiguredGames)
{
    NewObject("Rating")->AddComponent<Game::StoreRatingTrigger>();
    // Well over the threshold used later, so the missing configuration is the only thing holding
    // the prompt back.
    Game::StoreRatingTrigger::finishedGames = 5;
    Frames(2);
    EXPECT_FALSE(Game::StoreRatingTrigger::promptShown) << "no configuration yet";
    auto* server = static_cast<Game::ServerInfo*>(Game::ServerInfo::StaticClass()->NewObject());
    server->ratingAfterLevels = 3;
    Tarnix::Collector::StoreReference(&Game::GameConfig::s_ServerInfo, server);
    // Back to 0 after the configuration is set and before another frame runs; otherwise the 5 left
    // from above would bring the prompt at once.
    Game::StoreRatingTrigger::finishedGames = 0;
    // Counts whole log lines equal to the review request's. The count covers the test so far, so
    // it must stay at 1 after the prompt and not fall back to 0.
    auto asks = [this] {
        const Strings lines = Logged();
        return std::count(lines.begin(), lines.end(), std::string("log: ") + GameNames::kLogStoreReviewAsk);
    };
    // With a threshold of 3 the expected counts are 0, 0, 1, 1, 1. Two frames per game also show
    // that the second frame doesn't ask again.
    for (int game = 1; game <= 5; ++game)
    {
        ++Game::StoreRatingTrigger::finishedGames;
        Frames(2);
        EXPECT_EQ(game >= 3 ? 1 : 0, asks()) << "after game " << game;
    }
}

// --- the leaderboards ---------------------------------------------------------------------------

class LeaderboardTests : public ScreenFixture
{
protected:
    // Fills in the four text labels and leaves the avatar and flag fields alone, the opposite of
    // the avatar tests' Row.
    Game::ModeLeaderboardRow* Row(TE::GameObject* object)
    {
        auto* row = object->AddComponent<Game::ModeLeaderboardRow>();
        // Spelling out std::pair for the first entry fixes the element type, a field's address and
        // a name, for the three braces after it.
        for (auto [field, name] : {std::pair{&row->rankLabel, "Rank"}, {&row->nameLabel, "Name"}, {&row->levelLabel, "Level"}, {&row->timeLabel, "Time"}})
        {
            TE::GameObject* child = NewObject(name);
            child->GetTransform()->SetParent(object->GetTransform());
            Tarnix::Collector::StoreReference(field, child->AddComponent<Oxbel::UILabel>());
        }
        return row;
    }
    Game::ModeLeaderboardPopup* Board()
    {
        auto* board = NewObject("Leaderboard")->AddComponent<Game::ModeLeaderboardPopup>();
        Tarnix::Collector::StoreReference(&board->popup, Popup("LeaderboardPanel"));
        Tarnix::Collector::StoreReference(&board->loadingIndicator, NewObject("Loading"));
        Tarnix::Collector::StoreReference(&board->loginPrompt, NewObject("Login"));
        TE::GameObject* own = NewObject("Own");
        // Starts hidden, so a test that finds the own row active knows the popup switched it on.
        own->SetActive(false);
        Tarnix::Collector::StoreReference(&board->ownRow, Row(own));
        Tarnix::Collector::StoreReference(&board->grid, NewObject("Grid")->AddComponent<Oxbel::UIGrid>());
        TE::GameObject* prefab = NewObject("RowPrefab");
        // The template row is inactive and lies outside the grid, so Rows doesn't count it.
        prefab->SetActive(false);
        Row(prefab);
        Tarnix::Collector::StoreReference(&board->rowPrefab, prefab);
        return board;
    }
    static Game::LeaderboardReply* Reply(std::initializer_list<Game::AppData*> records)
    {
        auto* reply = static_cast<Game::LeaderboardReply*>(Game::LeaderboardReply::StaticClass()->NewObject());
        // The list is always created, so Reply({}) stands for a reply with no records, which
        // differs from the null reply a test passes by itself.
        Tarnix::Collector::StoreReference(&reply->entries, Tarnix::List<Game::AppData*>::New());
        for (Game::AppData* record : records)
            reply->entries->Add(record);
        return reply;
    }
    // "<rank> <name> <level> <time>" of each row under the grid, in order.
    static Strings Rows(Game::ModeLeaderboardPopup* board)
    {
        Strings rows;
        TE::Transform* grid = board->grid->GetTransform();
        // Follows the child order, so a wrong order fails the comparison as well as a wrong text.
        // An empty label still leaves its separating space.
        for (int32_t i = 0; i < grid->GetChildCount(); ++i)
        {
            auto* row = grid->GetChild(i)->GetComponent<Game::ModeLeaderboardRow>();
            rows.push_back(Text(row->rankLabel) + " " + Text(row->nameLabel) + " " + Text(row->levelLabel) + " " + Text(row->timeLabel));
        }
        return rows;
    }
};

TEST_F(LeaderboardTests, SignedInTheOwnRowShowsOnTopWithoutARank)
{
    Game::AppData::SetUserId(Tarnix::String::New("me"));
    Game::AppData::SetUserName(Tarnix::String::New("Me"));
    // The picture cached already: no download in a test without the web.
    Game::TextureCache::TypeInitializer();
    // Stored under the same id the player signs in with, which is how the own row's picture is
    // found.
    Game::TextureCache::Add(Tarnix::String::New("me"), TE::Texture2D::New(2, 2));
    Game::ModeLeaderboardPopup* board = Board();
    Frame();
    board->Open();
    EXPECT_FALSE(board->loginPrompt->GetActiveSelf());
    EXPECT_TRUE(board->ownRow->GetGameObject()->GetActiveSelf());
    EXPECT_FALSE(board->ownRow->rankLabel->GetGameObject()->GetActiveSelf()) << "the own row never shows a rank";
    EXPECT_EQ("Me", Text(board->ownRow->nameLabel));
    EXPECT_EQ("Level 1", Text(board->ownRow->levelLabel));
}

TEST_F(LeaderboardTests, SignedOutTheLoginPromptStaysAndTheLeastSessionLeavesTheLoadingIndicator)
{
    // No user id is set here, which is what signed out means to this test.
    Game::ModeLeaderboardPopup* board = Board();
    Frame();
    board->Open();
    EXPECT_TRUE(board->loginPrompt->GetActiveSelf());
    EXPECT_FALSE(board->ownRow->GetGameObject()->GetActiveSelf());
    EXPECT_TRUE(board->loadingIndicator->GetActiveSelf()) << "nothing was sent, nothing came back";
    EXPECT_FALSE(board->loaded);
}

TEST_F(LeaderboardTests, AReplyIsCachedForItsModeAndFillsTheRowsInOrder)
{
    Game::ModeLeaderboardPopup* board = Board();
    Frame();
    board->Open();
    // Sent before any real reply, so the checks on loaded and on the cache can't be met by earlier
    // data.
    board->OnLeaderboardReply(Reply({}));
    EXPECT_FALSE(board->loaded) << "an empty reply neither caches nor fills";
    EXPECT_EQ(0, Game::ModeResultCache::CurrentList()->Count());
    // A null reply must pass without effect, since the reply after it is still expected to fill
    // the popup.
    board->OnLeaderboardReply(nullptr);
    // The user ids are empty, as only names, levels and times matter here.
    board->OnLeaderboardReply(Reply({Record("", "Ada", 40), Record("", "Bo", 12)}));
    EXPECT_TRUE(board->loaded);
    EXPECT_FALSE(board->loadingIndicator->GetActiveSelf());
    EXPECT_EQ(2, Game::ModeResultCache::CurrentList()->Count());
    // The records carry no rank from Record; the 1 and 2 follow from their place in the reply.
    EXPECT_EQ((Strings{"1 Ada Level 40 Time 400 s", "2 Bo Level 12 Time 120 s"}), Rows(board));
    // Filling again would add the same records below the first two and make four rows.
    board->Refresh();
    EXPECT_EQ(2u, Rows(board).size()) << "a loaded popup does not refill";

    // The next scene's popup fills from the cache at once.
    TE::Object::DestroyImmediate(board->GetGameObject());
    Game::ModeLeaderboardPopup::Store(nullptr);
    Game::ModeLeaderboardPopup* next = Board();
    Frame();
    // No reply is handed to this popup, so its rows can only come from what the first one cached
    // for the mode.
    next->Open();
    EXPECT_TRUE(next->loaded);
    EXPECT_EQ((Strings{"1 Ada Level 40 Time 400 s", "2 Bo Level 12 Time 120 s"}), Rows(next));
}

TEST_F(LeaderboardTests, InOnlineModeTheModePopupKeepsNoCache)
{
    // Set before the popup opens, so opening, reply and filling all happen in mode 3.
    Game::GameMode::SetMode3();
    Game::ModeLeaderboardPopup* board = Board();
    Frame();
    board->Open();
    board->OnLeaderboardReply(Reply({Record("", "Ada", 40)}));
    // The two spaces at the end are the separators before the empty level and time texts.
    EXPECT_EQ((Strings{"1 Ada  "}), Rows(board)) << "level and time stay in mode 3";
    // CurrentList is null in mode 3, so the check is made in mode 0, where a record cached by
    // mistake in the first slot would show.
    Game::GameMode::SetMode0();
    EXPECT_EQ(0, Game::ModeResultCache::CurrentList()->Count());
}

// --- avatars ------------------------------------------------------------------------------------

// width x height of one colour, opaque; by libpng.
std::string Png(int width, int height, uint8_t red)
{
    // Four bytes a pixel, all 0 to begin with; the loop sets red and alpha, so green and blue stay
    // 0. An 8 by 4 picture takes 128 bytes, and the cast makes the product a size_t from the first
    // factor on.
    std::vector<uint8_t> pixels(size_t(width) * height * 4, 0);
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        pixels[i] = red;
        pixels[i + 3] = 255;
    }
    png_image image{};
    // libpng's simplified interface refuses an image whose version isn't filled in.
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer the call only reports the size needed. The second call writes into a string
    // of that size and updates size to the bytes written, to which the string is then cut.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::string bytes(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr));
    bytes.resize(size);
    return bytes;
}

class AvatarTests : public WebFixture
{
protected:
    void SetUp() override
    {
        WebFixture::SetUp();
        // Starts each test with an empty picture cache, so a hit comes only from what the test
        // itself added.
        Game::TextureCache::TypeInitializer();
        NewObject("Sound")->AddComponent<Game::SoundManager>();
        for (const char* path : {"Flags/default", "Flags/gb"})
        {
            TE::Texture2D* texture = TE::Texture2D::New(2, 2);
            TE::Sprite* sprite = TE::Sprite::Create(texture, TE::Rect{0, 0, 2, 2}, TE::Vector2{0.5f, 0.5f}, 100.0f);
            AddResource(path, sprite);
            // The order matters: the flag test uses index 0 for the default flag and 1 for gb. The
            // texture is kept and not the sprite, because the rows are compared by texture.
            flags.push_back(texture);
        }
    }
    void TearDown() override
    {
        // The pattern is static and names this test's server, which is gone by the next test.
        Tarnix::Collector::StoreReference(&Game::Avatar::s_Pattern, static_cast<Tarnix::String*>(nullptr));
        Game::TextureCache::TypeInitializer();
        WebFixture::TearDown();
    }
    Game::ModeLeaderboardRow* Row()
    {
        TE::GameObject* object = NewObject("Row");
        auto* row = object->AddComponent<Game::ModeLeaderboardRow>();
        // Only the avatar and flag widgets exist, so Setup also has to cope with a row whose text
        // labels are unset.
        Tarnix::Collector::StoreReference(&row->avatar, NewObject("Avatar")->AddComponent<Oxbel::UITexture>());
        Tarnix::Collector::StoreReference(&row->flag, NewObject("Flag")->AddComponent<Oxbel::UITexture>());
        return row;
    }
    void Point(const LoopbackHttpServer& server)
    {
        // The id takes the place of {0}: "twice" is asked for as /avatar/twice.png.
        Tarnix::Collector::StoreReference(&Game::Avatar::s_Pattern, Tarnix::String::New(Url(server, "/avatar/{0}.png").c_str()));
    }
    // The paths the server was asked for.
    static Strings Paths(const LoopbackHttpServer& server)
    {
        Strings paths;
        for (const std::string& request : server.Requests())
        {
            // The path lies between the first two spaces of the request line. In "GET
            // /avatar/twice.png HTTP/1.1" it starts at 4 and is 17 characters long.
            const size_t start = request.find(' ') + 1;
            paths.push_back(request.substr(start, request.find(' ', start) - start));
        }
        return paths;
    }

    std::vector<TE::Texture2D*> flags;
};

TEST_F(AvatarTests, ACachedPictureDownloadsNothingAndTwoRowsStartedTogetherCacheOne)
{
    // One answer for each expected download. Both pictures are 8 wide, unlike the 3 by 3 cached
    // one, so the width tells a downloaded picture apart.
    LoopbackHttpServer server({Answer(200, Png(8, 4, 200), "image/png"), Answer(200, Png(8, 4, 100), "image/png")});
    Point(server);
    TE::Texture2D* cached = TE::Texture2D::New(3, 3);
    Game::TextureCache::Add(Tarnix::String::New("known"), cached);
    Game::ModeLeaderboardRow* known = Row();
    known->Setup(1, Record("known", "K", 1));
    // Checked with no frame in between: a cached picture is set within Setup itself.
    EXPECT_EQ(static_cast<TE::Texture*>(cached), known->avatar->GetMainTexture());

    Game::ModeLeaderboardRow* first = Row();
    Game::ModeLeaderboardRow* second = Row();
    first->Setup(2, Record("twice", "T", 1));
    // Set up before any frame runs, so the first row's picture can't be in the cache yet and both
    // rows download.
    second->Setup(3, Record("twice", "T", 1));
    ASSERT_TRUE(RunUntil([&] {
        auto* a = first->avatar->GetMainTexture();
        auto* b = second->avatar->GetMainTexture();
        // Waits for the width and not just for a texture, so a different picture in the widget
        // doesn't end the wait early.
        return a != nullptr && b != nullptr && a->GetWidth() == 8 && b->GetWidth() == 8;
    }));
    EXPECT_EQ((Strings{"/avatar/twice.png", "/avatar/twice.png"}), Paths(server)) << "two downloads, nothing for the cached id";
    Game::CachedTexture* entry = Game::TextureCache::Find(Tarnix::String::New("twice"));
    ASSERT_NE(nullptr, entry) << "one entry (a second would raise)";
    // The two downloads run at once and either may end first: the one that did is kept, and the
    // other row shows its own picture.
    TE::Texture* kept = entry->texture;
    EXPECT_TRUE(kept == first->avatar->GetMainTexture() || kept == second->avatar->GetMainTexture());
    // The row that finished second keeps the picture it downloaded and isn't switched to the
    // cached one.
    EXPECT_NE(first->avatar->GetMainTexture(), second->avatar->GetMainTexture());
}

TEST_F(AvatarTests, AServersIdIsEncodedIntoTheAddressAndAnEmptyOrLongOneDownloadsNothing)
{
    // Two answers for four ids, since the empty and the 200-character id must not reach the
    // server.
    LoopbackHttpServer server({Answer(404, ""), Answer(404, "")});
    Point(server);
    const std::string longId(200, 'a');
    // Slashes, question marks and hashes must not act as part of the address: "../x?y#" becomes
    // "..%2Fx%3Fy%23". A percent sign is encoded too, so "%2e%2e" turns into "%252e%252e" and
    // can't be decoded into dots in one pass.
    for (const char* id : {"../x?y#", "%2e%2e", "", longId.c_str()})
        Row()->Setup(1, Record(id, "X", 1));
    ASSERT_TRUE(RunUntil([&] { return server.Requests().size() == 2; }));
    // Extra frames after the second request give a third, unwanted one the time to show up.
    RunFrames(10);
    // The two downloads run at once: in either order.
    Strings paths = Paths(server);
    // Sorting puts '%' before '.', which gives the order of the expected list.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ((Strings{"/avatar/%252e%252e.png", "/avatar/..%2Fx%3Fy%23.png"}), paths);
}

TEST_F(AvatarTests, TheFlagIsTheCountrysInAnyCaseOrTheDefaultOne)
{
    struct Case
    {
        const char* country;
        int flag; // index into flags, -1 none
    };
    // Upper and lower case lead to the same flag, and an empty code to the default. A code with no
    // flag among the resources leaves the widget without a texture; it doesn't fall back to the
    // default.
    for (const Case c : {Case{"GB", 1}, Case{"gb", 1}, Case{"", 0}, Case{"zz", -1}})
    {
        Game::ModeLeaderboardRow* row = Row();
        // The empty user id keeps Setup from starting a download, as this test has no server.
        row->Setup(1, Record("", "X", 1, c.country));
        TE::Texture* expected = c.flag < 0 ? nullptr : flags[c.flag];
        EXPECT_EQ(expected, row->flag->GetMainTexture()) << "country '" << c.country << "'";
    }
}
} // namespace ScreenCountersTest
