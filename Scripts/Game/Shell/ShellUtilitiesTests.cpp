// The screen-size tests on injected screen sizes and the window id counter.
#include "Scripts/Game/Shell/ShellUtilities.h"

#include "Scripts/Game/GameTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimator.h"

#include <gtest/gtest.h>

namespace ShellUtilitiesTest
{
using namespace GameTest;

using ShellUtilitiesTests = GameFixture;

TEST_F(ShellUtilitiesTests, TheScreenTestsHoldForTheirPortraitSizesOnly)
{
    struct Case
    {
        int width;
        int height;
        bool notched;
        bool tablet;
    };
    // The first seven cases are the listed sizes. The rest must fail both tests: a notched size on
    // its side, one a single pixel too high, a tablet size on its side, and a size from neither
    // list.
    for (const Case& c : {Case{1125, 2436, true, false}, Case{1242, 2688, true, false}, Case{828, 1792, true, false},
                          Case{1536, 2048, false, true}, Case{2048, 2732, false, true}, Case{1668, 2224, false, true},
                          Case{768, 1024, false, true}, Case{2436, 1125, false, false}, Case{1125, 2437, false, false},
                          Case{1024, 768, false, false}, Case{640, 960, false, false}})
    {
        platform.screenWidth = c.width;
        platform.screenHeight = c.height;
        EXPECT_EQ(c.notched, Game::ScreenUtil::IsNotchedScreen()) << c.width << " x " << c.height;
        EXPECT_EQ(c.tablet, Game::ScreenUtil::IsTabletScreen()) << c.width << " x " << c.height;
    }
}

TEST_F(ShellUtilitiesTests, TheIdCounterStartsAt1340AndCountsUp)
{
    // The counter is static and keeps its value between tests, so it is set back to its start
    // here; otherwise an earlier call to Next would shift both numbers.
    Game::IdCounter::TypeInitializer();
    EXPECT_EQ(1340, Game::IdCounter::Next());
    EXPECT_EQ(1341, Game::IdCounter::Next());
}
TEST_F(ShellUtilitiesTests, ThePieceAnimatorPlaysThroughItsObjectsAnimator)
{
    TE::GameObject* piece = NewObject("Piece");
    // Both components are added while the piece is inactive, so the relay's Awake runs once the
    // animator is there to be found.
    piece->SetActive(false);
    auto* animator = piece->AddComponent<Pennaro::pnroSpriteAnimator>();
    auto* relay = piece->AddComponent<Game::PieceAnimator>();
    piece->SetActive(true);
    EXPECT_EQ(animator, relay->animator);
    EXPECT_EQ(piece->GetTransform(), relay->cachedTransform);
    // The animator was given no clips, so an error that names it shows that the call was passed
    // on.
    relay->Play(Text("walk"));
    EXPECT_FALSE(Errors().empty()) << "the animator reports the clip it cannot play";
    for (const std::string& error : Errors())
        EXPECT_NE(std::string::npos, error.find("pnroSpriteAnimator")) << error;

    auto* bare = NewObject("Bare")->AddComponent<Game::PieceAnimator>();
    // With no animator on the object, Play raises before it looks at the clip name. The check
    // compares only the exception's type, the text before the first colon.
    const std::string raised = Raised([bare] { bare->Play(Text("walk")); });
    EXPECT_EQ("System.NullReferenceException", raised.substr(0, raised.find(':')));
}
} // namespace ShellUtilitiesTest
