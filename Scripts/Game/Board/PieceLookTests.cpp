// The board's looks: the piece names and scales by code, colour and skin, a vertical pair's
// codes and the single piece a cleared partner leaves, the background's alphas and its rebuild,
// the tile-map background, and the mode sprite.
#include "Scripts/Game/Board/PieceLook.h"

#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Platform/Tarnix/Collector.h"
#include "Modules/Tilemap/Public/Tilemap.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Core/SpriteRenderer.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Tilemap/Tilemaps.h"
#include "Scripts/Game/Board/BoardBackground.h"
#include "Scripts/Game/Board/BoardTestSupport.h"
#include "Scripts/Game/Board/Bottle.h"
#include "Scripts/Game/Board/BottleCell.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/Board/TileBoardBackground.h"

#include <gtest/gtest.h>

#include <cmath>

namespace PieceLookTest
{
using namespace GameTest;
using Game::BottleCell;
using Game::PieceLook;

using PieceLookTests = BoardFixture;

// Checks the naming and scaling functions directly, with no piece or sprite made. A single and a
// monster keep the same name under a skin ("blue_single" for skin 2, "blue_monster" for skin 3),
// while a linked half gains the skin part. Codes 6 and -1, just outside the known range, must give
// an empty name.
TEST_F(PieceLookTests, NamesAndScalesFollowCodeColourAndSkin)
{
    struct Case
    {
        int32_t code;
        const char* key;
        int32_t skin;
        const char* name;
        TE::Vector3 scale;
    };
    const TE::Vector3 single{0.82f, 0.82f, 0.82f}, plain{0.95f, 1.0f, 1.0f}, skinned{1.41f, 1.31f, 1.0f};
    const Case cases[] = {
        {0, "red", 0, "red_single", single},          {0, "blue", 2, "blue_single", single},
        {1, "red", 0, "pair_red_right", plain},       {2, "yellow", 0, "pair_yellow_left", plain},
        {3, "blue", 0, "pair_blue_down", plain},      {4, "red", 0, "pair_red_up", plain},
        {1, "red", 2, "pair_red_right_skin2", skinned}, {4, "yellow", 11, "pair_yellow_up_skin11", skinned},
        {5, "blue", 0, "blue_monster", plain},        {5, "blue", 3, "blue_monster", skinned},
        {6, "red", 0, "", plain},                     {-1, "red", 0, "", plain},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.name, PieceLook::LookName(c.code, c.key, c.skin)) << c.code << " " << c.key << " " << c.skin;
        // Only sprite codes have a sprite scale to compare. The scale in the rows for codes 5, 6
        // and -1 is a filler and is never read.
        if (c.code >= 0 && c.code <= 4)
        {
            const TE::Vector3 scale = PieceLook::LookScale(c.code == 0, c.skin);
            EXPECT_EQ(c.scale.x, scale.x) << c.name;
            EXPECT_EQ(c.scale.y, scale.y) << c.name;
            EXPECT_EQ(c.scale.z, scale.z) << c.name;
        }
    }
}

TEST_F(PieceLookTests, AVerticalPairShowsDownOverUpAndAClearedPartnerLeavesASingle)
{
    // The lower half is at (3, 3) and its partner one row up at (3, 4). Each code tells where the
    // partner lies, so the lower half gets 4 (up) and the upper one 3 (down).
    BottleCell* lower = Pair(3, 3, 0, 1, 0, 2);
    BottleCell* upper = lower->partner;
    EXPECT_EQ(4, LookOf(lower)->lastCode);
    EXPECT_EQ(3, LookOf(upper)->lastCode);
    // The halves have different colours, so a look given its partner's key would show up here and
    // in the last check.
    EXPECT_EQ(Key(2), Utf8(LookOf(upper)->lastKey));
    // The upper half leaves the bottle's grid first and then vanishes. After that the lower half
    // must have been told code 0 with its own colour key.
    bottle->RemoveCell(3, 4);
    upper->Vanish();
    EXPECT_EQ(0, LookOf(lower)->lastCode);
    EXPECT_EQ(Key(0), Utf8(LookOf(lower)->lastKey));
}

// Sets up a BoardBackground with a sprite tile as prefab and an empty parent, so the parent's
// children are exactly the tiles that Build makes.
class BackgroundTests : public BoardFixture
{
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        GameObject& tile = GameObjectUtility::CreateGameObjectWithComponents("Tile", "Transform", "SpriteRenderer", nullptr);
        tilePrefab = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&tile));
        // Far outside the tiled area, whose largest coordinate is 43 * 0.84, about 36. A tile left
        // at the prefab's place would match no cell in ColourAt.
        tilePrefab->GetTransform()->SetPosition(TE::Vector3{100, 100, 0});
        background = NewObject("Background")->AddComponent<Game::BoardBackground>();
        Tarnix::Collector::StoreReference(&background->parent, NewObject("Tiles")->GetTransform());
        Tarnix::Collector::StoreReference(&background->tilePrefab, tilePrefab);
    }
    // The tile at the cell (j, i): the grid's cells are 0.84 from the origin.
    TE::Color ColourAt(int32_t j, int32_t i)
    {
        TE::Transform* parent = background->parent;
        // Searches by position and not by child index, so the checks do not depend on the order in
        // which tiles are made. The tolerance of 0.001 is far below the 0.84 spacing, so
        // neighbouring cells cannot be confused.
        for (int32_t k = 0; k < parent->GetChildCount(); ++k)
        {
            TE::Transform* child = parent->GetChild(k);
            const TE::Vector3 p = child->GetPosition();
            if (std::fabs(p.x - 0.84f * float(j)) < 1e-3f && std::fabs(p.y - 0.84f * float(i)) < 1e-3f)
                return child->GetGameObject()->GetComponent<TE::SpriteRenderer>()->GetColor();
        }
        // A missing tile fails the test here; the colour returned afterwards just lets the
        // remaining checks run.
        ADD_FAILURE() << "no tile at " << j << ", " << i;
        return TE::Color{};
    }

    TE::GameObject* tilePrefab = nullptr;
    Game::BoardBackground* background = nullptr;
};

TEST_F(BackgroundTests, TilesCoverThreeBoardsWithTheirAlphaAndHalvedCheckers)
{
    background->Build(grid, 10, 22);
    // Three boards each way: 3 * 10 columns by 3 * 22 rows, 1980 tiles. The samples below reach
    // column -10, column 19 and row -22, so the board itself starts at (0, 0) with one board's
    // width or height around it.
    EXPECT_EQ(30 * 66, background->parent->GetChildCount());
    struct Case
    {
        int32_t column;
        float alpha;
    };
    // The alpha falls with the distance from column 5. Columns 1 and 9 are 4 away and use base
    // 0.9: 0.9^4 = 0.6561. Column 0 is 5 away and already uses base 0.85, as do column -10 at 15
    // and column 19 at 14.
    for (const Case& c : {Case{5, 1.0f}, Case{1, 0.6561f}, Case{9, 0.6561f}, Case{0, std::pow(0.85f, 5.0f)}, Case{-10, std::pow(0.85f, 15.0f)},
                          Case{19, std::pow(0.85f, 14.0f)}})
    {
        EXPECT_NEAR(c.alpha, ColourAt(c.column, 0).a, 1e-5f) << c.column;
        // The same alpha is expected 22 rows lower, since it depends on the column and not on the
        // row.
        EXPECT_NEAR(c.alpha, ColourAt(c.column, -22).a, 1e-5f) << c.column;
        EXPECT_NEAR(Game::BoardBackground::ColumnAlpha(c.column, 10), c.alpha, 1e-5f);
    }
    // |i| + |j| odd: half the prefab's white.
    EXPECT_EQ(1.0f, ColourAt(2, 2).r);
    EXPECT_EQ(0.5f, ColourAt(2, 3).g);
    // Negative cells need the absolute values: in C++ -3 % 2 is -1, so a plain comparison with 1
    // would miss this odd cell. For (-3, -1) the sum is 4, which is even, and the tile stays
    // white.
    EXPECT_EQ(0.5f, ColourAt(-3, 0).b);
    EXPECT_EQ(1.0f, ColourAt(-3, -1).r);

    background->Build(grid, 10, 22);
    // The engine puts off destroying objects until the end of the frame, so the children are
    // counted after a tick.
    Tick();
    EXPECT_EQ(30 * 66, background->parent->GetChildCount()) << "built twice: one set";
    EXPECT_TRUE(Errors().empty());
}
TEST_F(PieceLookTests, TheModeSpriteFollowsModesZeroToTwoAndLeavesModeThree)
{
    GameObject& banner = GameObjectUtility::CreateGameObjectWithComponents("Banner", "Transform", "SpriteRenderer", nullptr);
    auto* bannerObject = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&banner));
    auto* native = static_cast<::SpriteRenderer*>(banner.FindComponentByTypeIndex(::SpriteRenderer::GetTypeStatic()));
    Game::ModeSprite* mode = NewObject("Mode")->AddComponent<Game::ModeSprite>();
    Tarnix::Collector::StoreReference(&mode->spriteRenderer, bannerObject->GetComponent<TE::SpriteRenderer>());
    ::Sprite* sprites[3];
    TE::Sprite** slots[3] = {&mode->mode0, &mode->mode1, &mode->mode2};
    for (int i = 0; i < 3; ++i)
    {
        sprites[i] = CreateObjectFromCode<::Sprite>();
        Tarnix::Collector::StoreReference(slots[i], static_cast<TE::Sprite*>(Scripting::ScriptingWrapperFor(sprites[i])));
    }
    // Mode 1 comes last on purpose: its sprite is the one that mode 3 must leave in place below.
    // The order also makes each step change the sprite, so an Apply that did nothing would fail.
    for (int32_t m : {0, 2, 1})
    {
        Game::GameMode::mode = m;
        mode->Apply();
        EXPECT_EQ(sprites[m], static_cast<::Sprite*>(native->GetSpritePPtr())) << m;
    }
    Game::GameMode::mode = 3;
    mode->Apply();
    EXPECT_EQ(sprites[1], static_cast<::Sprite*>(native->GetSpritePPtr())) << "mode 3 leaves it";
    // These native sprites were created by the test and belong to no game object, so the test
    // destroys them itself.
    for (::Sprite* sprite : sprites)
        ::Object::DestroyObject(sprite);
}

class TileBackgroundTests : public BoardFixture
{
protected:
    // Makes a tile map under the grid with a background of the given size, and points native at
    // the new map. A second call in one test therefore moves the later reads to the newest map.
    Game::TileBoardBackground* Make(TE::Vector2Int size)
    {
        GameObject& map = GameObjectUtility::CreateGameObjectWithComponents("Map", "Transform", "Tilemap", nullptr);
        native = static_cast<::Tilemap*>(map.FindComponentByTypeIndex(::Tilemap::GetTypeStatic()));
        auto* mapObject = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&map));
        mapObject->GetTransform()->SetParent(gridObject->GetTransform(), false);
        // The depth of 3 is there to be read back: centring the map must change x and y and leave
        // z alone.
        mapObject->GetTransform()->SetPosition(TE::Vector3{0, 0, 3});
        auto* tile = TE::ScriptableObject::CreateInstance<TE::Tilemaps::Tile>();
        // A tile can lock its colour through its flags, which would keep colours set per cell from
        // taking hold.
        tile->SetFlags(0);
        // The object is switched off while the component is added and its fields are filled, so
        // its start-up code cannot run with an empty tile or a zero size. Switching it on again
        // comes last for that reason.
        mapObject->SetActive(false);
        Game::TileBoardBackground* background = mapObject->AddComponent<Game::TileBoardBackground>();
        Tarnix::Collector::StoreReference(&background->tile, tile);
        background->size = size;
        background->oddColour = TE::Color{0.2f, 0.4f, 0.6f, 1.0f};
        background->evenColour = TE::Color{1.0f, 1.0f, 1.0f, 1.0f};
        mapObject->SetActive(true);
        return background;
    }
    ::Tilemap* native = nullptr;
};

TEST_F(TileBackgroundTests, TheTileMapsColoursReadBackPerCell)
{
    Game::TileBoardBackground* background = Make(TE::Vector2Int{10, 22});
    Tick();
    EXPECT_EQ(5.0f, background->centreX);
    const TE::Vector3 position = background->GetTransform()->GetPosition();
    // The map is moved by minus half its size, 10 / 2 and 22 / 2, which puts the middle of the
    // area on the origin.
    EXPECT_EQ(-5.0f, position.x);
    EXPECT_EQ(-11.0f, position.y);
    EXPECT_EQ(3.0f, position.z);
    for (int32_t y = 0; y < 22; ++y)
        for (int32_t x = 0; x < 10; ++x)
        {
            const ColorRGBAf* colour = native->GetTileColor(Vector3Int(x, y, 0));
            ASSERT_NE(nullptr, colour) << x << ", " << y;
            const bool odd = (x + y) % 2 == 1;
            EXPECT_EQ(odd ? 0.2f : 1.0f, colour->r) << x << ", " << y;
            // Distance from the middle of the ten columns, which lies between columns 4 and 5.
            // Column 4 is 0.5 away (alpha about 0.949) and column 0 is 4.5 away (about 0.622). At
            // this width no column reaches 5.5, so base 0.9 applies throughout.
            const float d = std::fabs(float(x) - 4.5f);
            EXPECT_NEAR(std::pow(d < 5.5f ? 0.9f : 0.85f, d), colour->a, 1e-5f) << x;
        }
    // Column 10 is the first one past the area; a cell without a tile reads back as null.
    EXPECT_EQ(nullptr, native->GetTileColor(Vector3Int(10, 0, 0)));
    // Built again from a smaller area: the cells beyond it are gone.
    background->size = TE::Vector2Int{4, 4};
    background->Build();
    // Cell (3, 3) is the last corner of the 4 by 4 area. Cell (5, 5) was filled by the first build
    // and lies outside the second, so a null there shows that old cells are cleared.
    EXPECT_NE(nullptr, native->GetTileColor(Vector3Int(3, 3, 0)));
    EXPECT_EQ(nullptr, native->GetTileColor(Vector3Int(5, 5, 0)));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(TileBackgroundTests, AnAreaPastNineBoardsIsRefused)
{
    // Nine boards of 10 by 22 are 1980 cells, and 200 by 200 is 40000. The first size multiplies
    // to 10^10, more than 32 bits hold, and -1 by 5 gives a negative count that an upper limit
    // alone would let through.
    for (TE::Vector2Int size : {TE::Vector2Int{100000, 100000}, TE::Vector2Int{-1, 5}, TE::Vector2Int{200, 200}})
    {
        Make(size);
        // Cleared after Make, so the single error counted below comes from the tick and not from
        // the set-up or an earlier size.
        ClearLog();
        Tick();
        EXPECT_EQ(1u, Errors().size()) << size.x << " x " << size.y;
        EXPECT_EQ(nullptr, native->GetTileColor(Vector3Int(0, 0, 0)));
    }
}
} // namespace PieceLookTest
