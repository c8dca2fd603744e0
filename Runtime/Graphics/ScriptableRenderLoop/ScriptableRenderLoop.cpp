/*
 * Finds the render pipeline asset named by the graphics settings and answers from its live script
 * instance: whether a pipeline is active, the instance itself and its default materials. The asset
 * is resolved again on each query, so a changed setting counts from the next call. The release
 * functions do not consult the asset; they pass on to the intermediate renderer manager and do
 * nothing when there is none.
 */
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderLoop.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Graphics/Renderer/IntermediateRendererManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassState.h"

namespace ScriptableRenderLoopDetail
{
    // Indexed by RenderPipelineDefaultMaterial, so the order must match the enum: index 4 is
    // kRenderPipelineDefaultUIMaterial and "get_defaultUIMaterial". An enum value added without a
    // name here would leave a null entry.
    const char* const kDefaultMaterialGetters[kRenderPipelineDefaultMaterialCount] = {
        "get_defaultMaterial",
        "get_defaultParticleMaterial",
        "get_defaultLineMaterial",
        "get_defaultTerrainMaterial",
        "get_defaultUIMaterial",
        "get_defaultUIOverdrawMaterial",
        "get_defaultUIETC1SupportedMaterial",
        "get_default2DMaterial",
    };

    // Missing settings, an ID of 0 and an object that is not a MonoBehaviour all end as null, so
    // callers have a single case to test.
    MonoBehaviour* ResolvePipelineAsset()
    {
        const GraphicsSettings* settings = GetGraphicsSettingsPtr();
        const int32_t id = settings != nullptr ? settings->GetCustomRenderPipeline() : 0;
        return id != 0 ? dynamic_cast<MonoBehaviour*>(Object::IDToPointerMaybeLoad(id, 0)) : nullptr;
    }
}

using namespace ScriptableRenderLoopDetail;

bool IsScriptableRenderPipelineActive()
{
    if (GetMonoManagerPtr() == nullptr || ResolvePipelineAsset() == nullptr)
        return false;
    return GetRenderPipelineInstance() != nullptr;
}

ScriptingObjectPtr GetRenderPipelineInstance()
{
    MonoBehaviour* asset = ResolvePipelineAsset();
    return asset != nullptr ? asset->GetLiveInstance() : nullptr;
}

Material* GetRenderPipelineDefaultMaterial(int index)
{
    // Guards the table lookup below; the count itself, 8, is already out of range.
    if (index < 0 || index >= kRenderPipelineDefaultMaterialCount)
        return nullptr;
    MonoBehaviour* asset = ResolvePipelineAsset();
    ScriptingObjectPtr instance = asset != nullptr ? asset->GetLiveInstance() : nullptr;
    if (instance == nullptr)
        return nullptr;
    // Searched by name on the instance's own class, so a pipeline class may leave out getters it
    // has no material for.
    ScriptingMethodPtr getter = Scripting::FindMethod(Scripting::GetObjectClass(instance), kDefaultMaterialGetters[index], 0);
    if (getter == nullptr)
        return nullptr;
    const int32_t assetID = asset->GetInstanceID();
    ScriptingInvocation invocation(instance, getter);
    invocation.contextInstanceID = assetID;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    // A getter that throws gives the same answer as one that returns nothing, so callers need only
    // a null check.
    if (exception != nullptr || result == nullptr)
        return nullptr;
    // The wrapper's native pointer is zero once the material is destroyed.
    return dynamic_cast<Material*>(Scripting::GetNativePtrFromScriptWrapper(result));
}

void ReleaseCameraTemporaryObjects(const dynamic_array<int32_t>& cameraIDs)
{
    IntermediateRendererManager* manager = IntermediateRendererManager::GetPtr();
    if (manager == nullptr)
        return;
    // Works on IDs, so no camera object is touched and one destroyed during the pipeline call can
    // still be named here.
    for (int32_t id : cameraIDs)
        manager->ClearCameraRenderers(id, 0);
}

void ReleaseAllCameraTemporaryObjects()
{
    if (IntermediateRendererManager* manager = IntermediateRendererManager::GetPtr())
        manager->ClearAll();
}
