#pragma once
// Scene culling jobs: each renderer source with nodes is cut into blocks (at least 256 nodes,
// at most 16 blocks) that run the culling filters in parallel, each writing its own slice of
// the source's visible list from its first node index on; a completion moves the slices
// together in block order, so every list holds ascending node indices. Scheduling runs on the
// calling thread; the lists may be read once the returned fence completes.

#include "Runtime/Jobs/JobFence.h"

struct BatchRange;
struct SceneCullingOutput;
struct SceneCullingParameters;

// One fence for every source scheduled (null when every source is empty); each source's
// visible list needs capacity for all its nodes.
JobFence CullScene(const JobFence& dependency, const SceneCullingParameters& parameters, SceneCullingOutput& output);

// The blocks of a source of nodeCount nodes for workerCount workers (0: one block); returns
// the block count.
int ComputeSceneCullingBlocks(BatchRange* ranges, int nodeCount, int workerCount);

// Appends the slices of blocks 1.. behind block 0's, in block order; returns the total.
int CombineSceneNodeBlockSlices(int32_t* indices, const BatchRange* ranges, int blockCount);
