#pragma once
// The texture streaming job: for one slice of the renderers, the level each texture's uses ask
// for from the cameras; then, over every texture, the merge of all slices' wishes, the levels
// that fit the memory budget (by priority, then distance) and the list of textures whose loaded
// level should change next. Runs on a job worker with its own references to the snapshot and
// the results; writes only its slice's wishes, the merged results, the order, the change list
// and the outputs of its record.
//
//   Record ........... TextureStreamingCamera, TextureStreamingJobData
//   The job .......... RunTextureStreamingJob
//   Its steps ........ MergeJobResults, AssignLevelsWithinBudget (SumLoadedLevelSizes,
//                      ReduceLevelsToBudget, KeepRequestedLevels), BuildChangeList

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct TextureStreamingData;
struct TextureStreamingResults;
struct TextureStreamingTexture;

struct TextureStreamingCamera
{
    uint32_t identifier;
    float position[3];
    // Vertical field of view, degrees.
    float fieldOfView;
    uint32_t reserved;
    int32_t pixelHeight;
    float mipBias;
    float aspect;
};

struct TextureStreamingJobData
{
    int32_t sliceIndex = 0;
    dynamic_array<TextureStreamingCamera> cameras;
    uint64_t memoryBudget = 0;
    uint64_t nonStreamedMemory = 0;
    int32_t maxLevelReduction = 0;
    int32_t mipLimit = 0;
    // Reduce to the budget even when the wishes fit (the manager's discard-unused-mips flag).
    uint8_t forceReduce = 0;
    TextureStreamingData* data = nullptr;
    TextureStreamingResults* results = nullptr;
    // Outputs, bytes (the totals include the non-streamed memory).
    uint64_t outNonStreamedMemory = 0;
    uint64_t outMemoryBudget = 0;
    uint64_t outCurrentTotal = 0;
    uint64_t outAssignedTotal = 0;
    uint64_t outWishedTotal = 0;
    uint64_t outFullTotal = 0;

    explicit TextureStreamingJobData(MemLabelId label) : cameras(label) {}
};

// The job function (userData: the TextureStreamingJobData). Releases the job's snapshot
// reference at its end and clears it in the record.
void RunTextureStreamingJob(void* userData);

// The level a texture starts with before any camera: its forced level, else the most reduced
// level for a texture a renderer uses and the mip limit for one no renderer uses; clamped to
// [mipLimit, maxLevelReduction].
uint8_t InitialTextureWish(const TextureStreamingTexture& texture, int mipLimit, int maxLevelReduction);
// The fractional level a use at squared distance distanceSq asks for; scaleSq from the camera.
float ComputeTextureStreamingMip(float distanceSq, float texelCount, float density, float rendererScale, float cameraScaleSq, float mipBias);
// The squared distance from a point to a box (0 inside it).
float TextureStreamingDistanceSq(const float position[3], const float center[3], const float extents[3]);

// The merged wishes of every slice into the results' texture results (wished = budgeted).
void MergeJobResults(const TextureStreamingJobData& job, TextureStreamingResults& results);
// Sum over records in use of the size at the loaded level (a negative level as level 0).
uint64_t SumLoadedLevelSizes(const TextureStreamingData& data);
// Totals, sort order and the budget pass over the merged results.
void AssignLevelsWithinBudget(TextureStreamingJobData& job, TextureStreamingResults& results);
// Lowers textures one level per sweep from the end of the order; the total after.
uint64_t ReduceLevelsToBudget(const TextureStreamingData& data, TextureStreamingResults& results, uint64_t total, uint64_t budget, int maxLevelReduction);
// Keeps requested levels better than the wish, in order, while they fit; the total after.
uint64_t KeepRequestedLevels(const TextureStreamingData& data, TextureStreamingResults& results, uint64_t total, uint64_t budget);
// The next position at or after start (or at or before, for drops) in the order of a texture
// to raise (or drop); -1 when none.
int FindNextRaise(const TextureStreamingData& data, const TextureStreamingResults& results, int start);
int FindPreviousDrop(const TextureStreamingData& data, const TextureStreamingResults& results, int start);
// The change list within the results' capacity.
void BuildChangeList(const TextureStreamingJobData& job, TextureStreamingResults& results);
