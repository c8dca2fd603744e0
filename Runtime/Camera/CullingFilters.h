#pragma once
// The list filters the scene-culling jobs run over a renderer source: each works in place on a
// visible-index list, keeps the indices that pass in their previous order and stores the new
// count. Pure functions of their inputs apart from the list; any thread.

#include <cstdint>

struct AABB;
struct CullingLODData;
struct MinMaxAABB;
struct SceneCullingParameters;
struct SceneNode;
struct VisibleIndexList;

// Has a renderer, its layer is in the culling mask, not removed while the scene was locked,
// and no LOD group or a LOD mask that meets its group's active mask.
bool IsSceneNodeCandidate(const SceneNode& node, const SceneCullingParameters& parameters, const CullingLODData* lodData);
// Writes every index in [first, end) whose node is a candidate and is not drawn only into
// shadow maps.
void PrefilterSceneNodes(const SceneCullingParameters& parameters, const SceneNode* nodes, int32_t first, int32_t end, VisibleIndexList& list);
// Keeps boxes inside or crossing every culling plane, four planes at a time.
void CullSceneNodesByFrustum(const SceneCullingParameters& parameters, const AABB* bounds, VisibleIndexList& list);
bool PassesLayerCull(const SceneNode& node, const AABB& box, const SceneCullingParameters& parameters);
void CullSceneNodesByLayerDistance(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* bounds, VisibleIndexList& list);
// The smallest box holding every listed box; an empty list gives min +inf, max -inf.
MinMaxAABB CalculateBoundsOfList(const AABB* bounds, const VisibleIndexList& list);
