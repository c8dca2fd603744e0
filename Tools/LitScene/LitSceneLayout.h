#pragma once
// The lit scene's layout, which its writer builds and its probes compute from: a perspective
// camera over a ground plane, a red cube and a white sphere, lit by a directional light, two
// point lights and a spot light, over the render settings' flat ambient. Game.LightDimmer turns
// the directional light off in the Update of frame count kLitDimFrame.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Tools/DataBuilder/PrimitiveMeshes.h"

#include <cstdint>
#include <vector>

constexpr int kLitSceneWidth = 320, kLitSceneHeight = 240;
constexpr int kLitSceneFrames = 14;
constexpr int kLitDimFrame = 10;
// The depth variant's far plane (its linear depth is the view depth over it) and the motion
// variant's step of the cube (world units along x each frame: -x).
constexpr float kLitDepthFarClip = 20.0f;
constexpr float kLitMotionStep = -0.25f;

enum class LitShape
{
    Plane,
    Cube,
    Sphere,
};

struct LitSceneObject
{
    const char* name;
    LitShape shape;
    Vector3f position;
    Quaternionf rotation;
    // The material's "_Color" (the texture is white).
    ColorRGBAf color;
    uint32_t layer = 0;
};

struct LitSceneLight
{
    const char* name;
    int32_t type;
    Vector3f position;
    Quaternionf rotation;
    ColorRGBAf color;
    float intensity;
    float range;
    float spotAngle;
    // 0 auto, 1 important (always per pixel), 2 not important (never per pixel).
    int32_t renderMode;
    uint32_t cullingMask = ~0u;
};

struct LitSceneCamera
{
    Vector3f position;
    Quaternionf rotation;
    float fieldOfView;
    float nearClip, farClip;
    ColorRGBAf background;
};

// A rotation of degrees about the unit axis.
Quaternionf LitAxisAngle(const Vector3f& axis, float degrees);
const LitSceneCamera& GetLitSceneCamera();
// The sky variants' camera, clearing to the skybox: further back, looking down 30 degrees with
// a field of view of 90, so the sky shows above the ground through the skybox cube's +z face,
// beyond the ground's right edge through its +x face and below its near edge through -y.
const LitSceneCamera& GetLitSkyCamera();
// The six-sided skybox's face colours in its pass order (+z, -z, +x, -x, +y, -y).
constexpr int kLitSkyboxFaces = 6;
const ColorRGBAf* GetLitSkyboxFaceColors();

// The stack variant's second camera: orthographic, depth only, over the main camera's picture,
// looking along +z at an unlit cube on a layer of its own that only it culls.
constexpr uint32_t kLitOverlayLayer = 8;
struct LitSceneOverlay
{
    Vector3f cameraPosition;
    float orthographicSize;
    Vector3f cubePosition;
    float cubeEdge;
    ColorRGBAf color;
};
const LitSceneOverlay& GetLitSceneOverlay();
// The command-buffer variant's quad: drawn by a command buffer after the opaque objects, facing
// the camera at (x, y, distance) of its view (x right, y up), side size, in this colour.
struct LitSceneCommandBufferQuad
{
    float x, y, distance, size;
    ColorRGBAf color;
};
const LitSceneCommandBufferQuad& GetLitSceneCommandBufferQuad();
const std::vector<LitSceneObject>& GetLitSceneObjects();
// The directional light first. With shadows it stands behind the shapes (their shadows fall
// towards the camera) and casts them of this strength: the shadowed keep 1 - strength of its
// light.
constexpr float kLitSceneShadowStrength = 0.8f;
const std::vector<LitSceneLight>& GetLitSceneLights(bool shadows = false);
// The sphere's layer, which the rim light's culling mask leaves out.
constexpr uint32_t kLitSphereLayer = 9;
// The deferred variants and their forward reference: the scene's lights, each important (always
// per pixel), and a fifth, "Rim", an important point light beside the sphere whose culling mask
// leaves out the sphere's layer: it lights the ground there and not the sphere. With shadows
// the directional light of the shadows layout.
const std::vector<LitSceneLight>& GetLitScenePixelLights(bool shadows = false);
// The particle-lights variant: one particle at rest whose light (an important point light of
// its template's intensity and range, in the particle's colour) lights the ground in front of
// the cube. This is where the particle and its light are.
const LitSceneLight& GetLitSceneParticleLight();
// The shape's geometry as its mesh holds it.
PrimitiveGeometry LitShapeGeometry(LitShape shape);
