#pragma once
// A scene for the shadow-map tests on the recording device: quality shadows on (2 cascades,
// stable fit, distance 30), the tier's cascaded shadow maps on, depth-comparison maps, a
// shader with a "SHADOWCASTER" pass and one without, a one-triangle mesh; mesh-renderer
// casters and a sun pointing straight down; a camera's cull with its jobs done.

#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Geometry/AABB.h"

#include <memory>

class Camera;
class CullResults;
class Light;
class Material;
class Mesh;
class MeshRenderer;
class Object;
class QualitySettings;
class Shader;
struct QualitySetting;

class ShadowMapSceneFixture : public RenderTestFixture
{
protected:
    ShadowMapSceneFixture();
    ~ShadowMapSceneFixture() override;

    MeshRenderer& MakeCaster(const Vector3f& position, Material& material);
    Light& MakeSun();
    std::unique_ptr<CullResults> Cull(Camera& camera);
    // The quality level the fixture set up.
    QualitySetting& Quality();
    static MinMaxAABB Receivers() { return MinMaxAABB(Vector3f(-20, -1, -5), Vector3f(20, 1, 30)); }

    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    Material* m_Plain = nullptr;
    Mesh* m_Mesh = nullptr;
    QualitySettings* m_Quality = nullptr;
    Object* m_PreviousQuality = nullptr;
    Object* m_PreviousGraphics = nullptr;
    GraphicsCaps m_SavedCaps;
};
