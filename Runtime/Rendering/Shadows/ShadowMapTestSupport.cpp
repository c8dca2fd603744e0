/*
 * Builds and tears down the small scene that shadow-map tests render. The constructor puts its own
 * quality and graphics settings into the global manager slots, adjusts the shared capability
 * record and creates the shaders, materials and mesh; the destructor puts the slots and the record
 * back. A test then adds casters and a sun and calls Cull, which brings the light manager up to
 * date before culling the camera. Instance IDs of the settings and the mesh go into one list,
 * those of game objects made later into another.
 */
#include "Runtime/Rendering/Shadows/ShadowMapTestSupport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Lights/LightManager.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"

ShadowMapSceneFixture::ShadowMapSceneFixture()
{
    // Saved before the first edit, since the destructor restores the whole record from this copy.
    m_SavedCaps = GetGraphicsCaps();
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasNativeShadowMap = true;
    caps.maxRenderTextureSize = 4096;
    caps.videoMemoryMB = 1024.0f;
    m_Quality = CreateObjectFromCode<QualitySettings>();
    m_ObjectIDs.push_back(m_Quality->GetInstanceID());
    // The old occupant has to be read before the slot is overwritten, or the destructor would have
    // nothing to put back.
    m_PreviousQuality = GetManagerBySlot(ManagerContext::kQualitySettings);
    SetManagerBySlot(ManagerContext::kQualitySettings, m_Quality);
    QualitySetting& level = Quality();
    level.shadows = 2;
    level.shadowDistance = 30.0f;
    level.shadowProjection = 1;
    level.shadowResolution = 2;
    level.shadowCascades = 2;
    level.shadowCascade2Split = 0.3f;
    GraphicsSettings& graphics = *CreateObjectFromCode<GraphicsSettings>();
    m_ObjectIDs.push_back(graphics.GetInstanceID());
    m_PreviousGraphics = GetManagerBySlot(ManagerContext::kGraphicsSettings);
    SetManagerBySlot(ManagerContext::kGraphicsSettings, &graphics);
    graphics.GetTierSettings(GetGraphicsCaps().activeTier).useCascadedShadowMaps = true;

    m_Shader = &MakeShader({ "FORWARDBASE", "SHADOWCASTER" });
    m_Material = &MakeMaterial(*m_Shader);
    // Its shader has no SHADOWCASTER pass, so a test can set a caster with this material against
    // one with m_Material.
    m_Plain = &MakeMaterial(MakeShader({ "FORWARDBASE" }));
    m_Mesh = CreateObjectFromCode<Mesh>();
    m_ObjectIDs.push_back(m_Mesh->GetInstanceID());
    // A flat triangle at z = 0, 2 wide and 1 high, so it has no depth along its local z axis.
    const Vector3f vertices[3] = { Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0) };
    EXPECT_TRUE(m_Mesh->SetVertices(vertices, 3));
    const uint16_t indices[3] = { 0, 1, 2 };
    EXPECT_TRUE(m_Mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles, Mesh::kIndices16Bit, 0));
}

// Runs before the base class destructor, so the manager slots no longer point at this fixture's
// settings by the time that one starts.
ShadowMapSceneFixture::~ShadowMapSceneFixture()
{
    SetManagerBySlot(ManagerContext::kQualitySettings, m_PreviousQuality);
    SetManagerBySlot(ManagerContext::kGraphicsSettings, m_PreviousGraphics);
    GetGraphicsCaps() = m_SavedCaps;
}

QualitySetting& ShadowMapSceneFixture::Quality()
{
    return m_Quality->GetLevels()[size_t(m_Quality->GetCurrentIndex())];
}

MeshRenderer& ShadowMapSceneFixture::MakeCaster(const Vector3f& position, Material& material)
{
    GameObject& object = GameObjectUtility::CreateGameObject("Caster", true, "Transform", "MeshRenderer", nullptr);
    m_MadeIDs.push_back(object.GetInstanceID());
    object.GetTransformPtr()->SetPosition(position);
    MeshRenderer& renderer = *static_cast<MeshRenderer*>(object.FindComponentByExactType(MeshRenderer::GetTypeStatic()));
    renderer.SetSharedMesh(PPtr<Mesh>(m_Mesh->GetInstanceID()));
    // The material slot has to exist before index 0 is assigned.
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>(material.GetInstanceID()), 0);
    renderer.SetShadowCastingMode(1);
    return renderer;
}

// The rotation is a quarter turn about x, with sin 45 = cos 45 = 0.7071 as the x and w parts,
// which takes the forward axis +z to -y.
Light& ShadowMapSceneFixture::MakeSun()
{
    GameObject& object = GameObjectUtility::CreateGameObject("Sun", true, "Transform", "Light", nullptr);
    m_MadeIDs.push_back(object.GetInstanceID());
    // Straight down.
    object.GetTransformPtr()->SetRotation(Quaternionf(0.70710677f, 0.0f, 0.0f, 0.70710677f));
    Light& light = *static_cast<Light*>(object.FindComponentByExactType(Light::GetTypeStatic()));
    SharedLightData& data = light.GetWritableLightData();
    data.m_Type = kLightDirectional;
    data.m_Shadows.m_Type = 1;
    // Follows the writes to type and shadows, so that whatever is precomputed starts from the
    // final values.
    light.Precompute();
    GetLightManager().UpdateChangedLights();
    return light;
}

std::unique_ptr<CullResults> ShadowMapSceneFixture::Cull(Camera& camera)
{
    // Picks up lights changed since MakeSun, for instance when a test edits the light data before
    // culling.
    GetLightManager().UpdateChangedLights();
    std::unique_ptr<CullResults> results(new CullResults());
    camera.Cull(*results);
    // Waits for the cull's jobs, so the caller can read the results at once.
    results->SyncJobs();
    return results;
}
