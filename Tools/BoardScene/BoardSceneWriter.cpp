/*
 * Builds a small scene in memory with the engine's own objects, then hands each one to a data
 * folder writer. AddTo works in dependency order: render settings, material, texture, sprite,
 * board, cells, camera, and the hand-over last, so a failure on the way adds none of the objects
 * that the last loops would add. The new assets and root objects are recorded in the members as
 * they appear, which lets the destructor clean up after a partial run too. The numbers from
 * BoardScene.h are chosen so that the board lands on whole screen pixels.
 */
#include "Tools/BoardScene/BoardSceneWriter.h"

#include "Modules/Grid/Public/Grid.h"
#include "Modules/Tilemap/Public/Tilemap.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/BoardScene/BoardScene.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/RenderSettingsWriter.h"
#include "Tools/DataBuilder/SpriteMaterial.h"
#include "Tools/DataBuilder/GridWriter.h"
#include "Tools/DataBuilder/SpriteWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"
#include "Tools/DataBuilder/TilemapWriter.h"

using namespace BoardScene;

BoardSceneWriter::~BoardSceneWriter()
{
    // Game objects go before the assets, so no renderer is left holding a destroyed sprite or
    // material. The cells are not in m_Roots: they are children of the board and go with it.
    for (GameObject* root : m_Roots)
        GameObjectUtility::DestroyObjectFully(root);
    for (Object* asset : m_Assets)
        Object::DestroyObject(asset);
    if (m_Settings != nullptr)
        Object::DestroyObject(m_Settings);
}

bool BoardSceneWriter::AddTo(DataFolderWriter& writer, const char* sceneFile, const char* assetFile, std::string& error)
{
    if (assetFile == nullptr)
        assetFile = sceneFile;
    // This call reports failure only by null, so the message is set here; the material, texture
    // and sprite helpers fill in error themselves.
    m_Settings = AddRenderSettings(writer, sceneFile);
    if (m_Settings == nullptr)
    {
        error = "the scene's render settings cannot be written";
        return false;
    }
    Material* material = AddSpriteMaterial(writer, assetFile, m_ShaderRecord, m_Assets, error);
    if (material == nullptr)
        return false;

    Texture2DWriter textures("");
    Texture2DDef textureDef;
    textureDef.name = "cell";
    textureDef.width = textureDef.height = kTextureSize;
    textureDef.filterMode = 0; // point: each texel covers whole pixels
    textureDef.wrapMode = 1;
    const std::vector<uint8_t> texels = RGBA32Pixels(kTextureSize, kTextureSize, CellTexel);
    Texture2D* texture = textures.AddTexture(textureDef, texels, &error);
    if (texture == nullptr)
        return false;
    // Recorded only after the null check, so the destructor meets no null entry, and at once, so a
    // later failure still frees it.
    m_Assets.push_back(texture);
    FastPropertyName mainTexture;
    mainTexture.Init("_MainTex");
    material->SetTexture(mainTexture.index, texture);
    SpriteDef spriteDef;
    spriteDef.name = kCellName;
    spriteDef.rect = Rectf(0, 0, kTextureSize, kTextureSize);
    spriteDef.pivot = Vector2f(0, 0);
    // 4 texels at 5 a unit make the sprite 0.8 units wide, one grid cell, which the camera shows
    // as 20 pixels.
    spriteDef.pixelsPerUnit = kSpritePixelsPerUnit;
    Sprite* sprite = AddSprite(spriteDef, texture, &error);
    if (sprite == nullptr)
        return false;
    m_Assets.push_back(sprite);

    GameObject& board = GameObjectUtility::CreateGameObject(kBoardName, true, "Transform", nullptr);
    m_Roots.push_back(&board);
    // At 25 pixels a unit, with the camera at the centre of the 220 x 440 screen, the origin falls
    // on pixel (110 - 4.2 * 25, 220 - 8.4 * 25) = (5, 10).
    board.GetTransformPtr()->SetPosition(Vector3f(kBoardX, kBoardY, 0));
    GridSettings grid;
    grid.cellSize = Vector3f(kCellSize, kCellSize, 1);
    grid.cellGap = Vector3f(kCellGap, kCellGap, 0);
    if (AddGrid(board, grid) == nullptr)
    {
        error = "the board's grid cannot be made";
        return false;
    }
    TilemapSettings tiles;
    tiles.name = kTilemapName;
    // Tiles refer to the sprite by instance ID, so the sprite must exist before this loop.
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x)
            tiles.tiles.push_back(TileSettings{ Vector3Int(x, y, 0), sprite->GetInstanceID(), ColorRGBAf(1, 1, 1, 1) });
    if (AddTilemap(board, tiles) == nullptr)
    {
        error = "the board's tile map cannot be made";
        return false;
    }
    // The cells wait at the board's origin: only the board's behaviour lays them out.
    for (int i = 0; i < kColumns * kRows; ++i)
    {
        GameObject& cell = GameObjectUtility::CreateGameObject(kCellName, true, "Transform", "SpriteRenderer", nullptr);
        // False keeps the local position, so the cell moves to the board's origin instead of
        // staying at the world's.
        cell.GetTransformPtr()->SetParent(board.GetTransformPtr(), false);
        SpriteRenderer& renderer = *static_cast<SpriteRenderer*>(cell.FindComponentByExactType(SpriteRenderer::GetTypeStatic()));
        renderer.SetSprite(PPtr<Sprite>(sprite));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(material), 0);
    }
    // Set only once the board is complete: after an earlier failure GetBoard still returns null,
    // even if the board object exists in m_Roots.
    m_Board = &board;

    GameObject& cameraObject = GameObjectUtility::CreateGameObject(kCameraName, true, "Transform", "Camera", nullptr);
    m_Roots.push_back(&cameraObject);
    cameraObject.GetTransformPtr()->SetPosition(Vector3f(0, 0, kCameraZ));
    Camera& camera = *static_cast<Camera*>(cameraObject.FindComponentByExactType(Camera::GetTypeStatic()));
    camera.SetOrthographic(true);
    // The orthographic size is half the view's height: 440 / 2 / 25 = 8.8 units.
    camera.SetOrthographicSize(kCameraSize);
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f));

    // The shader's stored record stands in its place.
    for (Object* asset : m_Assets)
        if (asset != material->GetShader())
            writer.Add(*asset, assetFile);
    // The children are read back from the transform, so the tile map's object is included along
    // with the 200 cells. Only direct children are collected.
    std::vector<GameObject*> objects = { &cameraObject, &board };
    Transform& boardTransform = *board.GetTransformPtr();
    for (size_t i = 0; i < boardTransform.GetChildrenCount(); ++i)
        objects.push_back(&boardTransform.GetChild(i).GetGameObject());
    for (GameObject* object : objects)
    {
        // An object and its components are separate entries in the file. A component that the
        // caller puts on the board after AddTo is not covered by this loop, so the caller has to
        // add it.
        writer.Add(*object, sceneFile);
        for (int i = 0; i < object->GetComponentCount(); ++i)
            writer.Add(*object->GetComponentPtrAtIndex(i), sceneFile);
    }
    return true;
}
