#pragma once
// Turns one stored variant into a ShaderSubProgram for the current device: whether it applies
// (tier, requirements, program type), its code and reflection from the shader's program data
// when the record names an entry, its vertex inputs and its parameter list.

#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <cstdint>

class Shader;
class ShaderSubProgram;
struct SerializedSubProgram;

// Type 0 counts as supported.
bool CheckGpuProgramTypeSupported(int32_t programType, const Shader* shader);
// A new sub-program, or null when the variant does not apply or cannot be built. shader may be
// null ("<unknown shader>" in messages); its program data serves records with a blob index.
ShaderSubProgram* CreateShaderSubProgram(const SerializedSubProgram& record, GpuProgramParameters::NameList* passNames, Shader* shader);
