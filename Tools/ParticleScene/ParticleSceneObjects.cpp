/*
 * Builds the objects the particle scenes are made of by adding game objects through the builder
 * and then setting up their native components. Each function works as a chain in which a step runs
 * only if the one before it gave a result, so a null falls through to a single check that reports
 * the failure. The system, material and transform pointers returned here are what callers put into
 * later settings, so a plane or a sub-emitter's system has to be made before the system that
 * refers to it.
 */
#include "Tools/ParticleScene/ParticleSceneObjects.h"

#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Platform/Tarnix/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/TrelmPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/ParticleSystem/ParticleSystem.h"
#include "Scripts/Game/ParticleStateProbe.h"
#include "Tools/DataBuilder/ParticleSystemWriter.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

namespace
{
namespace TE = TrelmEngine;

constexpr int32_t kTransparentQueue = 3000;

::GameObject& NativeOf(TE::GameObject* object)
{
    // Dereferences without a check, so callers test object for null first.
    return *static_cast<::GameObject*>(object->GetNativePointer());
}

// Writes straight into the material's saved properties, keyed by the index that the property name
// resolves to.
void SetSavedFloat(Material& material, const char* name, float value)
{
    FastPropertyName property;
    property.Init(name);
    material.GetSavedProperties().m_Floats[property.index] = value;
}
} // namespace

bool AddParticleCamera(KitSceneBuilder& builder, const KitView& view, KitTexel background, std::string& error)
{
    TE::GameObject* object = builder.AddGameObject("Camera", Vector3f(view.x, view.y, -10.0f), {"Camera"});
    auto* camera = object != nullptr ? static_cast<::Camera*>(NativeOf(object).FindComponentByExactType(::Camera::GetTypeStatic())) : nullptr;
    if (camera == nullptr)
    {
        error = "the camera could not be made";
        return false;
    }
    camera->SetOrthographic(true);
    // The orthographic size is half the visible height in units: 240 pixels at 20 a unit give 6,
    // so 12 units fit from bottom to top.
    camera->SetOrthographicSize(view.height * 0.5f / view.pixelsPerUnit);
    camera->SetClearFlags(2);
    // The channels go from bytes to 0 to 1, and alpha is fixed at 1 whatever background.a holds.
    camera->SetBackgroundColor(ColorRGBAf(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 1.0f));
    return true;
}

Material* AddParticleMaterial(KitSceneBuilder& builder, const char* name, Texture2D& texture, bool blended, std::string& error)
{
    Material* material = builder.AddMaterial(name, texture, KitShader::Particles, error);
    if (material == nullptr)
        return nullptr;
    // One and Zero make the opaque particle replace the pixel behind it, which lets probes expect
    // exact colours; the blended pair weighs both by the particle's alpha.
    SetSavedFloat(*material, "_SrcBlend", float(blended ? kBlendSrcAlpha : kBlendOne));
    SetSavedFloat(*material, "_DstBlend", float(blended ? kBlendOneMinusSrcAlpha : kBlendZero));
    SetSavedFloat(*material, "_ZWrite", blended ? 0.0f : 1.0f);
    // An opaque material keeps the queue it already has.
    if (blended)
        material->SetCustomRenderQueue(kTransparentQueue);
    return material;
}

::ParticleSystem* AddProbedParticleSystem(KitSceneBuilder& builder, const char* name, const Vector3f& position, const ParticleSystemSettings& settings,
                                          std::string& error)
{
    TE::GameObject* object = builder.AddGameObject(name, position);
    ::ParticleSystem* system = object != nullptr ? AddParticleSystem(NativeOf(object), settings) : nullptr;
    // The script goes on the same game object as the system, and only once the system exists, as
    // it has to be pointed at it below.
    auto* probe = system != nullptr ? builder.AddScript<Game::ParticleStateProbe>(object) : nullptr;
    if (probe == nullptr)
    {
        error = std::string("the particle system or the probe of ") + name + " could not be added";
        return nullptr;
    }
    // The probe's target is a managed reference, so it takes the system's scripting wrapper, not
    // the native pointer, and is stored through the collector instead of by plain assignment.
    Tarnix::Collector::StoreReference(
        &probe->target, static_cast<TE::ParticleSystem*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(system))));
    return system;
}

Transform* AddParticlePlane(KitSceneBuilder& builder, const char* name, const Vector3f& position, std::string& error)
{
    TE::GameObject* object = builder.AddGameObject(name, position);
    // The transform comes with the game object, so no component is added for the plane and nothing
    // draws it.
    Transform* transform = object != nullptr ? NativeOf(object).GetTransformPtr() : nullptr;
    if (transform == nullptr)
        error = std::string("the plane ") + name + " could not be added";
    return transform;
}

bool AddParticleForceField(KitSceneBuilder& builder, const char* name, const Vector3f& position, const Quaternionf& rotation,
                           const ParticleForceFieldSettings& settings, std::string& error)
{
    TE::GameObject* object = builder.AddGameObject(name, position);
    if (object == nullptr || AddParticleSystemForceField(NativeOf(object), settings) == nullptr)
    {
        error = std::string("the force field ") + name + " could not be added";
        return false;
    }
    // AddGameObject is given only a position, so the rotation is set afterwards, when the object
    // is known to exist.
    NativeOf(object).GetTransformPtr()->SetLocalRotation(rotation);
    return true;
}
