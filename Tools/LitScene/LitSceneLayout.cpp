#include "Tools/LitScene/LitSceneLayout.h"

#include "Runtime/Rendering/Lights/SharedLightData.h"

#include <cmath>

Quaternionf LitAxisAngle(const Vector3f& axis, float degrees)
{
    const float half = degrees * 0.5f * 0.017453292f;
    const float s = std::sin(half);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

const LitSceneCamera& GetLitSceneCamera()
{
    // Looking down 24 degrees at the middle of the ground.
    static const LitSceneCamera camera = { Vector3f(0.0f, 3.2f, -6.5f), LitAxisAngle(Vector3f(1, 0, 0), 24.0f), 50.0f, 0.3f, 100.0f,
                                           ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f) };
    return camera;
}

const LitSceneCamera& GetLitSkyCamera()
{
    static const LitSceneCamera camera = { Vector3f(0.0f, 3.2f, -7.5f), LitAxisAngle(Vector3f(1, 0, 0), 30.0f), 90.0f, 0.3f, 100.0f,
                                           ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f) };
    return camera;
}

const ColorRGBAf* GetLitSkyboxFaceColors()
{
    // Each channel a multiple of 1/255 (8-bit face textures show them exactly).
    static const ColorRGBAf colors[kLitSkyboxFaces] = {
        ColorRGBAf(40 / 255.0f, 110 / 255.0f, 220 / 255.0f, 1.0f),  ColorRGBAf(250 / 255.0f, 200 / 255.0f, 40 / 255.0f, 1.0f),
        ColorRGBAf(200 / 255.0f, 60 / 255.0f, 160 / 255.0f, 1.0f),  ColorRGBAf(60 / 255.0f, 200 / 255.0f, 90 / 255.0f, 1.0f),
        ColorRGBAf(230 / 255.0f, 230 / 255.0f, 250 / 255.0f, 1.0f), ColorRGBAf(120 / 255.0f, 70 / 255.0f, 30 / 255.0f, 1.0f),
    };
    return colors;
}

const LitSceneOverlay& GetLitSceneOverlay()
{
    // Far beyond the main camera's far plane; the cube's face a 60-pixel square at the centre.
    static const LitSceneOverlay overlay = { Vector3f(100.0f, 0.0f, -5.0f), 1.0f, Vector3f(100.0f, 0.0f, 0.0f), 0.5f, ColorRGBAf(0.2f, 0.6f, 1.0f, 1.0f) };
    return overlay;
}

const LitSceneCommandBufferQuad& GetLitSceneCommandBufferQuad()
{
    // In the upper left, over the background: nearer than every shape.
    static const LitSceneCommandBufferQuad quad = { -0.85f, 0.55f, 2.0f, 0.5f, ColorRGBAf(1.0f, 1.0f, 0.0f, 1.0f) };
    return quad;
}

const std::vector<LitSceneObject>& GetLitSceneObjects()
{
    static const std::vector<LitSceneObject> objects = {
        { "Ground", LitShape::Plane, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity, ColorRGBAf(0.75f, 0.75f, 0.75f, 1.0f) },
        { "Cube", LitShape::Cube, Vector3f(-1.3f, 0.5f, 0.2f), LitAxisAngle(Vector3f(0, 1, 0), 35.0f), ColorRGBAf(0.9f, 0.15f, 0.1f, 1.0f) },
        { "Sphere", LitShape::Sphere, Vector3f(1.3f, 0.8f, 0.3f), Quaternionf::identity, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), kLitSphereLayer },
    };
    return objects;
}

const std::vector<LitSceneLight>& GetLitSceneLights(bool shadows)
{
    if (shadows)
    {
        // Down 50 degrees from behind the shapes and a little to the left.
        static const std::vector<LitSceneLight> shadowed = [] {
            std::vector<LitSceneLight> lights = GetLitSceneLights(false);
            lights.front().rotation = LitAxisAngle(Vector3f(0, 1, 0), 200.0f) * LitAxisAngle(Vector3f(1, 0, 0), 50.0f);
            return lights;
        }();
        return shadowed;
    }
    // Down 50 degrees, turned 35 degrees to the left: it lights the faces turned up, right and
    // towards the camera.
    static const std::vector<LitSceneLight> lights = {
        { "Sun", kLightDirectional, Vector3f(0.0f, 6.0f, 0.0f), LitAxisAngle(Vector3f(0, 1, 0), -35.0f) * LitAxisAngle(Vector3f(1, 0, 0), 50.0f),
          ColorRGBAf(1.0f, 0.95f, 0.85f, 1.0f), 0.9f, 10.0f, 30.0f, 0 },
        { "Lamp", kLightPoint, Vector3f(1.8f, 1.9f, -1.2f), Quaternionf::identity, ColorRGBAf(1.0f, 0.55f, 0.2f, 1.0f), 1.0f, 6.0f, 30.0f, 1 },
        { "Fill", kLightPoint, Vector3f(-2.6f, 1.4f, -1.5f), Quaternionf::identity, ColorRGBAf(0.25f, 0.45f, 1.0f, 1.0f), 1.0f, 7.0f, 30.0f, 2 },
        { "Spot", kLightSpot, Vector3f(-0.5f, 4.0f, 1.0f), LitAxisAngle(Vector3f(1, 0, 0), 90.0f), ColorRGBAf(0.3f, 1.0f, 0.4f, 1.0f), 1.0f, 8.0f,
          70.0f, 2 },
    };
    return lights;
}

const std::vector<LitSceneLight>& GetLitScenePixelLights(bool shadows)
{
    const auto make = [](bool shadowed) {
        std::vector<LitSceneLight> all = GetLitSceneLights(shadowed);
        for (LitSceneLight& light : all)
            light.renderMode = 1;
        all.push_back({ "Rim", kLightPoint, Vector3f(2.6f, 1.2f, -0.6f), Quaternionf::identity, ColorRGBAf(1.0f, 0.2f, 0.8f, 1.0f), 1.5f, 2.5f, 30.0f, 1,
                        ~(1u << kLitSphereLayer) });
        return all;
    };
    static const std::vector<LitSceneLight> lights = make(false), shadowed = make(true);
    return shadows ? shadowed : lights;
}

const LitSceneLight& GetLitSceneParticleLight()
{
    static const LitSceneLight light = { "Particle light", kLightPoint, Vector3f(-1.5f, 0.7f, -2.0f), Quaternionf::identity, ColorRGBAf(1.0f, 0.2f, 1.0f, 1.0f),
                                         0.8f, 3.0f, 30.0f, 1 };
    return light;
}

PrimitiveGeometry LitShapeGeometry(LitShape shape)
{
    switch (shape)
    {
        case LitShape::Plane: return MakePlaneGeometry(12.0f, 12);
        case LitShape::Cube: return MakeCubeGeometry(1.0f);
        case LitShape::Sphere: break;
    }
    return MakeSphereGeometry(0.8f, 24, 16);
}
