// The tile map's point queries: world to tile and back on rectangular maps (through the map
// object's transform) and isometric ones (the diamond pick between a cell and its diagonal
// neighbours), the sprite id and tile info under a point, and the painted colour interpolated
// between a tile's corners.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/tilemap/TileMapTestSupport.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroColorChannel.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMap.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMapData.h"

#include <gtest/gtest.h>

namespace PennaroTileQueryTest
{
using namespace Pennaro;
using namespace PennaroTileMapTest;
using Tarnix::Collector;
using TE::Vector3;

class pnroTileQueryTests : public TileMapFixture
{
protected:
    void SetUp() override
    {
        TileMapFixture::SetUp();
        NewSheet(3);
    }
    static void ExpectColour(TE::Color expected, TE::Color actual, const char* where = "")
    {
        SCOPED_TRACE(where);
        EXPECT_NEAR(expected.r, actual.r, 1e-5f);
        EXPECT_NEAR(expected.g, actual.g, 1e-5f);
        EXPECT_NEAR(expected.b, actual.b, 1e-5f);
        EXPECT_NEAR(expected.a, actual.a, 1e-5f);
    }
};

TEST_F(pnroTileQueryTests, RectangularMapsAreAPlainGridInTheMapsSpace)
{
    pnroTileMap* map = NewMap("map");
    map->mapData->tileOrigin = {-0.5f, -0.5f, 0};
    struct Case
    {
        Vector3 point;
        float x, y;
        bool inside;
    };
    for (const Case& c : {Case{{2.2f, 3.9f, 0}, 2.7f, 4.4f, true}, Case{{-0.7f, 0, 0}, -0.2f, 0.5f, false}, Case{{-0.3f, 0, 0}, 0.2f, 0.5f, true},
                          Case{{127.4f, 0, 0}, 127.9f, 0.5f, true}, Case{{127.5f, 0, 0}, 128.0f, 0.5f, false}})
    {
        SCOPED_TRACE(c.point.x);
        float x = 0, y = 0;
        EXPECT_EQ(c.inside, map->GetTileFracAtPosition(c.point, x, y));
        EXPECT_NEAR(c.x, x, 1e-5f);
        EXPECT_NEAR(c.y, y, 1e-5f);
    }
    int32_t tx = 0, ty = 0;
    EXPECT_TRUE(map->GetTileAtPosition({2.2f, 3.9f, 0}, tx, ty));
    EXPECT_EQ(2, tx);
    EXPECT_EQ(4, ty);
    EXPECT_FALSE(map->GetTileAtPosition({-0.7f, 0, 0}, tx, ty));
    EXPECT_EQ(0, tx) << "-0.2 truncates toward zero";
    EXPECT_FALSE(map->GetTileAtPosition({1e30f, 0, 0}, tx, ty)) << "far beyond every map";
    EXPECT_GT(tx, 127);

    // Moved and scaled, the map carries its grid along.
    map->GetTransform()->SetPosition({10, 0, 0});
    map->GetTransform()->SetLocalScale({2, 2, 1});
    EXPECT_EQ((Vector3{9, -1, 0}), map->GetTilePosition(0, 0));
    EXPECT_EQ((Vector3{13, 5, 0}), map->GetTilePosition(2, 3));
    EXPECT_TRUE(map->GetTileAtPosition({14.4f, 7.8f, 0}, tx, ty));
    EXPECT_EQ(2, tx);
    EXPECT_EQ(4, ty);
}

TEST_F(pnroTileQueryTests, IsometricMapsPickTheDiamondUnderThePoint)
{
    pnroTileMap* map = NewMap("iso");
    map->mapData->tileType = pnroTileType::Isometric;
    map->mapData->tileSize = {2, 1, 0};
    EXPECT_EQ((Vector3{7, 1, 0}), map->GetTilePosition(3, 1));
    EXPECT_EQ((Vector3{6, 2, 0}), map->GetTilePosition(3, 2));

    // The diamond's edges rise at 45 degrees here.
    struct Case
    {
        Vector3 point;
        int32_t x, y;
        bool inside;
    };
    for (const Case& c : {Case{{7, 1, 0}, 3, 0, true}, Case{{7.8f, 1.8f, 0}, 3, 1, true}, Case{{6.2f, 1.8f, 0}, 2, 1, true},
                          Case{{7.8f, 0.2f, 0}, 3, -1, false}, Case{{6.2f, 0.2f, 0}, 2, -1, false}})
    {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        float x = 0, y = 0;
        EXPECT_EQ(c.inside, map->GetTileFracAtPosition(c.point, x, y));
        EXPECT_EQ(float(c.x), x);
        EXPECT_EQ(float(c.y), y);
    }

    map->mapData->tileSize = {0, 1, 0};
    float x = 5, y = 5;
    EXPECT_FALSE(map->GetTileFracAtPosition({1, 1, 0}, x, y)) << "no width, no tiles";
    EXPECT_EQ(0.0f, x);
    map->mapData->tileType = static_cast<pnroTileType>(5);
    map->mapData->tileSize = {1, 1, 0};
    EXPECT_FALSE(map->GetTileFracAtPosition({1, 1, 0}, x, y)) << "an unknown tile type";
}

TEST_F(pnroTileQueryTests, TheSpriteIdAndInfoUnderAPoint)
{
    pnroTileMap* map = NewMap("map");
    EXPECT_EQ(-1, map->GetTileIdAtPosition({0.5f, 0.5f, 0}, 0)) << "no layers before the first build";
    SetLayers(map->mapData, {1, 2});
    map->Build();
    map->SetTile(3, 4, 1, 2);
    EXPECT_EQ(2, map->GetTileIdAtPosition({3.5f, 4.5f, 0}, 1));
    EXPECT_EQ(-1, map->GetTileIdAtPosition({3.5f, 4.5f, 0}, 0));
    EXPECT_EQ(-1, map->GetTileIdAtPosition({3.5f, 4.5f, 0}, 2)) << "layer 2 of two";
    EXPECT_EQ(-1, map->GetTileIdAtPosition({3.5f, 4.5f, 0}, -1));
    EXPECT_EQ(-1, map->GetTileIdAtPosition({-3.5f, 4.5f, 0}, 1)) << "outside the map";

    auto* infos = Tarnix::List<pnroTileInfo*>::New();
    auto* info = static_cast<pnroTileInfo*>(pnroTileInfo::StaticClass()->NewObject());
    info->Ctor();
    infos->Add(info);
    Collector::StoreReference(&map->mapData->tileInfo, infos);
    EXPECT_EQ(info, map->GetTileInfoForTileId(0));
    EXPECT_EQ(nullptr, map->GetTileInfoForTileId(1));
    EXPECT_EQ(nullptr, map->GetTileInfoForTileId(-1));
}

TEST_F(pnroTileQueryTests, ColoursInterpolateBetweenTheTilesCorners)
{
    pnroTileMap* map = NewMap("map");
    ExpectColour(TE::Color::GetWhite(), map->GetInterpolatedColorAtPosition({1, 1, 0}), "no colour channel before the first build");
    map->Build();
    ExpectColour(TE::Color::GetWhite(), map->GetInterpolatedColorAtPosition({2.5f, 3.5f, 0}), "nothing painted");

    pnroColorChannel* channel = map->get_colorChannel();
    channel->clearColor = {0.25f, 0.25f, 0.25f, 1};
    channel->SetColor(2, 3, TE::Color::GetRed());
    channel->SetColor(3, 3, TE::Color::GetGreen());
    channel->SetColor(2, 4, TE::Color::GetBlue());
    channel->SetColor(3, 4, TE::Color::GetWhite());
    ExpectColour(TE::Color::GetRed(), map->GetInterpolatedColorAtPosition({2, 3, 0}), "the lower-left corner");
    ExpectColour({0.25f, 0.75f, 0, 1}, map->GetInterpolatedColorAtPosition({2.75f, 3, 0}), "along the lower side");
    ExpectColour({0.5f, 0.5f, 0.5f, 1}, map->GetInterpolatedColorAtPosition({2.5f, 3.5f, 0}), "the centre: the four corners' mean");
    ExpectColour({0.25f, 0.25f, 0.25f, 1}, map->GetInterpolatedColorAtPosition({100.5f, 100.5f, 0}), "a chunk never painted");
    ExpectColour({0.25f, 0.25f, 0.25f, 1}, map->GetInterpolatedColorAtPosition({-3, 1, 0}), "outside the map");
}
} // namespace PennaroTileQueryTest
