#include "Tools/LitScene/LitSceneWriter.h"

#include "Platform/Tarnix/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/TrelmPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Light.h"
#include "Scripts/Game/LightDimmer.h"
#include "Tools/DataBuilder/LightWriter.h"
#include "Tools/LitScene/LitSceneLayout.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

namespace
{
namespace TE = TrelmEngine;

::GameObject& NativeOf(TE::GameObject* object)
{
    return *static_cast<::GameObject*>(object->GetNativePointer());
}

template<class T>
T* ComponentOf(TE::GameObject* object)
{
    return static_cast<T*>(NativeOf(object).FindComponentByExactType(T::GetTypeStatic()));
}

KitTexel White(int, int)
{
    return {255, 255, 255, 255};
}

bool AddCamera(KitSceneBuilder& builder, std::string& error)
{
    const LitSceneCamera& layout = GetLitSceneCamera();
    TE::GameObject* object = builder.AddGameObject("Camera", layout.position, {"Camera"});
    ::Camera* camera = object != nullptr ? ComponentOf<::Camera>(object) : nullptr;
    if (camera == nullptr)
    {
        error = "the camera could not be made";
        return false;
    }
    NativeOf(object).GetTransformPtr()->SetLocalRotation(layout.rotation);
    camera->SetOrthographic(false);
    camera->SetFieldOfView(layout.fieldOfView);
    camera->SetNear(layout.nearClip);
    camera->SetFar(layout.farClip);
    camera->SetClearFlags(2);
    camera->SetBackgroundColor(layout.background);
    return true;
}

bool AddShape(KitSceneBuilder& builder, const LitSceneObject& shape, Texture2D& white, KitShader shader, std::string& error)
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
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(material), 0);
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
    settings.innerSpotAngle = DefaultInnerSpotAngle(layout.spotAngle);
    settings.renderMode = layout.renderMode;
    if (shadows && layout.type == kLightDirectional)
        settings.shadows.m_Type = 1;
    ::Light* light = AddLight(NativeOf(object), settings);
    if (light == nullptr)
        error = std::string("the light ") + layout.name + " was refused";
    return light;
}
} // namespace

bool WriteLitScene(KitSceneBuilder& builder, bool vertexLit, bool shadows, std::string& error)
{
    if (!AddCamera(builder, error))
        return false;
    Texture2D* white = builder.AddAtlasPage("lit white", 2, 2, &White, error);
    if (white == nullptr)
        return false;
    const KitShader shader = vertexLit ? KitShader::LitDiffuseVertexLit : KitShader::LitDiffuse;
    for (const LitSceneObject& shape : GetLitSceneObjects())
        if (!AddShape(builder, shape, *white, shader, error))
            return false;
    ::Light* sun = nullptr;
    for (const LitSceneLight& layout : GetLitSceneLights(shadows))
    {
        ::Light* light = AddSceneLight(builder, layout, shadows, error);
        if (light == nullptr)
            return false;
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
    Tarnix::Collector::StoreReference(&dimmer->target, static_cast<TE::Light*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(sun))));
    return true;
}
