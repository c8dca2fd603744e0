/*
 * Builds the texture scene out of live engine objects and registers them with a data folder
 * writer, which the caller then writes out. AddTo makes the shaders first, then the four textures,
 * then a material, mesh and game object for each quad, and last the camera and render settings,
 * because each stage refers to objects of the one before. What it makes is kept in m_Assets,
 * m_Roots and m_Settings; the first two drive the registration at the end of AddTo, and the
 * destructor destroys what all three hold.
 */
#include "Tools/MilestoneScene/TextureSceneWriter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/CubemapArray.h"
#include "Runtime/Graphics/Texture/Texture2DArray.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/TrelmPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/RenderSettingsWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"
#include "Tools/DataBuilder/TextureKindWriters.h"
#include "Tools/DataBuilder/TextureSamplingShaders.h"
#include "Tools/MilestoneScene/MilestoneSceneWriter.h"
#include "Tools/MilestoneScene/TextureScene.h"

using namespace TextureScene;

namespace
{
    // By TextureScene::Source.
    const SamplingShaderKind* const kKinds[] = {&SamplingShaders::kCube, &SamplingShaders::kVolume, &SamplingShaders::kArray, &SamplingShaders::kCubes,
                                                &SamplingShaders::kWhite, &SamplingShaders::kGrey, &SamplingShaders::kDither};

    // count elements of texels each, element first + i in its colour.
    std::vector<uint8_t> TextureElementPixels(int first, int count, int texels)
    {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < count; ++i)
        {
            // The channels wrap at 8 bits: element 7's red is 30 + 37 * 7 = 289, stored as 33.
            const ColorRGBA32 c = TextureElementColor(first + i);
            for (int t = 0; t < texels; ++t)
                pixels.insert(pixels.end(), {c.r, c.g, c.b, c.a});
        }
        return pixels;
    }

}

TextureSceneWriter::~TextureSceneWriter()
{
    // The roots go before the assets, since their renderers and mesh filters refer to the
    // materials and meshes.
    for (GameObject* root : m_Roots)
        GameObjectUtility::DestroyObjectFully(root);
    for (Object* asset : m_Assets)
        Object::DestroyObject(asset);
    if (m_Settings != nullptr)
        Object::DestroyObject(m_Settings);
}

// Meant for one call per instance: the lists are not emptied here, so a second call would register
// the first call's objects again.
bool TextureSceneWriter::AddTo(DataFolderWriter& writer, const char* sceneFile, const char* assetFile, std::string& error)
{
    if (assetFile == nullptr)
        assetFile = sceneFile;
    // This checks the count only. kKinds must also keep the order of Source, because a quad's
    // source picks its shader by index.
    static_assert(sizeof(kKinds) / sizeof(kKinds[0]) == kShaderCount);
    Shader* shaders[kShaderCount];
    for (int i = 0; i < kShaderCount; ++i)
    {
        const ShaderDescription description = DescribeSamplingShader(*kKinds[i]);
        if (!BuildShaderAsset(description, m_ShaderRecords[i]))
        {
            error = "the shader " + std::string(description.name.c_str()) + " cannot be built";
            return false;
        }
        // The materials refer to the stand-in; the file holds the record in its place.
        shaders[i] = CreateObjectFromCode<Shader>();
        m_Assets.push_back(shaders[i]);
        writer.AddShaderRecord(*shaders[i], m_ShaderRecords[i], assetFile);
    }

    // Edge 2, one colour per element, sampled by point.
    Texture2DWriter resources("");
    TextureKindDef def;
    // Edge 2 gives the 4 texels per face or slice passed to TextureElementPixels below; change
    // both together.
    def.width = def.height = 2;
    def.filterMode = 0;
    def.name = "cube";
    // Indexed by Source, whose values before kSourceWhite are the textures built here.
    Texture* textures[kSourceWhite] = {};
    textures[kSourceCube] = AddCubemap(resources, def, TextureElementPixels(kCubeFirst, 6, 4), &error);
    def.name = "volume";
    def.depth = kSlices;
    textures[kSourceVolume] = AddTexture3D(resources, def, TextureElementPixels(kVolumeFirst, kSlices, 4), &error);
    def.name = "array";
    textures[kSourceArray] = AddTexture2DArray(resources, def, TextureElementPixels(kArrayFirst, kSlices, 4), &error);
    def.name = "cube array";
    def.depth = kCubeCount;
    // The depth counts cubes but the pixels count faces: 2 cubes give 12 elements, 14 to 25, of 4
    // texels each.
    textures[kSourceCubes] = AddCubemapArray(resources, def, TextureElementPixels(kCubesFirst, 6 * kCubeCount, 4), &error);
    for (Texture* texture : textures)
    {
        if (texture == nullptr)
            return false;
        m_Assets.push_back(texture);
    }

    const int32_t textureID = GetPropertyId("_Tex"), coordID = GetPropertyId("_Coord");
    for (const TextureQuad& quad : kTextureQuads)
    {
        Material* material = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
        m_Assets.push_back(material);
        material->SetName(quad.name);
        material->SetShader(shaders[quad.source]);
        // The stand-in shader declares nothing: the stored record takes the values.
        TrelmPropertySheet& saved = material->GetSavedProperties();
        // The coordinate travels as a colour, unclamped floats in r, g, b, a: the cube array quad
        // stores (0, -1, 0, 1), its last value choosing cube 1.
        saved.m_Colors[coordID] = ColorRGBAf(quad.coord.x, quad.coord.y, quad.coord.z, quad.coord.w);
        // The generated sources get no saved texture, and textures has no entry for them.
        if (quad.source < kSourceWhite)
            saved.m_TexEnvs[textureID].m_Texture = PPtr<Texture>(textures[quad.source]);
        const float x = CentreX(quad), y = CentreY(quad);
        // The position is baked into the vertices and the transform is left alone: column 0, row 0
        // is centred at (-9, 4), so its mesh spans -9.75 to -8.25 across and 3.25 to 4.75 up.
        Mesh* mesh = MakeQuadMesh(quad.name, x - kQuadHalf, y - kQuadHalf, x + kQuadHalf, y + kQuadHalf, ColorRGBA32(255, 255, 255, 255));
        m_Assets.push_back(mesh);
        GameObject& object = GameObjectUtility::CreateGameObject(quad.name, true, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_Roots.push_back(&object);
        static_cast<MeshFilter*>(object.FindComponentByExactType(MeshFilter::GetTypeStatic()))->SetSharedMesh(mesh->GetInstanceID());
        MeshRenderer& renderer = *static_cast<MeshRenderer*>(object.FindComponentByExactType(MeshRenderer::GetTypeStatic()));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(material), 0);
    }

    GameObject& cameraObject = GameObjectUtility::CreateGameObject("camera", true, "Transform", "Camera", nullptr);
    m_Roots.push_back(&cameraObject);
    cameraObject.GetTransformPtr()->SetPosition(Vector3f(0, 0, kCameraZ));
    Camera& camera = *static_cast<Camera*>(cameraObject.FindComponentByExactType(Camera::GetTypeStatic()));
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(kCameraSize);
    camera.SetClearFlags(2);
    // Dividing by 255 lets an 8-bit target round back to the exact bytes that the background probe
    // compares.
    camera.SetBackgroundColor(ColorRGBAf(kTextureBackground.r / 255.0f, kTextureBackground.g / 255.0f, kTextureBackground.b / 255.0f, 1.0f));

    m_Settings = AddRenderSettings(writer, sceneFile, RenderSettingsDef());
    if (m_Settings == nullptr)
    {
        error = "the render settings cannot be written";
        return false;
    }
    // Shaders are skipped because their records were already registered in their place above.
    for (Object* asset : m_Assets)
        if (dynamic_cast<Shader*>(asset) == nullptr)
            writer.Add(*asset, assetFile);
    for (GameObject* object : m_Roots)
    {
        writer.Add(*object, sceneFile);
        for (int i = 0; i < object->GetComponentCount(); ++i)
            writer.Add(*object->GetComponentPtrAtIndex(i), sceneFile);
    }
    return true;
}
