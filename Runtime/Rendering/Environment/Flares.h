#pragma once
// Lens flares: screen-space sprites of bright light sources, seen by every camera with a flare
// layer. The flare manager keeps one slot per flare and, per registered camera, a brightness per
// slot that fades in while the flare is in view and unoccluded (rays into the 3-D and 2-D
// physics worlds) and out otherwise; it then draws one quad per flare element, all of them
// written by one geometry job, one draw per run of flares that share a texture. No flare asset
// type is registered here: a slot names its asset by ID and the passes resolve it through the
// installed lookup (none installed: nothing resolves, so lights keep no flares). Main thread; the
// geometry job reads a copy.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Rendering/Environment/TransformReplacementWatch.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

class Camera;
class Material;
class Texture;
class Transform;
struct TransformAccess;

struct FlareElement
{
    int32_t imageIndex = 0;
    // 0 at the flare, 1 at the screen centre.
    float position = 0.0f;
    float size = 10.0f;
    ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    bool useLightColor = true;
    bool rotate = false;
    bool zoom = false;
    bool fade = true;
};

// What a flare asset holds for the passes.
struct FlareAsset
{
    enum TextureLayout
    {
        kLargeRestSmall = 0,       // one large image, 4 small ones
        kMixedSizes = 1,           // one large, 2 medium, 8 small
        kOneImage = 2,
        kTwoByTwo = 3,
        kThreeByThree = 4,
        kFourByFour = 5,
    };
    dynamic_array<FlareElement> elements{kMemRenderer};
    int32_t textureID = 0;
    int32_t textureLayout = kLargeRestSmall;
    bool useFog = true;
};

// The flare asset an ID names, or null; the record stays valid until the lookup is told
// otherwise. Main thread.
using FlareAssetLookup = const FlareAsset* (*)(int32_t assetID);
// Null: no ID resolves.
void SetFlareAssetLookup(FlareAssetLookup lookup);
const FlareAsset* FindFlareAsset(int32_t assetID);

struct FlareEntry
{
    ColorRGBAf color = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    // World position, or for a directional flare the world direction of the transform's +z.
    Vector3f position = Vector3f::zero;
    // Resolved at every draw (FindFlareAsset).
    int32_t assetID = 0;
    Transform* transform = nullptr;
    // The transform's ID: a transform destroyed under the slot is not read.
    int32_t transformID = 0;
    uint32_t layerMask = ~0u;
    // Layers the occlusion rays pass through.
    uint32_t ignoredLayers = ~0u;
    float brightness = 0.0f;
    float fadeSpeed = 3.0f;
    uint32_t systemIndex = 0;
    bool directional = false;
    bool used = true;
};

struct FlareVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(FlareVertex) == 24, "a flare vertex is position, colour and uv");

class FlareManager
{
public:
    static constexpr int kVisibilityBatch = 10;
    static constexpr float kDirectionalRayLength = 10000.0f;

    FlareManager();
    ~FlareManager();
    FlareManager(const FlareManager&) = delete;
    FlareManager& operator=(const FlareManager&) = delete;

    // The first slot not in use, else a new one; its brightness 0 for every camera.
    int AddFlare(uint32_t systemIndex);
    // A slot index out of range is ignored. ignoredLayers: what the occlusion rays pass through.
    void UpdateFlare(int index, int32_t assetID, Transform* transform, bool directional, const ColorRGBAf& color, uint32_t layerMask,
                     uint32_t ignoredLayers, float brightness, float fadeSpeed);
    // Detaches the slot from its transform and frees it for the next AddFlare.
    void DeleteFlare(int index);

    // A brightness of 0 per slot (again, for a camera already added).
    void AddCamera(const Camera& camera);
    void RemoveCamera(const Camera& camera);
    // The same by the camera's instance ID (a camera destroyed before its layer).
    void RemoveCamera(int32_t cameraID);
    bool HasCamera(const Camera& camera) const;
    // Null for a camera not added.
    const dynamic_array<float>* GetBrightness(const Camera& camera) const;

    // The current camera's visibility pass, then its flares drawn.
    void RenderFlares(const Matrix4x4f& worldToCamera);
    // Positions, in-view tests and rays for the camera, its brightness faded; once a frame (the
    // time source's frame count), later calls in the same frame change nothing.
    void UpdateVisibility(Camera& camera);

    const dynamic_array<FlareEntry>& GetEntries() const { return m_Entries; }
    int32_t GetChangeSystem(int index) const { return m_Watch.GetSystem(index); }
    Material* GetMaterial();

private:
    static void OnTransformHierarchyChanged(const TransformAccess* pairs, uint32_t count);
    void SetFlareTransform(FlareEntry& entry, Transform* transform);
    void Draw(Camera& camera, const Matrix4x4f& worldToCamera);

    struct CameraFlares
    {
        dynamic_array<float> brightness{kMemRenderer};
        // The frame the brightness last faded in: a camera drawn again within a frame (each eye
        // of a stereo render) fades once, as the fade speed is per second.
        int32_t fadedFrame = -1;
    };
    // By camera instance ID.
    std::map<int32_t, CameraFlares, std::less<int32_t>, stl_allocator<std::pair<const int32_t, CameraFlares>, kMemRendererId>> m_Cameras;
    dynamic_array<FlareEntry> m_Entries{kMemRenderer};
    TransformReplacementWatch m_Watch;
    int32_t m_MaterialID = 0;
    int32_t m_ShaderID = 0;
};

// One flare as the geometry job reads it.
struct FlareDrawSource
{
    Matrix4x4f worldToCamera;
    Matrix4x4f cameraToWorld;
    float brightness;
    ColorRGBAf color;
    int32_t textureLayout;
    float fogDensity;
    float near2;
    bool directional;
    bool useFog;
    bool stereo;
    bool linear;
    Vector3f position;
    Vector3f cameraPosition;
    Vector2f halfTexel;
    int32_t elementCount;
    const FlareElement* elements;
};

// The brightness after one frame of fading.
float FadeFlareBrightness(float brightness, bool visible, float fadeSpeed, float deltaTime);
// Strictly inside the viewport, and a non-directional one nearer than far.
bool IsFlareInView(const Vector3f& viewportPoint, bool directional, float far);
// The image's cell (x, y: lower u and v; width, height) before the v flip, shrunk by half a texel.
Rectf FlareImageRect(int32_t layout, int32_t image, const Vector2f& halfTexel);
// The flare's elements: 4 vertices and 6 indices each, the indices counted from firstVertex.
void WriteFlareGeometry(const FlareDrawSource& flare, uint16_t firstVertex, FlareVertex* vertices, uint16_t* indices);

void CreateFlareManager();
void DestroyFlareManager();
// Null outside the render manager's lifetime.
FlareManager* GetFlareManagerPtr();
