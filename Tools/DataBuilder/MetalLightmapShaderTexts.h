#pragma once
// The Metal forms of the lit shaders' lightmapped base passes and Standard's meta pass (layouts
// as MetalShaderTexts.h gives them; their kernels in Platform/Metal/MTLLightmapShaderKernels.cpp).

#include "Tools/DataBuilder/ShaderWriter.h"

// Under "LIGHTMAP_ON": "trelm_Lightmap" (slot 1) at the second uv set through VGlobals'
// "trelm_LightmapST" (after "_MainTex_ST"), RGBM-decoded by FGlobals' "trelm_Lightmap_HDR", plus
// the main light; with "SHADOWS_SHADOWMASK" (shadowMask) the main light through
// "trelm_ShadowMask" (slot 2) dotted with "trelm_OcclusionMaskSelector". FGlobals: "_Color",
// "_WorldSpaceLightPos0", "_LightColor0", the decode values, the selector.
ShaderMetalVariantDescription MetalLightmappedBaseForm(bool shadowMask);
// Under "DYNAMICLIGHTMAP_ON": "trelm_DynamicLightmap" (slot 1) at the third uv set through
// "trelm_DynamicLightmapST", its irradiance times alpha times "trelm_DynamicLightmap_HDR".x
// raised to its y, plus the main light. FGlobals: "_Color", the main light, the decode values.
ShaderMetalVariantDescription MetalRealtimeLightmappedBaseForm();
// Standard's meta pass, which the albedo renderer draws: VGlobals'
// trelm_MatrixVP at 0 (no object matrix) over the lightmap uv, the static set through
// "trelm_LightmapST" when "trelm_MetaVertexControl".x is set, else the realtime set through
// "trelm_DynamicLightmapST" ("_MainTex_ST" first); FGlobals "_Color", "_EmissionColor",
// "trelm_MetaFragmentControl", then the scalars "trelm_OneOverOutputBoost",
// "trelm_MaxOutputValue" and "trelm_UseLinearSpace", each in its own float4.
ShaderMetalVariantDescription MetalMetaForm();
