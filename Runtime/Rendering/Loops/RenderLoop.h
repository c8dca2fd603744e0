#pragma once
// The bridge from a camera's cull to the render loops. Each camera holds a CameraRenderLoop;
// each render of it a RenderLoopContext (job-temporary memory, reference counted, so render
// work may keep it), in which RenderCameraLoop turns the visible render nodes into an opaque
// (queue 2500 and below) and a transparent (2501 and above) list of RenderObjectEntry and runs
// the fixed order: opaque geometry, skybox, motion vectors, opaque image effects, transparent
// geometry. Rendering paths 3 and 2 draw the opaque list deferred (DeferredRenderLoop) or
// through the light pre-pass (LightPrePassRenderLoop) and then what they hand back forward;
// every other path runs the forward loop. Main thread.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Rendering/Cameras/ImageFilters.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class Camera;
class CullResults;
class GfxDevice;
class RenderNodeQueue;
class RenderTexture;
class Shader;
struct DeferredShadingOutput;
struct RenderNode;
struct RenderSceneSnapshot;
struct ShaderPassContext;

// The last opaque queue; 2501 is the first transparent one.
constexpr int32_t kLastOpaqueRenderQueue = 2500;
constexpr int32_t kRenderQueueTransparentEnd = 5000;
// A sorting-group word at or above this names no group.
constexpr uint32_t kNoSortingGroup = 0xFFFFF000u;

// One visible material slot of a visible node.
struct RenderObjectEntry
{
    Shader* shader;
    uint32_t batchKey;
    uint32_t nodeIndex;
    int16_t queue;
    uint16_t subMeshIndex;
    // -1: the shader's current sub-shader.
    int16_t subShaderIndex;
    int32_t rendererPriority;
    uint32_t materialSlot2;
    float sortDistance;
    float viewDepth;
    uint32_t instancingKey;
    uint32_t sortKey;
    uint32_t sortingGroup;
};

enum TransparencySortMode : int32_t
{
    kTransparencySortDefault = 0,
    kTransparencySortPerspective = 1,
    kTransparencySortOrthographic = 2,
    kTransparencySortCustomAxis = 3,
};

class CameraRenderLoop;

struct RenderLoopContext
{
    MemLabelId label;
    std::atomic<int32_t> refCount{1};
    // The job-temporary allocator's frame when the context was made: render work holding it
    // must end within the allocator's lifetime (checked at release in debug builds).
    uint32_t frame = 0;
    Camera* camera = nullptr;
    Matrix4x4f worldToCamera;
    Vector3f cameraPosition;
    Rectf targetRect;
    int32_t cameraType = 0;
    Vector3f sortAxis;
    int32_t sortMode = kTransparencySortPerspective;
    bool hasReplacementShader = false;
    // Main thread, for the length of the render; render work reads the snapshot.
    CullResults* cullResults = nullptr;
    // One reference for the context.
    RenderSceneSnapshot* snapshot = nullptr;
    RenderNodeQueue* queue = nullptr;
    int32_t stackTargetType = 2;
    uint32_t rendererUpdateStamp = 0;
    dynamic_array<RenderObjectEntry> opaque;
    dynamic_array<RenderObjectEntry> transparent;
    // Set by BuildRenderObjectEntries when an entry's node carries particles: without one the
    // particle geometry pass walks no entries (each a read of its node).
    bool particleNodesListed = false;
    CameraRenderLoop* holder = nullptr;

    explicit RenderLoopContext(MemLabelId memLabel) : label(memLabel), opaque(memLabel), transparent(memLabel) {}
    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // The last reference frees the context (and its snapshot reference).
    static void Release(RenderLoopContext* context);
    // The job-temporary allocator's frame counter.
    static uint32_t CurrentFrame();
};

class CameraRenderLoop
{
public:
    static CameraRenderLoop* Create();
    static void Destroy(CameraRenderLoop* holder);

    RenderLoopContext* GetContext() const { return m_Context; }
    ImageFilters& GetImageFilters() { return m_ImageFilters; }
    const ImageFilters& GetImageFilters() const { return m_ImageFilters; }

private:
    ImageFilters m_ImageFilters;
    friend void PrepareRenderLoopContext(Camera& camera, CullResults& results, CameraRenderLoop& holder);
    friend void ReleaseRenderLoopContext(CameraRenderLoop& holder);
    RenderLoopContext* m_Context = nullptr;
};

// A new context for this render in the holder (the render's cull results' snapshot referenced).
void PrepareRenderLoopContext(Camera& camera, CullResults& results, CameraRenderLoop& holder);
// The holder's reference dropped; the slot is cleared in every case.
void ReleaseRenderLoopContext(CameraRenderLoop& holder);
// Camera matrices, position, target rectangle, type and transparency sort of the context.
void SetupRenderLoopCameraParams(RenderLoopContext& context, bool hasReplacementShader);
// The sort distance (larger is nearer for perspective and axis modes) and the view-space z.
void CalculateSortDistance(const RenderLoopContext& context, const Vector3f& position, float fudge, float& distance, float& viewZ);
// Splits the visible nodes into the two entry lists of the context.
void BuildRenderObjectEntries(RenderLoopContext& context);
// The loop of one camera render over its cull results (the default perform-render function).
void RenderCameraLoop(CameraRenderLoop& holder, int renderingPath, CullResults& results);
void SetupDeviceCameraMatrices(Camera& camera);
// The halos the camera sees, after its transparent objects in the camera's halo-and-flare step
// (none under a replacement shader).
void RenderHalosForCamera(const CullResults& results, Camera& camera, ShaderPassContext& passContext);
// A list the loops drew into a deferred loop's depth textures too: the depth pass into depth
// (unless skipDepth; bound alone when the loop created it, else its colour with the camera
// target's depth) and the "RenderType" replacement into depthNormals, each where the camera
// asks for it, the camera's set-up again after each. Nothing without a depth texture.
void RenderForwardObjectsIntoDepthTextures(RenderLoopContext& context, RenderTexture* depth, RenderTexture* depthNormals,
                                           const dynamic_array<RenderObjectEntry>& entries, bool depthCreated, bool skipDepth, bool insideDeferred,
                                           ShaderPassContext& passContext);
// The opaque entries a deferred path left: the forward loop (fog off in deferred shading),
// then the deferred depth textures' share of them. Nothing for an empty list.
void RenderForwardObjectsInDeferred(int renderingPath, RenderLoopContext& context, const DeferredShadingOutput& deferred,
                                    const dynamic_array<RenderObjectEntry>& forward);
// "trelm_WorldTransformParams".w: -1 for a negatively scaled object, else 1.
void SetWorldTransformSign(GfxDevice& device, bool negativeScale);
// A node's two lightmap indices in one word (the dynamic one in the high half), as draws compare them.
uint32_t LightmapWord(const RenderNode& node);
// A draw's flag bits into the context and device: bit 16 the LOD cross-fade keyword, bit 15 the
// world transform's negative sign.
void ApplyDrawFlags(GfxDevice& device, ShaderPassContext& passContext, uint32_t flags);
