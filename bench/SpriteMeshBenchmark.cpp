// The sprite kit's geometry kernels beside the same loops written the plain way over
// std::vector (a vector per shape, grown vertex by vertex, copied into the mesh arrays), so a
// sprite's rebuild cost shows: tiled geometry of a 64 x 64-tile area (the last column and row
// cut at 0.975 of a tile) and 1,000 sliced panels written one after another into shared arrays.
#include "Scripts/Kits/Pennaro/sprites/SpriteMeshKernels.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
namespace SM = Pennaro::SpriteMesh;
using TrelmEngine::Vector2;
using TrelmEngine::Vector3;

// The sliced benchmarks size their batch, and count their items, from this.
constexpr int32_t kPanels = 1000;

// A unit square centred on the origin, in the order lower left, lower right, upper left, upper
// right. kUvs and kIndices follow the same corner order, so reordering one means reordering all
// three.
const Vector3 kPositions[4] = {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
const Vector2 kUvs[4] = {{0.0f, 0.0f}, {0.25f, 0.0f}, {0.0f, 0.25f}, {0.25f, 0.25f}};
// Two triangles that share the diagonal from corner 0 to corner 3 and wind the same way, clockwise
// with y up.
const int32_t kIndices[6] = {0, 3, 1, 2, 3, 0};
// Centre first, then size: the square in kPositions spans -0.5 to 0.5, so its centre is 0 and its
// size 1. TiledNaive divides by the second element to count tiles.
const Vector3 kBounds[2] = {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};

// Pairs pointers to the constants above with hand-written element counts, so a change to an
// array's length has to be made here too.
SM::EntryView Entry()
{
    SM::EntryView entry;
    entry.positions = {kPositions, 4};
    entry.uvs = {kUvs, 4};
    entry.indices = {kIndices, 6};
    entry.trimmedBounds = {kBounds, 2};
    entry.fullBounds = {kBounds, 2};
    entry.texelScale = {0.01f, 0.01f};
    return entry;
}

// 63.975 tiles each way, in texels of 0.01.
const Vector2 kTiledSize{6397.5f, 6397.5f};
const Vector3 kScale{1.0f, 1.0f, 1.0f};

void TiledProject(benchmark::State& state)
{
    const SM::EntryView entry = Entry();
    int32_t columns = 0, rows = 0;
    // The grid has to be known before the buffers are sized: 64 columns by 64 rows at four
    // vertices a tile make 16,384 vertices.
    SM::TileGrid(entry, kTiledSize, columns, rows);
    std::vector<Vector3> positions(size_t(4 * columns * rows));
    std::vector<Vector2> uvs(positions.size());
    for (auto _ : state)
    {
        // The buffers are allocated outside the loop, so the time covers the kernel's writes and
        // no allocation.
        SM::WriteTiled(positions.data(), uvs.data(), entry, 0, kScale, kTiledSize, columns, rows, 0.0f, 0.0f);
        // Nothing reads the vertices afterwards. Passing the pointer out and clobbering memory
        // makes the compiler treat the writes as observed, so it can't drop them.
        benchmark::DoNotOptimize(positions.data());
        benchmark::ClobberMemory();
    }
    // An item is a tile, not a vertex, on both sides of the comparison: 4,096 an iteration.
    state.SetItemsProcessed(state.iterations() * columns * rows);
}

// The plain way: the tiles into growing vectors, then copied into the mesh's arrays.
void TiledNaive(benchmark::State& state)
{
    const SM::EntryView entry = Entry();
    const float w = kScale.x * (kTiledSize.x * entry.texelScale.x), h = kScale.y * (kTiledSize.y * entry.texelScale.y);
    // 6397.5 texels at 0.01 are 63.975 units; divided by a tile size of 1 and rounded up, that
    // gives 64 columns, the last of them partial.
    const int32_t columns = int32_t(std::ceil(kTiledSize.x * entry.texelScale.x / kBounds[1].x));
    const int32_t rows = int32_t(std::ceil(kTiledSize.y * entry.texelScale.y / kBounds[1].y));
    std::vector<Vector3> meshPositions(size_t(4 * columns * rows));
    std::vector<Vector2> meshUvs(meshPositions.size());
    for (auto _ : state)
    {
        // Declared inside the loop so that they start empty in every iteration and the cost of
        // growing them is timed; the mesh arrays above are allocated once.
        std::vector<Vector3> positions;
        std::vector<Vector2> uvs;
        float y = 0.0f;
        for (int32_t row = 0; row < rows; ++row, y += 1.0f)
        {
            float x = 0.0f;
            for (int32_t column = 0; column < columns; ++column, x += 1.0f)
            {
                // The fraction of the tile that fits. At x = 62 the far edge 63 is within 63.975,
                // so fx is 1; at x = 63 the edge 64 passes it and fx is fmod(63.975, 1) = 0.975.
                // The 0.001 keeps a tile whole when it overruns by no more than rounding error.
                const float fx = std::fabs(x + 1.0f) > std::fabs(w) + 0.001f ? std::fmod(w, 1.0f) : 1.0f;
                const float fy = std::fabs(y + 1.0f) > std::fabs(h) + 0.001f ? std::fmod(h, 1.0f) : 1.0f;
                const Vector3 base{x + 0.5f, y + 0.5f, 0.0f};
                // Only the right and top edges move in; the lower left corner stays put. For the
                // last column hx is 0.475, and 63 + 0.5 + 0.475 lands on 63.975, the width of the
                // area.
                const float hx = -0.5f + fx, hy = -0.5f + fy;
                positions.push_back(base + Vector3{-0.5f, -0.5f, 0.0f});
                positions.push_back(base + Vector3{hx, -0.5f, 0.0f});
                positions.push_back(base + Vector3{-0.5f, hy, 0.0f});
                positions.push_back(base + Vector3{hx, hy, 0.0f});
                uvs.push_back({0.0f, 0.0f});
                // The texture is cut by the same fraction as the quad (0.25 * 0.975 = 0.24375), so
                // a partial tile shows a cropped picture, not a squeezed one.
                uvs.push_back({0.25f * fx, 0.0f});
                uvs.push_back({0.0f, 0.25f * fy});
                uvs.push_back({0.25f * fx, 0.25f * fy});
            }
        }
        // std::copy checks no bounds. The sizes agree because the loops push four vertices for
        // each of columns * rows tiles.
        std::copy(positions.begin(), positions.end(), meshPositions.begin());
        std::copy(uvs.begin(), uvs.end(), meshUvs.begin());
        benchmark::DoNotOptimize(meshPositions.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * columns * rows);
}

const Vector2 kPanelSize{120.0f, 48.0f};
// In SlicedNaive these serve both as distances in units and as fractions of the texture. One
// number can do both because the sprite is 1 unit wide and high and the scale is 1.
const Vector2 kBorderMin{0.25f, 0.25f};
const Vector2 kBorderMax{0.25f, 0.25f};

void SlicedProject(benchmark::State& state)
{
    const SM::EntryView entry = Entry();
    // A sliced panel is a grid of 4 by 4 vertices, hence 16 a panel here and in the offsets below.
    std::vector<Vector3> positions(16 * kPanels);
    std::vector<Vector2> uvs(positions.size());
    std::vector<int32_t> indices(size_t(SM::kSlicedIndexCount) * kPanels);
    for (auto _ : state)
    {
        for (int32_t panel = 0; panel < kPanels; ++panel)
        {
            // Panel n owns vertices 16n to 16n + 15 of the shared arrays, so no panel overwrites
            // another.
            SM::WriteSliced(positions.data() + 16 * panel, uvs.data() + 16 * panel, entry, 4, kScale, kPanelSize, kBorderMin, kBorderMax, 0.0f, 0.0f);
            // The index table counts from 0 within one panel; the last argument shifts it to that
            // panel's vertices, by 32 for panel 2.
            SM::WriteIndices(indices.data() + SM::kSlicedIndexCount * panel, SM::kSlicedIndices, SM::kSlicedIndexCount, 16 * panel);
        }
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPanels);
}

// The plain way: each panel's grid into vectors of its own, appended to the batch's vectors.
void SlicedNaive(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<Vector3> positions;
        std::vector<Vector2> uvs;
        std::vector<int32_t> indices;
        for (int32_t panel = 0; panel < kPanels; ++panel)
        {
            const float width = kPanelSize.x * 0.01f, height = kPanelSize.y * 0.01f;
            // Half the size is cut to whole texels before scaling: 120 gives 60 and a left edge of
            // -0.6, and a width of 121 would also give 60, not 60.5.
            const float ax = -0.01f * std::trunc(kPanelSize.x * 0.5f), ay = -0.01f * std::trunc(kPanelSize.y * 0.5f);
            // Four cut lines across the panel: -0.6, -0.35, 0.35 and 0.6. The border columns keep
            // their width and the middle one takes what is left.
            const std::vector<float> xs = {ax, ax + kBorderMin.x, ax + width - kBorderMax.x, ax + width};
            const std::vector<float> ys = {ay, ay + kBorderMin.y, ay + height - kBorderMax.y, ay + height};
            // The matching cuts in the texture: 0, 0.0625, 0.1875 and 0.25, where 0.25 is the
            // extent of the sprite in kUvs.
            const std::vector<float> us = {0.0f, 0.25f * kBorderMin.x, 0.25f * (1.0f - kBorderMax.x), 0.25f};
            const std::vector<float> vs = {0.0f, 0.25f * kBorderMin.y, 0.25f * (1.0f - kBorderMax.y), 0.25f};
            std::vector<Vector3> gridPositions;
            std::vector<Vector2> gridUvs;
            // Rows outside and columns inside give vertex 4 * r + c, the numbering that the shared
            // index table is applied to below.
            for (int32_t r = 0; r < 4; ++r)
                for (int32_t c = 0; c < 4; ++c)
                {
                    gridPositions.push_back({xs[size_t(c)], ys[size_t(r)], 0.0f});
                    gridUvs.push_back({us[size_t(c)], vs[size_t(r)]});
                }
            positions.insert(positions.end(), gridPositions.begin(), gridPositions.end());
            uvs.insert(uvs.end(), gridUvs.begin(), gridUvs.end());
            for (int32_t i = 0; i < SM::kSlicedIndexCount; ++i)
                indices.push_back(SM::kSlicedIndices[i] + 16 * panel);
        }
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPanels);
}
} // namespace

// The two sides of a comparison share the name before the slash; rename them together.
BENCHMARK(TiledProject)->Name("SpriteTiled64x64/project");
BENCHMARK(TiledNaive)->Name("SpriteTiled64x64/peer-naive");
BENCHMARK(SlicedProject)->Name("SpriteSliced1000/project");
BENCHMARK(SlicedNaive)->Name("SpriteSliced1000/peer-naive");
