#pragma once
// CPU kernels for the Metal functions of the data builder's shaders (Tools/DataBuilder/
// Metal*ShaderTexts.cpp, kept apart by family: MTLDataShaderKernelParts.h), which the stand-in GPU runs in their place, by function name. Each
// mirrors its function's text: the constant buffers at the offsets its structs declare, the
// textures and samplers at its slots, the stage inputs at its attribute numbers (0 the
// position, 3 the colour, 4 the first uv). A vertex kernel writes the varyings its fragment
// partners read: with a colour and uv, the colour at 0..3, the uv at 4..5, clip coordinates
// from 6.

#include "Platform/Metal/MTLRenderKernels.h"

#include <map>
#include <string>

// Adds the kernels to the stand-in's tables (its registered kernels from the start).
void MTLAddDataShaderKernels(std::map<std::string, MTLStandInVertexKernel>& vertex, std::map<std::string, MTLStandInFragmentKernel>& fragment);
