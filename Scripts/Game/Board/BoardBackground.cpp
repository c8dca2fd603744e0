/*
 * Fills the area around the board with instantiated tiles, each tinted by its cell. Build clears
 * the parent, then walks the cells, asking the grid for positions and ColumnAlpha for the fade.
 */
#include "Scripts/Game/Board/BoardBackground.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/SpriteRenderer.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Grid/GridLayout.h"
#include "Scripts/Game/GameNames.h"

#include <cstdlib>

namespace Game
{
namespace TE = TrelmEngine;

float BoardBackground::ColumnAlpha(int32_t j, int32_t columns)
{
    // Integer division picks the middle: with 10 columns it is column 5, with alpha 1. Column 1 is
    // 4 away and gets 0.9^4, about 0.656; column 0 is 5 away and gets 0.85^5, about 0.444.
    const int32_t d = std::abs(j - columns / 2);
    return TE::Mathf::Pow(d <= 4 ? 0.9f : 0.85f, float(d));
}

void BoardBackground::Build(TE::GridLayout* grid, int32_t columns, int32_t rows)
{
    if (parent == nullptr || grid == nullptr)
        Tarnix::Raise(nullptr);
    while (parent->GetChildCount() > 0)
    {
        TE::Transform* child = parent->GetChild(0);
        // Detaching lowers the child count at once, so the loop ends no matter when Destroy takes
        // effect.
        child->SetParent(nullptr, true);
        TE::Object::Destroy(child->GetGameObject());
    }
    // Both ranges start one board size below zero and end before twice the size: a 10 x 22 board
    // gets 30 x 66 tiles.
    for (int32_t i = -rows; i < 2 * rows; ++i)
        for (int32_t j = -columns; j < 2 * columns; ++j)
        {
            TE::GameObject* tile = TE::Object::Instantiate(tilePrefab, parent);
            tile->GetTransform()->SetPosition(grid->CellToWorld(TE::Vector3Int{j, i, 0}));
            TE::SpriteRenderer* renderer = tile->GetComponent<TE::SpriteRenderer>();
            if (renderer == nullptr)
                Tarnix::Raise(nullptr);
            TE::Color colour = renderer->GetColor();
            // In C++ the remainder of a negative odd number is -1, so without abs the odd cells of
            // negative sum would miss the test.
            if ((std::abs(i) + std::abs(j)) % 2 == 1)
            {
                colour.r *= 0.5f;
                colour.g *= 0.5f;
                colour.b *= 0.5f;
            }
            colour.a = ColumnAlpha(j, columns);
            renderer->SetColor(colour);
        }
}

void RegisterBoardBackground(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<BoardBackground>(game, GameNames::kNamespace, "BoardBackground")
        .Field("parent", &BoardBackground::parent)
        .Field("tilePrefab", &BoardBackground::tilePrefab)
        .Method("Build", &BoardBackground::Build);
}
} // namespace Game
