/*
 * Makes the scene's objects in memory, then hands them to the data folder writer. Both public
 * calls run Add, which goes from render settings and material to the page, its sprites, the clip
 * if animated, the game objects and last the camera; each step needs the pointers made before it.
 * Assets and root objects are noted in member lists as they are made, so the destructor can clear
 * them after a failed run as well as a full one. Assets and game objects are written only once
 * everything has been made.
 */
#include "Tools/SpriteField/SpriteFieldWriter.h"

#include "Modules/Animation/AnimationClip.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/AnimationClipWriter.h"
#include "Tools/DataBuilder/AnimationWriter.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/RenderSettingsWriter.h"
#include "Tools/DataBuilder/SpriteMaterial.h"
#include "Tools/DataBuilder/SpriteWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"
#include "Tools/SpriteField/AnimationFieldClip.h"

#include <cstdint>

using namespace SpriteField;

namespace
{
    // White comes first; the other three keep one channel full and halve the two others.
    const ColorRGBAf kTints[4] = { ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 0.5f, 0.5f, 1), ColorRGBAf(0.5f, 1, 0.5f, 1), ColorRGBAf(0.5f, 0.5f, 1, 1) };

    struct Texel
    {
        uint8_t r, g, b, a;
    };

    // Each cell of the page a colour of its own with a darker edge.
    Texel PageTexel(int x, int y)
    {
        // Cells are numbered along the rows, eight to a row. Texel (10, 9) is in cell 8 + 1 = 9,
        // inside the edge, so it is (205, 115, 157); the cell's edge texels are half that, (102,
        // 57, 78). The remainder by 192 plus 64 keeps each channel within 64 to 255, so the byte
        // casts lose nothing.
        const int cell = (y / kCell) * (kPageWidth / kCell) + x / kCell;
        const bool edge = x % kCell == 0 || y % kCell == 0 || x % kCell == kCell - 1 || y % kCell == kCell - 1;
        const uint8_t r = uint8_t(64 + (cell * 37) % 192), g = uint8_t(64 + (cell * 91) % 192), b = uint8_t(64 + (cell * 53) % 192);
        return edge ? Texel{ uint8_t(r / 2), uint8_t(g / 2), uint8_t(b / 2), 255 } : Texel{ r, g, b, 255 };
    }
}

SpriteFieldWriter::~SpriteFieldWriter()
{
    // Game objects go before the assets their renderers refer to. In the animated field only the
    // holders are listed here, as the sprites are their children.
    for (GameObject* root : m_Roots)
        GameObjectUtility::DestroyObjectFully(root);
    for (Object* asset : m_Assets)
        Object::DestroyObject(asset);
    if (m_Settings != nullptr)
        Object::DestroyObject(m_Settings);
}

bool SpriteFieldWriter::AddTo(DataFolderWriter& writer, int sprites, const char* sceneFile, const char* assetFile, std::string& error)
{
    return Add(writer, sprites, false, sceneFile, assetFile, error);
}

bool SpriteFieldWriter::AddAnimatedTo(DataFolderWriter& writer, int sprites, const char* sceneFile, const char* assetFile, std::string& error)
{
    return Add(writer, sprites, true, sceneFile, assetFile, error);
}

bool SpriteFieldWriter::Add(DataFolderWriter& writer, int sprites, bool animated, const char* sceneFile, const char* assetFile, std::string& error)
{
    // Checked before anything is made, so a bad count leaves the writer and the member lists
    // untouched.
    if (sprites < 1 || sprites > kMaximumSprites)
    {
        error = "the sprite count must be 1 to " + std::to_string(kMaximumSprites);
        return false;
    }
    // Kept out of m_Assets, because the loop at the end writes that list to assetFile and the
    // settings belong to sceneFile.
    m_Settings = AddRenderSettings(writer, sceneFile);
    if (m_Settings == nullptr)
    {
        error = "the scene's render settings cannot be written";
        return false;
    }
    // The helper is given m_Assets so that what it makes is owned here, even if a later step
    // fails.
    Material* material = AddSpriteMaterial(writer, assetFile, m_ShaderRecord, m_Assets, error);
    if (material == nullptr)
        return false;

    Texture2DWriter textures("");
    Texture2DDef pageDef;
    pageDef.name = "page";
    pageDef.width = kPageWidth;
    pageDef.height = kPageHeight;
    pageDef.filterMode = 0;
    pageDef.wrapMode = 1;
    Texture2D* page = textures.AddTexture(pageDef, RGBA32Pixels(kPageWidth, kPageHeight, PageTexel), &error);
    if (page == nullptr)
        return false;
    m_Assets.push_back(page);
    FastPropertyName mainTexture;
    mainTexture.Init("_MainTex");
    material->SetTexture(mainTexture.index, page);
    std::vector<Sprite*> cells;
    const int pageColumns = kPageWidth / kCell;
    for (int cell = 0; cell < pageColumns * (kPageHeight / kCell); ++cell)
    {
        SpriteDef def;
        // A named local, so the pointer taken from it holds until AddSprite has returned.
        const std::string name = "cell" + std::to_string(cell);
        def.name = name.c_str();
        // The same numbering as PageTexel: cell 9 gives column 1 and row 1, so the rectangle
        // starts at (8, 8).
        def.rect = Rectf(float((cell % pageColumns) * kCell), float((cell / pageColumns) * kCell), kCell, kCell);
        def.pixelsPerUnit = 1.0f;
        Sprite* sprite = AddSprite(def, page, &error);
        if (sprite == nullptr)
            return false;
        m_Assets.push_back(sprite);
        cells.push_back(sprite);
    }

    AnimationClip* clip = nullptr;
    if (animated)
    {
        clip = AddAnimationClip(AnimationFieldClipDef(), &error);
        if (clip == nullptr)
            return false;
        m_Assets.push_back(clip);
    }

    // Every game object to be written, children included, whereas m_Roots has just the top of each
    // hierarchy.
    std::vector<GameObject*> objects;
    // 512 / 4 = 128 rows of 64, so sprite 8192 is the first to land on a place already taken.
    const int rows = kScreen / (kCell / 2);
    for (int i = 0; i < sprites; ++i)
    {
        GameObject& object = GameObjectUtility::CreateGameObject("Sprite", true, "Transform", "SpriteRenderer", nullptr);
        objects.push_back(&object);
        const int row = (i / kColumns) % rows;
        // Columns are a whole cell apart and rows half a cell, so neighbouring rows overlap.
        // Sprite 65, at column 1 and row 1, is placed at (12, 8).
        const Vector3f place(float((i % kColumns) * kCell + kCell / 2), float(row * (kCell / 2) + kCell / 2), 0);
        SpriteRenderer& renderer = *static_cast<SpriteRenderer*>(object.FindComponentByExactType(SpriteRenderer::GetTypeStatic()));
        renderer.SetSprite(PPtr<Sprite>(cells[size_t(i) % cells.size()]));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(material), 0);
        // The two low bits of the index give the four flips and the next two the tint, so 16
        // sprites in a row show every pairing. Sprite 6 is flipped in y only and has the second
        // tint.
        renderer.SetFlipX((i & 1) != 0);
        renderer.SetFlipY((i & 2) != 0);
        if (!animated)
        {
            m_Roots.push_back(&object);
            object.GetTransformPtr()->SetPosition(place);
            renderer.SetColor(kTints[(i / 4) % 4]);
            continue;
        }
        // No tint is set on this path, since the clip's colour curves drive the colour.
        GameObject& holder = GameObjectUtility::CreateGameObject("Place", true, "Transform", nullptr);
        m_Roots.push_back(&holder);
        objects.push_back(&holder);
        holder.GetTransformPtr()->SetPosition(place);
        // The sprite was given no position of its own, so keeping its local one puts it at the
        // holder's place.
        object.GetTransformPtr()->SetParent(holder.GetTransformPtr(), Transform::kLocalPositionStays);
        AnimationSettings settings;
        settings.clips = {clip};
        settings.defaultClip = clip;
        if (AddAnimation(object, settings) == nullptr)
        {
            error = "the animation of sprite " + std::to_string(i) + " could not be added";
            return false;
        }
    }
    GameObject& cameraObject = GameObjectUtility::CreateGameObject("Camera", true, "Transform", "Camera", nullptr);
    m_Roots.push_back(&cameraObject);
    objects.push_back(&cameraObject);
    // The camera looks at the middle of the field from 10 units in front of the sprites' plane.
    // The orthographic size is half the view's height, so 256 shows y from 0 to 512.
    cameraObject.GetTransformPtr()->SetPosition(Vector3f(kScreen / 2.0f, kScreen / 2.0f, -10.0f));
    Camera& camera = *static_cast<Camera*>(cameraObject.FindComponentByExactType(Camera::GetTypeStatic()));
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(kScreen / 2.0f);
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));

    // The shader's stored record stands in its place.
    for (Object* asset : m_Assets)
        if (asset != material->GetShader())
            writer.Add(*asset, assetFile);
    // Components are added one by one after their object; a holder has its transform written in
    // the same way.
    for (GameObject* object : objects)
    {
        writer.Add(*object, sceneFile);
        for (int i = 0; i < object->GetComponentCount(); ++i)
            writer.Add(*object->GetComponentPtrAtIndex(i), sceneFile);
    }
    return true;
}
