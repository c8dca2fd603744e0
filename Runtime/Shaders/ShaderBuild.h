#pragma once
// Builds a shader's runtime form (ShaderImpl) from its parsed form: sub-shaders, passes with
// their state, tags and stage programs (only the variants the device can run), the default
// property values, then the fallback's sub-shaders and the dependencies.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Shader;
class ShaderImpl;
struct SerializedShader;

typedef dynamic_array<PPtr<Shader>> ShaderReferenceList;

// keep: the list is reused (a baked shader) instead of emptied; then references are looked up
// in it only. Null (with the console's "not supported" text) when no sub-shader is left.
ShaderImpl* CreateShaderImpl(const SerializedShader& parsed, ShaderReferenceList& shaders, bool keep, Shader* shader);
// The shader of that name for a use pass, fallback or dependency (built when it needs it).
Shader* FindShaderForReference(const char* name, ShaderReferenceList& shaders, bool keep);
