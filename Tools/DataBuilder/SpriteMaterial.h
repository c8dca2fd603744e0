#pragma once
// The material the sprite scenes of the data builder draw with: the sprite shader, its stored
// record added to the scene's asset file, and a material over it tinted white (the stand-in
// shader has no properties to take defaults from, so the tint is written).

#include <string>
#include <vector>

class DataFolderWriter;
class Material;
class Object;
struct ShaderAssetRecord;

// The shader and the material join assets (the caller destroys them); record holds the built
// shader's stored form and must outlive the writer's output. Null, with error set, when the
// shader does not build.
Material* AddSpriteMaterial(DataFolderWriter& writer, const char* assetFile, ShaderAssetRecord& record,
    std::vector<Object*>& assets, std::string& error);
