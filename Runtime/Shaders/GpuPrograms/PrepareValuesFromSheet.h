#pragma once
// The parameter value stream of a GPU program (Runtime/GfxDevice/GpuProgramValueStream.h)
// written from property sheets: floats, vectors and matrices found by name in the sheet's
// run of their kind, textures of the parameter's dimension (any for dimension 1), buffers, and
// constant buffers bound whole by a non-null constant-buffer property.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GpuProgramParameters;
class ShaderPropertySheet;
struct GfxDisplayListPatches;

void PrepareValuesFromSheet(const GpuProgramParameters& params, const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& stream);
// The same from a material's sheet looked up before the global one: textures as the shader
// property lookup finds them (a material texture of another dimension is passed over for the
// global sheet, the declared default, then the default texture of the dimension) with the
// multisample check against the sampler, and a constant buffer is bound whole whenever one of the sheets has a constant-buffer property of
// its name. With patches, every value, texture and buffer the global sheet gave (not the local
// one, unless it is the global sheet) is noted there for a recorded display list to refresh.
void PrepareValues(const GpuProgramParameters& params, const ShaderPropertySheet& local, const ShaderPropertySheet& global, dynamic_array<uint8_t>& stream,
                   GfxDisplayListPatches* patches = nullptr);
