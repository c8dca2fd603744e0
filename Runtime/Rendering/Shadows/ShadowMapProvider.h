#pragma once
// The shadow-map services the render loops call, behind the provider the shadow-map module
// installs: a light's shadow-map job, the map rendered from it, a directional light's
// screen-space mask, the shadow keywords and cascade constants, and whether shadows are on.
// Before start-up, after clean-up and while no provider is installed the default one answers: shadows are off, no light gets a
// job, nothing is rendered, and of the keyword calls only the clearing one does anything.
// Main thread, apart from ShadowMapJob's counting.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <atomic>
#include <cstdint>

class Camera;
class CullResults;
class RenderTexture;
struct ActiveLight;
struct MinMaxAABB;
struct ShaderKeywordSet;
struct ShaderPassContext;
struct SharedLightData;
struct ShadowCullData;

// What the receivers of a rendered map read: the provider fills it when it renders the job.
struct ShadowMapReceiverData
{
    // Per cascade of a directional light; a spot or point light uses the first.
    Matrix4x4f worldToShadow[4] = { Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity };
    int32_t cascadeCount = 1;
    // Depths of the split boundaries 0..4.
    float splitDistances[5] = {};
    // Per cascade: centre and radius squared.
    Vector4f splitSpheres[4] = {};
};

// One light's shadow-map job of one cull, counted: scheduling hands its one reference to the
// caller, who releases it when the light is done; the provider may hold more while its work
// runs. Any thread.
class ShadowMapJob
{
public:
    ShadowMapJob(const ShadowMapJob&) = delete;
    ShadowMapJob& operator=(const ShadowMapJob&) = delete;

    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last reference destroys the job.
    void Release() const;
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }
    // Valid once RenderShadowMap returned a map for the job.
    ShadowMapReceiverData& GetReceiverData() { return m_ReceiverData; }
    const ShadowMapReceiverData& GetReceiverData() const { return m_ReceiverData; }

protected:
    ShadowMapJob() = default;
    virtual ~ShadowMapJob() = default;
    // Destroys and frees the job the way it was made (its memory label).
    virtual void Destroy() const = 0;

private:
    mutable std::atomic<int32_t> m_RefCount { 1 };
    ShadowMapReceiverData m_ReceiverData;
};

// The keyword bits the shadow keywords use: "SHADOWS_DEPTH" (5) to "SHADOWS_SINGLE_CASCADE" (10).
constexpr int kFirstShadowKeyword = 5;
constexpr int kLastShadowKeyword = 10;

class ShadowMapProvider
{
public:
    virtual ~ShadowMapProvider() = default;

    // Shadows can be drawn at all: built with them, supported, on in the quality level and,
    // with requireDistance, a shadow distance above 0.
    virtual bool AreShadowsEnabled(bool requireDistance) = 0;
    // The light's job, its receivers within receiverBounds; null when it casts no shadows here.
    virtual ShadowMapJob* ScheduleShadowMapJob(CullResults& results, const ActiveLight& light, const MinMaxAABB& receiverBounds, const ShadowCullData& cullData) = 0;
    // The job's map (flags join the target's activation flags); null when none.
    virtual RenderTexture* RenderShadowMap(ShadowMapJob& job, ShaderPassContext& context, uint32_t flags) = 0;
    // A directional light's cascades collected into the camera's screen-space mask; null when
    // none.
    virtual RenderTexture* RenderScreenSpaceShadowMap(Camera& camera, const SharedLightData& light, RenderTexture* shadowMap, int32_t shadowType,
                                                      int32_t shadowProjection, ShaderPassContext& context, uint32_t flags) = 0;
    virtual void SetShadowKeywords(ShaderKeywordSet& keywords, int32_t lightType, int32_t shadowType, int32_t shadowProjection, bool screenSpace,
                                   bool softAllowed) = 0;
    // Clears bits kFirstShadowKeyword to kLastShadowKeyword.
    virtual void ClearShadowKeywords(ShaderKeywordSet& keywords) = 0;
    // The world-to-shadow matrices after the first, the split distances (cascadeCount + 1), the
    // split spheres (centre, radius squared) and the map's size (width, height, 1 / width,
    // 1 / height) as the device's cascade values.
    virtual void SetCascadeShadowConstants(const Matrix4x4f* shadowMatrices, int32_t cascadeCount, const float* splitDistances, const Vector4f* splitSpheres,
                                           const Vector4f& textureSize, ShaderPassContext& context) = 0;
};

// The single-pass stereo mode the shadow services see: the device's (1 double-wide, 2
// instanced, 3 multi-view) while a VR device renders, else 0.
int GetShadowSinglePassStereoMode();

// The real-time shadow maps are installed at start-up and removed at clean-up. Null puts the
// default back. The provider must outlive its installation.
void SetShadowMapProvider(ShadowMapProvider* provider);
ShadowMapProvider& GetShadowMapProvider();

// The services, through the installed provider.
bool AreShadowsEnabled(bool requireDistance);
ShadowMapJob* ScheduleShadowMapJob(CullResults& results, const ActiveLight& light, const MinMaxAABB& receiverBounds, const ShadowCullData& cullData);
RenderTexture* RenderShadowMap(ShadowMapJob& job, ShaderPassContext& context, uint32_t flags);
RenderTexture* RenderScreenSpaceShadowMap(Camera& camera, const SharedLightData& light, RenderTexture* shadowMap, int32_t shadowType, int32_t shadowProjection,
                                          ShaderPassContext& context, uint32_t flags);
void SetShadowKeywords(ShaderKeywordSet& keywords, int32_t lightType, int32_t shadowType, int32_t shadowProjection, bool screenSpace, bool softAllowed);
void ClearShadowKeywords(ShaderKeywordSet& keywords);
void SetCascadeShadowConstants(const Matrix4x4f* shadowMatrices, int32_t cascadeCount, const float* splitDistances, const Vector4f* splitSpheres,
                               const Vector4f& textureSize, ShaderPassContext& context);
