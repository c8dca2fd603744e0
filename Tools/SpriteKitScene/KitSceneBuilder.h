#pragma once
// KitSceneBuilder: makes a kit scene's objects for the data folder writer with the sprite kit's
// own script classes (the script runtime running, KitSceneScripting.h): a kit camera, atlas
// pages, materials over the built-in shaders, sprite collections of atlas regions, plain
// sprites, script components of any class with their stored fields, and prefabs. Every game
// object is made inactive and set up; Finish wakes the scene's (never a prefab's) (as the player will after loading them, so the
// kit's checks run here too), then adds the assets, the script assets and the game objects with
// their components to their files. What a wake makes at run time (a sprite's mesh) is not
// written. Everything made goes with the builder, which must outlive the write of the global
// managers (they list the script assets). Main thread.

#include "Runtime/Math/Vector3.h"
#include "Tools/SpriteKitScene/KitScene.h"
#include "Tools/DataBuilder/ShaderWriter.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class DataFolderWriter;
class GameObject;
class Material;
class MonoScript;
class Object;
class Texture2D;
class Texture2DWriter;
struct EnlightenSceneMapping;
struct LightmapSettingsDef;
struct Texture2DDef;

namespace Tarnix
{
class Class;
}

namespace TrelmEngine
{
class GameObject;
class MonoBehaviour;
class Object;
} // namespace TrelmEngine

namespace Pennaro
{
class pnroCamera;
class pnroSprite;
class pnroSpriteCollectionData;
} // namespace Pennaro

// The built-in shaders a material can draw with.
enum class KitShader
{
    // "Unlit/Texture": the texture times "_Color" (vertex colours ignored), opaque.
    UnlitTexture,
    // "Sprites/Default": the texture times the vertex colour times "_Color", alpha-blended.
    Sprites,
    // The widget kit's "Oxbel/Unlit/Transparent Colored": the texture times the vertex colour,
    // alpha-blended (its clipped variants are the built-in ones of the same name).
    Widgets,
    // The particle systems' "Particles/Unlit": the texture times the vertex colour, opaque unless
    // the material's blend floats say otherwise (Tools/DataBuilder/ParticleMaterial.h).
    Particles,
    // "Lit/Diffuse": the texture times "_Color" lit by the scene's lights, forward.
    LitDiffuse,
    // The same shader with its vertex-lit fallback only.
    LitDiffuseVertexLit,
    // The image-effect shaders "ImageEffects/Invert" (1 - c) and "ImageEffects/Halve" (c / 2)
    // over "_MainTex", alpha kept, drawn by blits.
    ImageEffectInvert,
    ImageEffectHalve,
    // "ImageEffects/ShowDepthNormalsMotion": the camera's depth, normals or motion as colour by
    // the material's "_Show".
    ImageEffectShowDepthNormalsMotion,
    // The sky shaders "Skybox/6 Sided" (a face texture per pass: kSkyboxFaceTextures) and
    // "Skybox/Direction" (the direction from the camera as a colour).
    SkyboxSixSided,
    SkyboxDirection,
    // "Lit/Reflective": a mirror of "_Color" showing the reflection probes (forward base pass).
    LitReflective,
    // "Standard": the lit formula's base pass (also lit by the realtime GI's lightmap) and the
    // meta pass that gives the GI the surface's albedo.
    Standard,
    // "Test/Sample-top-level": the material's "_Tex" at its top loaded level at "_Coord" (the
    // page's centre), opaque, one colour over the whole mesh: which level a streamed texture has.
    TopLevelTexture,
};
constexpr int kKitShaderCount = int(KitShader::TopLevelTexture) + 1;

class KitSceneBuilder
{
public:
    // The game objects go to sceneFile, the textures, materials, shaders and script assets that
    // are not components to assetFile, the script assets (MonoScript) to scriptFile.
    KitSceneBuilder(DataFolderWriter& writer, const char* sceneFile, const char* assetFile, const char* scriptFile);
    KitSceneBuilder(const KitSceneBuilder&) = delete;
    KitSceneBuilder& operator=(const KitSceneBuilder&) = delete;
    ~KitSceneBuilder();

    // An orthographic engine camera at (x, y, -10) clearing to background, with a kit camera of
    // pixelsPerUnit screen pixels a unit, its origin in the middle of the screen (designWidth x
    // designHeight pixels): world point (x + u, y + v) shows at pixel (W / 2 + u * pixelsPerUnit,
    // H / 2 + v * pixelsPerUnit) of a W x H screen.
    Pennaro::pnroCamera* AddKitCamera(const char* name, float x, float y, float pixelsPerUnit, KitTexel background, int designWidth,
                                      int designHeight);
    // A clamped RGBA page of width x height texels; null with error when the texture writer
    // refuses it. Point-sampled by default: each texel covers whole pixels, so probes are exact;
    // bilinear for a page drawn smaller than its texels (a font's glyphs on a small screen keep
    // their strokes).
    enum class PageFilter
    {
        kPoint,
        kBilinear,
    };
    Texture2D* AddAtlasPage(const char* name, int width, int height, KitTexelAt texelAt, std::string& error, PageFilter filter = PageFilter::kPoint);
    // A texture whose pixels (every level of def, rows bottom first) lie in the asset file's
    // resource file ("<asset file>.resS" in the data folder, written at the finish); null with
    // error when the texture writer refuses it.
    Texture2D* AddStreamedTexture(const Texture2DDef& def, const std::vector<uint8_t>& pixels, std::string& error);
    // A material showing the page with that shader, "_Color" white. Null with error when the
    // shader cannot be built.
    Material* AddMaterial(const char* name, Texture2D& page, KitShader shader, std::string& error);
    // The skybox material the scene's render settings name (cameras clearing to the skybox draw
    // it); none unless set.
    void SetSkyboxMaterial(Material& material);
    // The scene's baked lighting, written beside its render settings at the finish; its
    // lightmaps and probes are assets the caller added, its scene mapping is copied. None unless
    // set.
    void SetLightmapSettings(const LightmapSettingsDef& def);
    // The path on disk of a file or folder relative to the data folder, for data written beside
    // the builder's files (a scene's GI data).
    std::string DataDiskPath(const char* relative) const;
    // A game object holding a sprite collection of the page's regions (one entry each, in
    // order, made as the kit's run-time builder makes them), texelsPerUnit texels a world unit,
    // every entry drawn with the material (which shows the page).
    Pennaro::pnroSpriteCollectionData* AddCollection(const char* name, Material& material, Texture2D& page, float texelsPerUnit,
                                                     const std::vector<KitSpriteRegion>& regions);
    // A game object at position (local to parent, a root without one) with a mesh filter, a mesh
    // renderer and a plain sprite showing the collection's entry index.
    Pennaro::pnroSprite* AddSprite(const char* name, Pennaro::pnroSpriteCollectionData* collection, int32_t index, const Vector3f& position,
                                   TrelmEngine::GameObject* parent = nullptr);
    // An inactive game object at position (local to parent) with a transform and the named
    // native components, a root of the scene unless parent is given.
    TrelmEngine::GameObject* AddGameObject(const char* name, const Vector3f& position, std::initializer_list<const char*> components = {},
                                           TrelmEngine::GameObject* parent = nullptr);
    // The root of a prefab, with the named native components: its tree (children added with
    // AddGameObject under it, scripts with AddScript, each keeping the fields the caller sets)
    // goes to the asset file, active itself as a prefab is, and is never woken (it is built under
    // a sleeping holder that is not written). Scene fields and spawn pools' prefab lists refer to
    // it; what is made of it at run time is a clone.
    TrelmEngine::GameObject* AddPrefab(const char* name, std::initializer_list<const char*> components = {});
    // A 2-D box collider of width x height units centred on the object (what the UI manager's
    // 2-D point tests find). False when it cannot be added.
    bool AddBoxCollider2D(TrelmEngine::GameObject* gameObject, float width, float height);
    // A script component of the class on the object, its script asset listed; its fields are the
    // caller's to set before Finish.
    template<class T>
    T* AddScript(TrelmEngine::GameObject* gameObject)
    {
        return static_cast<T*>(AddScript(gameObject, T::StaticClass()));
    }
    TrelmEngine::MonoBehaviour* AddScript(TrelmEngine::GameObject* gameObject, Tarnix::Class* klass);
    // A script asset (not a component) of the class, written to the asset file.
    template<class T>
    T* AddScriptAsset()
    {
        return static_cast<T*>(AddScriptAsset(T::StaticClass()));
    }
    TrelmEngine::Object* AddScriptAsset(Tarnix::Class* klass);
    // An asset the caller made (a font), written to the asset file and destroyed with the builder.
    void AddAsset(Object& asset);
    // A stand-in (an object made from code) for the built-in resources' object at
    // localIdentifier: what refers to it is written referring into the built-in resources. Never
    // written itself; destroyed with the builder. False (logged) when it cannot be placed.
    bool PlaceBuiltin(Object& standIn, int64_t localIdentifier);
    // A text asset holding text, written to the asset file, that scripts load by its resource
    // path (Resources.Load of a TextAsset; the path is also its name).
    void AddTextResource(const char* path, const std::string& text);

    // Wakes the scene and adds everything to the writer. False with error when a game object
    // was destroyed by the wake of another, or a script threw as it woke.
    bool Finish(std::string& error);
    // The script assets of the classes used, for the script manager.
    const std::vector<MonoScript*>& GetScripts() const { return m_Scripts; }
    // The resources scripts load by path (lower case, as the resource manager finds them), and
    // the instance ID of each, for the resource manager.
    const std::vector<std::pair<std::string, int32_t>>& GetResources() const { return m_Resources; }

private:
    MonoScript& ScriptFor(Tarnix::Class* klass);
    Object* ShaderFor(KitShader shader, std::string& error);

    DataFolderWriter& m_Writer;
    std::string m_SceneFile, m_AssetFile, m_ScriptFile;
    // Each built shader's stored record and its stand-in, by KitShader.
    ShaderAssetRecord m_ShaderRecords[kKitShaderCount];
    Object* m_Shaders[kKitShaderCount] = {};
    int32_t m_SkyboxMaterial = 0;
    // The streamed textures' resource file; null until the first.
    std::unique_ptr<Texture2DWriter> m_StreamedTextures;
    // Instance IDs, so that what a wake destroyed is not destroyed again.
    std::vector<int32_t> m_Roots;
    std::vector<int32_t> m_Prefabs;
    std::vector<int32_t> m_PrefabHolders;
    std::vector<int32_t> m_GameObjects;
    std::vector<int32_t> m_Assets;
    std::vector<int32_t> m_StandIns;
    // The script assets of the classes used, and those of them the builder made.
    std::vector<MonoScript*> m_Scripts;
    std::vector<int32_t> m_MadeScripts;
    int32_t m_SettingsID = 0; // the scene's render settings, made at the finish
    std::unique_ptr<LightmapSettingsDef> m_LightmapSettings;
    std::unique_ptr<EnlightenSceneMapping> m_SceneMapping;
    int32_t m_LightmapSettingsID = 0;
    std::vector<std::pair<std::string, int32_t>> m_Resources;
};
