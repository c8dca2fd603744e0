#pragma once
// The terrain renderers' start-up state: the shader property names the node renderers, the
// batched node renderers and the tree billboards draw with, interned by static constructors;
// their profiler markers (default category, flags 8), registered the same way; and the two
// record pools, made by run-time statics under the terrain label. The renderers that take
// records from the pools and set the properties are not built: only this state is. Main thread.

class MemoryPool;

// The records the pools hand out: a node renderer's and a batched node renderer's.
constexpr int kQuadTreeNodeRendererRecordSize = 296;
constexpr int kQuadTreeBatchedNodeRendererRecordSize = 352;

// Null before the run-time statics run and after their clean-up.
MemoryPool* GetQuadTreeNodeRendererPool();
MemoryPool* GetQuadTreeBatchedNodeRendererPool();
