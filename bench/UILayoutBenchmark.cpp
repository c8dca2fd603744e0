// One layout rebuild of a canvas UI tree of 1,000 elements in three levels: a vertical group of
// 9 horizontal groups of 10 grids (5 columns of 10 x 10 cells) of 10 cells each. The rebuild's
// calculate passes find the grids', rows' and column's preferred sizes bottom-up and its apply
// passes size and place every child top-down; beside a direct two-pass loop a user would write,
// computing the same sizes and positions and writing them to the same rect transforms. The
// rebuild's results are checked equal to the loop's before timing. Compared (tools/bench-ratios):
//   UILayoutRebuild/project ........... LayoutRootRebuilder.RebuildNow over the tree against
//   UILayoutRebuild/peer-directloop .... the two passes by hand.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/GridLayoutGroup.h"
#include "Scripts/Engine/UI/LayoutRebuild.h"
#include "Scripts/Engine/UI/LinearLayoutGroup.h"
#include "bench/CanvasUIBenchEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
namespace TE = TrelmEngine;
using namespace CanvasUI;

constexpr int kRows = 9, kGridsPerRow = 10, kCellsPerGrid = 10, kColumns = 5;
constexpr float kCell = 10.0f, kCellSpacing = 2.0f, kRowSpacing = 4.0f, kColumnSpacing = 6.0f;
constexpr TE::Vector2 kRootSize{800.0f, 400.0f};

// A child's place as the groups write it: anchored at its parent's top-left, its size, and its
// pivot's position from there.
struct Placed
{
    TE::RectTransform* rect;
    TE::Vector2 size;
    TE::Vector2 position;
};

struct Tree
{
    TE::RectTransform* root = nullptr;
    std::vector<TE::RectTransform*> rows;
    std::vector<TE::RectTransform*> grids;
    std::vector<TE::RectTransform*> cells;
};

TE::RectTransform* NewRect(const char* name, TE::RectTransform* parent)
{
    GameObject& object = GameObjectUtility::CreateGameObjectWithComponents(name, "RectTransform", nullptr);
    auto* rect = static_cast<TE::RectTransform*>(static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&object))->GetTransform());
    Tarnix::GCHandle::NewStrong(rect);
    if (parent != nullptr)
        rect->SetParent(parent, false);
    return rect;
}

template<class Group>
Group* Linear(TE::RectTransform* rect, float spacing)
{
    auto* group = rect->GetGameObject()->AddComponent<Group>();
    group->SetSpacing(spacing);
    group->SetControlChildWidth(true);
    group->SetControlChildHeight(true);
    group->SetExpandChildWidth(false);
    group->SetExpandChildHeight(false);
    group->SetChildAlignment(TE::TextAnchor::UpperLeft);
    return group;
}

// The pivot's position of a child placed at pos along each axis from the top-left.
TE::Vector2 PivotAt(TE::Vector2 pos, TE::Vector2 size, TE::Vector2 pivot)
{
    return {pos.x + size.x * pivot.x, -pos.y - size.y * (1.0f - pivot.y)};
}

// The loop's two passes: the preferred sizes bottom-up (a grid's from its columns and rows, a
// row's the sum of its grids, the column the sum of its rows), then every child's size and place
// top-down.
std::vector<Placed> DirectLayout(const Tree& tree)
{
    std::vector<Placed> placed;
    placed.reserve(tree.rows.size() + tree.grids.size() + tree.cells.size());
    const int gridRows = (kCellsPerGrid + kColumns - 1) / kColumns;
    const TE::Vector2 gridSize{kColumns * (kCell + kCellSpacing) - kCellSpacing, gridRows * (kCell + kCellSpacing) - kCellSpacing};
    const TE::Vector2 rowSize{kGridsPerRow * (gridSize.x + kRowSpacing) - kRowSpacing, gridSize.y};
    const float rowWidth = std::fmin(kRootSize.x, rowSize.x);
    for (int r = 0; r < kRows; ++r)
    {
        TE::RectTransform* row = tree.rows[r];
        const TE::Vector2 size{rowWidth, rowSize.y};
        placed.push_back({row, size, PivotAt({0.0f, r * (rowSize.y + kColumnSpacing)}, size, row->GetPivot())});
        for (int g = 0; g < kGridsPerRow; ++g)
        {
            TE::RectTransform* grid = tree.grids[r * kGridsPerRow + g];
            placed.push_back({grid, gridSize, PivotAt({g * (gridSize.x + kRowSpacing), 0.0f}, gridSize, grid->GetPivot())});
            for (int c = 0; c < kCellsPerGrid; ++c)
            {
                TE::RectTransform* cell = tree.cells[(r * kGridsPerRow + g) * kCellsPerGrid + c];
                const TE::Vector2 at{(c % kColumns) * (kCell + kCellSpacing), (c / kColumns) * (kCell + kCellSpacing)};
                placed.push_back({cell, {kCell, kCell}, PivotAt(at, {kCell, kCell}, cell->GetPivot())});
            }
        }
    }
    return placed;
}

void Write(const std::vector<Placed>& placed)
{
    for (const Placed& p : placed)
    {
        p.rect->SetAnchorMin({0.0f, 1.0f});
        p.rect->SetAnchorMax({0.0f, 1.0f});
        p.rect->SetSizeDelta(p.size);
        p.rect->SetAnchoredPosition(p.position);
    }
}

bool Near(TE::Vector2 a, TE::Vector2 b)
{
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f;
}

Tree& TheTree()
{
    static Tree* tree = nullptr;
    if (tree != nullptr)
        return *tree;
    StartCanvasUIBenchEngine([](Tarnix::Image*) {});
    tree = new Tree();
    tree->root = NewRect("Column", nullptr);
    tree->root->SetSizeDelta(kRootSize);
    Linear<VerticalLayoutGroup>(tree->root, kColumnSpacing);
    for (int r = 0; r < kRows; ++r)
    {
        TE::RectTransform* row = NewRect("Row", tree->root);
        Linear<HorizontalLayoutGroup>(row, kRowSpacing);
        tree->rows.push_back(row);
        for (int g = 0; g < kGridsPerRow; ++g)
        {
            TE::RectTransform* grid = NewRect("Grid", row);
            auto* layout = grid->GetGameObject()->AddComponent<GridLayoutGroup>();
            layout->SetCellSize({kCell, kCell});
            layout->SetSpacing({kCellSpacing, kCellSpacing});
            layout->SetConstraint(GridConstraint::FixedColumnCount);
            layout->SetConstraintCount(kColumns);
            tree->grids.push_back(grid);
            for (int c = 0; c < kCellsPerGrid; ++c)
                tree->cells.push_back(NewRect("Cell", grid));
        }
    }
    if (1 + tree->rows.size() + tree->grids.size() + tree->cells.size() != 1000)
        FailCanvasUIBench("the tree should hold 1,000 elements");
    // The rebuild's places are the loop's.
    LayoutRootRebuilder::RebuildNow(tree->root);
    for (const Placed& p : DirectLayout(*tree))
        if (!Near(p.rect->GetSizeDelta(), p.size) || !Near(p.rect->GetAnchoredPosition(), p.position) ||
            !Near(p.rect->GetAnchorMin(), {0.0f, 1.0f}) || !Near(p.rect->GetAnchorMax(), {0.0f, 1.0f}))
            FailCanvasUIBench("the layout rebuild and the direct loop disagree on a child's size or place");
    return *tree;
}

void RebuildLayout(benchmark::State& state)
{
    Tree& tree = TheTree();
    for (auto _ : state)
        LayoutRootRebuilder::RebuildNow(tree.root);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(RebuildLayout)->Name("UILayoutRebuild/project");

void DirectLoop(benchmark::State& state)
{
    Tree& tree = TheTree();
    for (auto _ : state)
        Write(DirectLayout(tree));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(DirectLoop)->Name("UILayoutRebuild/peer-directloop");
} // namespace
