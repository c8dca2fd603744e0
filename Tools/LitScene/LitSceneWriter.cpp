/*
 * Builds the lit scene into a KitSceneBuilder: a camera, an optional sky, the camera's effects,
 * the shapes and the lights, each with the scripts it needs. WriteLitScene is the entry and runs
 * the steps in a fixed order, because later ones hang scripts on the camera made first and share
 * one white texture. Positions, colours and settings come mostly from the layout functions, so the
 * scene agrees with whatever else is computed from them. A step reports failure by false or a null
 * light, and the first failure ends the build with the objects already made still in the builder.
 */
#include "Tools/LitScene/LitSceneWriter.h"

#include "Platform/Tarnix/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/TrelmPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Light.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Game/DepthTextureRequest.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Game/CommandBufferEffects.h"
#include "Scripts/Game/ImageEffectBlit.h"
#include "Scripts/Game/LightDimmer.h"
#include "Scripts/Game/StepMover.h"
#include "Tools/DataBuilder/LightWriter.h"
#include "Tools/DataBuilder/ParticleSystemWriter.h"
#include "Tools/DataBuilder/ShaderWriter.h"
#include "Tools/LitScene/LitSceneHalo.h"
#include "Tools/LitScene/LitSceneLayout.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

namespace
{
namespace TE = TrelmEngine;

::GameObject& NativeOf(TE::GameObject* object)
{
    // The pointer is cast unchecked, so object has to be non-null and has to wrap a native
    // GameObject.
    return *static_cast<::GameObject*>(object->GetNativePointer());
}

// Looks the component up by its exact type, so one of a derived class is not found, and gives null
// when there is none. The object itself must not be null, which is why callers test it before they
// come here.
template<class T>
T* ComponentOf(TE::GameObject* object)
{
    return static_cast<T*>(NativeOf(object).FindComponentByExactType(T::GetTypeStatic()));
}

// A constant texel: with a white texture the look of a material is left to its colour property and
// its shader.
KitTexel White(int, int)
{
    return {255, 255, 255, 255};
}

// Sets cameraObject only on success, so a caller that goes on can count on both the object and its
// Camera component; AddOverlay and WriteLitScene use that component without a further test.
bool AddCamera(KitSceneBuilder& builder, bool sky, TE::GameObject*& cameraObject, std::string& error)
{
    // The sky camera replaces the layout as a whole: position, rotation, lens and background
    // change together and are never mixed between the two.
    const LitSceneCamera& layout = sky ? GetLitSkyCamera() : GetLitSceneCamera();
    TE::GameObject* object = builder.AddGameObject("Camera", layout.position, {"Camera"});
    ::Camera* camera = object != nullptr ? ComponentOf<::Camera>(object) : nullptr;
    if (camera == nullptr)
    {
        error = "the camera could not be made";
        return false;
    }
    // AddGameObject takes only a position, so the rotation has to be set separately.
    NativeOf(object).GetTransformPtr()->SetLocalRotation(layout.rotation);
    camera->SetOrthographic(false);
    camera->SetFieldOfView(layout.fieldOfView);
    camera->SetNear(layout.nearClip);
    camera->SetFar(layout.farClip);
    camera->SetClearFlags(sky ? 1 : 2);
    camera->SetBackgroundColor(layout.background);
    cameraObject = object;
    return true;
}

// The face is a template argument because the texel callback receives nothing but two integers;
// each face therefore needs a function of its own.
template<int face>
KitTexel FaceTexel(int, int)
{
    const ColorRGBAf& c = GetLitSkyboxFaceColors()[face];
    // Adding 0.5 before the cast rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, where
    // plain truncation would give 127, and 1.0 gives 255.5, cut to 255. The channels must lie in 0
    // to 1, as larger values do not fit the byte.
    const auto byte = [](float v) { return uint8_t(v * 255.0f + 0.5f); };
    return {byte(c.r), byte(c.g), byte(c.b), 255};
}

// The skybox material, named by the render settings the builder writes.
bool AddSky(KitSceneBuilder& builder, LitSceneSky sky, Texture2D& white, std::string& error)
{
    const bool sixSided = sky == LitSceneSky::SixSided;
    Material* material = builder.AddMaterial(sixSided ? "six-sided sky" : "direction sky", white, sixSided ? KitShader::SkyboxSixSided : KitShader::SkyboxDirection, error);
    if (material == nullptr)
        return false;
    // Only the six-sided sky needs textures; the direction sky keeps the material as AddMaterial
    // made it.
    if (sixSided)
    {
        // The position in this array is the face number, and it must match the order of both
        // kSkyboxFaceTextures and GetLitSkyboxFaceColors: entry 2 is stored under the third name
        // and filled with the third colour. A change in the number of faces needs the list changed
        // too.
        const KitTexelAt texels[kLitSkyboxFaces] = {&FaceTexel<0>, &FaceTexel<1>, &FaceTexel<2>, &FaceTexel<3>, &FaceTexel<4>, &FaceTexel<5>};
        for (int face = 0; face < kLitSkyboxFaces; ++face)
        {
            Texture2D* texture = builder.AddAtlasPage(kSkyboxFaceTextures[face], 2, 2, texels[face], error);
            if (texture == nullptr)
                return false;
            FastPropertyName name;
            // The property sheet is keyed by the name's index, which exists only after Init. The
            // page is given the same string as its own name, so texture and property are called
            // alike.
            name.Init(kSkyboxFaceTextures[face]);
            material->GetSavedProperties().m_TexEnvs[name.index].m_Texture = PPtr<Texture>(texture);
        }
    }
    // Reached only when all face textures are in place, so a failed sky is never set as the
    // skybox.
    builder.SetSkyboxMaterial(*material);
    return true;
}

// The camera's effects in component order: the inversion, then (unless alone) the halving.
bool AddEffects(KitSceneBuilder& builder, TE::GameObject* cameraObject, Texture2D& white, bool invertOnly, std::string& error)
{
    const struct
    {
        // The order of the entries is the order in which the components are added, and it shows in
        // the picture: a channel of 0.2 inverted to 0.8 and then halved gives 0.4, while halving
        // first would give 0.9. With invertOnly the loop stops after the first entry, so the
        // inversion has to stay there.
        const char* name;
        KitShader shader;
    } effects[] = {{"invert effect", KitShader::ImageEffectInvert}, {"halve effect", KitShader::ImageEffectHalve}};
    for (size_t i = 0; i < (invertOnly ? 1u : 2u); ++i)
    {
        const auto& effect = effects[i];
        Material* material = builder.AddMaterial(effect.name, white, effect.shader, error);
        // No message is set here because AddMaterial was handed error itself; the same holds for
        // the other material and texture failures below.
        if (material == nullptr)
            return false;
        auto* blit = builder.AddScript<Game::ImageEffectBlit>(cameraObject);
        if (blit == nullptr)
        {
            error = std::string("the ") + effect.name + " could not be added";
            return false;
        }
        // The script's field holds a managed object, so the native material is first exchanged for
        // its scripting wrapper. The reference is then written through the collector's own store
        // instead of a plain assignment; the other script references in the scene are set the same
        // way.
        Tarnix::Collector::StoreReference(&blit->material, static_cast<TE::Material*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(material))));
    }
    return true;
}

// The camera asks for the textures of mode; one effect shows texture show (0 depth, 2 motion).
bool AddShowEffect(KitSceneBuilder& builder, TE::GameObject* cameraObject, Texture2D& white, int32_t mode, float show, std::string& error)
{
    auto* request = builder.AddScript<Game::DepthTextureRequest>(cameraObject);
    if (request == nullptr)
    {
        error = "the depth-texture request could not be added";
        return false;
    }
    // The request sits on the same camera as the effect below, since the textures asked for are
    // the ones that effect displays. A mode that leaves out the texture chosen by show would give
    // the effect nothing to display.
    request->mode = mode;
    Material* material = builder.AddMaterial("show effect", white, KitShader::ImageEffectShowDepthNormalsMotion, error);
    if (material == nullptr)
        return false;
    FastPropertyName showName;
    showName.Init("_Show");
    // The choice of texture travels as a material float, so it is saved with the scene and needs
    // no field on the script.
    material->GetSavedProperties().m_Floats[showName.index] = show;
    auto* blit = builder.AddScript<Game::ImageEffectBlit>(cameraObject);
    if (blit == nullptr)
    {
        error = "the show effect could not be added";
        return false;
    }
    Tarnix::Collector::StoreReference(&blit->material, static_cast<TE::Material*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(material))));
    return true;
}

// The camera's command buffers: their quad, its yellow material and the inverting one.
bool AddCommandBufferEffects(KitSceneBuilder& builder, TE::GameObject* cameraObject, Texture2D& white, std::string& error)
{
    const LitSceneCommandBufferQuad& layout = GetLitSceneCommandBufferQuad();
    Material* yellow = builder.AddMaterial("command-buffer quad", white, KitShader::UnlitTexture, error);
    // The second material is tried only when the first exists, so the single null test on invert
    // covers both, and yellow can be used freely after it.
    Material* invert = yellow != nullptr ? builder.AddMaterial("command-buffer invert", white, KitShader::ImageEffectInvert, error) : nullptr;
    if (invert == nullptr)
        return false;
    FastPropertyName color;
    color.Init("_Color");
    yellow->GetSavedProperties().m_Colors[color.index] = layout.color;
    // The mesh is made with size 1 and the wanted size goes to the script as quadSize, so the
    // layout's size must not be applied to the geometry as well.
    Mesh* mesh = MakePrimitiveMesh("command-buffer quad", MakePlaneGeometry(1.0f, 1));
    builder.AddAsset(*mesh);
    auto* effects = builder.AddScript<Game::CommandBufferEffects>(cameraObject);
    if (effects == nullptr)
    {
        error = "the command-buffer effects could not be added";
        return false;
    }
    const auto wrapper = [](::Object* object) { return static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(object)); };
    Tarnix::Collector::StoreReference(&effects->quad, static_cast<TE::Mesh*>(wrapper(mesh)));
    Tarnix::Collector::StoreReference(&effects->quadMaterial, static_cast<TE::Material*>(wrapper(yellow)));
    Tarnix::Collector::StoreReference(&effects->invertMaterial, static_cast<TE::Material*>(wrapper(invert)));
    effects->quadX = layout.x;
    effects->quadY = layout.y;
    effects->quadDistance = layout.distance;
    effects->quadSize = layout.size;
    return true;
}

// The overlay camera and its cube on their own layer; the main camera stops culling that layer.
bool AddOverlay(KitSceneBuilder& builder, TE::GameObject* mainCamera, Texture2D& white, std::string& error)
{
    const LitSceneOverlay& layout = GetLitSceneOverlay();
    // The two masks are complements: were the layer 5, the overlay camera would get only bit 32
    // and the main camera all bits except 32. No layer is then drawn by both cameras or by
    // neither. This replaces the main camera's whole mask, so any earlier setting of it is lost.
    ComponentOf<::Camera>(mainCamera)->SetCullingMask(~(1u << kLitOverlayLayer));
    TE::GameObject* object = builder.AddGameObject("Overlay Camera", layout.cameraPosition, {"Camera"});
    ::Camera* camera = object != nullptr ? ComponentOf<::Camera>(object) : nullptr;
    if (camera == nullptr)
    {
        error = "the overlay camera could not be made";
        return false;
    }
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(layout.orthographicSize);
    camera->SetClearFlags(3);
    camera->SetDepth(1.0f);
    camera->SetCullingMask(1u << kLitOverlayLayer);
    Material* material = builder.AddMaterial("overlay", white, KitShader::UnlitTexture, error);
    if (material == nullptr)
        return false;
    FastPropertyName color;
    color.Init("_Color");
    material->GetSavedProperties().m_Colors[color.index] = layout.color;
    Mesh* mesh = MakePrimitiveMesh("overlay cube", MakeCubeGeometry(layout.cubeEdge));
    builder.AddAsset(*mesh);
    TE::GameObject* cube = builder.AddGameObject("Overlay Cube", layout.cubePosition, {"MeshFilter", "MeshRenderer"});
    MeshFilter* filter = cube != nullptr ? ComponentOf<MeshFilter>(cube) : nullptr;
    MeshRenderer* renderer = cube != nullptr ? ComponentOf<MeshRenderer>(cube) : nullptr;
    if (filter == nullptr || renderer == nullptr)
    {
        error = "the overlay cube could not be made";
        return false;
    }
    // Without this the cube would stay on the layer it was made with, where the overlay camera
    // does not see it and the main camera, with its effects, may.
    NativeOf(cube).SetLayer(kLitOverlayLayer);
    filter->SetSharedMesh(mesh->GetInstanceID());
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(material), 0);
    return true;
}

// One particle at rest, a small white square, carrying a light of the template's settings in
// its own colour; the template itself is disabled, so only the particle's light shines.
bool AddParticleLight(KitSceneBuilder& builder, Texture2D& white, std::string& error)
{
    const LitSceneLight& layout = GetLitSceneParticleLight();
    // The template's place does not matter to the picture, since it is disabled below; the light
    // appears where the Glow object puts the particle.
    TE::GameObject* templateObject = builder.AddGameObject("Particle Light Template", Vector3f(0.0f, 10.0f, 0.0f));
    if (templateObject == nullptr)
    {
        error = "the particle light's template could not be made";
        return false;
    }
    // The colour is left out on purpose of the template: it is given to the particle as startColor
    // instead, and the particle's light takes it from there.
    LightSettings settings;
    settings.type = layout.type;
    settings.intensity = layout.intensity;
    settings.range = layout.range;
    settings.renderMode = layout.renderMode;
    ::Light* light = AddLight(NativeOf(templateObject), settings);
    if (light == nullptr)
    {
        error = "the particle light's template was refused";
        return false;
    }
    light->SetEnabled(false);
    Material* material = builder.AddMaterial("particle square", white, KitShader::UnlitTexture, error);
    if (material == nullptr)
        return false;
    static const char* const kModules[] = {"LightsModule"};
    // This burst is the only source of particles, as the rate over time is 0, and it gives exactly
    // one. The system does not loop, so no second particle and no second light follow.
    static const ParticleBurstSettings kOne[] = {{0.0f, {1.0f, 1.0f}, 1, 0.01f, 1.0f}};
    ParticleSystemSettings particles;
    // A fixed seed keeps the system the same from run to run, which a comparison with computed
    // colours depends on.
    particles.autoRandomSeed = false;
    particles.randomSeed = 77;
    particles.lengthInSec = 100.0f;
    particles.looping = false;
    // The settings take the arrays and their lengths separately, so a module or burst added to an
    // array above also needs its count raised here.
    particles.enabledModules = kModules;
    particles.enabledModuleCount = 1;
    particles.rateOverTime = 0.0f;
    particles.bursts = kOne;
    particles.burstCount = 1;
    // The lifetime equals the system's length of 100 seconds, so the light does not go out while
    // the frames are captured.
    particles.startLifetime = {100.0f, 100.0f};
    // With no speed and the emission shape turned off, the particle stays at the object's origin,
    // so the light's position is exactly layout.position.
    particles.startSpeed = {0.0f, 0.0f};
    particles.startSize = {0.1f, 0.1f};
    particles.startColor = layout.color;
    particles.shape.enabled = false;
    particles.lights.light = light;
    // At a ratio of 1 every particle carries a light; with a single particle, a smaller share
    // could leave the scene without it.
    particles.lights.ratio = 1.0f;
    // The range is the template's: the particle's small size leaves it alone.
    particles.lights.sizeAffectsRange = false;
    particles.renderer.material = material;
    TE::GameObject* object = builder.AddGameObject("Glow", layout.position);
    if (object == nullptr || AddParticleSystem(NativeOf(object), particles) == nullptr)
    {
        error = "the particle system with lights could not be made";
        return false;
    }
    return true;
}

// Makes one shape with a material and mesh of its own, so its colour can be set without touching
// the others. made must not be null and is written only on success. The layer is not set here;
// WriteLitScene does that afterwards.
bool AddShape(KitSceneBuilder& builder, const LitSceneObject& shape, Texture2D& white, KitShader shader, std::string& error, TE::GameObject** made)
{
    Material* material = builder.AddMaterial(shape.name, white, shader, error);
    if (material == nullptr)
        return false;
    FastPropertyName color;
    color.Init("_Color");
    material->GetSavedProperties().m_Colors[color.index] = shape.color;
    Mesh* mesh = MakePrimitiveMesh(shape.name, LitShapeGeometry(shape.shape));
    builder.AddAsset(*mesh);
    TE::GameObject* object = builder.AddGameObject(shape.name, shape.position, {"MeshFilter", "MeshRenderer"});
    MeshFilter* filter = object != nullptr ? ComponentOf<MeshFilter>(object) : nullptr;
    MeshRenderer* renderer = object != nullptr ? ComponentOf<MeshRenderer>(object) : nullptr;
    if (filter == nullptr || renderer == nullptr)
    {
        error = std::string("the shape ") + shape.name + " could not be made";
        return false;
    }
    NativeOf(object).GetTransformPtr()->SetLocalRotation(shape.rotation);
    filter->SetSharedMesh(mesh->GetInstanceID());
    // The slot has to exist before a material is put into slot 0.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(material), 0);
    *made = object;
    return true;
}

::Light* AddSceneLight(KitSceneBuilder& builder, const LitSceneLight& layout, bool shadows, std::string& error)
{
    TE::GameObject* object = builder.AddGameObject(layout.name, layout.position);
    if (object == nullptr)
    {
        error = std::string("the light ") + layout.name + " could not be made";
        return nullptr;
    }
    NativeOf(object).GetTransformPtr()->SetLocalRotation(layout.rotation);
    LightSettings settings;
    settings.type = layout.type;
    settings.color = layout.color;
    settings.intensity = layout.intensity;
    settings.range = layout.range;
    settings.spotAngle = layout.spotAngle;
    // The inner angle is derived from the outer one, so a layout gives only spotAngle; it is
    // filled in for lights of other types as well.
    settings.innerSpotAngle = DefaultInnerSpotAngle(layout.spotAngle);
    settings.renderMode = layout.renderMode;
    settings.cullingMask = layout.cullingMask;
    // Only the directional light casts shadows, even when they are asked for. The strength is the
    // constant the probes use too: at 0.75, say, a shadowed point would keep 0.25 of this light's
    // term.
    if (shadows && layout.type == kLightDirectional)
    {
        settings.shadows.m_Type = 1;
        settings.shadows.m_Strength = kLitSceneShadowStrength;
    }
    ::Light* light = AddLight(NativeOf(object), settings);
    if (light == nullptr)
        error = std::string("the light ") + layout.name + " was refused";
    return light;
}
// The halo light with its halo and its switch, and the camera's flare layer (no flare exists:
// it draws none).
bool AddHalo(KitSceneBuilder& builder, TE::GameObject* cameraObject, std::string& error)
{
    if (GameObjectUtility::AddComponentByName(NativeOf(cameraObject), "FlareLayer", nullptr) == nullptr)
    {
        error = "the flare layer could not be added";
        return false;
    }
    ::Light* light = AddSceneLight(builder, GetLitSceneHaloLight(), false, error);
    if (light == nullptr)
        return false;
    light->GetWritableLightData().m_DrawHalo = true;
    // AddSceneLight returns only the native light, so the managed object that AddScript needs is
    // found again through the light's GameObject.
    auto* object = static_cast<TE::GameObject*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(&light->GetGameObject())));
    auto* dimmer = builder.AddScript<Game::LightDimmer>(object);
    if (dimmer == nullptr)
    {
        error = "the halo's switch could not be added";
        return false;
    }
    // The same frame as the main light's dimmer, so both changes fall together and one capture
    // before and one after it cover both. switchOff is set here only; the main light's dimmer
    // keeps the script's default.
    dimmer->frame = kLitDimFrame;
    dimmer->switchOff = true;
    Tarnix::Collector::StoreReference(&dimmer->target, static_cast<TE::Light*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(light))));
    return true;
}
} // namespace

// Writes the scene in the chosen variant and returns false with error set at the first step that
// fails. effects, sky, path, shadows and particleLights are separate choices, and the camera must
// come first because most of them change it or add to it.
bool WriteLitScene(KitSceneBuilder& builder, bool vertexLit, bool shadows, std::string& error, LitSceneEffects effects, LitSceneSky sky, bool particleLights,
                   LitScenePath path)
{
    TE::GameObject* cameraObject = nullptr;
    if (!AddCamera(builder, sky != LitSceneSky::None, cameraObject, error))
        return false;
    constexpr int32_t kPathForward = 1, kPathPrePass = 2, kPathDeferred = 3;
    // For Forward the camera's path is left as it was made. Any other value sets it explicitly,
    // and one that is neither Deferred nor PrePass ends up at kPathForward, so it differs from
    // Forward in its lights and not in the camera's path.
    if (path != LitScenePath::Forward)
        ComponentOf<::Camera>(cameraObject)
            ->SetRenderingPath(path == LitScenePath::Deferred ? kPathDeferred : (path == LitScenePath::PrePass ? kPathPrePass : kPathForward));
    Texture2D* white = builder.AddAtlasPage("lit white", 2, 2, &White, error);
    if (white == nullptr)
        return false;
    if (sky != LitSceneSky::None && !AddSky(builder, sky, *white, error))
        return false;
    // The command buffers take the place of the image effects: this branch never reaches
    // AddEffects, so its inversion is the only one.
    if (effects == LitSceneEffects::CommandBuffers)
    {
        if (!AddCommandBufferEffects(builder, cameraObject, *white, error))
            return false;
    }
    else if (effects != LitSceneEffects::None && effects != LitSceneEffects::Halo &&
             !AddEffects(builder, cameraObject, *white, effects == LitSceneEffects::InvertUnderOverlay, error))
        return false;
    if (effects == LitSceneEffects::InvertUnderOverlay && !AddOverlay(builder, cameraObject, *white, error))
        return false;
    constexpr int32_t kDepthAndNormals = 3, kDepthAndMotion = 5;
    constexpr float kShowDepth = 0.0f, kShowMotion = 2.0f;
    if (effects == LitSceneEffects::ShowDepth)
    {
        // The depth probes divide the view depth by this same constant, so the far plane must
        // equal it: with a far clip of 20, a surface at depth 5 would show as 0.25. It overrides
        // the value AddCamera took from the layout.
        ComponentOf<::Camera>(cameraObject)->SetFar(kLitDepthFarClip);
        if (!AddShowEffect(builder, cameraObject, *white, kDepthAndNormals, kShowDepth, error))
            return false;
    }
    if (effects == LitSceneEffects::ShowMotion && !AddShowEffect(builder, cameraObject, *white, kDepthAndMotion, kShowMotion, error))
        return false;
    const KitShader shader = vertexLit ? KitShader::LitDiffuseVertexLit : KitShader::LitDiffuse;
    for (const LitSceneObject& shape : GetLitSceneObjects())
    {
        TE::GameObject* object = nullptr;
        if (!AddShape(builder, shape, *white, shader, error, &object))
            return false;
        NativeOf(object).SetLayer(shape.layer);
        // Only the cube in the motion variant gets a mover; everything else stands still, so its
        // screen motion stays 0 under the still camera.
        if (effects != LitSceneEffects::ShowMotion || shape.shape != LitShape::Cube)
            continue;
        auto* mover = builder.AddScript<Game::StepMover>(object);
        if (mover == nullptr)
        {
            error = "the cube's mover could not be added";
            return false;
        }
        mover->step = kLitMotionStep;
    }
    ::Light* sun = nullptr;
    // Every path except Forward uses the list of lights drawn per pixel, so the path decides the
    // lighting as well as the camera's setting.
    for (const LitSceneLight& layout : path == LitScenePath::Forward ? GetLitSceneLights(shadows) : GetLitScenePixelLights(shadows))
    {
        ::Light* light = AddSceneLight(builder, layout, shadows, error);
        if (light == nullptr)
            return false;
        // The first light made is the one dimmed later. Both lists therefore have to begin with
        // the directional light and must not be empty, since sun is used below without a test; a
        // reordered list would dim another light.
        if (sun == nullptr)
            sun = light;
    }
    auto* sunObject = static_cast<TE::GameObject*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(&sun->GetGameObject())));
    auto* dimmer = builder.AddScript<Game::LightDimmer>(sunObject);
    if (dimmer == nullptr)
    {
        error = "the light dimmer could not be added";
        return false;
    }
    dimmer->frame = kLitDimFrame;
    if (particleLights && !AddParticleLight(builder, *white, error))
        return false;
    Tarnix::Collector::StoreReference(&dimmer->target, static_cast<TE::Light*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(sun))));
    // The halo comes last and only in its own variant; otherwise the left side is already true and
    // AddHalo is not called.
    return effects != LitSceneEffects::Halo || AddHalo(builder, cameraObject, error);
}
