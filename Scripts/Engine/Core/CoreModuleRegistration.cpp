#include "Scripts/Engine/Core/CoreModuleRegistration.h"

#include "Scripts/Engine/Core/AnimationCurve.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Assert.h"
#include "Scripts/Engine/Core/APIUpdating.h"
#include "Scripts/Engine/Core/AsyncOperation.h"
#include "Scripts/Engine/Core/Attributes.h"
#include "Scripts/Engine/Core/BatchRendererGroup.h"
#include "Scripts/Engine/Core/BindingAttributes.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/CommandBuffer.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/GL.h"
#include "Scripts/Engine/Core/Gizmos.h"
#include "Scripts/Engine/Core/Graphics.h"
#include "Scripts/Engine/Core/GraphicsFormats.h"
#include "Scripts/Engine/Core/SupportedRenderingFeatures.h"
#include "Scripts/Engine/Core/RenderPipeline.h"
#include "Scripts/Engine/Core/RenderPipelineAsset.h"
#include "Scripts/Engine/Core/RenderPipelineManager.h"
#include "Scripts/Engine/Core/RenderTexture.h"
#include "Scripts/Engine/Core/ScriptableRenderContext.h"
#include "Scripts/Engine/Core/SystemInfo.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Coroutines.h"
#include "Scripts/Engine/Core/Cubemap.h"
#include "Scripts/Engine/Core/CullingGroup.h"
#include "Scripts/Engine/Core/Display.h"
#include "Scripts/Engine/Core/PlayerConnection.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Events/TrelmEventBase.h"
#include "Scripts/Engine/Core/GUILayer.h"
#include "Scripts/Engine/Core/Gradient.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/Core/Internal_DrawTextureArguments.h"
#include "Scripts/Engine/Core/JobHandle.h"
#include "Scripts/Engine/Core/JsonUtility.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/Keyframe.h"
#include "Scripts/Engine/Core/LayerMask.h"
#include "Scripts/Engine/Core/LevelOfDetailParameters.h"
#include "Scripts/Engine/Core/Light.h"
#include "Scripts/Engine/Core/ManagedStreamHelpers.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Notifications.h"
#include "Scripts/Engine/Core/ObjectStack.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/MemoryProfiler.h"
#include "Scripts/Engine/Core/Plane.h"
#include "Scripts/Engine/Core/PlayerLoopUpdateDelegate.h"
#include "Scripts/Engine/Core/NativeBuffer.h"
#include "Scripts/Engine/Core/Playables.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/Random.h"
#include "Scripts/Engine/Core/Ray.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/RectInt.h"
#include "Scripts/Engine/Core/RectOffset.h"
#include "Scripts/Engine/Core/ReflectionProbe.h"
#include "Scripts/Engine/Core/ReflectionSystems.h"
#include "Scripts/Engine/Core/Resources.h"
#include "Scripts/Engine/Core/SceneManager.h"
#include "Scripts/Engine/Core/QualitySettings.h"
#include "Scripts/Engine/Core/Screen.h"
#include "Scripts/Engine/Core/SendMouseEvents.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/SortingLayer.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Core/SpriteAtlas.h"
#include "Scripts/Engine/Core/SpriteRenderer.h"
#include "Scripts/Engine/Core/StackTraceUtility.h"
#include "Scripts/Engine/Core/TextAsset.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/TouchScreenKeyboard.h"
#include "Scripts/Engine/Core/TrackedReference.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Core/TrelmLogWriter.h"
#include "Scripts/Engine/Core/TrelmSynchronizationContext.h"
#include "Scripts/Engine/Core/UnhandledExceptionHandler.h"
#include "Scripts/Engine/Core/VectorInt.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace TrelmEngine
{
void RegisterCoreModule(Tarnix::Image* coreModule)
{
    RegisterEngineObjects(coreModule);
    RegisterDebug(coreModule);
    RegisterStackTraceUtility(coreModule);
    RegisterUnhandledExceptionHandler(coreModule);
    RegisterTrelmLogWriter(coreModule);
    RegisterTrelmSynchronizationContext(coreModule);
    RegisterCoroutines(coreModule);
    RegisterBindingAttributes(coreModule);
    RegisterInvariantText(coreModule);
    RegisterMathf(coreModule);
    RegisterVectorTypes(coreModule);
    RegisterVectorIntTypes(coreModule);
    RegisterQuaternion(coreModule);
    RegisterColor(coreModule);
    RegisterDebugLines(coreModule);
    RegisterBounds(coreModule);
    RegisterRect(coreModule);
    RegisterMatrix4x4(coreModule);
    RegisterRectInt(coreModule);
    RegisterRay(coreModule);
    RegisterPlane(coreModule);
    RegisterRectOffset(coreModule);
    RegisterLayerMask(coreModule);
    RegisterKeyframe(coreModule);
    RegisterAnimationCurve(coreModule);
    RegisterGradient(coreModule);
    RegisterRandom(coreModule);
    RegisterEngineObjectMembers(coreModule);
    RegisterTransformMembers(coreModule);
    RegisterAsyncOperation(coreModule);
    Events::RegisterEventDefinitions(coreModule);
    RegisterAssertions(coreModule);
    RegisterApplication(coreModule);
    RegisterSceneManagement(coreModule);
    RegisterSerializationCallbacks(coreModule);
    Events::RegisterEvents(coreModule);
    RegisterResources(coreModule);
    RegisterScreen(coreModule);
    RegisterQualitySettings(coreModule);
    Rendering::RegisterCommandBufferClass(coreModule);
    RegisterCamera(coreModule);
    RegisterLight(coreModule);
    RegisterGUILayer(coreModule);
    RegisterGraphicsFormats(coreModule);
    RegisterTexture(coreModule);
    RegisterRenderTexture(coreModule);
    RegisterSystemInfo(coreModule);
    RegisterMaterial(coreModule);
    RegisterMesh(coreModule);
    Rendering::RegisterCommandBufferMembers();
    RegisterTextAsset(coreModule);
    RegisterSprite(coreModule);
    RegisterSpriteAtlas(coreModule);
    RegisterRenderers(coreModule);
    RegisterSortingLayer(coreModule);
    RegisterInput(coreModule);
    RegisterTime(coreModule);
    RegisterInternalDrawTextureArguments(coreModule);
    RegisterGraphics(coreModule);
    RegisterGL(coreModule);
    RegisterGizmos(coreModule);
    Rendering::RegisterSupportedRenderingFeatures(coreModule);
    Rendering::RegisterLevelOfDetailParameters(coreModule);
    RegisterTouchScreenKeyboard(coreModule);
    RegisterPlayerPrefs(coreModule);
    RegisterJsonUtility(coreModule);
    Playables::RegisterPlayables(coreModule);
    Trelm::Collections::RegisterNativeBuffer(coreModule);
    Trelm::Jobs::RegisterJobHandle(coreModule);
    Rendering::RegisterBatchRendererGroup(coreModule);
    Rendering::RegisterScriptableRenderContext(coreModule);
    Rendering::RegisterRenderPipeline(coreModule);
    Rendering::RegisterRenderPipelineAsset(coreModule);
    Rendering::RegisterRenderPipelineManager(coreModule);
    RegisterTrackedReference(coreModule);
    RegisterAttributes(coreModule);
    RegisterAPIUpdating(coreModule);
    RegisterCubemap(coreModule);
    RegisterCullingGroup(coreModule);
    RegisterDisplay(coreModule);
    RegisterSendMouseEvents(coreModule);
    RegisterPlayerConnection(coreModule);
    RegisterReflectionProbe(coreModule);
    Experimental::Rendering::RegisterReflectionSystems(coreModule);
    RegisterMemoryProfiler(coreModule);
    RegisterManagedStreamHelpers(coreModule);
    RegisterObjectStack(coreModule);
    RegisterPlayerLoopUpdateDelegate(coreModule);
    iOS::RegisterNotifications(coreModule);
    RegisterPendingCoreModule(coreModule);
}
} // namespace TrelmEngine
