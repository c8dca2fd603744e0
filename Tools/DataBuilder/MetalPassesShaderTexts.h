#pragma once
// The Metal forms of the cameras' depth-normals and motion-vector shaders and the effect
// showing their textures, Lit/Diffuse's vertex-lit fallback and LOD cross-fade, and the halos'
// and flares' shaders; layouts as MetalShaderTexts.h gives them.

#include "Tools/DataBuilder/ShaderWriter.h"

// Hidden/Internal-DepthNormalsTexture: VGlobals trelm_MatrixV at 128, "_ProjectionParams" at
// 192; the view normal (stereographic, over 1.7777) in xy, the linear depth in two bytes in zw.
ShaderMetalVariantDescription MetalDepthNormalsForm();
// ImageEffects/ShowDepthNormalsMotion over the quad (VGlobals trelm_MatrixVP at 0): by FGlobals
// "_Show" (at 16) the camera's depth (slot 0) made linear by "_ZBufferParams" (at 0), its
// depth-normals' normal (slot 1) or its motion (slot 2) as colour.
ShaderMetalVariantDescription MetalShowDepthNormalsMotionForm();
// The "MOTIONVECTORS" pass: VGlobals "_PreviousM" at 128, "_NonJitteredVP" at 192,
// "_PreviousVP" at 256, "_MotionVectorDepthBias" at 320; FGlobals "_ForceNoMotion" at 0.
ShaderMetalVariantDescription MetalObjectMotionForm();
// Hidden/Internal-MotionVectors' camera passes: "_CameraDepthTexture" (slot 0) back to the world
// through "_NonJitteredVP" and on through "_PreviousVP" (FGlobals 0, 64); with writeDepth that
// depth written too.
ShaderMetalVariantDescription MetalCameraMotionForm(bool writeDepth);
// Lit/Diffuse's vertex-lit fallback: VGlobals "_MainTex_ST" at 128, trelm_MatrixV at 144, the
// light model's ambient at 208, then each of the eight lights' colour, position, attenuation and
// spot direction; FGlobals "_Color".
ShaderMetalVariantDescription MetalLitVertexLitForm();
// Lit/Diffuse's base pass under "LOD_FADE_CROSSFADE" (plain and with vertex lights): the base
// pass's FGlobals, then "trelm_LODFade" and "_ScreenParams" (for the pattern's rows counted from
// the bottom, as the GLES text's window counts them).
ShaderMetalVariantDescription MetalLitCrossFadeForm(bool vertexLights);
// Hidden/Internal-Halo: the vertex colour times "_HaloFalloff"'s alpha; Hidden/Internal-Flare:
// times "_FlareTexture".
ShaderMetalVariantDescription MetalHaloForm(bool flare);
