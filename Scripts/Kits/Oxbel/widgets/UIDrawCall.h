#pragma once
// UIDrawCall: the engine object that renders one batch of a panel: a mesh, its filter and
// renderer, holding the panel-space vertices of consecutive widgets of one material, texture
// and shader. It picks the shader variant for the clipping of its panel and the panels above it,
// renders through a private material, and sets the clip ranges on it just before each render.
// Pooled process-wide: released ones are deactivated and reused while playing. Menu label
// "Oxbel/Internal/Draw Call". Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Kits/Oxbel/core/ObjectList.h"

#include <string>

namespace Tarnix
{
class Image;
template<class T>
class List;
} // namespace Tarnix

namespace TrelmEngine
{
class Material;
class MaterialPropertyBlock;
class Mesh;
class MeshFilter;
class MeshRenderer;
class Shader;
class Texture;
class Texture2D;
} // namespace TrelmEngine

namespace Oxbel
{
namespace TE = TrelmEngine;
class UIDrawCall;
class UIPanel;

// (material) -> nothing: just before the draw call renders.
class UIDrawCallOnRender : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(UIDrawCallOnRender, Tarnix::MulticastDelegate)
public:
    void Invoke(TE::Material* material);
};

// (draw call, mesh filter, mesh renderer) -> nothing: after the first upload.
class UIDrawCallOnCreate : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(UIDrawCallOnCreate, Tarnix::MulticastDelegate)
public:
    void Invoke(UIDrawCall* drawCall, TE::MeshFilter* filter, TE::MeshRenderer* renderer);
};

enum class ShadowMode : int32_t
{
    None = 0,
    Receive = 1,
    CastAndReceive = 2,
};

class UIDrawCall : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIDrawCall, TE::MonoBehaviour)
public:
    using OnRenderCallback = UIDrawCallOnRender;
    using OnCreateDrawCall = UIDrawCallOnCreate;
    // The most vertices one draw call uploads (65,000 and more are refused).
    static constexpr int32_t kMaxVertices = 64999;
    void Ctor();

    int32_t GetRenderQueue() { return renderQueue; }
    void SetRenderQueue(int32_t value);
    int32_t GetFinalRenderQueue();
    int32_t GetSortingOrder() { return sortingOrder; }
    void SetSortingOrder(int32_t value);
    Tarnix::String* GetSortingLayerName();
    void SetSortingLayerName(Tarnix::String* value);
    TE::Transform* GetCachedTransform();
    TE::Material* GetBaseMaterial() { return baseMaterial; }
    void SetBaseMaterial(TE::Material* value);
    TE::Texture* GetMainTexture() { return mainTexture; }
    // Through the property block; without one the block is empty (the shader's default white).
    void SetMainTexture(TE::Texture* value);
    TE::Shader* GetShader() { return shader; }
    void SetShader(TE::Shader* value);
    TE::Material* GetDynamicMaterial() { return dynamicMaterial; }
    int32_t GetShadowMode() { return shadowMode; }
    void SetShadowMode(int32_t value);
    int32_t GetTriangles();
    bool GetIsClipped() { return clipCount != 0; }

    static ObjectList* GetActiveList() { return activeList; }
    static ObjectList* GetInactiveList() { return inactiveList; }
    static UIDrawCall* Create(UIPanel* panel, TE::Material* material, TE::Texture* texture, TE::Shader* shader);
    static UIDrawCall* Create(Tarnix::String* name, UIPanel* panel, TE::Material* material, TE::Texture* texture, TE::Shader* shader);
    // From the pool, else a new object that survives scene loads.
    static UIDrawCall* Create(Tarnix::String* name);
    // Back to the pool while playing, destroyed otherwise (always with a create callback).
    static void Destroy(UIDrawCall* drawCall);
    static void ClearAll();
    static void ReleaseInactive();
    static void ReleaseAll();
    static int32_t Count(UIPanel* panel);
    // The shared index array of two triangles per four vertices: at most 11 kept.
    static Tarnix::ArrayOf<int32_t>* GenerateCachedIndexBuffer(int32_t vertexCount, int32_t indexCount);

    // Uploads the lists (positions, coordinates, colours; normals, tangents and second
    // coordinates when they match) and empties them. Refused with an error when they disagree,
    // are not whole quadrangles, or hold 65,000 vertices or more.
    void UpdateGeometry(int32_t widgetCount, bool needsBounds);
    void UpdateMaterials();
    TE::Material* RebuildMaterial();
    void CreateMaterial();
    // Clip index (0..3): the range (centre, half size) and softness of one panel, rotated.
    void SetClipping(int32_t index, TE::Vector4 clipRange, TE::Vector2 softness, float angle);

    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void OnWillRenderObject();

    static void Cctor();
    static inline ObjectList* activeList = nullptr;
    static inline ObjectList* inactiveList = nullptr;
    static inline int32_t colorSpace = -1;
    static inline Tarnix::List<Tarnix::ArrayOf<int32_t>*>* cache = nullptr;
    static inline Tarnix::ArrayOf<int32_t>* clipRangeIds = nullptr;
    static inline Tarnix::ArrayOf<int32_t>* clipArgsIds = nullptr;
    static inline int32_t dontPushToGPU = -1;

    int32_t widgetCount;
    int32_t depthStart;
    int32_t depthEnd;
    UIPanel* manager;
    UIPanel* panel;
    TE::Texture2D* clipTexture;
    bool alwaysOnScreen;
    Tarnix::List<TE::Vector3>* verts;
    Tarnix::List<TE::Vector3>* norms;
    Tarnix::List<TE::Vector4>* tans;
    Tarnix::List<TE::Vector2>* uvs;
    Tarnix::List<TE::Vector4>* uv2;
    Tarnix::List<TE::Color>* cols;
    TE::Material* baseMaterial;
    TE::Texture* mainTexture;
    TE::Shader* shader;
    int32_t clipCount;
    TE::Transform* cachedTransform;
    TE::Mesh* mesh;
    TE::MeshFilter* filter;
    TE::MeshRenderer* renderer;
    TE::Material* dynamicMaterial;
    Tarnix::ArrayOf<int32_t>* indices;
    int32_t shadowMode;
    bool rebuildMaterial;
    bool legacyShader;
    int32_t renderQueue;
    int32_t triangles;
    bool isDirty;
    bool textureClip;
    bool isNew;
    OnRenderCallback* onRender;
    OnCreateDrawCall* onCreateDrawCall;
    Tarnix::String* sortingLayerName;
    int32_t sortingOrder;
    TE::MaterialPropertyBlock* block;

private:
    void ApplyShadowMode(TE::MeshRenderer* target);
    void ClearLists();
};

// The base name a variant is chosen from: the legacy name replaced, a " <1-9>" count suffix,
// the hidden prefix and the clip suffixes dropped.
std::string BaseShaderName(const std::string& name);
// The class and its nested types, before the classes that refer to one another get members.
void DeclareUIDrawCall(Tarnix::Image* game);
void RegisterUIDrawCall(Tarnix::Image* game);
} // namespace Oxbel
