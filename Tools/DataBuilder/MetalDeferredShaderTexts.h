#pragma once
// The Metal forms of the deferred paths' shaders (layouts as MetalShaderTexts.h says; their
// kernels in Platform/Metal/MTLDeferredShaderKernels.cpp). The G-buffer, the light buffers and
// the camera's depth are read at the pixel, their rows top down as the window's.

#include "Tools/DataBuilder/MetalShaderTexts.h"

// Lit/Diffuse's "DEFERRED" pass: its colours 0 to 3 the albedo, no specular colour, the normal
// as 0.5 + n / 2 and the ambient on the albedo (2^-light unless hdr); FGlobals "_Color", the
// ambient harmonics.
ShaderMetalVariantDescription MetalLitGBufferForm(bool hdr);
// Its "PREPASSBASE" pass: the normal as 0.5 + n / 2, alpha 0; FGlobals "_Color".
ShaderMetalVariantDescription MetalLitPrePassBaseForm();
// Its "PREPASSFINAL" pass: "_LightBuffer" (slot 1) at the pixel's place in "_ScreenParams"
// (2^-light unless hdr) and the ambient, on the albedo; FGlobals "_Color", the harmonics, then
// "_ScreenParams".
ShaderMetalVariantDescription MetalLitPrePassFinalForm(bool hdr);
// One light of Hidden/Internal-DeferredShading (albedo: on the G-buffer's albedo, slot 4) or
// Hidden/Internal-PrePassLighting: the volume or the quad ("_LightAsQuad" at VGlobals 128) giving
// the pixel's ray; "_CameraDepthTexture" (slot 0) back to the world along it, the normal from
// slot 1, the point light's ramp "_LightTextureB0" (slot 2), the spot's cookie "_LightTexture0"
// (slot 3); FGlobals trelm_CameraToWorld, trelm_WorldToLight, then "_ZBufferParams",
// "_WorldSpaceCameraPos", "_LightPos", "_LightDir", "_LightColor". The light (hdr) or 2^-light.
ShaderMetalVariantDescription MetalDeferredLightForm(MetalLitLight light, bool hdr, bool albedo);
// Hidden/Internal-DeferredShading's final pass: the LDR light buffer (slot 0) back to the light.
ShaderMetalVariantDescription MetalDeferredFinalForm();
// Hidden/Internal-DeferredReflections' probe pass: the reflected ray from the G-buffer's normal
// (slot 2) at the point back from the depth (slot 0), box-projected, into the cube
// "trelm_SpecCube0" (slot 3), times the specular colour (slot 1); alpha the probe's weight.
// FGlobals trelm_CameraToWorld, then "_ZBufferParams", "_WorldSpaceCameraPos" and the probes'
// values. Its second pass: "_CameraReflectionsTexture" (slot 0) into the light buffer, 2^-r
// unless hdr.
ShaderMetalVariantDescription MetalDeferredProbeForm();
ShaderMetalVariantDescription MetalReflectionsToEmissionForm(bool hdr);
// Hidden/Internal-StencilWrite: the volume placed, colour 0.
ShaderMetalVariantDescription MetalStencilWriteForm();
