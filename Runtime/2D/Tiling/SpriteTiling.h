#pragma once
// Sliced (9-slice) and tiled sprite geometry drawn at a renderer's own size: sections of the
// 3 x 3 grid, their vertex and index counts, a plan made on the main thread and a job that
// fills the renderer's mesh data from it. Local units: sprite pixels / pixels per unit.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class SharedMeshData;
struct JobFence;

// One cell of the grid.
struct SpriteTilingSection
{
    int32_t index; // row * 3 + column, rows from the bottom, columns from the left
    Vector2f sourcePosition; // from the sprite rectangle's lower-left corner
    Vector2f sourceSize;
    Vector2f destinationPosition; // renderer's local space
    Vector2f destinationSize;
};

struct SpriteTilingPlan
{
    SharedMeshData* meshData = nullptr; // one reference while the plan is valid
    SpriteTilingSection sections[9];
    float uvRect[4] = { 0, 0, 0, 0 }; // u, v at the lower-left corner, then at the upper-right
    Vector2f spriteSize = Vector2f(0, 0);
    float adaptiveThreshold = 0.f;
    int32_t drawMode = 0; // 1 sliced, 2 tiled
    int32_t sectionCount = 0;
    bool adaptive = false;
};

// What the sprite gives the tiling.
struct SpriteTilingSource
{
    Vector4f border;    // pixels: left, bottom, right, top
    Vector2f rectSize;  // pixels
    Vector2f pivot;     // normalised
    float pixelsPerUnit;
    float uvRect[4];    // UVs of the sprite rectangle's lower-left and upper-right corners
};

namespace SpriteTiling
{
    // border: left, bottom, right, top in local units; drawSize may be negative per axis.
    void ComputeSections(const Vector4f& border, const Vector2f& origin, const Vector2f& drawSize, const Vector2f& spriteSize,
        SpriteTilingSection* sections, int32_t& sectionCount);
    void CountGeometry(const SpriteTilingSection* sections, int32_t sectionCount, int32_t drawMode, bool adaptive, float threshold,
        uint32_t& vertexCount, uint32_t& indexCount);
    // Consumes the reference to meshData. True: the plan holds it and the job must run. False:
    // a single stretched quad was written instead (with an error when the counts were too big).
    bool PrepareGeometry(SharedMeshData* meshData, const Vector2f& drawSize, int32_t drawMode, bool adaptive, const SpriteTilingSource& sprite,
        SpriteTilingPlan& plan, float threshold);
    // Hands the plan's mesh-data reference to the job (released when it is done).
    bool ScheduleGeometryJob(JobFence& fence, int32_t drawMode, SpriteTilingPlan& plan);
    // The job body: the plan's sections into the mesh data's positions, UVs and indices.
    void GenerateGeometry(const SpriteTilingPlan& plan);
}
