#pragma once
// The input and output records of one culling pass (a camera's or a shadow caster pass's): the
// renderer sources with their visible-index lists, and the scene-culling parameters that the
// culling jobs read. The camera part (matrices, view vectors, shadow planes) lives in the same
// record; ExtractCameraCullingProperties fills it.

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Renderer/SceneNode.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

class BatchRendererGroupCullingPass;
struct AABB;

// One renderer source: parallel bounds and scene-node arrays.
struct RendererCullList
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    size_t count = 0;
};

// The fixed sources; batch renderer group slot i is source kRendererSourceCount + i.
enum RendererSource
{
    kStaticRenderers = 0,
    kDynamicRenderers = 1,
    kSceneIntermediateRenderers = 2,
    kCameraIntermediateRenderers = 3,
    kModuleRenderersA = 4,
    // Never turned into render nodes: an optional module adds providers for it instead.
    kModuleRenderersB = 5,
    kRendererSourceCount = 6,
};

struct SceneCullingOutput
{
    VisibleIndexList* visible = nullptr;
    int32_t sourceCount = 0;
    uint8_t useOcclusionCulling = 0;
    // No occlusion interface is installed: always null.
    void* occlusionVisibility = nullptr;
    // The batch renderer groups' contexts of this pass (one reference), or null.
    BatchRendererGroupCullingPass* batchRendererGroupPass = nullptr;
};

// One LOD group set of the level-of-detail manager, as one camera sees it.
struct LODDataSet
{
    const uint8_t* activeMasks = nullptr;
    const float* fadeValues = nullptr;
    uint32_t groupCount = 0;
};

// Per-camera LOD data: one record per LOD group set (a node's LOD data index selects it).
struct CullingLODData
{
    const LODDataSet* sets = nullptr;
    uint32_t setCount = 0;
};

struct LODParameters
{
    int32_t isOrthographic = 0;
    Vector3f cameraPosition = Vector3f::zero;
    float fieldOfView = 0.0f;
    float orthoSize = 0.0f;
    int32_t cameraPixelHeight = 0;
};

enum LayerCullMode
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

// Called once per culling job after the built-in tests; may shrink the list.
typedef void SceneCullingCallback(const SceneNode* nodes, const AABB* bounds, VisibleIndexList& list, void* userData);

// The camera part of the culling record (ExtractCameraCullingProperties).
struct CameraCullingProperties
{
    static constexpr uint32_t kShadowsWanted = 1u << 6;

    float farDistance = 0.0f;
    // Bits 2 and 3 always set; bit 6 (kShadowsWanted): shadows wanted.
    uint32_t flags = 0;
    float pixelRect[4] = {};
    Vector3f viewDirection = Vector3f::zero;
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
    float nearClip = 0.0f;
    float farClip = 0.0f;
    float aspect = 0.0f;
    Matrix4x4f cameraToWorld;
    Matrix4x4f worldToClip;
    Matrix4x4f clipToWorld;
    // The world-to-clip matrix, or a standard projection in its place when the projection is
    // oblique (the frustum corners do not line up from near to far).
    Matrix4x4f cullingMatrix;
    Matrix4x4f standardProjection;
    Matrix4x4f stereoWorldToClip[2];
    Matrix4x4f worldToCamera;
    Vector3f up = Vector3f::zero;
    Vector3f right = Vector3f::zero;
    Vector3f forward = Vector3f::zero;
    Vector3f eulerAngles = Vector3f::zero;
    Vector3f velocity = Vector3f::zero;
    float farPlaneWidth = 0.0f;
    Plane shadowCullPlanes[6] = {};
    Plane shadowCullPlanesCopy[6] = {};
    float viewPlaneOffset = 0.0f;
    float layerCullDistances[32] = {};
    int32_t layerCullSpherical = 0;
    int32_t cullingMask = 0;
    int32_t cameraInstanceID = 0;
    int32_t cameraType = 0;
    int32_t obliqueProjection = 0;
    float constantMinusOne = 0.0f;
    int32_t constantSix = 0;
};

struct SceneCullingParameters
{
    static constexpr int kMaxCullingPlanes = 10;

    uint32_t reserved = 0;
    LODParameters lodParameters;
    Plane cullingPlanes[kMaxCullingPlanes] = {};
    int32_t cullingPlaneCount = 0;
    uint32_t cullingMask = 0;
    uint64_t sceneCullingMask = 0;
    float layerCullDistances[32] = {};
    uint32_t layerCull = kLayerCullNone;
    Matrix4x4f cullingMatrix;
    Vector3f position = Vector3f::zero;
    const RendererCullList* renderers = nullptr;
    int32_t rendererCount = 0;
    const CullingLODData* lodData = nullptr;
    uint8_t useShadowmask = 0;
    uint8_t cullLights = 0;
    uint8_t cullReflectionProbes = 0;
    uint8_t isStereo = 0;
    uint8_t reservedFlag = 0;
    // Per-object light and reflection-probe culling of the render nodes.
    uint8_t perObjectCulling = 0;
    // The shadow-light switch: shadow-casting lights get entries in the shadow-light array.
    uint8_t updateShadowRecords = 0;
    // The shadow-caster switch: those lights' casters are culled.
    uint8_t cullShadowCasters = 0;
    // The casters' bounds are merged per light (the camera leaves it off).
    uint8_t computeShadowCasterBounds = 0;
    uint32_t renderingPath = 0;
    SceneCullingOutput* output = nullptr;
    uint64_t occlusionData = 0;
    uint32_t sceneVersion = 0;
    void* requestPointer = nullptr;
    uint32_t requestValue = 0;
    int32_t occlusionJobCount = 0;
    SceneCullingCallback* userCallback = nullptr;
    void* userData = nullptr;

    CameraCullingProperties camera;
};
