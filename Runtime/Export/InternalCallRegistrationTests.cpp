// The registration check: every listed internal call has exactly one function, the areas'
// bindings are the real ones the script API asks of them, each of their full
// signatures resolves to its function through the runtime, and no area binds a name that is not
// listed.
#include "Runtime/Export/BindAllInternalCalls.h"
#include "Runtime/Export/ExportTestSupport.h"
#include "Runtime/Export/InternalCallBindings.h"
#include "Runtime/ScriptingBackend/InternalCallList.h"
#include "Runtime/ScriptingBackend/RegisterInternalCalls.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// The full signatures each area is expected to bind, kept apart from the areas' own tables so that a
// binding missing from a table (or bound under another name) shows here. An area adds its list
// when it lands.
const std::map<std::string, std::vector<const char*>> kExpectedSignaturesByArea = {
    {"Runtime/Export/Scripting/GameObjectExport",
     {
         "TrelmEngine.GameObject::GetComponent(System.Type)",
         "TrelmEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)",
         "TrelmEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)",
         "TrelmEngine.GameObject::GetComponentInParent(System.Type)",
         "TrelmEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,System.Boolean,System.Object)",
         "TrelmEngine.GameObject::Internal_AddComponentWithType(System.Type)",
         "TrelmEngine.GameObject::get_transform()",
         "TrelmEngine.GameObject::get_layer()",
         "TrelmEngine.GameObject::set_layer(System.Int32)",
         "TrelmEngine.GameObject::get_active()",
         "TrelmEngine.GameObject::set_active(System.Boolean)",
         "TrelmEngine.GameObject::SetActive(System.Boolean)",
         "TrelmEngine.GameObject::get_activeSelf()",
         "TrelmEngine.GameObject::get_activeInHierarchy()",
         "TrelmEngine.GameObject::get_tag()",
         "TrelmEngine.GameObject::set_tag(System.String)",
         "TrelmEngine.GameObject::SendMessage(System.String,System.Object,TrelmEngine.SendMessageOptions)",
         "TrelmEngine.GameObject::BroadcastMessage(System.String,System.Object,TrelmEngine.SendMessageOptions)",
         "TrelmEngine.GameObject::Internal_CreateGameObject(TrelmEngine.GameObject,System.String)",
         "TrelmEngine.GameObject::Find(System.String)",
         "TrelmEngine.Object::Destroy(TrelmEngine.Object,System.Single)",
         "TrelmEngine.Object::DestroyImmediate(TrelmEngine.Object,System.Boolean)",
         "TrelmEngine.Object::FindObjectsOfType(System.Type)",
         "TrelmEngine.Object::DontDestroyOnLoad(TrelmEngine.Object)",
         "TrelmEngine.Object::get_hideFlags()",
         "TrelmEngine.Object::set_hideFlags(TrelmEngine.HideFlags)",
         "TrelmEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()",
         "TrelmEngine.Object::Internal_CloneSingle(TrelmEngine.Object)",
         "TrelmEngine.Object::Internal_CloneSingleWithParent(TrelmEngine.Object,TrelmEngine.Transform,System.Boolean)",
         "TrelmEngine.Object::Internal_InstantiateSingle_Injected(TrelmEngine.Object,TrelmEngine.Vector3&,TrelmEngine.Quaternion&)",
         "TrelmEngine.Object::ToString(TrelmEngine.Object)",
         "TrelmEngine.Object::GetName(TrelmEngine.Object)",
         "TrelmEngine.Object::SetName(TrelmEngine.Object,System.String)",
         "TrelmEngine.Object::FindObjectFromInstanceID(System.Int32)",
         "TrelmEngine.Behaviour::get_enabled()",
         "TrelmEngine.Behaviour::set_enabled(System.Boolean)",
         "TrelmEngine.Behaviour::get_isActiveAndEnabled()",
         "TrelmEngine.Component::get_transform()",
         "TrelmEngine.Component::get_gameObject()",
         "TrelmEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)",
         "TrelmEngine.Component::GetComponentsForListInternal(System.Type,System.Object)",
         "TrelmEngine.Component::BroadcastMessage(System.String,System.Object,TrelmEngine.SendMessageOptions)",
     }},
    {"Runtime/Export/SceneManager/SceneManagerExport",
     {
         "TrelmEngine.SceneManagement.Scene::IsValidInternal(System.Int32)",
         "TrelmEngine.SceneManagement.Scene::GetNameInternal(System.Int32)",
         "TrelmEngine.SceneManagement.Scene::GetIsLoadedInternal(System.Int32)",
         "TrelmEngine.SceneManagement.Scene::GetRootCountInternal(System.Int32)",
         "TrelmEngine.SceneManagement.Scene::GetRootGameObjectsInternal(System.Int32,System.Object)",
         "TrelmEngine.SceneManagement.SceneManager::get_sceneCount()",
         "TrelmEngine.SceneManagement.SceneManager::GetActiveScene_Injected(TrelmEngine.SceneManagement.Scene&)",
         "TrelmEngine.SceneManagement.SceneManager::GetSceneAt_Injected(System.Int32,TrelmEngine.SceneManagement.Scene&)",
         "TrelmEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal_Injected(System.String,System.Int32,TrelmEngine.SceneManagement.LoadSceneParameters&,System.Boolean)",
         "TrelmEngine.SceneManagement.SceneManager::MoveGameObjectToScene_Injected(TrelmEngine.GameObject,TrelmEngine.SceneManagement.Scene&)",
     }},
    {"Runtime/Export/SceneManager/AsyncOperationExport",
     {
         "TrelmEngine.AsyncOperation::InternalDestroy(System.IntPtr)",
         "TrelmEngine.AsyncOperation::get_isDone()",
         "TrelmEngine.AsyncOperation::get_progress()",
         "TrelmEngine.AsyncOperation::set_allowSceneActivation(System.Boolean)",
     }},
    {"Runtime/Export/Resources/ResourcesExport",
     {
         "TrelmEngine.TextAsset::get_text()",
         "TrelmEngine.TextAsset::get_bytes()",
         "TrelmEngine.Resources::FindObjectsOfTypeAll(System.Type)",
         "TrelmEngine.Resources::Load(System.String,System.Type)",
         "TrelmEngine.Resources::GetBuiltinResource(System.Type,System.String)",
         "TrelmEngine.Resources::UnloadAsset(TrelmEngine.Object)",
     }},
    {"Runtime/Export/Transform/TransformExport",
     {
         "TrelmEngine.RectTransform::get_rect_Injected(TrelmEngine.Rect&)",
         "TrelmEngine.RectTransform::get_anchorMin_Injected(TrelmEngine.Vector2&)",
         "TrelmEngine.RectTransform::set_anchorMin_Injected(TrelmEngine.Vector2&)",
         "TrelmEngine.RectTransform::get_anchorMax_Injected(TrelmEngine.Vector2&)",
         "TrelmEngine.RectTransform::set_anchorMax_Injected(TrelmEngine.Vector2&)",
         "TrelmEngine.RectTransform::get_anchoredPosition_Injected(TrelmEngine.Vector2&)",
         "TrelmEngine.RectTransform::set_anchoredPosition_Injected(TrelmEngine.Vector2&)",
         "TrelmEngine.RectTransform::get_sizeDelta_Injected(TrelmEngine.Vector2&)",
         "TrelmEngine.RectTransform::set_sizeDelta_Injected(TrelmEngine.Vector2&)",
         "TrelmEngine.RectTransform::get_pivot_Injected(TrelmEngine.Vector2&)",
         "TrelmEngine.RectTransform::set_pivot_Injected(TrelmEngine.Vector2&)",
         "TrelmEngine.Transform::get_position_Injected(TrelmEngine.Vector3&)",
         "TrelmEngine.Transform::set_position_Injected(TrelmEngine.Vector3&)",
         "TrelmEngine.Transform::get_localPosition_Injected(TrelmEngine.Vector3&)",
         "TrelmEngine.Transform::set_localPosition_Injected(TrelmEngine.Vector3&)",
         "TrelmEngine.Transform::get_rotation_Injected(TrelmEngine.Quaternion&)",
         "TrelmEngine.Transform::set_rotation_Injected(TrelmEngine.Quaternion&)",
         "TrelmEngine.Transform::get_localRotation_Injected(TrelmEngine.Quaternion&)",
         "TrelmEngine.Transform::set_localRotation_Injected(TrelmEngine.Quaternion&)",
         "TrelmEngine.Transform::get_localScale_Injected(TrelmEngine.Vector3&)",
         "TrelmEngine.Transform::set_localScale_Injected(TrelmEngine.Vector3&)",
         "TrelmEngine.Transform::GetParent()",
         "TrelmEngine.Transform::SetParent(TrelmEngine.Transform,System.Boolean)",
         "TrelmEngine.Transform::get_worldToLocalMatrix_Injected(TrelmEngine.Matrix4x4&)",
         "TrelmEngine.Transform::get_localToWorldMatrix_Injected(TrelmEngine.Matrix4x4&)",
         "TrelmEngine.Transform::Internal_LookAt_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)",
         "TrelmEngine.Transform::TransformDirection_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)",
         "TrelmEngine.Transform::InverseTransformDirection_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)",
         "TrelmEngine.Transform::TransformPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)",
         "TrelmEngine.Transform::InverseTransformPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)",
         "TrelmEngine.Transform::get_childCount()",
         "TrelmEngine.Transform::SetAsFirstSibling()",
         "TrelmEngine.Transform::GetSiblingIndex()",
         "TrelmEngine.Transform::get_lossyScale_Injected(TrelmEngine.Vector3&)",
         "TrelmEngine.Transform::IsChildOf(TrelmEngine.Transform)",
         "TrelmEngine.Transform::get_hasChanged()",
         "TrelmEngine.Transform::set_hasChanged(System.Boolean)",
         "TrelmEngine.Transform::GetChild(System.Int32)",
     }},
    {"Runtime/Export/Scripting/MonoBehaviourExport",
     {
         "TrelmEngine.MonoBehaviour::StopCoroutine(System.String)",
         "TrelmEngine.MonoBehaviour::StopAllCoroutines()",
         "TrelmEngine.MonoBehaviour::get_useGUILayout()",
         "TrelmEngine.MonoBehaviour::set_useGUILayout(System.Boolean)",
         "TrelmEngine.MonoBehaviour::Internal_CancelInvokeAll(TrelmEngine.MonoBehaviour)",
         "TrelmEngine.MonoBehaviour::Internal_IsInvokingAll(TrelmEngine.MonoBehaviour)",
         "TrelmEngine.MonoBehaviour::InvokeDelayed(TrelmEngine.MonoBehaviour,System.String,System.Single,System.Single)",
         "TrelmEngine.MonoBehaviour::CancelInvoke(TrelmEngine.MonoBehaviour,System.String)",
         "TrelmEngine.MonoBehaviour::IsInvoking(TrelmEngine.MonoBehaviour,System.String)",
         "TrelmEngine.MonoBehaviour::IsObjectMonoBehaviour(TrelmEngine.Object)",
         "TrelmEngine.MonoBehaviour::StartCoroutineManaged(System.String,System.Object)",
         "TrelmEngine.MonoBehaviour::StartCoroutineManaged2(System.Collections.IEnumerator)",
         "TrelmEngine.MonoBehaviour::StopCoroutineManaged(TrelmEngine.Coroutine)",
         "TrelmEngine.MonoBehaviour::StopCoroutineFromEnumeratorManaged(System.Collections.IEnumerator)",
         "TrelmEngine.MonoBehaviour::GetScriptClassName()",
         "TrelmEngine.Coroutine::ReleaseCoroutine(System.IntPtr)",
         "TrelmEngine.ScriptableObject::CreateScriptableObject(TrelmEngine.ScriptableObject)",
         "TrelmEngine.ScriptableObject::CreateScriptableObjectInstanceFromType(System.Type,System.Boolean)",
         "TrelmEngine.NoAllocHelpers::ExtractArrayFromList(System.Object)",
     }},
    {"Runtime/Export/Input/InputExport",
     {
         "TrelmEngine.Input::GetKeyInt(TrelmEngine.KeyCode)",
         "TrelmEngine.Input::GetKeyUpInt(TrelmEngine.KeyCode)",
         "TrelmEngine.Input::GetKeyDownInt(TrelmEngine.KeyCode)",
         "TrelmEngine.Input::GetAxis(System.String)",
         "TrelmEngine.Input::GetAxisRaw(System.String)",
         "TrelmEngine.Input::GetButton(System.String)",
         "TrelmEngine.Input::GetButtonDown(System.String)",
         "TrelmEngine.Input::GetButtonUp(System.String)",
         "TrelmEngine.Input::GetMouseButton(System.Int32)",
         "TrelmEngine.Input::GetMouseButtonDown(System.Int32)",
         "TrelmEngine.Input::GetMouseButtonUp(System.Int32)",
         "TrelmEngine.Input::ResetInputAxes()",
         "TrelmEngine.Input::GetTouch_Injected(System.Int32,TrelmEngine.Touch&)",
         "TrelmEngine.Input::get_anyKeyDown()",
         "TrelmEngine.Input::get_inputString()",
         "TrelmEngine.Input::get_mousePosition_Injected(TrelmEngine.Vector3&)",
         "TrelmEngine.Input::get_mouseScrollDelta_Injected(TrelmEngine.Vector2&)",
         "TrelmEngine.Input::get_imeCompositionMode()",
         "TrelmEngine.Input::set_imeCompositionMode(TrelmEngine.IMECompositionMode)",
         "TrelmEngine.Input::get_compositionString()",
         "TrelmEngine.Input::get_compositionCursorPos_Injected(TrelmEngine.Vector2&)",
         "TrelmEngine.Input::set_compositionCursorPos_Injected(TrelmEngine.Vector2&)",
         "TrelmEngine.Input::get_mousePresent()",
         "TrelmEngine.Input::get_touchCount()",
         "TrelmEngine.Input::get_touchSupported()",
         "TrelmEngine.Input::get_multiTouchEnabled()",
     }},
    {"Runtime/Export/TouchScreenKeyboard/TouchScreenKeyboardExport",
     {
         "TrelmEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(TrelmEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,System.String)",
         "TrelmEngine.TouchScreenKeyboard::Internal_Destroy(System.IntPtr)",
         "TrelmEngine.TouchScreenKeyboard::get_text()",
         "TrelmEngine.TouchScreenKeyboard::set_text(System.String)",
         "TrelmEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)",
         "TrelmEngine.TouchScreenKeyboard::get_active()",
         "TrelmEngine.TouchScreenKeyboard::set_active(System.Boolean)",
         "TrelmEngine.TouchScreenKeyboard::get_status()",
         "TrelmEngine.TouchScreenKeyboard::GetDone(System.IntPtr)",
         "TrelmEngine.TouchScreenKeyboard::GetWasCanceled(System.IntPtr)",
         "TrelmEngine.TouchScreenKeyboard::set_characterLimit(System.Int32)",
         "TrelmEngine.TouchScreenKeyboard::GetSelection(System.Int32&,System.Int32&)",
         "TrelmEngine.TouchScreenKeyboard::SetSelection(System.Int32,System.Int32)",
     }},
    {"Runtime/Export/Time/TimeExport",
     {
         "TrelmEngine.Time::get_time()",
         "TrelmEngine.Time::get_deltaTime()",
         "TrelmEngine.Time::get_fixedTime()",
         "TrelmEngine.Time::get_unscaledTime()",
         "TrelmEngine.Time::get_unscaledDeltaTime()",
         "TrelmEngine.Time::get_fixedDeltaTime()",
         "TrelmEngine.Time::get_maximumDeltaTime()",
         "TrelmEngine.Time::get_smoothDeltaTime()",
         "TrelmEngine.Time::get_timeScale()",
         "TrelmEngine.Time::set_timeScale(System.Single)",
         "TrelmEngine.Time::get_frameCount()",
         "TrelmEngine.Time::get_realtimeSinceStartup()",
     }},
    {"Runtime/Export/Debug/DebugExport",
     {
         "TrelmEngine.DebugLogHandler::Internal_Log(TrelmEngine.LogType,TrelmEngine.LogOption,System.String,TrelmEngine.Object)",
         "TrelmEngine.DebugLogHandler::Internal_LogException(System.Exception,TrelmEngine.Object)",
         "TrelmEngine.Debug::DrawLine_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&,TrelmEngine.Color&,System.Single,System.Boolean)",
         "TrelmEngine.Debug::get_isDebugBuild()",
     }},
    {"Runtime/Export/Application/ApplicationExport",
     {
         "TrelmEngine.Application::Quit(System.Int32)",
         "TrelmEngine.Application::get_isPlaying()",
         "TrelmEngine.Application::get_platform()",
         "TrelmEngine.Application::set_runInBackground(System.Boolean)",
         "TrelmEngine.Application::get_dataPath()",
         "TrelmEngine.Application::get_persistentDataPath()",
         "TrelmEngine.Application::get_trelmVersion()",
         "TrelmEngine.Application::get_version()",
         "TrelmEngine.Application::get_cloudProjectId()",
         "TrelmEngine.Application::OpenURL(System.String)",
         "TrelmEngine.Application::set_targetFrameRate(System.Int32)",
     }},
    {"Runtime/Export/Screen/ScreenExport",
     {
         "TrelmEngine.Screen::get_width()",
         "TrelmEngine.Screen::get_height()",
         "TrelmEngine.Screen::get_dpi()",
         "TrelmEngine.Screen::GetScreenOrientation()",
         "TrelmEngine.Cursor::get_visible()",
         "TrelmEngine.Cursor::set_visible(System.Boolean)",
         "TrelmEngine.Cursor::get_lockState()",
         "TrelmEngine.Cursor::set_lockState(TrelmEngine.CursorLockMode)",
     }},
    {"Runtime/Export/Grid/GridLayoutExport",
     {
         "TrelmEngine.GridLayout::CellToWorld_Injected(TrelmEngine.Vector3Int&,TrelmEngine.Vector3&)",
     }},
    {"Runtime/Export/Physics2D/Physics2DExport",
     {
         "TrelmEngine.PhysicsScene2D::Linecast_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,TrelmEngine.Vector2&,TrelmEngine.ContactFilter2D&,TrelmEngine.RaycastHit2D&)",
         "TrelmEngine.PhysicsScene2D::Raycast_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,TrelmEngine.Vector2&,System.Single,TrelmEngine.ContactFilter2D&,TrelmEngine.RaycastHit2D&)",
         "TrelmEngine.PhysicsScene2D::RaycastArray_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,TrelmEngine.Vector2&,System.Single,TrelmEngine.ContactFilter2D&,TrelmEngine.RaycastHit2D[])",
         "TrelmEngine.PhysicsScene2D::RaycastList_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,TrelmEngine.Vector2&,System.Single,TrelmEngine.ContactFilter2D&,System.Collections.Generic.List`1<TrelmEngine.RaycastHit2D>)",
         "TrelmEngine.PhysicsScene2D::GetRayIntersectionArray_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector3&,TrelmEngine.Vector3&,System.Single,System.Int32,TrelmEngine.RaycastHit2D[])",
         "TrelmEngine.PhysicsScene2D::OverlapPoint_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,TrelmEngine.ContactFilter2D&)",
         "TrelmEngine.PhysicsScene2D::OverlapPointArray_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,TrelmEngine.ContactFilter2D&,TrelmEngine.Collider2D[])",
         "TrelmEngine.Physics2D::get_queriesHitTriggers()",
         "TrelmEngine.Physics2D::GetRayIntersectionAll_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector3&,TrelmEngine.Vector3&,System.Single,System.Int32)",
         "TrelmEngine.Physics2D::OverlapCircleAll_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,System.Single,TrelmEngine.ContactFilter2D&)",
         "TrelmEngine.Rigidbody2D::get_position_Injected(TrelmEngine.Vector2&)",
         "TrelmEngine.Rigidbody2D::set_position_Injected(TrelmEngine.Vector2&)",
         "TrelmEngine.Rigidbody2D::get_rotation()",
         "TrelmEngine.Rigidbody2D::set_rotation(System.Single)",
         "TrelmEngine.Rigidbody2D::MovePosition_Injected(TrelmEngine.Vector2&)",
         "TrelmEngine.Rigidbody2D::MoveRotation_Angle(System.Single)",
         "TrelmEngine.Rigidbody2D::get_velocity_Injected(TrelmEngine.Vector2&)",
         "TrelmEngine.Rigidbody2D::set_velocity_Injected(TrelmEngine.Vector2&)",
         "TrelmEngine.Rigidbody2D::get_angularVelocity()",
         "TrelmEngine.Rigidbody2D::set_angularVelocity(System.Single)",
         "TrelmEngine.Rigidbody2D::set_bodyType(TrelmEngine.RigidbodyType2D)",
         "TrelmEngine.Collider2D::set_isTrigger(System.Boolean)",
         "TrelmEngine.Collider2D::get_offset_Injected(TrelmEngine.Vector2&)",
         "TrelmEngine.Collider2D::set_offset_Injected(TrelmEngine.Vector2&)",
         "TrelmEngine.Collider2D::get_bounds_Injected(TrelmEngine.Bounds&)",
         "TrelmEngine.Collider2D::set_sharedMaterial(TrelmEngine.PhysicsMaterial2D)",
         "TrelmEngine.EdgeCollider2D::set_points(TrelmEngine.Vector2[])",
         "TrelmEngine.BoxCollider2D::get_size_Injected(TrelmEngine.Vector2&)",
         "TrelmEngine.BoxCollider2D::set_size_Injected(TrelmEngine.Vector2&)",
         "TrelmEngine.PolygonCollider2D::set_points(TrelmEngine.Vector2[])",
     }},
    {"Runtime/Export/Tilemap/TilemapExport",
     {
         "TrelmEngine.Tilemaps.Tilemap::SetTileAsset_Injected(TrelmEngine.Vector3Int&,TrelmEngine.Object)",
         "TrelmEngine.Tilemaps.Tilemap::RefreshTile_Injected(TrelmEngine.Vector3Int&)",
         "TrelmEngine.Tilemaps.Tilemap::SetColor_Injected(TrelmEngine.Vector3Int&,TrelmEngine.Color&)",
         "TrelmEngine.Tilemaps.Tilemap::ClearAllTiles()",
     }},
    {"Runtime/Export/Math/MathExport",
     {
         "TrelmEngine.Random::get_value()",
         "TrelmEngine.Random::Range(System.Single,System.Single)",
         "TrelmEngine.Random::RandomRangeInt(System.Int32,System.Int32)",
         "TrelmEngine.Matrix4x4::TRS_Injected(TrelmEngine.Vector3&,TrelmEngine.Quaternion&,TrelmEngine.Vector3&,TrelmEngine.Matrix4x4&)",
         "TrelmEngine.Quaternion::Inverse_Injected(TrelmEngine.Quaternion&,TrelmEngine.Quaternion&)",
         "TrelmEngine.Quaternion::Slerp_Injected(TrelmEngine.Quaternion&,TrelmEngine.Quaternion&,System.Single,TrelmEngine.Quaternion&)",
         "TrelmEngine.Quaternion::SlerpUnclamped_Injected(TrelmEngine.Quaternion&,TrelmEngine.Quaternion&,System.Single,TrelmEngine.Quaternion&)",
         "TrelmEngine.Quaternion::Lerp_Injected(TrelmEngine.Quaternion&,TrelmEngine.Quaternion&,System.Single,TrelmEngine.Quaternion&)",
         "TrelmEngine.Quaternion::Internal_FromEulerRad_Injected(TrelmEngine.Vector3&,TrelmEngine.Quaternion&)",
         "TrelmEngine.Quaternion::Internal_ToEulerRad_Injected(TrelmEngine.Quaternion&,TrelmEngine.Vector3&)",
         "TrelmEngine.Quaternion::AngleAxis_Injected(System.Single,TrelmEngine.Vector3&,TrelmEngine.Quaternion&)",
         "TrelmEngine.Quaternion::LookRotation_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&,TrelmEngine.Quaternion&)",
         "TrelmEngine.Mathf::GammaToLinearSpace(System.Single)",
         "TrelmEngine.Mathf::LinearToGammaSpace(System.Single)",
     }},
    {"Runtime/Export/Math/AnimationCurveExport",
     {
         "TrelmEngine.AnimationCurve::Internal_Create(TrelmEngine.Keyframe[])",
         "TrelmEngine.AnimationCurve::Internal_Destroy(System.IntPtr)",
         "TrelmEngine.AnimationCurve::Internal_Equals(System.IntPtr)",
         "TrelmEngine.AnimationCurve::Evaluate(System.Single)",
         "TrelmEngine.AnimationCurve::AddKey_Internal_Injected(TrelmEngine.Keyframe&)",
         "TrelmEngine.AnimationCurve::get_length()",
         "TrelmEngine.AnimationCurve::GetKey_Injected(System.Int32,TrelmEngine.Keyframe&)",
         "TrelmEngine.AnimationCurve::GetKeys()",
         "TrelmEngine.AnimationCurve::get_preWrapMode()",
         "TrelmEngine.AnimationCurve::set_preWrapMode(TrelmEngine.WrapMode)",
         "TrelmEngine.AnimationCurve::get_postWrapMode()",
         "TrelmEngine.AnimationCurve::set_postWrapMode(TrelmEngine.WrapMode)",
     }},
    {"Runtime/Export/Math/GradientExport",
     {
         "TrelmEngine.Gradient::Init()",
         "TrelmEngine.Gradient::Cleanup()",
         "TrelmEngine.Gradient::Internal_Equals(System.IntPtr)",
         "TrelmEngine.Gradient::get_colorKeys()",
     }},
    {"Runtime/Export/Math/RectOffsetExport",
     {
         "TrelmEngine.RectOffset::InternalCreate()",
         "TrelmEngine.RectOffset::InternalDestroy(System.IntPtr)",
         "TrelmEngine.RectOffset::get_left()",
         "TrelmEngine.RectOffset::set_left(System.Int32)",
         "TrelmEngine.RectOffset::get_right()",
         "TrelmEngine.RectOffset::set_right(System.Int32)",
         "TrelmEngine.RectOffset::get_top()",
         "TrelmEngine.RectOffset::set_top(System.Int32)",
         "TrelmEngine.RectOffset::get_bottom()",
         "TrelmEngine.RectOffset::set_bottom(System.Int32)",
         "TrelmEngine.RectOffset::get_horizontal()",
         "TrelmEngine.RectOffset::get_vertical()",
         "TrelmEngine.RectOffset::Remove_Injected(TrelmEngine.Rect&,TrelmEngine.Rect&)",
     }},
    {"Runtime/Export/Layers/LayerMaskExport",
     {
         "TrelmEngine.LayerMask::LayerToName(System.Int32)",
         "TrelmEngine.LayerMask::NameToLayer(System.String)",
     }},
    {"Runtime/Export/Graphics/CameraExport",
     {
         "TrelmEngine.Camera::get_nearClipPlane()",
         "TrelmEngine.Camera::set_nearClipPlane(System.Single)",
         "TrelmEngine.Camera::get_farClipPlane()",
         "TrelmEngine.Camera::set_farClipPlane(System.Single)",
         "TrelmEngine.Camera::get_fieldOfView()",
         "TrelmEngine.Camera::set_fieldOfView(System.Single)",
         "TrelmEngine.Camera::get_orthographicSize()",
         "TrelmEngine.Camera::set_orthographicSize(System.Single)",
         "TrelmEngine.Camera::get_orthographic()",
         "TrelmEngine.Camera::set_orthographic(System.Boolean)",
         "TrelmEngine.Camera::get_transparencySortMode()",
         "TrelmEngine.Camera::set_transparencySortMode(TrelmEngine.TransparencySortMode)",
         "TrelmEngine.Camera::get_depth()",
         "TrelmEngine.Camera::set_depth(System.Single)",
         "TrelmEngine.Camera::get_aspect()",
         "TrelmEngine.Camera::set_aspect(System.Single)",
         "TrelmEngine.Camera::get_cullingMask()",
         "TrelmEngine.Camera::set_cullingMask(System.Int32)",
         "TrelmEngine.Camera::get_eventMask()",
         "TrelmEngine.Camera::set_eventMask(System.Int32)",
         "TrelmEngine.Camera::get_useOcclusionCulling()",
         "TrelmEngine.Camera::get_backgroundColor_Injected(TrelmEngine.Color&)",
         "TrelmEngine.Camera::set_backgroundColor_Injected(TrelmEngine.Color&)",
         "TrelmEngine.Camera::get_clearFlags()",
         "TrelmEngine.Camera::set_clearFlags(TrelmEngine.CameraClearFlags)",
         "TrelmEngine.Camera::get_rect_Injected(TrelmEngine.Rect&)",
         "TrelmEngine.Camera::set_rect_Injected(TrelmEngine.Rect&)",
         "TrelmEngine.Camera::get_pixelRect_Injected(TrelmEngine.Rect&)",
         "TrelmEngine.Camera::set_pixelRect_Injected(TrelmEngine.Rect&)",
         "TrelmEngine.Camera::get_pixelWidth()",
         "TrelmEngine.Camera::get_pixelHeight()",
         "TrelmEngine.Camera::get_targetTexture()",
         "TrelmEngine.Camera::get_targetDisplay()",
         "TrelmEngine.Camera::get_projectionMatrix_Injected(TrelmEngine.Matrix4x4&)",
         "TrelmEngine.Camera::set_projectionMatrix_Injected(TrelmEngine.Matrix4x4&)",
         "TrelmEngine.Camera::ResetProjectionMatrix()",
         "TrelmEngine.Camera::WorldToScreenPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Camera/MonoOrStereoscopicEye,TrelmEngine.Vector3&)",
         "TrelmEngine.Camera::WorldToViewportPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Camera/MonoOrStereoscopicEye,TrelmEngine.Vector3&)",
         "TrelmEngine.Camera::ViewportToWorldPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Camera/MonoOrStereoscopicEye,TrelmEngine.Vector3&)",
         "TrelmEngine.Camera::ScreenToWorldPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Camera/MonoOrStereoscopicEye,TrelmEngine.Vector3&)",
         "TrelmEngine.Camera::ScreenToViewportPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)",
         "TrelmEngine.Camera::ScreenPointToRay_Injected(TrelmEngine.Vector2&,TrelmEngine.Camera/MonoOrStereoscopicEye,TrelmEngine.Ray&)",
         "TrelmEngine.Camera::RaycastTry_Injected(TrelmEngine.Ray&,System.Single,System.Int32)",
         "TrelmEngine.Camera::RaycastTry2D_Injected(TrelmEngine.Ray&,System.Single,System.Int32)",
         "TrelmEngine.Camera::get_main()",
         "TrelmEngine.Camera::GetAllCamerasCount()",
         "TrelmEngine.Camera::GetAllCamerasImpl(TrelmEngine.Camera[])",
     }},
    {"Runtime/Export/Graphics/MaterialExport",
     {
         "TrelmEngine.MaterialPropertyBlock::CreateImpl()",
         "TrelmEngine.MaterialPropertyBlock::DestroyImpl(System.IntPtr)",
         "TrelmEngine.MaterialPropertyBlock::SetTextureImpl(System.Int32,TrelmEngine.Texture)",
         "TrelmEngine.Shader::Find(System.String)",
         "TrelmEngine.Shader::PropertyToID(System.String)",
         "TrelmEngine.Material::CreateWithShader(TrelmEngine.Material,TrelmEngine.Shader)",
         "TrelmEngine.Material::CreateWithMaterial(TrelmEngine.Material,TrelmEngine.Material)",
         "TrelmEngine.Material::CreateWithString(TrelmEngine.Material)",
         "TrelmEngine.Material::get_shader()",
         "TrelmEngine.Material::set_shader(TrelmEngine.Shader)",
         "TrelmEngine.Material::HasProperty(System.Int32)",
         "TrelmEngine.Material::get_renderQueue()",
         "TrelmEngine.Material::set_renderQueue(System.Int32)",
         "TrelmEngine.Material::EnableKeyword(System.String)",
         "TrelmEngine.Material::DisableKeyword(System.String)",
         "TrelmEngine.Material::SetPass(System.Int32)",
         "TrelmEngine.Material::CopyPropertiesFromMaterial(TrelmEngine.Material)",
         "TrelmEngine.Material::GetShaderKeywords()",
         "TrelmEngine.Material::SetFloatImpl(System.Int32,System.Single)",
         "TrelmEngine.Material::SetColorImpl_Injected(System.Int32,TrelmEngine.Color&)",
         "TrelmEngine.Material::SetTextureImpl(System.Int32,TrelmEngine.Texture)",
         "TrelmEngine.Material::GetFloatImpl(System.Int32)",
         "TrelmEngine.Material::GetColorImpl_Injected(System.Int32,TrelmEngine.Color&)",
         "TrelmEngine.Material::GetTextureImpl(System.Int32)",
         "TrelmEngine.Material::GetTextureScaleAndOffsetImpl_Injected(System.Int32,TrelmEngine.Vector4&)",
         "TrelmEngine.Material::SetTextureOffsetImpl_Injected(System.Int32,TrelmEngine.Vector2&)",
         "TrelmEngine.Material::SetTextureScaleImpl_Injected(System.Int32,TrelmEngine.Vector2&)",
     }},
    {"Runtime/Export/Graphics/MeshExport",
     {
         "TrelmEngine.MeshFilter::get_sharedMesh()",
         "TrelmEngine.MeshFilter::set_sharedMesh(TrelmEngine.Mesh)",
         "TrelmEngine.MeshFilter::get_mesh()",
         "TrelmEngine.MeshFilter::set_mesh(TrelmEngine.Mesh)",
         "TrelmEngine.Mesh::Internal_Create(TrelmEngine.Mesh)",
         "TrelmEngine.Mesh::GetIndicesImpl(System.Int32,System.Boolean)",
         "TrelmEngine.Mesh::SetIndicesImpl(System.Int32,TrelmEngine.MeshTopology,System.Array,System.Int32,System.Boolean,System.Int32)",
         "TrelmEngine.Mesh::PrintErrorCantAccessChannel(TrelmEngine.Rendering.VertexAttribute)",
         "TrelmEngine.Mesh::HasChannel(TrelmEngine.Rendering.VertexAttribute)",
         "TrelmEngine.Mesh::SetArrayForChannelImpl(TrelmEngine.Rendering.VertexAttribute,TrelmEngine.Mesh/InternalVertexChannelType,System.Int32,System.Array,System.Int32)",
         "TrelmEngine.Mesh::GetAllocArrayFromChannelImpl(TrelmEngine.Rendering.VertexAttribute,TrelmEngine.Mesh/InternalVertexChannelType,System.Int32)",
         "TrelmEngine.Mesh::get_canAccess()",
         "TrelmEngine.Mesh::get_vertexCount()",
         "TrelmEngine.Mesh::get_subMeshCount()",
         "TrelmEngine.Mesh::set_subMeshCount(System.Int32)",
         "TrelmEngine.Mesh::get_bounds_Injected(TrelmEngine.Bounds&)",
         "TrelmEngine.Mesh::set_bounds_Injected(TrelmEngine.Bounds&)",
         "TrelmEngine.Mesh::ClearImpl(System.Boolean)",
         "TrelmEngine.Mesh::RecalculateBoundsImpl()",
         "TrelmEngine.Mesh::RecalculateNormalsImpl()",
         "TrelmEngine.Mesh::MarkDynamicImpl()",
     }},
    {"Runtime/Export/Utilities/UtilitiesExport",
     {
         "Trelm.Collections.LowLevel.Unsafe.UnsafeUtility::Free(System.Void*,Trelm.Collections.Allocator)",
         "TrelmEngine.Playables.PlayableHandle::IsValid_Injected(TrelmEngine.Playables.PlayableHandle&)",
         "TrelmEngine.Playables.PlayableHandle::GetPlayableType_Injected(TrelmEngine.Playables.PlayableHandle&)",
         "Trelm.Jobs.JobHandle::ScheduleBatchedJobs()",
         "TrelmEngine.SortingLayer::GetLayerValueFromID(System.Int32)",
     }},
    {"Runtime/Export/PlayerPrefs/PlayerPrefsExport",
     {
         "TrelmEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)",
         "TrelmEngine.PlayerPrefs::TrySetFloat(System.String,System.Single)",
         "TrelmEngine.PlayerPrefs::TrySetSetString(System.String,System.String)",
         "TrelmEngine.PlayerPrefs::GetInt(System.String,System.Int32)",
         "TrelmEngine.PlayerPrefs::GetFloat(System.String,System.Single)",
         "TrelmEngine.PlayerPrefs::GetString(System.String,System.String)",
         "TrelmEngine.PlayerPrefs::HasKey(System.String)",
         "TrelmEngine.PlayerPrefs::DeleteKey(System.String)",
         "TrelmEngine.PlayerPrefs::DeleteAll()",
     }},
    {"Runtime/Export/Audio/AudioExport",
     {
         "TrelmEngine.AudioClip::get_length()",
         "TrelmEngine.AudioListener::get_volume()",
         "TrelmEngine.AudioSource::GetPitch(TrelmEngine.AudioSource)",
         "TrelmEngine.AudioSource::SetPitch(TrelmEngine.AudioSource,System.Single)",
         "TrelmEngine.AudioSource::PlayHelper(TrelmEngine.AudioSource,System.UInt64)",
         "TrelmEngine.AudioSource::PlayOneShotHelper(TrelmEngine.AudioSource,TrelmEngine.AudioClip,System.Single)",
         "TrelmEngine.AudioSource::Stop(System.Boolean)",
         "TrelmEngine.AudioSource::get_volume()",
         "TrelmEngine.AudioSource::set_volume(System.Single)",
         "TrelmEngine.AudioSource::get_clip()",
         "TrelmEngine.AudioSource::set_clip(TrelmEngine.AudioClip)",
         "TrelmEngine.AudioSource::get_outputAudioMixerGroup()",
         "TrelmEngine.AudioSource::set_outputAudioMixerGroup(TrelmEngine.Audio.AudioMixerGroup)",
         "TrelmEngine.AudioSource::get_isPlaying()",
         "TrelmEngine.AudioSource::set_loop(System.Boolean)",
         "TrelmEngine.AudioSource::set_playOnAwake(System.Boolean)",
         "TrelmEngine.AudioSource::set_spatialBlend(System.Single)",
         "TrelmEngine.AudioSource::set_priority(System.Int32)",
     }},
    {"Runtime/Export/Audio/AudioMixerExport",
     {
         "TrelmEngine.Audio.AudioMixer::SetFloat(System.String,System.Single)",
         "TrelmEngine.Audio.AudioMixer::GetFloat(System.String,System.Single&)",
         "TrelmEngine.Audio.AudioMixerGroup::get_audioMixer()",
     }},
    {"Runtime/Export/JSONSerialize/JsonUtilityExport",
     {
         "TrelmEngine.JsonUtility::ToJsonInternal(System.Object,System.Boolean)",
         "TrelmEngine.JsonUtility::FromJsonInternal(System.String,System.Object,System.Type)",
     }},
};

// Cuts a full signature down to the bare name that the internal-call list uses, so that table rows
// and list entries can be compared as text. Both tests key their sets and maps on this result, so
// they agree on what counts as the same call. The signature must not be null, since its characters
// are copied into a new string.
std::string NameOf(const char* signature)
{
    // The length comes from GetInternalCallNameLength, so the tests hold no parsing rule of their
    // own. For "TrelmEngine.Time::get_time()" a length of 26 keeps "TrelmEngine.Time::get_time"
    // and leaves out the parameter list. The length must not run past the end of the signature,
    // because this constructor copies exactly that many characters without looking for a
    // terminator.
    return std::string(signature, GetInternalCallNameLength(signature));
}
} // namespace

// Walks the area tables once and compares each with its entry in kExpectedSignaturesByArea in both
// directions: first every row against the expected set, then every expected signature against the
// rows seen. The walk also gathers the names and areas met, which the checks after the loop need.
// A new area therefore needs both its table and an entry in the expected map; with only one of the
// two, this test fails.
TEST(InternalCallRegistration, EveryAreaBindsItsRealFunctionsUnderListedNames)
{
    // This is an expectation and not an assertion, so after a refused binding the loops below
    // still run and can name the rows that do not resolve.
    EXPECT_TRUE(ExportTest::AllBindingsWereBound()) << "a binding was refused: see the log above";
    // The two pointers mark the first entry and one past the last, so kInternalCallCount must
    // match the array. Building strings makes lookups compare characters; a set of the raw
    // pointers would compare addresses and miss equal names stored in different places. A name
    // listed twice takes one place in the set, so this test does not notice repeats in the list.
    const std::set<std::string> listed(kInternalCallNames, kInternalCallNames + kInternalCallCount);
    // The placeholder is told apart by its address alone. A call can resolve to a non-null pointer
    // and still have no real function behind it, which is why the checks below test against both
    // null and this value.
    const void* placeholder = GetNotImplementedInternalCall();
    // Holds the first function seen for each bare name over all areas, not per area. It has to
    // live outside the loop so that two areas binding the same name to different functions are
    // caught, and so that its final size can be compared with the runtime's count.
    std::map<std::string, const void*> functionByName;
    // Collects the area names met in the walk. The loop can only judge tables that exist, so an
    // expected area without a table comes to light when this set is checked afterwards.
    std::set<std::string> areas;
    // The order of the areas does not affect whether the test passes, only which row is taken as
    // the first owner of a name and the order in which failures are printed.
    for (size_t a = 0; a < GetInternalCallAreaCount(); ++a)
    {
        const InternalCallBindingTable& table = GetInternalCallArea(a);
        // Recorded before the lookup below, so the name is in the set by the time the row checks
        // start. Two tables with the same area name would share one entry here, and each would be
        // compared with the full expected list.
        areas.insert(table.area);
        // The area text is the key, so it must match the map's spelling exactly, folders included
        // and without a file extension, as in "Runtime/Export/Math/MathExport". The map is const,
        // so find is used, and an unknown area yields the end iterator instead of a new empty
        // entry.
        const auto expected = kExpectedSignaturesByArea.find(table.area);
        // This one has to be an assertion, because the next line reads through the iterator and
        // the end iterator must not be dereferenced. A failure leaves the whole test at once: the
        // remaining areas and the two checks after the loop do not run, so one unknown area can
        // hide other problems until it has been given its expected list.
        ASSERT_NE(kExpectedSignaturesByArea.end(), expected) << table.area << " has no expected signatures in this check";
        // Copies the listed literals into strings, again so that lookups go by text. The set
        // serves both directions: the row loop asks whether a signature is in it, and the second
        // loop walks it to find what the table lacks. A signature written twice in the expected
        // list counts once.
        const std::set<std::string> expectedSignatures(expected->second.begin(), expected->second.end());
        // Declared inside the area loop so that it starts empty for each table. If it were kept
        // across areas, a signature bound by the wrong area could satisfy the check for the right
        // one.
        std::set<std::string> tableSignatures;
        // An empty table passes through here without a failure of its own. Its missing bindings
        // are then reported by the loop over the expected signatures, one for each.
        for (size_t i = 0; i < table.count; ++i)
        {
            const InternalCallBinding& row = table.bindings[i];
            // The row is checked under two keys: the full signature for the area's expectations,
            // and this shorter name for the internal-call list and for ownership across areas.
            const std::string name = NameOf(row.signature);
            // Inserted whether or not the checks below pass, so a row with a bad function is
            // reported for that function and not also as a missing binding. A row that repeats a
            // signature leaves the set as it was.
            tableSignatures.insert(row.signature);
            // The match is on the exact text, parameter types and commas included. A binding under
            // a slightly different signature shows up twice: here as unexpected, and in the loop
            // below as a missing expected one. For example, a row spelled "TrySetString" would not
            // match the expected "TrySetSetString" of PlayerPrefs, and both messages would appear.
            EXPECT_EQ(1u, expectedSignatures.count(row.signature)) << row.signature << " (" << table.area << ") is not a signature expected of its area";
            // The list holds names without parameters, so the name is looked up and not the
            // signature. The second test starts from the list and would never visit a bound name
            // that is absent from it, so this is where such a name is found.
            EXPECT_EQ(1u, listed.count(name)) << row.signature << " (" << table.area << ") is not in the internal-call list";
            // Checked apart from the placeholder so that the message tells the two cases from each
            // other. The row loop goes on afterwards, so a null function is still entered in the
            // map and compared with what the runtime resolves.
            EXPECT_NE(nullptr, row.function) << row.signature;
            // A row pointing at the placeholder would make its name look bound while doing nothing
            // real. The second test skips names that have a table row, so it would not report this
            // one.
            EXPECT_NE(placeholder, row.function) << row.signature;
            // emplace leaves an existing entry alone, so for a repeated name the iterator leads to
            // the function stored first and the flag is false. Assigning with operator[] would
            // replace the earlier function, and the comparison on the next line would then always
            // succeed.
            const auto [entry, inserted] = functionByName.emplace(name, row.function);
            // Rows may share a name as long as they share the function too. A first row with
            // function F is inserted and passes; a second row of that name with F passes through
            // the equality; a third with G fails, since F is still what the map holds. This is
            // what lets a bare name stand for one function in the lookups further down.
            EXPECT_TRUE(inserted || entry->second == row.function) << name << " has two native functions";
            // Compares what the runtime finds with the pointer in the table, so it is not enough
            // for the signature to resolve to something. It fails if the row was not registered,
            // or if the signature leads to another row's function.
            EXPECT_EQ(row.function, ExportTest::ResolveSignature(row.signature)) << row.signature << " does not resolve to its binding";
            // The same function must also be reachable without the parameter list. The second test
            // looks up its listed names in this bare form, so both forms have to lead to the same
            // place. With overloads that share a name, this can hold for each row only because
            // they are required to share a function.
            EXPECT_EQ(row.function, ExportTest::ResolveSignature(name.c_str())) << name << " is not registered with its binding";
        }
        // The other direction of the comparison. The row loop proves that nothing extra is bound,
        // and this loop proves that nothing expected is absent, so together they require the two
        // sets to be equal. Take LayerMaskExport, which expects LayerToName and NameToLayer: a
        // table with only the first passes the row loop without a complaint, and the second is
        // reported here.
        for (const std::string& signature : expectedSignatures)
        {
            // Looks only at the current area's table. A signature that another area binds by
            // mistake still fails here, even though the runtime could resolve it, which keeps each
            // call in the area that the map assigns to it.
            EXPECT_EQ(1u, tableSignatures.count(signature)) << signature << " has no binding in " << table.area;
            // Resolved from the expected text and not from a table row, so the lookup is made even
            // when the area has no binding for it. The string outlives the call, so the pointer
            // from c_str stays valid throughout it.
            const void* resolved = ExportTest::ResolveSignature(signature.c_str());
            // Null and the placeholder are both refused in one condition, as either means that a
            // script call would not reach a real function. The exact function cannot be checked
            // here, because the expected list holds only text; for rows in the table, the
            // comparison with row.function has already done that. A signature absent from the
            // table can fail both this check and the one above.
            EXPECT_TRUE(resolved != nullptr && resolved != placeholder) << signature << " does not resolve to a real function";
        }
    }
    // Completes the comparison of areas: a table without an expected entry stops the loop above,
    // and an expected entry without a table is reported here. Without this step an area dropped
    // from the binding would take all its checks with it and the test would still pass. Each
    // missing area is reported once by name, not once per signature.
    for (const auto& [area, signatures] : kExpectedSignaturesByArea)
        EXPECT_EQ(1u, areas.count(area)) << area << " is expected but not bound (BindAllInternalCalls.cpp)";
    // Compares distinct bare names with the runtime's own count, so two rows that share a name add
    // one and not two. If three rows carry the names A, A and B, the count must be 2. A difference
    // means that the set of names seen in the tables and the number counted as bound have drifted
    // apart, even if every single row resolved.
    EXPECT_EQ(functionByName.size(), GetBoundInternalCallCount());
}

// Starts from the internal-call list, where the test above starts from the area tables. Every
// listed name must resolve to something, and a name that no table declares must resolve to the
// placeholder and nothing else. The two tests depend on each other for full cover: names with a
// table row get only the null check here, since their exact function is compared in the first
// test.
TEST(InternalCallRegistration, EveryListedNameHasExactlyOneFunction)
{
    // Here the placeholder is the right answer for names without a binding, whereas the first test
    // treats it as a failure. It marks a listed call that is registered but has no real function
    // yet.
    const void* placeholder = GetNotImplementedInternalCall();
    // Gathered directly from the tables and not from the runtime, so that it can serve as an
    // independent statement of which names ought to have a real function. It holds bare names, the
    // form in which the list is written.
    std::set<std::string> bound;
    // All areas have to be read before the list is checked, because a listed name may be bound by
    // any of them. Stopping early would make names from later areas look unbound, and their real
    // functions would then be reported as undeclared. Rows that share a name collapse into one
    // entry.
    for (size_t a = 0; a < GetInternalCallAreaCount(); ++a)
        for (size_t i = 0; i < GetInternalCallArea(a).count; ++i)
            bound.insert(NameOf(GetInternalCallArea(a).bindings[i].signature));
    // Walks the array itself and not a set of it, so a name listed twice is checked twice. The
    // expectations inside do not stop the loop, so one run reports every listed name that fails.
    for (size_t i = 0; i < kInternalCallCount; ++i)
    {
        // The lookup uses the name as listed, without parameters. The first test requires each
        // bound row to resolve in this form too, so a listed name with a binding is expected to
        // give that row's function.
        const void* function = ExportTest::ResolveSignature(kInternalCallNames[i]);
        // Applies to bound and unbound names alike: being on the list means being registered, at
        // least with the placeholder. A null result for a name that is also unbound fails the
        // placeholder comparison below as well.
        EXPECT_NE(nullptr, function) << kInternalCallNames[i] << " is not registered";
        // Only names without a table row go further. A bound name is meant to have a real
        // function, so comparing it with the placeholder would fail for exactly the calls that
        // work.
        if (bound.count(kInternalCallNames[i]) == 0)
        {
            // A real function here would mean that something registered the call outside the area
            // tables, where neither the expected signatures nor the ownership check of the first
            // test would see it. When a listed call gains its function, adding the row to its
            // area's table moves the name into the bound set, and this comparison no longer
            // applies to it.
            EXPECT_EQ(placeholder, function) << kInternalCallNames[i] << " has a function that no area table declares";
        }
    }
}
