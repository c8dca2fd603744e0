#pragma once
// Render nodes of mesh renderers (row 1 of the renderer-type table): a job fill that hands
// renderers with meshes still to upload or materials not in memory to the main thread, and a
// main-thread fill that uploads first. Each node carries the meshes' rendering data from the
// queue's pages, drawn by MeshNode::Draw and released by MeshNode::Cleanup when the queue is
// cleared.

struct RenderNodePrepareThreadContext;

void RegisterMeshRendererNodeFills();

void PrepareMeshRenderNodesJob(RenderNodePrepareThreadContext& context);
void PrepareMeshRenderNodesMainThread(RenderNodePrepareThreadContext& context);
