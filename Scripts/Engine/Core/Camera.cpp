/*
 * Gives scripts the Camera API by forwarding it to the engine through internal call sites. Each
 * site pairs a C++ signature with the engine's name for the call; instance functions pass the
 * camera as first argument, and structs travel by address, with two small templates supplying
 * zeroed results. The functions cache nothing, so a getter asks the engine anew at each call. In
 * the other direction, the FireOn functions invoke the static callbacks if they are set.
 * RegisterCamera publishes the enums, the class and its nested types before the members whose
 * signatures use them.
 */
#include "Scripts/Engine/Core/Camera.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/CommandBuffer.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace CameraCalls
{
using Tarnix::InternalCallSite;
using Eye = Camera::MonoOrStereoscopicEye;

// The template argument gives the C++ types of the call, and the string names the same call with
// script types: float is System.Single, bool System.Boolean, int32_t System.Int32. The camera
// comes first in the C++ signature but does not appear in the string's parameter list. The
// compiler cannot compare the two halves, so a change to one must be made by hand in the other.
InternalCallSite<float(Camera*)> s_GetNearClipPlane("TrelmEngine.Camera::get_nearClipPlane()");
InternalCallSite<void(Camera*, float)> s_SetNearClipPlane("TrelmEngine.Camera::set_nearClipPlane(System.Single)");
InternalCallSite<float(Camera*)> s_GetFarClipPlane("TrelmEngine.Camera::get_farClipPlane()");
InternalCallSite<void(Camera*, float)> s_SetFarClipPlane("TrelmEngine.Camera::set_farClipPlane(System.Single)");
InternalCallSite<float(Camera*)> s_GetFieldOfView("TrelmEngine.Camera::get_fieldOfView()");
InternalCallSite<void(Camera*, float)> s_SetFieldOfView("TrelmEngine.Camera::set_fieldOfView(System.Single)");
InternalCallSite<float(Camera*)> s_GetOrthographicSize("TrelmEngine.Camera::get_orthographicSize()");
InternalCallSite<void(Camera*, float)> s_SetOrthographicSize("TrelmEngine.Camera::set_orthographicSize(System.Single)");
InternalCallSite<bool(Camera*)> s_GetOrthographic("TrelmEngine.Camera::get_orthographic()");
InternalCallSite<void(Camera*, bool)> s_SetOrthographic("TrelmEngine.Camera::set_orthographic(System.Boolean)");
InternalCallSite<TransparencySortMode(Camera*)> s_GetTransparencySortMode("TrelmEngine.Camera::get_transparencySortMode()");
// Enums cross by value, like the numbers, but the string spells them with their script type name
// and not as an integer.
InternalCallSite<void(Camera*, TransparencySortMode)> s_SetTransparencySortMode(
    "TrelmEngine.Camera::set_transparencySortMode(TrelmEngine.TransparencySortMode)");
InternalCallSite<float(Camera*)> s_GetDepth("TrelmEngine.Camera::get_depth()");
InternalCallSite<void(Camera*, float)> s_SetDepth("TrelmEngine.Camera::set_depth(System.Single)");
InternalCallSite<float(Camera*)> s_GetAspect("TrelmEngine.Camera::get_aspect()");
InternalCallSite<void(Camera*, float)> s_SetAspect("TrelmEngine.Camera::set_aspect(System.Single)");
InternalCallSite<int32_t(Camera*)> s_GetCullingMask("TrelmEngine.Camera::get_cullingMask()");
InternalCallSite<void(Camera*, int32_t)> s_SetCullingMask("TrelmEngine.Camera::set_cullingMask(System.Int32)");
InternalCallSite<int32_t(Camera*)> s_GetEventMask("TrelmEngine.Camera::get_eventMask()");
InternalCallSite<void(Camera*, int32_t)> s_SetEventMask("TrelmEngine.Camera::set_eventMask(System.Int32)");
InternalCallSite<DepthTextureMode(Camera*)> s_GetDepthTextureMode("TrelmEngine.Camera::get_depthTextureMode()");
InternalCallSite<void(Camera*, DepthTextureMode)> s_SetDepthTextureMode("TrelmEngine.Camera::set_depthTextureMode(TrelmEngine.DepthTextureMode)");
InternalCallSite<bool(Camera*)> s_GetUseOcclusionCulling("TrelmEngine.Camera::get_useOcclusionCulling()");
// Structs are not passed or returned by value here. The call has an _Injected name and takes an
// address, written with & in the string, so a getter returns void and writes its result through
// the last pointer.
InternalCallSite<void(Camera*, Color*)> s_GetBackgroundColor("TrelmEngine.Camera::get_backgroundColor_Injected(TrelmEngine.Color&)");
// The const exists only on the C++ side: getter and setter both spell the parameter as
// TrelmEngine.Color&. It records that the setter's struct is input.
InternalCallSite<void(Camera*, const Color*)> s_SetBackgroundColor("TrelmEngine.Camera::set_backgroundColor_Injected(TrelmEngine.Color&)");
InternalCallSite<CameraClearFlags(Camera*)> s_GetClearFlags("TrelmEngine.Camera::get_clearFlags()");
InternalCallSite<void(Camera*, CameraClearFlags)> s_SetClearFlags("TrelmEngine.Camera::set_clearFlags(TrelmEngine.CameraClearFlags)");
InternalCallSite<void(Camera*, Rect*)> s_GetRect("TrelmEngine.Camera::get_rect_Injected(TrelmEngine.Rect&)");
InternalCallSite<void(Camera*, const Rect*)> s_SetRect("TrelmEngine.Camera::set_rect_Injected(TrelmEngine.Rect&)");
InternalCallSite<void(Camera*, Rect*)> s_GetPixelRect("TrelmEngine.Camera::get_pixelRect_Injected(TrelmEngine.Rect&)");
InternalCallSite<void(Camera*, const Rect*)> s_SetPixelRect("TrelmEngine.Camera::set_pixelRect_Injected(TrelmEngine.Rect&)");
InternalCallSite<int32_t(Camera*)> s_GetPixelWidth("TrelmEngine.Camera::get_pixelWidth()");
InternalCallSite<int32_t(Camera*)> s_GetPixelHeight("TrelmEngine.Camera::get_pixelHeight()");
// The texture comes back directly as a pointer, not through an output parameter, because it is an
// object reference and not a struct.
InternalCallSite<Object*(Camera*)> s_GetTargetTexture("TrelmEngine.Camera::get_targetTexture()");
InternalCallSite<int32_t(Camera*)> s_GetTargetDisplay("TrelmEngine.Camera::get_targetDisplay()");
InternalCallSite<void(Camera*, Matrix4x4*)> s_GetProjectionMatrix("TrelmEngine.Camera::get_projectionMatrix_Injected(TrelmEngine.Matrix4x4&)");
InternalCallSite<void(Camera*, const Matrix4x4*)> s_SetProjectionMatrix("TrelmEngine.Camera::set_projectionMatrix_Injected(TrelmEngine.Matrix4x4&)");
InternalCallSite<void(Camera*)> s_ResetProjectionMatrix("TrelmEngine.Camera::ResetProjectionMatrix()");
// The slash in Camera/MonoOrStereoscopicEye marks a type nested in Camera. The eye is an enum and
// goes by value between two struct addresses, input first and result last. This call and the next
// three share one C++ signature, which is what lets ConvertCameraPoint serve them all.
InternalCallSite<void(Camera*, const Vector3*, Eye, Vector3*)> s_WorldToScreenPoint(
    "TrelmEngine.Camera::WorldToScreenPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Camera/MonoOrStereoscopicEye,TrelmEngine.Vector3&)");
InternalCallSite<void(Camera*, const Vector3*, Eye, Vector3*)> s_WorldToViewportPoint(
    "TrelmEngine.Camera::WorldToViewportPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Camera/MonoOrStereoscopicEye,TrelmEngine.Vector3&)");
InternalCallSite<void(Camera*, const Vector3*, Eye, Vector3*)> s_ViewportToWorldPoint(
    "TrelmEngine.Camera::ViewportToWorldPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Camera/MonoOrStereoscopicEye,TrelmEngine.Vector3&)");
InternalCallSite<void(Camera*, const Vector3*, Eye, Vector3*)> s_ScreenToWorldPoint(
    "TrelmEngine.Camera::ScreenToWorldPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Camera/MonoOrStereoscopicEye,TrelmEngine.Vector3&)");
// Takes no eye, so it does not fit ConvertCameraPoint and has its own body in
// Camera::ScreenToViewportPoint.
InternalCallSite<void(Camera*, const Vector3*, Vector3*)> s_ScreenToViewportPoint(
    "TrelmEngine.Camera::ScreenToViewportPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)");
// The input is a Vector2 and the output a Ray, so this site has a shape of its own too.
InternalCallSite<void(Camera*, const Vector2*, Eye, Ray*)> s_ScreenPointToRay(
    "TrelmEngine.Camera::ScreenPointToRay_Injected(TrelmEngine.Vector2&,TrelmEngine.Camera/MonoOrStereoscopicEye,TrelmEngine.Ray&)");
// Just the ray goes by address; distance and layer mask are plain values and the hit object is the
// return value. The 2D site has the same C++ signature, so exchanging the two would compile
// without complaint.
InternalCallSite<GameObject*(Camera*, const Ray*, float, int32_t)> s_RaycastTry("TrelmEngine.Camera::RaycastTry_Injected(TrelmEngine.Ray&,System.Single,System.Int32)");
InternalCallSite<GameObject*(Camera*, const Ray*, float, int32_t)> s_RaycastTry2D(
    "TrelmEngine.Camera::RaycastTry2D_Injected(TrelmEngine.Ray&,System.Single,System.Int32)");
// The command buffer is an object, so its pointer is passed as the reference itself and the string
// carries no &. Adding and removing share one signature and differ in the name alone.
InternalCallSite<void(Camera*, Rendering::CameraEvent, Rendering::CommandBuffer*)> s_AddCommandBuffer(
    "TrelmEngine.Camera::AddCommandBuffer(TrelmEngine.Rendering.CameraEvent,TrelmEngine.Rendering.CommandBuffer)");
InternalCallSite<void(Camera*, Rendering::CameraEvent, Rendering::CommandBuffer*)> s_RemoveCommandBuffer(
    "TrelmEngine.Camera::RemoveCommandBuffer(TrelmEngine.Rendering.CameraEvent,TrelmEngine.Rendering.CommandBuffer)");
// From here on the calls are static: no camera is passed, and the C++ parameter list matches the
// string's one for one.
InternalCallSite<Camera*()> s_GetMain("TrelmEngine.Camera::get_main()");
InternalCallSite<int32_t()> s_GetAllCamerasCount("TrelmEngine.Camera::GetAllCamerasCount()");
// The script array Camera[] is ArrayOf<Camera*> in C++. The caller provides the array, and
// GetAllCameras checks its length before this call is made.
InternalCallSite<int32_t(Tarnix::ArrayOf<Camera*>*)> s_GetAllCamerasImpl("TrelmEngine.Camera::GetAllCamerasImpl(TrelmEngine.Camera[])");

// A getter's value: zero-filled, then what the engine wrote.
template<class T, class Site>
T ReadCameraValue(Site& site, Camera* self)
{
    // T appears in no parameter, so the caller has to name it, as in ReadCameraValue<Rect>; the
    // site's type is deduced.
    T value{};
    site(self, &value);
    return value;
}

// Which spaces the point is converted between depends on the site alone. All four sites passed in
// have the same type, so the compiler does not notice a wrong one. The position is this function's
// own copy, and its address is good for the length of the call. If the engine writes nothing, the
// answer is the zero vector.
template<class Site>
Vector3 ConvertCameraPoint(Site& site, Camera* self, Vector3 position, Eye eye)
{
    Vector3 result{};
    site(self, &position, eye, &result);
    return result;
}

// Runs a script delegate with the camera as its one argument. A callback no script has set is null
// and is skipped, so firing without a listener does nothing. The pointer was copied into the
// parameter, so the check and the Invoke see the same delegate even if the static field changes
// meanwhile.
void FireCameraCallback(Camera::CameraCallback* callback, Camera* camera)
{
    if (callback == nullptr)
        return;
    // The camera is a reference, so the slot holds the object pointer itself and not the address
    // of the local variable.
    void* arguments[] = {camera};
    callback->Invoke(arguments, nullptr);
}
} // namespace CameraCalls

// These accessors hand the value through as it is: no range check, no clamping and no stored copy
// on this side. Whatever limits apply are the engine's, so a value read back after a set is the
// engine's answer and need not be assumed equal to the one passed.
float Camera::GetNearClipPlane() { return CameraCalls::s_GetNearClipPlane(this); }
void Camera::SetNearClipPlane(float value) { CameraCalls::s_SetNearClipPlane(this, value); }
float Camera::GetFarClipPlane() { return CameraCalls::s_GetFarClipPlane(this); }
void Camera::SetFarClipPlane(float value) { CameraCalls::s_SetFarClipPlane(this, value); }
float Camera::GetFieldOfView() { return CameraCalls::s_GetFieldOfView(this); }
void Camera::SetFieldOfView(float value) { CameraCalls::s_SetFieldOfView(this, value); }
float Camera::GetOrthographicSize() { return CameraCalls::s_GetOrthographicSize(this); }
void Camera::SetOrthographicSize(float value) { CameraCalls::s_SetOrthographicSize(this, value); }
bool Camera::GetOrthographic() { return CameraCalls::s_GetOrthographic(this); }
void Camera::SetOrthographic(bool value) { CameraCalls::s_SetOrthographic(this, value); }
TransparencySortMode Camera::GetTransparencySortMode() { return CameraCalls::s_GetTransparencySortMode(this); }
void Camera::SetTransparencySortMode(TransparencySortMode value) { CameraCalls::s_SetTransparencySortMode(this, value); }
float Camera::GetDepth() { return CameraCalls::s_GetDepth(this); }
void Camera::SetDepth(float value) { CameraCalls::s_SetDepth(this, value); }
float Camera::GetAspect() { return CameraCalls::s_GetAspect(this); }
void Camera::SetAspect(float value) { CameraCalls::s_SetAspect(this, value); }
int32_t Camera::GetCullingMask() { return CameraCalls::s_GetCullingMask(this); }
void Camera::SetCullingMask(int32_t value) { CameraCalls::s_SetCullingMask(this, value); }
int32_t Camera::GetEventMask() { return CameraCalls::s_GetEventMask(this); }
void Camera::SetEventMask(int32_t value) { CameraCalls::s_SetEventMask(this, value); }
DepthTextureMode Camera::GetDepthTextureMode() { return CameraCalls::s_GetDepthTextureMode(this); }
void Camera::SetDepthTextureMode(DepthTextureMode value) { CameraCalls::s_SetDepthTextureMode(this, value); }
bool Camera::GetUseOcclusionCulling() { return CameraCalls::s_GetUseOcclusionCulling(this); }
// Struct getters use ReadCameraValue because the call writes through a pointer; the getter can
// then still return the struct by value.
Color Camera::GetBackgroundColor() { return CameraCalls::ReadCameraValue<Color>(CameraCalls::s_GetBackgroundColor, this); }
// The address is that of the by-value parameter, which lives only until the setter returns. The
// caller's own struct is never exposed to the engine. The Rect and Matrix4x4 setters work the same
// way.
void Camera::SetBackgroundColor(Color value) { CameraCalls::s_SetBackgroundColor(this, &value); }
CameraClearFlags Camera::GetClearFlags() { return CameraCalls::s_GetClearFlags(this); }
void Camera::SetClearFlags(CameraClearFlags value) { CameraCalls::s_SetClearFlags(this, value); }
Rect Camera::GetRect() { return CameraCalls::ReadCameraValue<Rect>(CameraCalls::s_GetRect, this); }
void Camera::SetRect(Rect value) { CameraCalls::s_SetRect(this, &value); }
Rect Camera::GetPixelRect() { return CameraCalls::ReadCameraValue<Rect>(CameraCalls::s_GetPixelRect, this); }
void Camera::SetPixelRect(Rect value) { CameraCalls::s_SetPixelRect(this, &value); }
int32_t Camera::GetPixelWidth() { return CameraCalls::s_GetPixelWidth(this); }
int32_t Camera::GetPixelHeight() { return CameraCalls::s_GetPixelHeight(this); }
Object* Camera::GetTargetTexture() { return CameraCalls::s_GetTargetTexture(this); }
int32_t Camera::GetTargetDisplay() { return CameraCalls::s_GetTargetDisplay(this); }
// The matrix is a copy: changing the returned value has no effect on the camera until it is passed
// to SetProjectionMatrix.
Matrix4x4 Camera::GetProjectionMatrix() { return CameraCalls::ReadCameraValue<Matrix4x4>(CameraCalls::s_GetProjectionMatrix, this); }
void Camera::SetProjectionMatrix(Matrix4x4 value) { CameraCalls::s_SetProjectionMatrix(this, &value); }
void Camera::ResetProjectionMatrix() { CameraCalls::s_ResetProjectionMatrix(this); }

// The four functions differ just in the site they pass. Each name must stay paired with its own
// site, since a mix-up would still compile and would return points in the wrong space.
Vector3 Camera::WorldToScreenPoint(Vector3 position, MonoOrStereoscopicEye eye) { return CameraCalls::ConvertCameraPoint(CameraCalls::s_WorldToScreenPoint, this, position, eye); }
Vector3 Camera::WorldToViewportPoint(Vector3 position, MonoOrStereoscopicEye eye) { return CameraCalls::ConvertCameraPoint(CameraCalls::s_WorldToViewportPoint, this, position, eye); }
Vector3 Camera::ViewportToWorldPoint(Vector3 position, MonoOrStereoscopicEye eye) { return CameraCalls::ConvertCameraPoint(CameraCalls::s_ViewportToWorldPoint, this, position, eye); }
Vector3 Camera::ScreenToWorldPoint(Vector3 position, MonoOrStereoscopicEye eye) { return CameraCalls::ConvertCameraPoint(CameraCalls::s_ScreenToWorldPoint, this, position, eye); }

Vector3 Camera::ScreenToViewportPoint(Vector3 position)
{
    // Written out because this call takes no eye; otherwise the same steps as ConvertCameraPoint,
    // with a zeroed result passed by address.
    Vector3 result{};
    CameraCalls::s_ScreenToViewportPoint(this, &position, &result);
    return result;
}

Ray Camera::ScreenPointToRay(Vector2 position, MonoOrStereoscopicEye eye)
{
    // Starts as an all-zero ray, which is what the caller gets if the engine writes nothing; its
    // direction is then zero and not a unit vector.
    Ray result{};
    CameraCalls::s_ScreenPointToRay(this, &position, eye, &result);
    return result;
}

// The ray is a by-value parameter whose address is lent for the call. Distance and mask go on
// unchanged, and the engine's object pointer is returned as it comes.
GameObject* Camera::RaycastTry(Ray ray, float distance, int32_t layerMask) { return CameraCalls::s_RaycastTry(this, &ray, distance, layerMask); }
GameObject* Camera::RaycastTry2D(Ray ray, float distance, int32_t layerMask) { return CameraCalls::s_RaycastTry2D(this, &ray, distance, layerMask); }

void Camera::AddCommandBuffer(Rendering::CameraEvent event, Rendering::CommandBuffer* buffer) { CameraCalls::s_AddCommandBuffer(this, event, buffer); }
void Camera::RemoveCommandBuffer(Rendering::CameraEvent event, Rendering::CommandBuffer* buffer) { CameraCalls::s_RemoveCommandBuffer(this, event, buffer); }

// Static, so there is no camera to pass. Main camera and count are asked from the engine at each
// call, and two calls in a row may therefore differ.
Camera* Camera::GetMain() { return CameraCalls::s_GetMain(); }
int32_t Camera::GetAllCamerasCount() { return CameraCalls::s_GetAllCamerasCount(); }
int32_t Camera::GetAllCamerasImpl(Tarnix::ArrayOf<Camera*>* cameras) { return CameraCalls::s_GetAllCamerasImpl(cameras); }

// Fills the caller's array and returns the number the engine reports. The checks come before
// GetAllCamerasImpl, so the engine is not handed a null or too short array by this path. The null
// check must be first because the next one reads the length.
int32_t Camera::GetAllCameras(Tarnix::ArrayOf<Camera*>* cameras)
{
    if (cameras == nullptr)
        Tarnix::Raise(nullptr);
    // A longer array is accepted: with 3 cameras, length 2 raises, while 3 and 5 pass. With no
    // cameras an empty array passes, since 0 < 0 is false. The count is read at this moment, so a
    // length a script obtained earlier can be refused if cameras were added since.
    if (cameras->GetLength() < GetAllCamerasCount())
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), "Passed in array to fill with cameras is to small to hold the number of cameras. Use Camera.allCamerasCount to get the needed size.");
    return GetAllCamerasImpl(cameras);
}

// The static field is read at the time of the call, so a script that replaces the callback is
// heard from the next firing on. The three functions differ only in the field they read.
void Camera::FireOnPreCull(Camera* camera) { CameraCalls::FireCameraCallback(s_OnPreCull, camera); }
void Camera::FireOnPreRender(Camera* camera) { CameraCalls::FireCameraCallback(s_OnPreRender, camera); }
void Camera::FireOnPostRender(Camera* camera) { CameraCalls::FireCameraCallback(s_OnPostRender, camera); }

// Tells the runtime the script names of the types and functions above. The strings are what
// scripts bind to, so renaming a C++ function is free, while changing a string changes the script
// API.
void RegisterCamera(Tarnix::Image* core)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // The delegate type is declared inside Camera, so its visibility is the nested form of public;
    // Sealed keeps it from being derived from.
    constexpr uint32_t kDelegate = TypeAttributes::NestedPublic | TypeAttributes::Sealed;
    constexpr uint16_t kPublicStatic = FieldAttributes::Public | FieldAttributes::Static;
    // The enums need no member list here; constructing the builder with the name is the whole
    // statement. They come before the Camera members whose signatures use them.
    ClassBuilder<TransparencySortMode>(core, "TrelmEngine", "TransparencySortMode");
    ClassBuilder<DepthTextureMode>(core, "TrelmEngine", "DepthTextureMode");
    ClassBuilder<CameraClearFlags>(core, "TrelmEngine", "CameraClearFlags");
    // The class object is needed before its members can be added, because the two nested types
    // below take it as their enclosing class.
    Class* camera = ClassBuilder<Camera>(core, "TrelmEngine", "Camera").Get();
    ClassBuilder<Camera::MonoOrStereoscopicEye>(camera, "MonoOrStereoscopicEye");
    ClassBuilder<Camera::CameraCallback>(camera, "CameraCallback", kDelegate);
    // Extend continues the class made above instead of creating a second one. The static fields
    // are registered by the address of the variables the FireOn functions read, so both sides
    // share one storage. Conversions and ScreenPointToRay are overloaded, and the static_cast
    // selects one overload for each entry. GetAllCamerasCount is listed twice for one function: as
    // the accessor get_allCamerasCount and, marked kInternal, under its own name. The FireOn
    // functions and the raycasts carry kInternal as well.
    ClassBuilder<Camera>::Extend(camera)
        .StaticField("onPreCull", &Camera::s_OnPreCull, kPublicStatic)
        .StaticField("onPreRender", &Camera::s_OnPreRender, kPublicStatic)
        .StaticField("onPostRender", &Camera::s_OnPostRender, kPublicStatic)
        .Method("get_nearClipPlane", &Camera::GetNearClipPlane, kAccessor)
        .Method("set_nearClipPlane", &Camera::SetNearClipPlane, kAccessor)
        .Method("get_farClipPlane", &Camera::GetFarClipPlane, kAccessor)
        .Method("set_farClipPlane", &Camera::SetFarClipPlane, kAccessor)
        .Method("get_fieldOfView", &Camera::GetFieldOfView, kAccessor)
        .Method("set_fieldOfView", &Camera::SetFieldOfView, kAccessor)
        .Method("get_orthographicSize", &Camera::GetOrthographicSize, kAccessor)
        .Method("set_orthographicSize", &Camera::SetOrthographicSize, kAccessor)
        .Method("get_orthographic", &Camera::GetOrthographic, kAccessor)
        .Method("set_orthographic", &Camera::SetOrthographic, kAccessor)
        .Method("get_transparencySortMode", &Camera::GetTransparencySortMode, kAccessor)
        .Method("set_transparencySortMode", &Camera::SetTransparencySortMode, kAccessor)
        .Method("get_depth", &Camera::GetDepth, kAccessor)
        .Method("set_depth", &Camera::SetDepth, kAccessor)
        .Method("get_aspect", &Camera::GetAspect, kAccessor)
        .Method("set_aspect", &Camera::SetAspect, kAccessor)
        .Method("get_cullingMask", &Camera::GetCullingMask, kAccessor)
        .Method("set_cullingMask", &Camera::SetCullingMask, kAccessor)
        .Method("get_eventMask", &Camera::GetEventMask, kAccessor)
        .Method("set_eventMask", &Camera::SetEventMask, kAccessor)
        .Method("get_depthTextureMode", &Camera::GetDepthTextureMode, kAccessor)
        .Method("set_depthTextureMode", &Camera::SetDepthTextureMode, kAccessor)
        .Method("get_useOcclusionCulling", &Camera::GetUseOcclusionCulling, kAccessor)
        .Method("get_backgroundColor", &Camera::GetBackgroundColor, kAccessor)
        .Method("set_backgroundColor", &Camera::SetBackgroundColor, kAccessor)
        .Method("get_clearFlags", &Camera::GetClearFlags, kAccessor)
        .Method("set_clearFlags", &Camera::SetClearFlags, kAccessor)
        .Method("get_rect", &Camera::GetRect, kAccessor)
        .Method("set_rect", &Camera::SetRect, kAccessor)
        .Method("get_pixelRect", &Camera::GetPixelRect, kAccessor)
        .Method("set_pixelRect", &Camera::SetPixelRect, kAccessor)
        .Method("get_pixelWidth", &Camera::GetPixelWidth, kAccessor)
        .Method("get_pixelHeight", &Camera::GetPixelHeight, kAccessor)
        .Method("get_targetTexture", &Camera::GetTargetTexture, kAccessor)
        .Method("get_targetDisplay", &Camera::GetTargetDisplay, kAccessor)
        .Method("get_projectionMatrix", &Camera::GetProjectionMatrix, kAccessor)
        .Method("set_projectionMatrix", &Camera::SetProjectionMatrix, kAccessor)
        .Method("ResetProjectionMatrix", &Camera::ResetProjectionMatrix)
        .Method("WorldToScreenPoint", static_cast<Vector3 (Camera::*)(Vector3, Camera::MonoOrStereoscopicEye)>(&Camera::WorldToScreenPoint))
        .Method("WorldToScreenPoint", static_cast<Vector3 (Camera::*)(Vector3)>(&Camera::WorldToScreenPoint))
        .Method("WorldToViewportPoint", static_cast<Vector3 (Camera::*)(Vector3, Camera::MonoOrStereoscopicEye)>(&Camera::WorldToViewportPoint))
        .Method("WorldToViewportPoint", static_cast<Vector3 (Camera::*)(Vector3)>(&Camera::WorldToViewportPoint))
        .Method("ViewportToWorldPoint", static_cast<Vector3 (Camera::*)(Vector3, Camera::MonoOrStereoscopicEye)>(&Camera::ViewportToWorldPoint))
        .Method("ViewportToWorldPoint", static_cast<Vector3 (Camera::*)(Vector3)>(&Camera::ViewportToWorldPoint))
        .Method("ScreenToWorldPoint", static_cast<Vector3 (Camera::*)(Vector3, Camera::MonoOrStereoscopicEye)>(&Camera::ScreenToWorldPoint))
        .Method("ScreenToWorldPoint", static_cast<Vector3 (Camera::*)(Vector3)>(&Camera::ScreenToWorldPoint))
        .Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint)
        .Method("ScreenPointToRay", static_cast<Ray (Camera::*)(Vector2, Camera::MonoOrStereoscopicEye)>(&Camera::ScreenPointToRay))
        .Method("ScreenPointToRay", static_cast<Ray (Camera::*)(Vector3, Camera::MonoOrStereoscopicEye)>(&Camera::ScreenPointToRay))
        .Method("ScreenPointToRay", static_cast<Ray (Camera::*)(Vector3)>(&Camera::ScreenPointToRay))
        .Method("RaycastTry", &Camera::RaycastTry, kInternal)
        .Method("RaycastTry2D", &Camera::RaycastTry2D, kInternal)
        .Method("AddCommandBuffer", &Camera::AddCommandBuffer)
        .Method("RemoveCommandBuffer", &Camera::RemoveCommandBuffer)
        .Method("get_main", &Camera::GetMain, kAccessor)
        .Method("get_allCamerasCount", &Camera::GetAllCamerasCount, kAccessor)
        .Method("GetAllCamerasCount", &Camera::GetAllCamerasCount, kInternal)
        .Method("GetAllCamerasImpl", &Camera::GetAllCamerasImpl, kInternal)
        .Method("GetAllCameras", &Camera::GetAllCameras)
        .Method("FireOnPreCull", &Camera::FireOnPreCull, kInternal)
        .Method("FireOnPreRender", &Camera::FireOnPreRender, kInternal)
        .Method("FireOnPostRender", &Camera::FireOnPostRender, kInternal);
}
} // namespace TrelmEngine
