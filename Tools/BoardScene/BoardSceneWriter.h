#pragma once
// BoardSceneWriter: makes the board scene's objects (BoardScene.h) and adds them to a scene file
// of a data folder writer: the sprite shader (as its record), its material, the cell texture
// (its pixels inline) and sprite, "Board" with its grid, its tile map child "Tiles" of a tile
// per cell (white, the cell sprite as their asset) and 200 sprite-cell children "Cell" at the
// board's origin, and the camera. The board's behaviour is the caller's (GetBoard): it lays the
// cells out. The objects live until the writer object goes (after the data folder is written).

#include "Tools/DataBuilder/ShaderWriter.h"

#include <string>
#include <vector>

class DataFolderWriter;
class GameObject;
class Object;

class RenderSettings;
class BoardSceneWriter
{
public:
    BoardSceneWriter() = default;
    BoardSceneWriter(const BoardSceneWriter&) = delete;
    BoardSceneWriter& operator=(const BoardSceneWriter&) = delete;
    ~BoardSceneWriter();

    // The game objects and their components go to sceneFile, the shader, material, texture and
    // sprite to assetFile (null: the scene file). False with error when an object cannot be
    // made; what was made is still destroyed.
    bool AddTo(DataFolderWriter& writer, const char* sceneFile, const char* assetFile, std::string& error);
    // "Board" (null before AddTo).
    GameObject* GetBoard() const { return m_Board; }

private:
    ShaderAssetRecord m_ShaderRecord;
    std::vector<GameObject*> m_Roots;
    std::vector<Object*> m_Assets;
    RenderSettings* m_Settings = nullptr;
    GameObject* m_Board = nullptr;
};
