#pragma once
// The reflection of a linked GLSL program into its GpuProgramParameters: uniform blocks become
// constant buffers (their GL bindings fixed so that draws only bind buffers), uniforms vector
// and matrix values (loose or in their block), samplers texture parameters with their units
// set, images random-write parameters. Problems are logged ("GpuProgramParamsGLES") and the
// uniform skipped; reflection always completes. The program must be current.
// On compute-capable devices storage blocks become buffer parameters, merged with the atomic
// counter of their name ("<name>_counter"); counters without a block become buffer parameters
// without a binding. Where the device supports instancing, members of structures (and arrays of
// structures) in uniform blocks become the block's structures with their members' offsets from
// the structure's first member, the array stride and size; elsewhere they are skipped, logged.

#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The GL names behind the reflected parameters, which later variants of the program look up.
struct ReflectedNamesGLES
{
    std::map<int32_t, std::string> looseByNameID;
    std::string builtins[kGpuBuiltinMatrixCount];
    std::vector<std::string> samplers; // in unit order
};

void ReflectProgramParametersGLES(uint32_t program, GpuProgramParameters& params, GpuProgramParameters::NameList* names, ReflectedNamesGLES& glNames);
