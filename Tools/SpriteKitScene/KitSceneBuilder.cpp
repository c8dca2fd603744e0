/*
 * Builds a kit scene out of live engine objects and hands them to the data folder writer. The Add
 * methods make game objects that sleep, and assets, and note their instance IDs in lists by role:
 * roots, prefabs, assets, scripts. Finish, called once after all of them, wakes the roots, removes
 * what the wakes made, and passes the rest to the scene, asset and script files. Objects are
 * mostly kept by ID because a wake may destroy some of them. The destructor destroys what the
 * builder made, so the writer must be done with the objects before the builder goes.
 */
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Player/Export/Scripting/GameObjectExport.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogCallbacks.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/TrelmPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/ScriptCasts.h"
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"
#include "Scripts/Kits/Pennaro/camera/pnroCameraSettings.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroRuntimeCollectionBuilder.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/DefaultResourcesWriter.h"
#include "Tools/DataBuilder/LightmapSettingsWriter.h"
#include "Tools/DataBuilder/OxbelShaderDescriptions.h"
#include "Tools/DataBuilder/ParticleMaterial.h"
#include "Tools/DataBuilder/RenderSettingsWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"
#include "Tools/DataBuilder/TextureSamplingShaders.h"

#include <algorithm>
#include <cctype>

namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
constexpr float kCameraZ = -10.0f;
// The stored layout the kit's collections are written in now.
constexpr int32_t kCollectionDataVersion = 3;

// The cast is unchecked: T must be the type of the object's wrapper or a base of it.
template<class T>
T* WrapperOf(::Object* object)
{
    return static_cast<T*>(Scripting::ScriptingWrapperFor(object));
}

::Object* NativeOf(TE::Object* object)
{
    return static_cast<::Object*>(object->GetNativePointer());
}

// Null when the object is gone or is not a T, so callers can walk a list of IDs after wakes or
// destruction without holding dangling pointers.
template<class T>
T* Live(int32_t instanceID)
{
    return dynamic_cast<T*>(Object::IDToPointer(instanceID));
}

// A log callback keeping the first exception's message in the string it is given.
void NoteException(const void* thrown, const LogRecord& record, LogType type, bool /*isMainThread*/)
{
    // The callback's user data arrives as const, but Finish passes the address of its own
    // non-const string, so writing through the cast is allowed. Later exceptions are dropped, as
    // they often follow from the first.
    auto& first = *static_cast<std::string*>(const_cast<void*>(thrown));
    if (type == kLogTypeException && first.empty())
        first = std::string(record.exceptionClassName) + ": " + record.message;
}

// The game objects below transform (itself first, then its children in order) that the builder
// made, and the first of each branch a wake made.
void Collect(Transform& transform, const std::vector<int32_t>& made, std::vector<GameObject*>& objects, std::vector<int32_t>& madeByWakes)
{
    // With a made root A, its made child B and a wake's child C that has a child D, objects
    // becomes A, B and madeByWakes becomes C. D is not visited, for it goes with C. Parents come
    // before their children, and nothing is destroyed during the walk, so the child indices stay
    // valid.
    GameObject& object = transform.GetGameObject();
    if (std::find(made.begin(), made.end(), object.GetInstanceID()) == made.end())
    {
        madeByWakes.push_back(object.GetInstanceID());
        return;
    }
    objects.push_back(&object);
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        Collect(transform.GetChild(i), made, objects, madeByWakes);
}
} // namespace

KitSceneBuilder::KitSceneBuilder(DataFolderWriter& writer, const char* sceneFile, const char* assetFile, const char* scriptFile)
    : m_Writer(writer), m_SceneFile(sceneFile), m_AssetFile(assetFile), m_ScriptFile(scriptFile)
{
}

// Everything is looked up again by ID, so what a wake or an earlier step has destroyed is skipped.
KitSceneBuilder::~KitSceneBuilder()
{
    // Only roots and prefab holders are listed here: children and prefabs go with the object above
    // them. Game objects go before the assets and scripts their components refer to.
    for (const std::vector<int32_t>* roots : {&m_Roots, &m_PrefabHolders})
        for (int32_t id : *roots)
            if (GameObject* root = Live<GameObject>(id))
                GameObjectUtility::DestroyObjectFully(root);
    for (const std::vector<int32_t>* assets : {&m_Assets, &m_StandIns})
        for (int32_t id : *assets)
            if (Object* asset = Object::IDToPointer(id))
                Object::DestroyObject(asset);
    // Walks m_MadeScripts, not m_Scripts: the latter also holds scripts that the script manager
    // had before, which must survive the builder.
    for (int32_t id : m_MadeScripts)
        if (Object* script = Object::IDToPointer(id))
            Object::DestroyObject(script);
    // Finish records these two IDs when it adds the settings to the writer.
    for (int32_t id : {m_SettingsID, m_LightmapSettingsID})
        if (Object* settings = Object::IDToPointer(id))
            Object::DestroyObject(settings);
}

MonoScript& KitSceneBuilder::ScriptFor(Tarnix::Class* klass)
{
    // Before the component, so that the component refers to it when written; one the script
    // manager lists already is written as well, but stays.
    MonoScript* script = MonoManager::FindRuntimeScript(klass);
    if (script == nullptr)
    {
        script = CreateMonoScriptForClass(klass);
        m_MadeScripts.push_back(script->GetInstanceID());
    }
    // Components of one class share one script, so two sprites still leave a single entry for
    // Finish to write.
    if (std::find(m_Scripts.begin(), m_Scripts.end(), script) == m_Scripts.end())
        m_Scripts.push_back(script);
    return *script;
}

// The object sleeps until Finish, so callers can fill in component fields before any script wakes.
// Only an object without a parent enters m_Roots; a child is reached through its parent. Both
// enter m_GameObjects, which is how Collect tells them from objects made by wakes.
TE::GameObject* KitSceneBuilder::AddGameObject(const char* name, const Vector3f& position, std::initializer_list<const char*> components,
                                               TE::GameObject* parent)
{
    GameObject& object = GameObjectUtility::CreateGameObject(name, false, "Transform", nullptr);
    for (const char* component : components)
        GameObjectUtility::AddComponentByName(object, component, nullptr);
    Transform& transform = *object.GetTransformPtr();
    if (parent != nullptr)
    {
        transform.SetParent(static_cast<GameObject*>(NativeOf(parent))->GetTransformPtr(), false);
        // Active itself under its sleeping root: it wakes with the root in Finish.
        object.Activate();
    }
    else
        m_Roots.push_back(object.GetInstanceID());
    m_GameObjects.push_back(object.GetInstanceID());
    // Set after the parent, so position is local: under an unrotated, unscaled parent at x 2, a
    // position of x 1 stands at x 3.
    transform.SetLocalPosition(position);
    return WrapperOf<TE::GameObject>(&object);
}

// The holder is a sleeping parent that Finish does not activate, so the prefab's scripts do not
// wake with the scene. The holder is in neither m_Roots nor m_GameObjects and is not written; it
// is kept in m_PrefabHolders for the destructor.
TE::GameObject* KitSceneBuilder::AddPrefab(const char* name, std::initializer_list<const char*> components)
{
    GameObject& holder = GameObjectUtility::CreateGameObject(name, false, "Transform", nullptr);
    m_PrefabHolders.push_back(holder.GetInstanceID());
    GameObject& object = GameObjectUtility::CreateGameObject(name, false, "Transform", nullptr);
    for (const char* component : components)
        GameObjectUtility::AddComponentByName(object, component, nullptr);
    object.GetTransformPtr()->SetParent(holder.GetTransformPtr(), false);
    // Active itself, asleep under the holder; written without it, so it loads as a root.
    object.Activate();
    m_Prefabs.push_back(object.GetInstanceID());
    // Collect accepts only objects in this list: without the entry it would take the prefab for
    // something a wake made, and Finish would not write it.
    m_GameObjects.push_back(object.GetInstanceID());
    return WrapperOf<TE::GameObject>(&object);
}

// Width and height are in the object's local units. False means that the component could not be
// added, or is not a box collider.
bool KitSceneBuilder::AddBoxCollider2D(TE::GameObject* gameObject, float width, float height)
{
    auto* collider = dynamic_cast<BoxCollider2D*>(GameObjectUtility::AddComponentByName(*static_cast<GameObject*>(NativeOf(gameObject)), "BoxCollider2D", nullptr));
    if (collider == nullptr)
        return false;
    collider->SetSize(Vector2f(width, height));
    return true;
}

// The script is registered first, so that Finish writes it beside the component. Null when the
// component cannot be added.
TE::MonoBehaviour* KitSceneBuilder::AddScript(TE::GameObject* gameObject, Tarnix::Class* klass)
{
    ScriptFor(klass);
    Trelm::Component* added = AddComponentWithScriptType(*static_cast<GameObject*>(NativeOf(gameObject)), Scripting::GetClassTypeObject(klass));
    return added != nullptr ? WrapperOf<TE::MonoBehaviour>(added) : nullptr;
}

// The instance belongs to no game object: m_Assets gets it written to the asset file in Finish and
// destroyed with the builder.
TE::Object* KitSceneBuilder::AddScriptAsset(Tarnix::Class* klass)
{
    ScriptFor(klass);
    TE::ScriptableObject* asset = TE::ScriptableObject::CreateInstance(TE::TypeOfClass(klass));
    m_Assets.push_back(NativeOf(asset)->GetInstanceID());
    return asset;
}

// For probes to hold, the scene's KitView needs the same x, y and pixelsPerUnit as given here, and
// the run's screen size. Null when the kit's camera script cannot be added.
Pennaro::pnroCamera* KitSceneBuilder::AddKitCamera(const char* name, float x, float y, float pixelsPerUnit, KitTexel background, int designWidth,
                                                   int designHeight)
{
    TE::GameObject* object = AddGameObject(name, Vector3f(x, y, kCameraZ), {"Camera"});
    Camera& camera = *static_cast<Camera*>(static_cast<GameObject*>(NativeOf(object))->FindComponentByExactType(Camera::GetTypeStatic()));
    camera.SetOrthographic(true);
    camera.SetClearFlags(2);
    // Bytes become fractions of one: 51 becomes 0.2. Background probes compare against this same
    // colour.
    camera.SetBackgroundColor(ColorRGBAf(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, background.a / 255.0f));
    auto* kitCamera = AddScript<Pennaro::pnroCamera>(object);
    if (kitCamera == nullptr)
        return nullptr;
    // Current data: nothing to upgrade on waking (the version is the class's static state).
    Pennaro::pnroCamera::StaticClass()->EnsureInitialized();
    // Read after EnsureInitialized, because the static has its value only once the class has been
    // initialized.
    kitCamera->dataVersion = Pennaro::pnroCamera::currentVersion;
    Pennaro::pnroViewSetup* setup = kitCamera->get_setup();
    // A fixed pixel density around the middle of the screen is the mapping KitPixelX and KitPixelY
    // compute: the camera's position at half the screen, pixelsPerUnit pixels to a unit.
    setup->projection = Pennaro::pnroProjectionKind::OrthoView;
    setup->sizing = Pennaro::pnroOrthoSizing::ByPixelDensity;
    setup->origin = Pennaro::pnroOrthoOrigin::MiddleOrigin;
    setup->pixelsPerUnit = pixelsPerUnit;
    kitCamera->designWidth = designWidth;
    kitCamera->designHeight = designHeight;
    return kitCamera;
}

// Calls texelAt once for each texel and keeps the pixels with the texture rather than in the
// streamed file. Null, with error passed to the texture writer to fill, when the texture cannot be
// made.
Texture2D* KitSceneBuilder::AddAtlasPage(const char* name, int width, int height, KitTexelAt texelAt, std::string& error, PageFilter filter)
{
    Texture2DWriter textures("");
    Texture2DDef def;
    def.name = name;
    def.width = width;
    def.height = height;
    // Probes of exact texels need a page that is not bilinear: bilinear filtering blends
    // neighbouring texels wherever a pixel's centre misses a texel's centre.
    def.filterMode = filter == PageFilter::kBilinear ? 1 : 0;
    def.wrapMode = 1;
    // Rows bottom first.
    std::vector<uint8_t> bytes;
    // Four bytes a texel: a 64 x 32 page takes 8192. The factors are widened first, so the product
    // is not computed in int.
    bytes.reserve(size_t(width) * size_t(height) * 4);
    // Row 0 is the page's bottom row, in line with KitTexelAt and KitSpriteRegion, which count y
    // up.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const KitTexel t = texelAt(x, y);
            bytes.insert(bytes.end(), {t.r, t.g, t.b, t.a});
        }
    Texture2D* texture = textures.AddTexture(def, bytes, &error);
    if (texture != nullptr)
        m_Assets.push_back(texture->GetInstanceID());
    return texture;
}

// All streamed textures share one writer, made on first use, and so one file beside the asset
// file. The pixels reach the disk only when Finish writes that file.
Texture2D* KitSceneBuilder::AddStreamedTexture(const Texture2DDef& def, const std::vector<uint8_t>& pixels, std::string& error)
{
    // Named relative to the data folder, as the player reads it.
    if (m_StreamedTextures == nullptr)
        m_StreamedTextures = std::make_unique<Texture2DWriter>((m_AssetFile + ".resS").c_str());
    // The copy leaves the caller's def alone and forces streaming whatever it says.
    Texture2DDef streamed = def;
    streamed.streamed = true;
    Texture2D* texture = m_StreamedTextures->AddTexture(streamed, pixels, &error);
    if (texture != nullptr)
        m_Assets.push_back(texture->GetInstanceID());
    return texture;
}

// Builds a shader the first time its kind is asked for and returns the same object afterwards, so
// materials of one kind share it. The kind's number is the index into both m_Shaders and
// m_ShaderRecords, so both need room for the highest kind.
Object* KitSceneBuilder::ShaderFor(KitShader kind, std::string& error)
{
    const int slot = int(kind);
    if (m_Shaders[slot] != nullptr)
        return m_Shaders[slot];
    // The last branch takes any kind not named above it, so a new kind without a branch of its own
    // silently gets DescribeOxbelShader(0).
    const ShaderDescription description = kind == KitShader::UnlitTexture ? DescribeUnlitTextureShader()
                                          : kind == KitShader::Sprites    ? DescribeSpriteShader()
                                          : kind == KitShader::Particles  ? DescribeParticlesUnlitShader()
                                          : kind == KitShader::LitDiffuse ? DescribeLitDiffuseShader(true)
                                          : kind == KitShader::LitDiffuseVertexLit ? DescribeLitDiffuseShader(false)
                                          : kind == KitShader::ImageEffectInvert ? DescribeInvertEffectShader()
                                          : kind == KitShader::ImageEffectHalve  ? DescribeHalveEffectShader()
                                          : kind == KitShader::ImageEffectShowDepthNormalsMotion ? DescribeShowDepthNormalsMotionEffectShader()
                                          : kind == KitShader::SkyboxSixSided    ? DescribeSixSidedSkyboxShader()
                                          : kind == KitShader::SkyboxDirection   ? DescribeDirectionSkyShader()
                                          : kind == KitShader::LitReflective     ? DescribeLitReflectiveShader()
                                          : kind == KitShader::Standard          ? DescribeStandardShader()
                                          : kind == KitShader::TopLevelTexture   ? DescribeSamplingShader(SamplingShaders::kTopLevel)
                                                                          : DescribeOxbelShader(0);
    // On failure m_Shaders keeps null in this slot, so a later call tries again instead of
    // returning a broken shader.
    if (!BuildShaderAsset(description, m_ShaderRecords[slot]))
    {
        error = "the shader " + std::string(description.name.c_str()) + " cannot be built";
        return nullptr;
    }
    // Materials refer to the stand-in; the file holds the record in its place.
    Shader* shader = CreateObjectFromCode<Shader>();
    // Listed for the destructor; Finish leaves shaders out when it adds the assets, because the
    // record is handed to the writer here.
    m_Assets.push_back(shader->GetInstanceID());
    m_Writer.AddShaderRecord(*shader, m_ShaderRecords[slot], m_AssetFile.c_str());
    m_Shaders[slot] = shader;
    return shader;
}

// The shader comes first, so a failure there leaves no half-made material behind.
Material* KitSceneBuilder::AddMaterial(const char* name, Texture2D& page, KitShader kind, std::string& error)
{
    Object* shader = ShaderFor(kind, error);
    if (shader == nullptr)
        return nullptr;
    Material* material = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
    m_Assets.push_back(material->GetInstanceID());
    material->SetName(name);
    material->SetShader(static_cast<Shader*>(shader));
    // The stand-in shader has no properties for the setters to fill: the stored values are
    // written (the texture's scale 1, offset 0).
    FastPropertyName color, mainTexture;
    // The TopLevelTexture shader names its properties differently, and its vector holds 0.5, 0.5
    // where the other kinds store opaque white. A value saved under the wrong name would not reach
    // the shader.
    const bool sampled = kind == KitShader::TopLevelTexture;
    color.Init(sampled ? "_Coord" : "_Color");
    mainTexture.Init(sampled ? "_Tex" : "_MainTex");
    TrelmPropertySheet& saved = material->GetSavedProperties();
    saved.m_TexEnvs[mainTexture.index].m_Texture = PPtr<Texture>(&page);
    saved.m_Colors[color.index] = sampled ? ColorRGBAf(0.5f, 0.5f, 0, 0) : ColorRGBAf(1, 1, 1, 1);
    return material;
}

// Keeps copies, so the caller's def and its mapping may go after the call. The copied def still
// points to the caller's mapping, hence the second copy and the new pointer. A later call replaces
// the earlier one, and its mapping too, even when the new def has none.
void KitSceneBuilder::SetLightmapSettings(const LightmapSettingsDef& def)
{
    m_LightmapSettings = std::make_unique<LightmapSettingsDef>(def);
    m_SceneMapping.reset();
    if (def.sceneMapping != nullptr)
    {
        m_SceneMapping = std::make_unique<EnlightenSceneMapping>(*def.sceneMapping);
        m_LightmapSettings->sceneMapping = m_SceneMapping.get();
    }
}

std::string KitSceneBuilder::DataDiskPath(const char* relative) const
{
    return std::string(m_Writer.DiskPath(relative).c_str());
}

void KitSceneBuilder::SetSkyboxMaterial(Material& material)
{
    // Kept by ID and resolved in Finish, where a material destroyed meanwhile becomes null. The
    // last call wins.
    m_SkyboxMaterial = material.GetInstanceID();
}

// Makes a collection of one page and one material, whose entries follow the order of regions:
// regions[2] is the sprite with index 2 in AddSprite. Null when the collection's script cannot be
// added.
Pennaro::pnroSpriteCollectionData* KitSceneBuilder::AddCollection(const char* name, Material& material, Texture2D& page, float texelsPerUnit,
                                                                  const std::vector<KitSpriteRegion>& regions)
{
    using namespace Pennaro;
    auto* collection = AddScript<pnroSpriteCollectionData>(AddGameObject(name, Vector3f(0, 0, 0)));
    if (collection == nullptr)
        return nullptr;
    auto* materialWrapper = WrapperOf<TE::Material>(&material);
    const int pageWidth = page.GetDataWidth(), pageHeight = page.GetDataHeight();
    auto* entries = Tarnix::ArrayOf<pnroSpriteEntry*>::New(int32_t(regions.size()));
    // The array hangs from the collection before it is filled, so each entry is reachable from the
    // component as soon as it is stored.
    Collector::StoreReference(&collection->entries, entries);
    for (size_t i = 0; i < regions.size(); ++i)
    {
        const KitSpriteRegion& r = regions[i];
        // The run-time builder's regions count y down from the page's top edge.
        const TE::Rect region{float(r.x), float(pageHeight - r.y - r.height), float(r.width), float(r.height)};
        // The scale is units per texel, and the anchor is the region's middle, as KitSpriteRegion
        // promises and the region probes assume.
        pnroSpriteEntry* entry = pnroRuntimeCollectionBuilder::CreateEntryForRegion(
            Tarnix::String::New(r.name), false, pageWidth, pageHeight, 1.0f / texelsPerUnit, region, TE::Rect{0, 0, float(r.width), float(r.height)},
            TE::Vector2{r.width * 0.5f, r.height * 0.5f});
        Collector::StoreReference(&entry->atlasMaterial, materialWrapper);
        // The collection has one material, stored below at index 0, so each entry uses that slot.
        entry->materialSlot = 0;
        Collector::StoreReference(&(*entries)[int32_t(i)], entry);
    }
    auto* materials = Tarnix::ArrayOf<TE::Material*>::New(1);
    Collector::StoreReference(&collection->atlasMaterials, materials);
    Collector::StoreReference(&(*materials)[0], materialWrapper);
    auto* textures = Tarnix::ArrayOf<TE::Texture*>::New(1);
    Collector::StoreReference(&collection->atlasTextures, textures);
    Collector::StoreReference(&(*textures)[0], WrapperOf<TE::Texture>(&page));
    Collector::StoreReference(&collection->collectionName, Tarnix::String::New(name));
    collection->dataVersion = kCollectionDataVersion;
    // The slots were assigned in the loop above, so they are marked as resolved.
    collection->materialSlotsResolved = true;
    collection->atlasFilterMode = 0;
    // A pixel density: an ortho size of 0.5 over texelsPerUnit pixels.
    collection->inverseOrthoSize = 2.0f;
    // Agrees with the scale given to the entries: at 100 texels a unit this is 50, and 0.5 / 50 =
    // 0.01 = 1 / 100 units per texel. Change the two together.
    collection->halfReferenceHeight = texelsPerUnit * 0.5f;
    collection->buildStamp = 1;
    return collection;
}

// The index is not checked against the collection here. The mesh components are added before the
// script, so they are in place when the sprite wakes.
Pennaro::pnroSprite* KitSceneBuilder::AddSprite(const char* name, Pennaro::pnroSpriteCollectionData* collection, int32_t index,
                                                const Vector3f& position, TE::GameObject* parent)
{
    auto* sprite = AddScript<Pennaro::pnroSprite>(AddGameObject(name, position, {"MeshFilter", "MeshRenderer"}, parent));
    if (sprite == nullptr)
        return nullptr;
    // Collection and index are set while the object still sleeps, so the script has both when
    // Finish wakes it.
    Collector::StoreReference(&sprite->spriteCollection, collection);
    sprite->spriteIndex = index;
    return sprite;
}

// Hands the asset over to the builder: Finish writes it to the asset file and the destructor
// destroys it, so the caller must not.
void KitSceneBuilder::AddAsset(Object& asset)
{
    m_Assets.push_back(asset.GetInstanceID());
}

// References to standIn are written as references to localIdentifier in the default resources. It
// goes to m_StandIns, not m_Assets, so that Finish does not write the object itself while the
// destructor still destroys it.
bool KitSceneBuilder::PlaceBuiltin(Object& standIn, int64_t localIdentifier)
{
    m_StandIns.push_back(standIn.GetInstanceID());
    return m_Writer.PlaceOutside(standIn, kDefaultResourcesReferencePath, localIdentifier);
}

void KitSceneBuilder::AddTextResource(const char* path, const std::string& text)
{
    TextAsset* asset = CreateObjectFromCode<TextAsset>();
    asset->SetName(path);
    asset->SetScriptText(text.c_str());
    AddAsset(*asset);
    std::string key = path;
    // The key is in lower case while the asset's name keeps its case: "Texts/Intro" gets the key
    // "texts/intro". The cast matters because tolower is undefined for negative char values.
    for (char& c : key)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    m_Resources.push_back({key, asset->GetInstanceID()});
}

// Each step relies on the one before: wake, remove what the wakes made, check the roots, then add
// assets, scripts, settings and objects to the writer. False with error set means that the scene
// is incomplete and must not be used.
bool KitSceneBuilder::Finish(std::string& error)
{
    // Woken in the order they were made, each looked up again: a wake may destroy others. A
    // script that throws as it wakes would be stored disabled: the finish fails instead.
    std::string thrown;
    // Registered around the wakes alone. It must be removed before this function returns, since it
    // writes to a local string.
    RegisterLogCallback(&NoteException, &thrown);
    for (int32_t id : m_Roots)
        if (GameObject* root = Live<GameObject>(id))
            root->Activate();
    UnregisterLogCallback(&NoteException, &thrown);
    if (!thrown.empty())
    {
        error = "a script threw as the scene woke: " + thrown;
        return false;
    }
    // What the wakes made (a tile map's chunk objects) is made again when the player wakes the
    // scene: it goes, and the references to it are written as none.
    std::vector<GameObject*> objects;
    std::vector<int32_t> madeByWakes;
    // This first walk only finds what the wakes made. Its IDs are looked up again below, since
    // destroying one object may take others with it.
    for (int32_t id : m_Roots)
        if (GameObject* root = Live<GameObject>(id))
            Collect(*root->GetTransformPtr(), m_GameObjects, objects, madeByWakes);
    for (int32_t id : madeByWakes)
        if (GameObject* object = Live<GameObject>(id))
            GameObjectUtility::DestroyObjectFully(object);
    // The lists are gathered afresh from the hierarchy as it stands after the removal, so no
    // pointer from before it is used.
    objects.clear();
    madeByWakes.clear();
    for (int32_t id : m_Roots)
    {
        GameObject* root = Live<GameObject>(id);
        // A missing or sleeping root would mean a scene without one of its objects, so the finish
        // fails rather than write it.
        if (root == nullptr || !root->IsActive())
        {
            error = "a scene object went or stayed inactive while the scene woke";
            return false;
        }
        Collect(*root->GetTransformPtr(), m_GameObjects, objects, madeByWakes);
    }
    for (int32_t id : m_Assets)
    {
        Object* asset = Object::IDToPointer(id);
        // Shaders are skipped because ShaderFor has already given the writer their records; adding
        // the objects too would put them in twice.
        if (asset != nullptr && std::find(std::begin(m_Shaders), std::end(m_Shaders), asset) == std::end(m_Shaders))
            m_Writer.Add(*asset, m_AssetFile.c_str());
    }
    for (MonoScript* script : m_Scripts)
        m_Writer.Add(*script, m_ScriptFile.c_str());
    if (m_StreamedTextures != nullptr)
    {
        const core::string folder = m_Writer.DiskPath("");
        const core::string path = m_Writer.DiskPath((m_AssetFile + ".resS").c_str());
        // The file is written straight to its path rather than through m_Writer.Add, so its folder
        // has to be created first.
        if (!CreateDirectoryRecursive(folder.c_str()) || !m_StreamedTextures->WriteResourceFile(path.c_str()))
        {
            error = "the streamed textures' file " + std::string(path.c_str()) + " cannot be written";
            return false;
        }
    }
    RenderSettingsDef settingsDef;
    // Null when no skybox was set or its material is gone.
    settingsDef.skyboxMaterial = Live<Material>(m_SkyboxMaterial);
    RenderSettings* settings = AddRenderSettings(m_Writer, m_SceneFile.c_str(), settingsDef);
    if (settings == nullptr)
    {
        error = "the scene's render settings cannot be written";
        return false;
    }
    // Noted at once, so that the destructor finds the settings even if a later step fails.
    m_SettingsID = settings->GetInstanceID();
    // Lightmap settings are optional: without a call to SetLightmapSettings none are added here.
    if (m_LightmapSettings != nullptr)
    {
        LightmapSettings* lightmapSettings = AddLightmapSettings(m_Writer, m_SceneFile.c_str(), *m_LightmapSettings);
        if (lightmapSettings == nullptr)
        {
            error = "the scene's lightmap settings cannot be written";
            return false;
        }
        m_LightmapSettingsID = lightmapSettings->GetInstanceID();
    }
    // The prefabs, asleep as they were made, after the scene's objects.
    std::vector<GameObject*> prefabObjects;
    // Prefabs were not woken, so their scripts have added nothing and Collect should find only the
    // builder's own objects.
    for (int32_t id : m_Prefabs)
        if (GameObject* root = Live<GameObject>(id))
            Collect(*root->GetTransformPtr(), m_GameObjects, prefabObjects, madeByWakes);
    // Scene objects go to the scene file and prefabs to the asset file, each object followed by
    // its components in their order.
    for (const auto& [list, file] : {std::pair{&objects, &m_SceneFile}, std::pair{&prefabObjects, &m_AssetFile}})
        for (GameObject* object : *list)
        {
            m_Writer.Add(*object, file->c_str());
            for (int i = 0; i < object->GetComponentCount(); ++i)
                m_Writer.Add(*object->GetComponentPtrAtIndex(i), file->c_str());
        }
    return true;
}
