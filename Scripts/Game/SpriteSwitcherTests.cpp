// Game.SpriteSwitcher over a kit sprite in the binding tests' engine: the switch by name once,
// after the set number of updates; a missing name leaves the sprite; a GeometryChanged handler
// that destroys the switcher or the sprite during the switch ends it quietly.
#include "Scripts/Game/SpriteSwitcher.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EngineObjectsTestScripts.h"
#include "Scripts/Game/GameScriptsTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroRuntimeCollectionBuilder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace SpriteSwitcherTest
{
namespace TE = TrelmEngine;
using namespace Pennaro;
using EngineObjectsTest::Text;
using Tarnix::Collector;

// A GeometryChanged handler counting its calls and destroying its victim on the first.
class SwitchWatcher : public Tarnix::Object
{
    TARNIX_CLASS(SwitchWatcher, Tarnix::Object)
public:
    void Changed(pnroBaseSprite*)
    {
        // The count goes up before the destruction, so a call raised while the victim is being
        // destroyed does not start a second one. A null victim makes this a plain counter.
        if (calls++ == 0 && victim != nullptr)
            TE::Object::DestroyImmediate(victim);
    }
    TE::Object* victim;
    int32_t calls;
};

// Each test starts with the sprite on entry 0, "a", and a switcher set to choose "b" in its third
// update.
struct SpriteSwitcherTests : EngineObjectsTest::Fixture
{
    void SetUp() override
    {
        Fixture::SetUp();
        RegisterGameScriptsForTests();
        // SetUp runs for each test, but the static initialiser registers the class only once in
        // the process.
        static const bool s_Registered = [] {
            Tarnix::ClassBuilder<SwitchWatcher>(Tarnix::Image::Find(Tarnix::kGameImageFileName), "Game", "SwitchWatcher")
                .Field("victim", &SwitchWatcher::victim)
                .Field("calls", &SwitchWatcher::calls)
                .Method("Changed", &SwitchWatcher::Changed);
            return true;
        }();
        (void)s_Registered;
        sprite = pnroSprite::AttachSprite(NewWrapped("sprite"), Sheet(), 0);
        ASSERT_NE(nullptr, sprite);
        switcher = Add<Game::SpriteSwitcher>(NewWrapped("switcher"));
        Collector::StoreReference(&switcher->target, static_cast<pnroBaseSprite*>(sprite));
        Collector::StoreReference(&switcher->spriteName, Text("b"));
        switcher->switchAfterUpdates = 2;
    }

    // Two quads, "a" and "b", of a 2 x 1 page.
    pnroSpriteCollectionData* Sheet()
    {
        auto* collection = Add<pnroSpriteCollectionData>(NewWrapped("sheet"));
        auto* entries = Tarnix::ArrayOf<pnroSpriteEntry*>::New(2);
        // The array is stored in the collection before it is filled, so it is already reachable
        // while the entries are being allocated.
        Collector::StoreReference(&collection->entries, entries);
        const char* const names[] = {"a", "b"};
        // Entry i covers the page from x = i to i + 1: "a" is the left half and "b" the right.
        for (int32_t i = 0; i < 2; ++i)
            Collector::StoreReference(&(*entries)[i], pnroRuntimeCollectionBuilder::CreateEntryForRegion(Text(names[i]), false, 2, 1, 1.0f,
                                                                                                       TE::Rect{float(i), 0, 1, 1}, TE::Rect{0, 0, 1, 1},
                                                                                                       TE::Vector2{0.5f, 0.5f}));
        return collection;
    }

    SwitchWatcher* Watch(TE::Object* victim)
    {
        auto* watcher = static_cast<SwitchWatcher*>(SwitchWatcher::StaticClass()->NewObject());
        Collector::StoreReference(&watcher->victim, victim);
        // The method is found by name and argument count, so both must match the registration in
        // SetUp.
        sprite->add_GeometryChanged(static_cast<pnroSpriteSignal*>(
            Tarnix::Delegate::Create(pnroSpriteSignal::StaticClass(), watcher, SwitchWatcher::StaticClass()->FindOwnMethod("Changed", 1))));
        return watcher;
    }

    // The switcher's lines of `updates` updates (the kit's own errors go to the log).
    std::vector<std::string> Update(int updates)
    {
        testing::internal::CaptureStdout();
        // The updates are called directly, without engine frames. The test before each call ends
        // the loop once a handler has destroyed the switcher.
        for (int i = 0; i < updates && TE::Object::op_Inequality(switcher, nullptr); ++i)
            switcher->Update();
        std::vector<std::string> lines;
        std::istringstream in(testing::internal::GetCapturedStdout());
        // Keeps the whole line, prefix included, so the tests compare the update number too.
        for (std::string line; std::getline(in, line);)
            if (line.rfind("SpriteSwitcher: ", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    pnroSprite* sprite = nullptr;
    Game::SpriteSwitcher* switcher = nullptr;
};

TEST_F(SpriteSwitcherTests, SwitchesByNameOnceInTheUpdateAfterItsCount)
{
    // Two updates only reach the count; the switch belongs to the one after it.
    EXPECT_TRUE(Update(2).empty());
    EXPECT_EQ(0, sprite->spriteIndex);
    EXPECT_EQ(std::vector<std::string>{"SpriteSwitcher: update 3: switched to \"b\""}, Update(1));
    EXPECT_EQ(1, sprite->spriteIndex);
    // Put back to "a", so that a second switch would show as index 1 after the five further
    // updates.
    sprite->set_spriteIndex(0);
    EXPECT_TRUE(Update(5).empty()) << "only once";
    EXPECT_EQ(0, sprite->spriteIndex);
}

TEST_F(SpriteSwitcherTests, AMissingNameLeavesTheSpriteAndSaysSo)
{
    // The sheet has only "a" and "b", so the lookup fails and the index must stay at 0.
    Collector::StoreReference(&switcher->spriteName, Text("c"));
    EXPECT_EQ(std::vector<std::string>{"SpriteSwitcher: update 3: no sprite named \"c\""}, Update(3));
    EXPECT_EQ(0, sprite->spriteIndex);
}

// The switch raises GeometryChanged; its handler may destroy either side.
TEST_F(SpriteSwitcherTests, AHandlerDestroyingTheSwitcherOrTheSpriteEndsTheSwitchQuietly)
{
    // With the switcher itself as victim, Update returns right after SetSprite and prints nothing,
    // although the switch was made.
    SwitchWatcher* watcher = Watch(switcher);
    EXPECT_TRUE(Update(3).empty());
    // One call proves that the silence came from the handler and not from a switch that never took
    // place.
    EXPECT_EQ(1, watcher->calls);
    EXPECT_TRUE(TE::Object::op_Equality(switcher, nullptr));

    // The new switcher's count is left at 0, so its switch is due in update 1. The first watcher
    // is still subscribed, but its count is past 0 and it destroys nothing more.
    switcher = Add<Game::SpriteSwitcher>(NewWrapped("second switcher"));
    Collector::StoreReference(&switcher->target, static_cast<pnroBaseSprite*>(sprite));
    Collector::StoreReference(&switcher->spriteName, Text("a"));
    // The victim is the sprite's game object, and the component goes with it. The switcher lives
    // on, so this time a line is printed.
    Watch(sprite->GetGameObject());
    EXPECT_EQ(std::vector<std::string>{"SpriteSwitcher: update 1: the sprite went while switching to \"a\""}, Update(1));
    EXPECT_TRUE(TE::Object::op_Equality(sprite, nullptr));
}
} // namespace SpriteSwitcherTest
