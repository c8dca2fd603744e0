#pragma once
// The Metal forms of the reflection probes' shaders: Lit/Reflective's passes and the probes'
// cube-map filters (layouts as MetalShaderTexts.h gives them; their kernels in
// Platform/Metal/MTLProbeShaderKernels.cpp).

#include "Tools/DataBuilder/ShaderWriter.h"

// Lit/Reflective's "FORWARDBASE" pass over Lit/Diffuse's vertex: the view ray reflected about the
// normal, box-projected when "trelm_SpecCube0_ProbePosition".w is set, into the cube
// "trelm_SpecCube0" (slot 0) at level 0, times "trelm_SpecCube0_HDR".x, opaque, times "_Color".
// FGlobals "_Color", "_WorldSpaceCameraPos", "trelm_SpecCube0_HDR", its box's min and max, its
// position.
ShaderMetalVariantDescription MetalReflectiveForm();
// Its "DEFERRED" pass: no albedo, "_Color" as the specular colour, the normal as 0.5 + n / 2,
// no emission (black, or white as 2^-0 unless hdr). FGlobals "_Color".
ShaderMetalVariantDescription MetalReflectiveGBufferForm(bool hdr);
// Hidden/CubeCopy, Hidden/CubeBlend and Hidden/CubeBlur: VGlobals' trelm_MatrixVP over the face
// quad, its cube direction (TEXCOORD0) on; the cube(s) from slot 0 at the level "_Level". FGlobals
// the shader's scalars in the order the description gives them, each in its own float4.
enum class MetalCubeFilter
{
    kCopy,
    kBlend,
    kBlur
};
ShaderMetalVariantDescription MetalCubeFilterForm(MetalCubeFilter filter);
