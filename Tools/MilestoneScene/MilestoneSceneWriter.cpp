/*
 * Builds the milestone scene in memory from the MilestoneScene constants and hands it to a
 * DataFolderWriter. AddTo makes the shaders first, then what refers to them: materials, the
 * variant collection, the texture with its sprites, and the renderers. With or without that
 * content it ends in AddCamerasAndWrite, which makes the cameras and render settings and passes
 * the gathered objects on. Assets and game objects go into two lists as they are made, and the
 * same lists drive both the writing and the destructor's clean-up, so an early return on failure
 * leaves nothing extra to release.
 */
#include "Tools/MilestoneScene/MilestoneSceneWriter.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Rendering/Quality/ShaderVariantCollection.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/RenderSettingsWriter.h"
#include "Tools/DataBuilder/ShaderVariantCollectionWriter.h"
#include "Tools/DataBuilder/SpriteWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"
#include "Tools/MilestoneScene/MilestoneMeshRewriter.h"
#include "Tools/MilestoneScene/MilestoneScene.h"

using namespace MilestoneScene;

namespace
{
    // Maps a byte channel to the range 0 to 1: 255 gives 1 and 51 gives 0.2. The divisor has to be
    // a float, since an integer division would turn each value below 255 into 0.
    ColorRGBAf ToFloat(const ColorRGBA32& c)
    {
        return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    }

    // The result of the lookup is dereferenced unchecked, so the object must already hold a
    // component of exactly type T.
    template<class T>
    T& ComponentOf(GameObject& object)
    {
        return *static_cast<T*>(object.FindComponentByExactType(T::GetTypeStatic()));
    }

    // Holds what the two cameras share, the orthographic projection and its size, so that a world
    // position means the same scale to both. The mask has one bit per layer.
    void SetUpCamera(Camera& camera, float depth, uint32_t clearFlags, uint32_t cullingMask)
    {
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(kCameraSize);
        camera.SetDepth(depth);
        camera.SetClearFlags(clearFlags);
        camera.SetCullingMask(cullingMask);
    }
}

// The corners are expected with x0 below x1 and y0 below y1; swapping one pair reverses the
// winding. The caller owns the mesh, and AddTo puts it into m_Assets through addMeshObject.
Mesh* MakeQuadMesh(const char* name, float x0, float y0, float x1, float y1, const ColorRGBA32& color)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetName(name);
    const Vector3f positions[4] = { Vector3f(x0, y0, 0), Vector3f(x1, y0, 0), Vector3f(x1, y1, 0), Vector3f(x0, y1, 0) };
    const ColorRGBA32 colors[4] = { color, color, color, color };
    // Corners run from (x0, y0) by way of (x1, y0) and (x1, y1) to (x0, y1). The two triangles
    // share the diagonal 0-2, and both wind clockwise when x points right and y up; a change to
    // one must keep the other's direction or half the quad faces away.
    const uint16_t indices[6] = { 0, 2, 1, 0, 3, 2 };
    mesh->SetVertices(positions, 4);
    mesh->SetColors32(colors, 4);
    mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit, 0);
    return mesh;
}

// Game objects go first, so that no renderer or mesh filter outlives the materials, sprites and
// meshes it refers to. Components are in neither list and are left to their game object. The
// render settings are in neither list as well, hence their own step.
MilestoneSceneWriter::~MilestoneSceneWriter()
{
    for (GameObject* root : m_Roots)
        GameObjectUtility::DestroyObjectFully(root);
    for (Object* asset : m_Assets)
        Object::DestroyObject(asset);
    if (m_Settings != nullptr)
        Object::DestroyObject(m_Settings);
}

// The null ends the variable list of component names and must stay last. Entering the object in
// m_Roots is what gets it written and later destroyed. The returned reference is to the object,
// not to the list's element, so it stays valid while m_Roots grows.
GameObject& MilestoneSceneWriter::MakeObject(const char* name, const char* component, float x, float y, float z, uint32_t layer)
{
    GameObject& object = GameObjectUtility::CreateGameObject(name, true, "Transform", component, nullptr);
    object.GetTransformPtr()->SetPosition(Vector3f(x, y, z));
    object.SetLayer(layer);
    m_Roots.push_back(&object);
    return object;
}

// Meant for one call per MilestoneSceneWriter: the lists are not emptied, so a second call would
// hand over the first call's objects again. A false return comes before any game object reaches
// the writer, though shader records may already be there.
bool MilestoneSceneWriter::AddTo(DataFolderWriter& writer, const char* sceneFile, std::string& error, const Options& options)
{
    const char* assetFile = options.assetFile != nullptr ? options.assetFile : sceneFile;
    if (options.camerasOnly)
        return AddCamerasAndWrite(writer, sceneFile, assetFile, error, options);
    // The order is relied on below: index 0 is the opaque shader, 1 the transparent, 2 the
    // sprites' and 3 the grab's, for the materials as well as the variants. Fog exchanges entry 0
    // alone, so the other indices hold in both cases.
    const ShaderDescription descriptions[4] = { options.fog ? DescribeFogVertexColorShader() : DescribeVertexColorShader(),
                                                DescribeTransparentVertexColorShader(), DescribeSpriteShader(), DescribeGrabInvertShader() };
    Shader* shaders[4];
    for (int i = 0; i < 4; ++i)
    {
        // The records are members, so they outlive this call and are still there when the caller
        // writes the folder.
        if (!BuildShaderAsset(descriptions[i], m_ShaderRecords[i]))
        {
            error = "the shader " + std::string(descriptions[i].name.c_str()) + " cannot be built";
            return false;
        }
        // The materials refer to the stand-in; the file holds the record in its place.
        shaders[i] = CreateObjectFromCode<Shader>();
        // Listed for destruction; the writing loop in AddCamerasAndWrite passes over shaders,
        // because AddShaderRecord has already given the file their content.
        m_Assets.push_back(shaders[i]);
        writer.AddShaderRecord(*shaders[i], m_ShaderRecords[i], assetFile);
    }
    Material* opaque = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
    Material* transparent = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
    Material* sprites = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
    Material* grab = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
    // Entered before the next step that can fail, so that a false return still gets the materials
    // destroyed.
    m_Assets.insert(m_Assets.end(), { opaque, transparent, sprites, grab });
    opaque->SetShader(shaders[0]);
    transparent->SetShader(shaders[1]);
    sprites->SetShader(shaders[2]);
    grab->SetShader(shaders[3]);
    // Light mode 0 is "ALWAYS", the passes' mode; the grab pass itself is never warmed. The fog
    // variant's opaque quads draw with linear fog.
    std::vector<ShaderVariantDef> variants = { { shaders[1], "", 0 }, { shaders[2], "", 0 }, { shaders[3], "", 0 } };
    // Either branch puts shader 0's variants ahead of the three common ones: four entries with
    // fog, five without.
    if (options.fog)
        variants.insert(variants.begin(), { shaders[0], "FOG_LINEAR", 0 });
    else
        variants.insert(variants.begin(), { { shaders[0], "", 0 }, { shaders[0], "INSTANCING_ON", 0 } });
    // The helper receives the error string, as AddTexture and AddSprite do below, so these
    // failures return without setting a message here.
    m_Variants = WriteShaderVariantCollection(kVariantCollectionName, variants, &error);
    if (m_Variants == nullptr)
        return false;
    m_Assets.push_back(m_Variants);
    // The stand-in shader has no properties to take defaults from: the tint is written.
    FastPropertyName color;
    color.Init("_Color");
    sprites->SetColor(color.index, ColorRGBAf(1, 1, 1, 1));

    Texture2DWriter textures("");
    Texture2DDef textureDef;
    textureDef.name = "atlas";
    textureDef.width = kAtlasWidth;
    textureDef.height = kAtlasHeight;
    textureDef.filterMode = 0; // point: the probes expect texels, not their blends
    textureDef.wrapMode = 1;
    // The colour depends on x alone, so the rows are identical and a sprite's look follows from
    // its columns: 0 to 7 for "cells", 8 to 15 for "frame".
    const std::vector<uint8_t> texels = RGBA32Pixels(kAtlasWidth, kAtlasHeight, [](int x, int) { return AtlasTexel(x); });
    Texture2D* texture = textures.AddTexture(textureDef, texels, &error);
    if (texture == nullptr)
        return false;
    m_Assets.push_back(texture);
    FastPropertyName mainTexture;
    mainTexture.Init("_MainTex");
    sprites->SetTexture(mainTexture.index, texture);
    SpriteDef cellsDef;
    cellsDef.name = "cells";
    cellsDef.rect = Rectf(0, 0, 8, 8);
    // 8 texels at 2 per unit make this sprite 4 units wide and high.
    cellsDef.pixelsPerUnit = 2.0f;
    Sprite* cells = AddSprite(cellsDef, texture, &error);
    if (cells == nullptr)
        return false;
    m_Assets.push_back(cells);
    SpriteDef frameDef;
    frameDef.name = "frame";
    frameDef.rect = Rectf(8, 0, 8, 8);
    frameDef.pixelsPerUnit = 8.0f;
    // Two texels on each side leave a 4 x 4 middle. At 8 texels per unit the sprite is 1 unit wide
    // and its borders 0.25.
    frameDef.border = Vector4f(2, 2, 2, 2);
    Sprite* frame = AddSprite(frameDef, texture, &error);
    if (frame == nullptr)
        return false;
    m_Assets.push_back(frame);

    // The objects stand at x and y 0 because the mesh vertices already hold scene coordinates; z
    // alone comes from the transform. The filter stores the mesh's instance ID, so the mesh must
    // stay alive until the folder is written.
    auto addMeshObject = [&](const char* name, Mesh* mesh, Material* material, float z, int16_t order, uint32_t layer) -> GameObject& {
        m_Assets.push_back(mesh);
        GameObject& object = MakeObject(name, "MeshFilter", 0, 0, z, layer);
        GameObjectUtility::AddComponent(object, MeshRenderer::GetTypeStatic());
        ComponentOf<MeshFilter>(object).SetSharedMesh(mesh->GetInstanceID());
        MeshRenderer& renderer = ComponentOf<MeshRenderer>(object);
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(material), 0);
        renderer.SetSortingOrder(order);
        return object;
    };
    for (const QuadSpec& quad : kQuads)
    {
        // Finds the quad to move by its address, so the loop variable must remain a reference: a
        // copy would never match.
        const float z = options.fog && &quad == &kQuads[kFogMovedQuad] ? kFogCyanZ : quad.z;
        addMeshObject(quad.name, MakeQuadMesh(quad.name, quad.x0, quad.y0, quad.x1, quad.y1, quad.color), quad.transparent ? transparent : opaque, z,
                      quad.sortingOrder, quad.layer);
    }
    GameObject& dynamic = addMeshObject(kDynamicName, MakeQuadMesh(kDynamicName, kDynamicX[0][0], kDynamicY0, kDynamicX[0][1], kDynamicY1, kDynamicColor),
                                        opaque, 0, 0, 0);
    addMeshObject(kGrabName, MakeQuadMesh(kGrabName, kGrabX0, kGrabY0, kGrabX1, kGrabY1, kBackground), grab, kGrabZ, 0, 0);
    // Added before AddCamerasAndWrite, whose component loop then writes it with the rest of the
    // object.
    if (options.nativeRewriter)
        GameObjectUtility::AddComponent(dynamic, MilestoneMeshRewriter::GetTypeStatic());
    m_Rewritten = &dynamic;

    SpriteRenderer& cellsRenderer = ComponentOf<SpriteRenderer>(MakeObject("sprite", "SpriteRenderer", kCellsX, kCellsY, kCellsZ, 0));
    cellsRenderer.SetSprite(PPtr<Sprite>(cells));
    cellsRenderer.SetMaterialCount(1);
    cellsRenderer.SetMaterial(PPtr<Material>(sprites), 0);
    cellsRenderer.SetSortingLayer(1);
    SpriteRenderer& frameRenderer = ComponentOf<SpriteRenderer>(MakeObject("sliced sprite", "SpriteRenderer", kFrameX, kFrameY, 0, 0));
    frameRenderer.SetSprite(PPtr<Sprite>(frame));
    frameRenderer.SetMaterialCount(1);
    frameRenderer.SetMaterial(PPtr<Material>(sprites), 0);
    frameRenderer.SetDrawMode(SpriteRenderer::kDrawSliced);
    // Twice the sprite's own width of 1 unit: slicing keeps the 0.25 borders and stretches the
    // middle from 0.5 to 1.5 units.
    frameRenderer.SetSize(Vector2f(2, 1));
    frameRenderer.SetFlipX(true);
    frameRenderer.SetColor(ToFloat(kTint));
    frameRenderer.SetSortingLayer(1);
    frameRenderer.SetSortingOrder(1);
    return AddCamerasAndWrite(writer, sceneFile, assetFile, error, options);
}

// Makes its own failure check before the loops below, so on false no asset or game object has been
// added by them.
bool MilestoneSceneWriter::AddCamerasAndWrite(DataFolderWriter& writer, const char* sceneFile, const char* assetFile, std::string& error, const Options& options)
{
    Camera& cameraA = ComponentOf<Camera>(MakeObject(kCameraAName, "Camera", 0, 0, kCameraZ, 0));
    // The two masks are complements, so an object is seen by exactly one camera, chosen by its
    // layer. If kLayerB were 3, they would be 0xFFFFFFF7 and 0x00000008.
    SetUpCamera(cameraA, 0.0f, 2, ~(1u << kLayerB));
    cameraA.SetBackgroundColor(ToFloat(kBackground));
    Camera& cameraB = ComponentOf<Camera>(MakeObject(kCameraBName, "Camera", 0, 0, kCameraZ, 0));
    SetUpCamera(cameraB, 1.0f, 3, 1u << kLayerB);
    // Starts at the middle and spans half of each axis, so this camera covers a quarter of the
    // screen.
    cameraB.SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 0.5f, 0.5f));

    RenderSettingsDef settings;
    if (options.fog)
    {
        settings.fog = true;
        settings.fogMode = 1;
        settings.fogColor = ToFloat(kFogColor);
        settings.linearFogStart = kFogStart;
        settings.linearFogEnd = kFogEnd;
    }
    // Takes the writer itself, so the settings stay out of m_Assets; the pointer is kept for the
    // destructor.
    m_Settings = AddRenderSettings(writer, sceneFile, settings);
    if (m_Settings == nullptr)
    {
        error = "the render settings cannot be written";
        return false;
    }

    // The assets, then each game object and its components (a caller's own rewriter joins its
    // object, and the writer, after this).
    for (Object* asset : m_Assets)
        if (dynamic_cast<Shader*>(asset) == nullptr)
            writer.Add(*asset, assetFile);
    // Components are read from the object at this point, which brings in the Transform and those
    // attached by AddComponent after MakeObject.
    for (GameObject* object : m_Roots)
    {
        writer.Add(*object, sceneFile);
        for (int i = 0; i < object->GetComponentCount(); ++i)
            writer.Add(*object->GetComponentPtrAtIndex(i), sceneFile);
    }
    return true;
}
