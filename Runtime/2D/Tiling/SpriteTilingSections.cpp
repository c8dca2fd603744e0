/*
 * Divides a sprite into the sections of its 3 x 3 grid and counts the quads they need.
 * ComputeSections treats the axes separately: each gives three bands, WalkBands drops the empty
 * ones, and the kept rows and columns are combined into sections. CountGeometry then turns the
 * sections into vertex and index totals that the caller compares with its limits.
 */
#include "Runtime/2D/Tiling/SpriteTiling.h"

#include "Runtime/2D/Tiling/SpriteTilingCounts.h"

#include <cmath>

namespace SpriteTiling
{
    namespace
    {
        // One column or row that survived. Its number is the original place, 0 to 2, so section
        // indices stay right when a neighbour was dropped.
        struct Band
        {
            float sourceOffset, sourceExtent, destinationOffset, destinationExtent;
            int32_t number;
        };

        // Keeps the bands with positive extents, laid end to end.
        int32_t WalkBands(const float (&table)[3][2], Band (&bands)[3])
        {
            float source = 0, destination = 0;
            int32_t kept = 0;
            for (int32_t i = 0; i < 3; ++i)
            {
                const float sourceExtent = table[i][0], destinationExtent = table[i][1];
                if (sourceExtent > 0 && destinationExtent > 0)
                    bands[kept++] = Band{ source, sourceExtent, destination, destinationExtent, i };
                // Offsets move on even when the band is dropped. With borders of 0.25 on a sprite
                // 1 wide drawn 0.25 wide, the middle column vanishes, yet the right one still
                // reads its source from 0.75.
                source += sourceExtent > 0 ? sourceExtent : 0;
                destination += destinationExtent > 0 ? destinationExtent : 0;
            }
            return kept;
        }
    }

    // The sections array needs room for nine entries. They come out row by row from the bottom,
    // and a zero draw size yields none.
    void ComputeSections(const Vector4f& border, const Vector2f& origin, const Vector2f& drawSize, const Vector2f& spriteSize,
        SpriteTilingSection* sections, int32_t& sectionCount)
    {
        const float left = border.x, bottom = border.y, right = border.z, top = border.w;
        const float width = std::fabs(drawSize.x), height = std::fabs(drawSize.y);
        // Corners shrink in proportion when the draw size is below the two borders together.
        const float kx = left + right > width ? width / (left + right) : 1.f;
        // The division happens only when the borders exceed a size that is at least 0, so the
        // divisor is positive. A size of 0 gives a factor of 0, which removes the corners.
        const float ky = bottom + top > height ? height / (bottom + top) : 1.f;
        const float columns[3][2] = { { left, left * kx }, { spriteSize.x - left - right, width - left - right }, { right, right * kx } };
        const float rows[3][2] = { { bottom, bottom * ky }, { spriteSize.y - bottom - top, height - bottom - top }, { top, top * ky } };
        Band keptColumns[3], keptRows[3];
        const int32_t columnCount = WalkBands(columns, keptColumns);
        const int32_t rowCount = WalkBands(rows, keptRows);
        // For a negative size the origin lies on the far side: width -1 with pivot 0.5 has its
        // origin at 0.5, and adding -1 starts the grid at -0.5.
        const Vector2f shift(origin.x + (drawSize.x < 0 ? drawSize.x : 0.f), origin.y + (drawSize.y < 0 ? drawSize.y : 0.f));
        sectionCount = 0;
        for (int32_t r = 0; r < rowCount; ++r)
        {
            for (int32_t c = 0; c < columnCount; ++c)
            {
                const Band& row = keptRows[r];
                const Band& column = keptColumns[c];
                SpriteTilingSection& s = sections[sectionCount++];
                s.index = row.number * 3 + column.number;
                s.sourcePosition = Vector2f(column.sourceOffset, row.sourceOffset);
                s.sourceSize = Vector2f(column.sourceExtent, row.sourceExtent);
                s.destinationSize = Vector2f(column.destinationExtent, row.destinationExtent);
                s.destinationPosition = Vector2f(shift.x + column.destinationOffset, shift.y + row.destinationOffset);
            }
        }
    }

    void CountGeometry(const SpriteTilingSection* sections, int32_t sectionCount, int32_t drawMode, bool adaptive, float threshold,
        uint32_t& vertexCount, uint32_t& indexCount)
    {
        // Saturated: a huge draw size must not overflow the conversion; such totals are refused.
        const double kCeiling = 4e9;
        double vertices = 0, indices = 0;
        for (int32_t i = 0; i < sectionCount; ++i)
        {
            double tiles = 1;
            // Only mode 2 repeats the source; in other modes a section is one stretched quad.
            if (drawMode == 2)
            {
                const SpriteTilingSection& s = sections[i];
                tiles = TileCount(s.destinationSize.x, s.sourceSize.x, adaptive, threshold) * TileCount(s.destinationSize.y, s.sourceSize.y, adaptive, threshold);
            }
            // A NaN total also ends at the ceiling, because fmin returns its other argument.
            vertices = std::floor(std::fmin(vertices + 4 * tiles, kCeiling));
            indices = std::floor(std::fmin(indices + 6 * tiles, kCeiling));
        }
        vertexCount = uint32_t(vertices);
        indexCount = uint32_t(indices);
    }
}
