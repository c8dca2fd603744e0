#pragma once
// The Metal forms of Lit/Diffuse's lightmapped base passes (layouts as MetalShaderTexts.h gives
// them; their kernels in Platform/Metal/MTLLightmapShaderKernels.cpp).

#include "Tools/DataBuilder/ShaderWriter.h"

// Under "LIGHTMAP_ON": "trelm_Lightmap" (slot 1) at the second uv set through VGlobals'
// "trelm_LightmapST" (after "_MainTex_ST"), RGBM-decoded by FGlobals' "trelm_Lightmap_HDR", plus
// the main light; with "SHADOWS_SHADOWMASK" (shadowMask) the main light through
// "trelm_ShadowMask" (slot 2) dotted with "trelm_OcclusionMaskSelector". FGlobals: "_Color",
// "_WorldSpaceLightPos0", "_LightColor0", the decode values, the selector.
ShaderMetalVariantDescription MetalLightmappedBaseForm(bool shadowMask);
