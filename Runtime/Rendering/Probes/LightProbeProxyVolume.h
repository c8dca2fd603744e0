#pragma once
// LightProbeProxyVolume: a box around a game object's renderers, cut into a grid of up to
// 32 x 32 x 32 cells, whose light probes are evaluated per cell into 3-D textures so that the
// renderers using the volume sample probes per pixel: per cell the first-order harmonics of red,
// green and blue and the probe occlusion, in four texels of one row. Texture pairs are double
// buffered (a recompute fills the one the last frame did not read). The record the volume
// manager reads and writes; the component that would own it is not part of the engine, so
// volumes exist only where code makes them. Main thread; the cells are evaluated on jobs.

#include "Runtime/Rendering/Loops/DeferredUtils.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <limits>

class GameObject;
class Texture3D;
class Transform;

struct LightProbeProxyVolume
{
    static constexpr uint32_t kMaxResolution = 32;
    static constexpr int kCellsPerBatch = 64;

    // The owner; the volume samples around its renderers and children.
    GameObject* gameObject = nullptr;
    int32_t boundingBoxMode = 0;   // 0 automatic local, 1 automatic world, 2 custom
    int32_t resolutionMode = 0;    // 0 from the probe density, else custom
    int32_t refreshMode = 0;       // 0 automatic, 1 every update, else on demand
    int32_t qualityMode = 1;
    int32_t customResolution[3] = { 4, 4, 4 };
    float probeDensity = 1.0f;     // cells per unit
    Vector3f boxSize = Vector3f(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
    Vector3f boxOrigin = Vector3f(0.0f, 0.0f, 0.0f);
    int32_t probePositionMode = 0; // 0 the outer cells sit on the box faces, else cell centres

    AABB localBounds;
    AABB worldBounds;
    uint32_t resolution[3] = { 1, 1, 1 };
    int16_t index = -1;
    bool dirty = true;
    // Combined pair, then realtime pair; the current one of each by the buffer index.
    int32_t textures[4] = { 0, 0, 0, 0 };
    uint32_t bufferIndex = 0;

    void UpdateBounds();
    void UpdateResolution();
    // False and the identity in bounding-box mode 1 (world), else true and local-to-world.
    bool GetVolumeToWorldMatrix(Matrix4x4f& out) const;
    Matrix4x4f GetWorldToVolumeMatrix() const;
    // Its inverse: the volume-to-world matrix, moved to the custom box's origin in mode 2.
    Matrix4x4f GetBoxToWorldMatrix() const;
    void GetGridParameters(Vector3f& centre, Vector3f& extents) const;
    // Rebuilds a pair whose textures are gone or of another size; the realtime pair only with
    // realtime GI, destroyed without it.
    void EnsureTextures(bool realtimeGI);
    // Flips the buffers and evaluates every cell into the new current textures.
    void ComputeSH();
    void UploadTextures();
    void FillRenderData(ProxyVolumeRenderData& out) const;
    // The current texture of a pair (0 combined, 1 realtime), or null.
    Texture3D* GetCurrentTexture(int pair) const;
    // Destroys the textures (the volume going away).
    void DestroyTextures();
};

// The world box of the renderers (light-probe usage 2, active) below transform; the unit box at
// the transform's position when there are none.
void CollectRendererBounds(Transform& transform, MinMaxAABB& bounds);
// The box, in the space of worldToVolume, of the proxy-volume renderers below gameObject; the
// unit box around the origin when there are none.
void CombinedProxyVolumeBounds(const Matrix4x4f& worldToVolume, GameObject& gameObject, MinMaxAABB& bounds);
// One axis' cell count for the automatic mode: the density's count rounded to the nearer power
// of two (ties up), at least 1.
uint32_t AutomaticCellCount(float density, float size);
// The jobs of an evaluation: one per 64 cells.
size_t ProxyVolumeBatchCount(size_t cells);
