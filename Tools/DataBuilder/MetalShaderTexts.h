#pragma once
// The Metal forms of the built-in shaders the scenes draw with: Metal Shading Language as a
// translator writes it from their GLES text, one text per variant holding both functions, with
// the reflection the Metal device binds by. Every function has a CPU kernel of its name in the
// Metal stand-in (Platform/Metal/MTLDataShaderKernels.h), which reads the same layouts:
// "VGlobals" at vertex buffer 0 (trelm_ObjectToWorld at 0, trelm_MatrixVP at 64, the stage's
// other values from 128 in the order given), "FGlobals" at fragment buffer 0 (from 0), textures
// and their samplers at their slots, vertex inputs at the attributes of their channels'
// numbers (0 the position, 3 the colour, 4 the first uv).

#include "Tools/DataBuilder/ShaderWriter.h"

#include <cstdint>

// Unlit/VertexColor's (and Hidden/LineColours'): each vertex in its colour.
ShaderMetalVariantDescription MetalVertexColorForm();
// Unlit/Texture's: "_MainTex" through "_MainTex_ST", times "_Color".
ShaderMetalVariantDescription MetalTextureTintForm();
// Sprites/Default's: "_MainTex" times the vertex colour times "_Color".
ShaderMetalVariantDescription MetalSpriteForm();
// GUI/Text Shader's: the vertex colour, its alpha times the texture's, times "_Color".
ShaderMetalVariantDescription MetalFontForm();
// The widget kit's: "_MainTex" times the vertex colour; clipped by count (1 to 4) soft
// rectangles; by the mask page "_ClipTex"; by the old single clip through "_MainTex_ST" and
// "_ClipSharpness".
ShaderMetalVariantDescription MetalTextureColorForm();
// Particles/Unlit's plain variant: "_MainTex" through "_MainTex_ST" times the vertex colour.
ShaderMetalVariantDescription MetalParticleForm();
ShaderMetalVariantDescription MetalSoftClipForm(int32_t count);
ShaderMetalVariantDescription MetalTextureClipForm();
ShaderMetalVariantDescription MetalSharpClipForm();
// The canvases' (UI/Default, and UI/DefaultETC1 with alphaTexture): "_MainTex" plus
// "_TextureSampleAdd" times the vertex colour (the alpha from "_AlphaTex"), cut to "_ClipRect"
// with clip, discarded where all but transparent with alphaClip.
ShaderMetalVariantDescription MetalCanvasForm(bool alphaTexture, bool clip, bool alphaClip);
// The immediate-mode GUI's hidden shaders: "_MainTex" (through "_MainTex_ST", made sRGB when
// "_ManualTex2SRGB" asks) times the vertex colour, the alpha cut by "_GUIClipTexture" through
// "trelm_GUIClipTextureMatrix"; the text kind takes the texture's alpha only, the rounded
// rectangle's coverage comes from "_Rect", "_CornerRadiuses" and "_BorderWidths".
enum class MetalGUIKind { kTexture, kText, kRoundedRect };
ShaderMetalVariantDescription MetalGUIForm(MetalGUIKind kind);
// Unlit/GrabInvert's drawing pass: the inverse of "_GrabTexture" under each pixel.
ShaderMetalVariantDescription MetalGrabInvertForm();
// Unlit/VertexColorFog's fog variants: the vertex colour mixed towards "trelm_FogColor" by the
// eye depth (through VGlobals' trelm_MatrixV at 128) and "trelm_FogParams" (FGlobals at 0, the
// colour at 16), as the mode's factor gives it.
enum class MetalFogMode { kLinear, kExp, kExp2 };
ShaderMetalVariantDescription MetalFogVertexColorForm(MetalFogMode mode);
// Lit/Diffuse's forward base pass, plain and under "VERTEXLIGHT_ON": VGlobals "_MainTex_ST" (then
// the four vertex lights' positions, attenuations and colours); FGlobals "_Color", the main
// light, the ambient harmonics turned to gamma. Its additive pass of one light ("_LightTexture0"
// the point light's ramp or the spot's cookie; "trelm_WorldToLight" at FGlobals 48).
// Under "SHADOWS_SCREEN" (screenShadow) the main light's n.l times the camera's mask
// "_ShadowMapTexture" (slot 1) at the pixel (its rows top down).
ShaderMetalVariantDescription MetalLitBaseForm(bool vertexLights, bool screenShadow = false);
enum class MetalLitLight { kPoint, kSpot, kDirectional };
ShaderMetalVariantDescription MetalLitAddForm(MetalLitLight light);
// Its shadow caster: depth only, the vertex moved in along its normal by "trelm_LightShadowBias".z
// and its depth moved by .x (VGlobals "_WorldSpaceLightPos0" then the bias).
ShaderMetalVariantDescription MetalLitCasterForm();
// Hidden/Internal-ScreenSpaceShadows' passes: "_CameraDepthTexture" (slot 0) back to the world
// (along TEXCOORD1's far-plane ray, or through "trelm_CameraInvProjection"), its cascade by
// depth or split spheres, "_ShadowMapTexture" (slot 1) compared once or 3 x 3 (soft);
// FGlobals holds the matrices, then the vectors.
ShaderMetalVariantDescription MetalScreenSpaceShadowsForm(bool inverseProjection, bool soft, bool splitSpheres);
// Skybox/6 Sided's face passes: the face's texture (named texture, at slot 0) over the uv.
ShaderMetalVariantDescription MetalSkyboxFaceForm(const char* texture);
// Skybox/Direction's: normalize(TEXCOORD0, the sphere's unit position) / 2 + 1 / 2, opaque.
ShaderMetalVariantDescription MetalSkyDirectionForm();
// The blit quad of Hidden/BlitCopy and the image effects: VGlobals' trelm_MatrixVP at 0 (no
// object matrix, as the GLES stage) and "_MainTex_ST" at 64; "_MainTex" copied, inverted
// (1 - c) or halved (c / 2) in colour, its alpha kept.
enum class MetalBlitEffect { kCopy, kInvert, kHalve };
ShaderMetalVariantDescription MetalBlitEffectForm(MetalBlitEffect effect);
