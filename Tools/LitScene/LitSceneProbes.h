#pragma once
// The lit scene's probes: pixels on the ground, the sphere and the cube with the colours the
// shader's formula gives them, computed here from the scene's layout. Forward: the base pass
// (ambient harmonics, the main light's n.l, the two lights never drawn per pixel as vertex
// lights interpolated over the triangle) plus the important point light's additional pass
// (n.l times the attenuation ramp's texel); vertex-lit: the fallback's eight lights per vertex
// over the light model's ambient, interpolated. With shadows the directional light's term is
// kept at 1 - kLitSceneShadowStrength where a shape stands between the point and the light, and
// ground points within 0.15 of a shadow's edge, where the map's texels and filtering decide,
// are not probed. Each probe allows 2 of 255 in each channel.

#include "Tools/SpriteKitScene/KitScene.h"

#include <vector>

struct LitSceneCamera;

// The depth variant's probes on the ground, the cube and the sphere for every frame: the
// linear depth (the view depth over kLitDepthFarClip) of the surface the pixel's ray meets, as
// grey.
std::vector<KitProbe> LitSceneDepthProbes(const std::vector<int>& frames);
// The motion variant's probes for capture frame, whose frame has moved the cube moves times:
// 0.5 + 8 m in red and green, m the screen motion (in texture units) of the surface the pixel's
// ray meets over the last frame: the cube's step through the still camera's view-projection,
// 0 on the ground.
std::vector<KitProbe> LitSceneMotionProbes(int frame, int moves);
// The probes for every frame of litFrames with all lights, and for every frame of dimmedFrames
// with the directional light at intensity 0. Through the camera seenBy when given (else the
// scene's): the targets it does not show (outside its picture, or another object or nothing
// met) are left out rather than probed as background.
// With particleLight the particle-lights variant's light is one of the lights, and three more
// ground points lie about it.
std::vector<KitProbe> LitSceneProbes(bool vertexLit, bool shadows, const std::vector<int>& litFrames, const std::vector<int>& dimmedFrames,
                                     const LitSceneCamera* seenBy = nullptr, bool particleLight = false);
// The probes of the scene lit by GetLitScenePixelLights, each light drawn per pixel as the
// forward additional pass draws it (a spot through the default cookie), for every frame of
// litFrames with the directional light and of dimmedFrames without, within tolerance of 255;
// three more on the ground about the rim light and one on the sphere's side turned to it. With
// shadows the directional light of the shadows layout casts them, as LitSceneProbes has it.
std::vector<KitProbe> LitScenePixelLightProbes(const std::vector<int>& litFrames, const std::vector<int>& dimmedFrames, int tolerance,
                                               bool shadows = false);
// The sky around the sky camera (GetLitSkyCamera) at every frame of frames: the pixel whose ray
// is +z and pixels of a 12-pixel grid whose rays, and those 3 pixels to each side, meet no
// shape. With sixSided each is the colour of the skybox face its ray leaves the cube through,
// exactly (rays that leave within 8 % of a face's edge are left out); else the direction's
// colour normalize(d) / 2 + 1 / 2 within 6.
std::vector<KitProbe> LitSkyProbes(bool sixSided, const std::vector<int>& frames);
