#pragma once
// The data builder's shader variant collections: the variants a player warms up at start-up,
// one record per shader in the order the shaders are first listed, each variant as its keyword
// names and light-mode index. A collection listed in the graphics settings' preloaded shaders
// is warmed up when the player's graphics start. Main thread.

#include <cstdint>
#include <string>
#include <vector>

class GraphicsSettings;
class Shader;
class ShaderVariantCollection;

struct ShaderVariantDef
{
    Shader* shader = nullptr;
    // Keyword names separated by single spaces; empty for none.
    std::string keywords;
    // The pass's light-mode index, 0-14.
    int32_t passType = 0;
};

// A new collection of the variants (the caller adds it to its file and destroys it). Null with
// *error naming the variant when its shader is missing, its light mode is outside 0-14 or its
// keywords are not names separated by single spaces.
ShaderVariantCollection* WriteShaderVariantCollection(const char* name, const std::vector<ShaderVariantDef>& variants, std::string* error);
// Lists collection among the settings' preloaded shaders, once.
void AddPreloadedShaders(GraphicsSettings& settings, ShaderVariantCollection& collection);
