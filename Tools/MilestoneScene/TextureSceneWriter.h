#pragma once
// TextureSceneWriter: makes the texture scene's objects (TextureScene.h) and adds them to a scene
// file of a data folder writer: the builder's sampling shaders, a material per quad holding its
// texture and coordinate, the cube map, 3-D texture, 2-D array and cube-map array (pixels
// inline), the quads' meshes with their renderers, the camera and the scene's render settings.
// The objects live until the writer object goes (after the data folder is written).

#include "Tools/DataBuilder/ShaderWriter.h"

#include <string>
#include <vector>

class DataFolderWriter;
class GameObject;
class Object;
class RenderSettings;

class TextureSceneWriter
{
public:
    TextureSceneWriter() = default;
    TextureSceneWriter(const TextureSceneWriter&) = delete;
    TextureSceneWriter& operator=(const TextureSceneWriter&) = delete;
    ~TextureSceneWriter();

    // The game objects and their components go to sceneFile, the assets to assetFile (null: the
    // scene file). False with error when an object cannot be made; what was made is still
    // destroyed.
    bool AddTo(DataFolderWriter& writer, const char* sceneFile, const char* assetFile, std::string& error);

private:
    static constexpr int kShaderCount = 7;
    ShaderAssetRecord m_ShaderRecords[kShaderCount];
    std::vector<GameObject*> m_Roots;
    std::vector<Object*> m_Assets;
    RenderSettings* m_Settings = nullptr;
};
