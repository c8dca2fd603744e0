#pragma once
// Writes the lit scene (LitSceneLayout.h) through the kit scene builder: the camera, the three
// shapes with their "Lit/Diffuse" materials (forward, or the shader's vertex-lit fallback
// alone), the four lights (LightWriter) and Game.LightDimmer on the directional light. With
// shadows the directional light of the shadows layout casts hard shadows. Image effects are
// Game.ImageEffectBlit behaviours on the camera. A sky variant's camera (GetLitSkyCamera) clears
// to the skybox, which the render settings name.

#include <string>

class KitSceneBuilder;

enum class LitSceneEffects
{
    None,
    // "ImageEffects/Invert", then "ImageEffects/Halve".
    InvertThenHalve,
    // "ImageEffects/Invert" alone, and a second camera over the first (depth only, orthographic,
    // culling only kLitOverlayLayer) drawing the overlay cube: one stack of two cameras.
    InvertUnderOverlay,
    // Game.DepthTextureRequest on the camera asking for depth and depth-normals, far plane
    // kLitDepthFarClip, and "ImageEffects/ShowDepthNormalsMotion" showing the linear depth.
    ShowDepth,
    // Game.DepthTextureRequest asking for depth and motion vectors, Game.StepMover moving the
    // cube by kLitMotionStep along x each frame, and the effect showing the motion.
    ShowMotion,
    // Game.CommandBufferEffects on the camera: a yellow quad drawn by a command buffer after the
    // opaque objects, and the picture inverted by another at the end of the camera's rendering.
    CommandBuffers,
    // A flare layer on the camera and the halo light (GetLitSceneHaloLight) drawing its halo,
    // switched off by a second Game.LightDimmer at kLitDimFrame.
    Halo,
};

enum class LitSceneSky
{
    // The scene's camera clearing to its background colour.
    None,
    // "Skybox/6 Sided" with a solid face texture of each face colour (GetLitSkyboxFaceColors).
    SixSided,
    // "Skybox/Direction": one pass, drawn over the sky sphere.
    Sphere,
};

// How the camera draws the shapes: the forward path with the scene's lights, or with every light
// per pixel (GetLitScenePixelLights) through the forward path, deferred shading or the light
// pre-pass (the camera's rendering path 1, 3 or 2).
enum class LitScenePath
{
    Forward,
    ForwardAllPixel,
    Deferred,
    PrePass,
};

// False with error when an object cannot be made.
// With particleLights a particle system (GetLitSceneParticleLight) holds one particle at rest
// whose lights module lights it with a disabled template light.
bool WriteLitScene(KitSceneBuilder& builder, bool vertexLit, bool shadows, std::string& error, LitSceneEffects effects = LitSceneEffects::None,
                   LitSceneSky sky = LitSceneSky::None, bool particleLights = false, LitScenePath path = LitScenePath::Forward);
