#pragma once
// The bridge to a render pipeline written in script: whether the graphics settings name a
// pipeline asset with a live script instance, the pipeline's default materials, the cameras'
// one-frame renderers released after a pipeline call, and the render-state override that pass
// application honours. Main thread.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"
#include "Runtime/Shaders/RenderStateOverride.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class DeviceBlendState;
class DeviceDepthState;
class DeviceRasterState;
class DeviceStencilState;
class Material;
struct ShaderDeviceStates;

// The default-material getters of a pipeline asset, by index.
enum RenderPipelineDefaultMaterial : int
{
    kRenderPipelineDefaultMaterial = 0,
    kRenderPipelineDefaultParticleMaterial,
    kRenderPipelineDefaultLineMaterial,
    kRenderPipelineDefaultTerrainMaterial,
    kRenderPipelineDefaultUIMaterial,
    kRenderPipelineDefaultUIOverdrawMaterial,
    kRenderPipelineDefaultUIETC1SupportedMaterial,
    kRenderPipelineDefault2DMaterial,
    kRenderPipelineDefaultMaterialCount
};

// False without a script runtime, without an asset or without its script instance.
bool IsScriptableRenderPipelineActive();
// The asset's script instance, or null.
ScriptingObjectPtr GetRenderPipelineInstance();
// The material the asset's getter of that index returns; null for an index outside 0-7, a class
// without the getter, an exception in it (reported) or a null or destroyed result.
Material* GetRenderPipelineDefaultMaterial(int index);

// Each camera's one-frame renderers released and its list emptied.
void ReleaseCameraTemporaryObjects(const dynamic_array<int32_t>& cameraIDs);
// The same for every camera's list (once a frame while a pipeline is active).
void ReleaseAllCameraTemporaryObjects();

