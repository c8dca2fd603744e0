#pragma once
// The "INSTANCING_ON" variant of one of the builder's GLSL ES 3.00 variants: the object-to-world
// matrix and the named float4 material values move from loose uniforms into the instancing
// constant buffer "TrelmInstancing_PerDraw0", one array of structures indexed by the instance
// (gl_InstanceID plus "trelm_BaseInstanceID"; a flat varying carries it to the fragment stage),
// its size "TRELM_RUNTIME_INSTANCING_ARRAY_SIZE", which the device sets per draw. The rest of the
// text stays as it is, so an instance computes what the plain draw computes. Main thread.

#include "Tools/DataBuilder/ShaderWriter.h"

#include <string>
#include <vector>

// Names the block's parts in the text and in the reflection records.
constexpr const char* kInstancingBufferName = "TrelmInstancing_PerDraw0";
constexpr const char* kInstancingArrayName = "trelm_Builtins0Array";

// False with error when the plain text does not declare the object-to-world matrix in its vertex
// stage, or a named value as "uniform [precision] vec4 <name>;".
bool MakeInstancingVariant(const ShaderVariantDescription& plain, const std::vector<std::string>& instancedValues, ShaderVariantDescription& variant,
    std::string& error);
