/*
 * Lets scripts drive the native camera: a table pairs each script method's signature with a
 * function that resolves the script handle, converts the arguments, passes the call on and
 * converts the result back. Plain numbers travel by value, while colours, rectangles, vectors,
 * matrices and rays travel through pointers. The ray casts do more: they combine the camera's
 * layer masks with the physics modules to find the object a ray hits. Command buffer calls unwrap
 * a second handle, and the calls on the camera list take no camera. The rest of the engine reaches
 * all this through the getter at the end.
 */
#include "Player/Export/Graphics/CameraExport.h"

#include "Modules/Physics2D/Public/PhysicsQueryTypes2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/CameraScripting.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cmath>

using Marshalling::CopyInjectedResult;
using Marshalling::ReadInjectedArgument;
using Marshalling::ScriptingBool;

namespace
{
    // Turns the script handle into the native camera for every instance call below. It returns a
    // reference, so the callers have no null case of their own and rely on the resolution here.
    Camera& Self(ScriptingObjectPtr self)
    {
        return *ScriptingObjectOfType<Camera>(self).GetPtr();
    }

    // --- Settings ---------------------------------------------------------------------------------

    float Bind_Camera_get_nearClipPlane(ScriptingObjectPtr self) { return Self(self).GetNear(); }
    void Bind_Camera_set_nearClipPlane(ScriptingObjectPtr self, float value) { Self(self).SetNear(value); }
    float Bind_Camera_get_farClipPlane(ScriptingObjectPtr self) { return Self(self).GetFar(); }
    void Bind_Camera_set_farClipPlane(ScriptingObjectPtr self, float value) { Self(self).SetFar(value); }
    float Bind_Camera_get_fieldOfView(ScriptingObjectPtr self) { return Self(self).GetFieldOfView(); }
    void Bind_Camera_set_fieldOfView(ScriptingObjectPtr self, float degrees) { Self(self).SetFieldOfView(degrees); }
    float Bind_Camera_get_orthographicSize(ScriptingObjectPtr self) { return Self(self).GetOrthographicSize(); }
    void Bind_Camera_set_orthographicSize(ScriptingObjectPtr self, float value) { Self(self).SetOrthographicSize(value); }
    // Booleans cross the script boundary as ScriptingBool: results go out as exactly 1 or 0, and
    // the setter lets BoolArgument turn the incoming value into a bool.
    ScriptingBool Bind_Camera_get_orthographic(ScriptingObjectPtr self) { return Self(self).GetOrthographic() ? 1 : 0; }
    void Bind_Camera_set_orthographic(ScriptingObjectPtr self, ScriptingBool value) { Self(self).SetOrthographic(Marshalling::BoolArgument(value)); }
    // Enum settings cross as int32_t. The enum's type appears only in the signature string of the
    // table; the number goes to the camera as it came, so any range handling is up to the camera.
    int32_t Bind_Camera_get_transparencySortMode(ScriptingObjectPtr self) { return Self(self).GetTransparencySortMode(); }
    void Bind_Camera_set_transparencySortMode(ScriptingObjectPtr self, int32_t mode) { Self(self).SetTransparencySortMode(mode); }
    float Bind_Camera_get_depth(ScriptingObjectPtr self) { return Self(self).GetDepth(); }
    void Bind_Camera_set_depth(ScriptingObjectPtr self, float depth) { Self(self).SetDepth(depth); }
    float Bind_Camera_get_aspect(ScriptingObjectPtr self) { return Self(self).GetAspect(); }
    void Bind_Camera_set_aspect(ScriptingObjectPtr self, float aspect) { Self(self).SetAspect(aspect); }
    // Scripts hold the mask as a signed integer and the camera as an unsigned one. The casts keep
    // the bit pattern: a script's -1 is stored as 0xFFFFFFFF, all 32 layers, and reads back as -1.
    // The event mask below works the same way.
    int32_t Bind_Camera_get_cullingMask(ScriptingObjectPtr self) { return int32_t(Self(self).GetCullingMask()); }
    void Bind_Camera_set_cullingMask(ScriptingObjectPtr self, int32_t mask) { Self(self).SetCullingMask(uint32_t(mask)); }
    int32_t Bind_Camera_get_eventMask(ScriptingObjectPtr self) { return int32_t(Self(self).GetEventMask()); }
    void Bind_Camera_set_eventMask(ScriptingObjectPtr self, int32_t mask) { Self(self).SetEventMask(uint32_t(mask)); }
    int32_t Bind_Camera_get_depthTextureMode(ScriptingObjectPtr self) { return int32_t(Self(self).GetDepthTextureMode()); }
    void Bind_Camera_set_depthTextureMode(ScriptingObjectPtr self, int32_t mode) { Self(self).SetDepthTextureMode(uint32_t(mode)); }
    ScriptingBool Bind_Camera_get_useOcclusionCulling(ScriptingObjectPtr self) { return Self(self).GetOcclusionCulling() ? 1 : 0; }

    // Struct results are not returned but written through the last pointer argument, which the
    // signature string in the table shows as a trailing by-reference parameter.
    void Bind_Camera_get_backgroundColor_Injected(ScriptingObjectPtr self, ColorRGBAf* result)
    {
        CopyInjectedResult(Self(self).GetBackgroundColor(), result);
    }
    void Bind_Camera_set_backgroundColor_Injected(ScriptingObjectPtr self, const ColorRGBAf* color)
    {
        // The camera is resolved in a statement of its own, before the argument is read, so that a
        // failure on the camera comes ahead of one on the argument. The other struct setters and
        // the conversions keep this order.
        Camera& camera = Self(self);
        camera.SetBackgroundColor(ReadInjectedArgument<ColorRGBAf>(color));
    }
    int32_t Bind_Camera_get_clearFlags(ScriptingObjectPtr self) { return int32_t(Self(self).GetClearFlags()); }
    void Bind_Camera_set_clearFlags(ScriptingObjectPtr self, int32_t flags) { Self(self).SetClearFlags(uint32_t(flags)); }

    void Bind_Camera_get_rect_Injected(ScriptingObjectPtr self, Rectf* result)
    {
        CopyInjectedResult(Self(self).GetNormalizedViewportRect(), result);
    }
    void Bind_Camera_set_rect_Injected(ScriptingObjectPtr self, const Rectf* rect)
    {
        Camera& camera = Self(self);
        camera.SetNormalizedViewportRect(ReadInjectedArgument<Rectf>(rect));
    }
    void Bind_Camera_get_pixelRect_Injected(ScriptingObjectPtr self, Rectf* result)
    {
        CopyInjectedResult(Self(self).GetPixelRect(true), result);
    }
    void Bind_Camera_set_pixelRect_Injected(ScriptingObjectPtr self, const Rectf* rect)
    {
        Camera& camera = Self(self);
        camera.SetPixelRect(ReadInjectedArgument<Rectf>(rect));
    }
    // Width and height come from the rounded rectangle, asked for with false, while get_pixelRect
    // above returns the unrounded one, asked for with true. The values can therefore differ, and
    // one getter should not be replaced by the other.
    int32_t Bind_Camera_get_pixelWidth(ScriptingObjectPtr self) { return Self(self).GetPixelRectRounded(false).width; }
    int32_t Bind_Camera_get_pixelHeight(ScriptingObjectPtr self) { return Self(self).GetPixelRectRounded(false).height; }
    ScriptingObjectPtr Bind_Camera_get_targetTexture(ScriptingObjectPtr self) { return Marshalling::ObjectResult(Self(self).GetTargetTexture()); }
    // One display on this platform.
    int32_t Bind_Camera_get_targetDisplay(ScriptingObjectPtr self)
    {
        // The result is dropped on purpose: the handle is still resolved, so this getter treats
        // its camera argument like the others although the answer is constant.
        Self(self);
        return 0;
    }

    void Bind_Camera_get_projectionMatrix_Injected(ScriptingObjectPtr self, Matrix4x4f* result)
    {
        CopyInjectedResult(Self(self).GetProjectionMatrix(), result);
    }
    void Bind_Camera_set_projectionMatrix_Injected(ScriptingObjectPtr self, const Matrix4x4f* matrix)
    {
        Camera& camera = Self(self);
        camera.SetProjectionMatrix(ReadInjectedArgument<Matrix4x4f>(matrix));
    }
    void Bind_Camera_ResetProjectionMatrix(ScriptingObjectPtr self) { Self(self).ResetProjectionMatrix(); }

    // --- Conversions --------------------------------------------------------------------------------

    void Bind_Camera_WorldToScreenPoint_Injected(ScriptingObjectPtr self, const Vector3f* position, int32_t eye, Vector3f* result)
    {
        Camera& camera = Self(self);
        CopyInjectedResult(camera.WorldToScreenPoint(ReadInjectedArgument<Vector3f>(position), eye), result);
    }
    void Bind_Camera_WorldToViewportPoint_Injected(ScriptingObjectPtr self, const Vector3f* position, int32_t eye, Vector3f* result)
    {
        Camera& camera = Self(self);
        CopyInjectedResult(camera.WorldToViewportPoint(ReadInjectedArgument<Vector3f>(position), eye), result);
    }
    void Bind_Camera_ViewportToWorldPoint_Injected(ScriptingObjectPtr self, const Vector3f* position, int32_t eye, Vector3f* result)
    {
        Camera& camera = Self(self);
        CopyInjectedResult(camera.ViewportToWorldPoint(ReadInjectedArgument<Vector3f>(position), eye), result);
    }
    void Bind_Camera_ScreenToWorldPoint_Injected(ScriptingObjectPtr self, const Vector3f* position, int32_t eye, Vector3f* result)
    {
        Camera& camera = Self(self);
        CopyInjectedResult(camera.ScreenToWorldPoint(ReadInjectedArgument<Vector3f>(position), eye), result);
    }
    // Takes no eye, unlike its neighbours; the signature in the table has just the two vectors.
    void Bind_Camera_ScreenToViewportPoint_Injected(ScriptingObjectPtr self, const Vector3f* position, Vector3f* result)
    {
        Camera& camera = Self(self);
        CopyInjectedResult(camera.ScreenToViewportPoint(ReadInjectedArgument<Vector3f>(position)), result);
    }
    // The screen position has two components here, where the other conversions take three. The
    // casts below do not depend on the length of the returned direction, because PrepareRaycast
    // normalises it again.
    void Bind_Camera_ScreenPointToRay_Injected(ScriptingObjectPtr self, const Vector2f* position, int32_t eye, Ray* result)
    {
        Camera& camera = Self(self);
        CopyInjectedResult(camera.ScreenPointToRay(ReadInjectedArgument<Vector2f>(position), eye), result);
    }

    // --- Input-event ray casts --------------------------------------------------------------------

    constexpr float kMinimumRaycastDistance = 1.1920929e-7f;
    // A direction has to be longer than this to count as one; the test comes before the division
    // by its length, which keeps a zero vector from being divided by 0.
    constexpr float kMinimumDirectionLength = 0.00001f;
    // The bit of layer 2, value 4. RaycastLayers clears it, so the casts leave that layer out even
    // when both camera masks contain it.
    constexpr uint32_t kIgnoreRaycastLayerBit = 1u << 2;

    // The unit ray, or false when the cast must not run.
    bool PrepareRaycast(const Ray& ray, float distance, Ray& unit)
    {
        // Written as a negated comparison so that NaN is refused too: every comparison with NaN is
        // false, and the negation turns that into an early return. Zero and negative distances end
        // here as well, while infinity passes.
        if (!(distance >= kMinimumRaycastDistance))
            return false;
        const Vector3f& d = ray.direction;
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // The same negated form, so a direction with a NaN component is refused along with a zero
        // or very short one. On both refusals unit is left as the caller made it.
        if (!(length > kMinimumDirectionLength))
            return false;
        // The origin stays and only the direction is scaled. For example (0, 3, 4) has length 5
        // and becomes (0, 0.6, 0.8).
        unit = Ray(ray.origin, Vector3f(d.x / length, d.y / length, d.z / length));
        return true;
    }

    // A layer is hit only if the camera both draws it and sends events to it, and it is not layer
    // 2. With a culling mask of 7 (layers 0 to 2) and an event mask of 14 (layers 1 to 3), the
    // common bits are 6; clearing 4 leaves 2, so layer 1 alone is tested. A result of 0 leaves no
    // layer to hit.
    int32_t RaycastLayers(const Camera& camera)
    {
        return int32_t(camera.GetCullingMask() & camera.GetEventMask() & ~kIgnoreRaycastLayerBit);
    }

    // Returns the game object hit in 3D, or null when the ray is unusable, a physics module is
    // absent or nothing is hit. The last integer of the script signature is unnamed and unused:
    // the layers come from the camera's own masks.
    ScriptingObjectPtr Bind_Camera_RaycastTry_Injected(ScriptingObjectPtr self, const Ray* ray, float distance, int32_t)
    {
        // Resolves the camera before the ray is read, so a failure on the camera comes first; the
        // cast below resolves it again for the masks.
        Self(self);
        Ray unit;
        IPhysics* physics = GetIPhysics();
        IRaycast* raycast = GetIRaycast();
        // PrepareRaycast stands first, so the ray argument is read even when the modules are
        // absent. The null tests have to come before the cast, which goes through both interfaces:
        // the physics one supplies the scene, the ray cast one does the query.
        if (!PrepareRaycast(ReadInjectedArgument<Ray>(ray), distance, unit) || physics == nullptr || raycast == nullptr)
            return nullptr;
        RaycastHit hit = {};
        if (!raycast->Raycast(physics->GetDefaultPhysicsSceneHandle(), unit, RaycastLayers(Self(self)), 0, hit, distance))
            return nullptr;
        return Marshalling::ObjectResult(raycast->GetHitGameObject(hit));
    }

    // The 2D counterpart, which needs one interface instead of two. It too ignores the last
    // integer, and gives null for an unusable ray, an absent module, no hit, or a hit whose
    // collider can't be resolved to a component.
    ScriptingObjectPtr Bind_Camera_RaycastTry2D_Injected(ScriptingObjectPtr self, const Ray* ray, float distance, int32_t)
    {
        Camera& camera = Self(self);
        Ray unit;
        IPhysics2D* physics = GetIPhysics2D();
        if (!PrepareRaycast(ReadInjectedArgument<Ray>(ray), distance, unit) || physics == nullptr)
            return nullptr;
        RaycastHit2D hit = {};
        // The scene is looked up from the camera, where the 3D cast uses the default scene. The
        // lookup comes after the null test on physics because it goes through that interface.
        const int32_t scene = physics->GetPhysicsSceneHandle(camera);
        if (!physics->GetRayIntersection(scene, unit.origin, unit.direction, RaycastLayers(camera), &hit, distance))
            return nullptr;
        // The 2D hit names its collider by instance ID and not by pointer, so the object is looked
        // up and may turn out to be null.
        Object* collider = Object::IDToPointer(hit.collider);
        // The lookup gives a plain Object, and the static_cast below checks nothing at run time.
        // This type test is what makes the cast valid.
        if (collider == nullptr || !collider->IsDerivedFrom(Component::GetTypeStatic()))
            return nullptr;
        return Marshalling::ObjectResult(static_cast<Component*>(collider)->GetGameObjectPtr());
    }

    // --- Command buffers --------------------------------------------------------------------------

    // A null buffer raises ArgumentNullException "buffer", a released one NullReferenceException;
    // the camera refuses an event outside its table with an error.
    RenderingCommandBuffer& BufferArgument(ScriptingObjectPtr buffer)
    {
        // Two different states are told apart: no script object at all, and a script object whose
        // native pointer is already null. Both raising calls must not return, since the code after
        // them goes on to use the value.
        if (buffer == nullptr)
            Scripting::RaiseManagedException(Scripting::CreateArgumentNullException("buffer"));
        void* native = Marshalling::GetHandleBackedPtr(buffer);
        if (native == nullptr)
            Scripting::RaiseNullReferenceException();
        // The handle is an untyped pointer, so the cast relies on the script signature admitting
        // only a CommandBuffer here.
        return *static_cast<RenderingCommandBuffer*>(native);
    }

    void Bind_Camera_AddCommandBuffer(ScriptingObjectPtr self, int32_t event, ScriptingObjectPtr buffer)
    {
        // The camera is resolved first, so when both the camera and the buffer are bad, the
        // failure on the camera is the one the script sees. The removal below keeps the same
        // order.
        Camera& camera = Self(self);
        camera.AddCommandBuffer(event, &BufferArgument(buffer));
    }

    void Bind_Camera_RemoveCommandBuffer(ScriptingObjectPtr self, int32_t event, ScriptingObjectPtr buffer)
    {
        // The camera receives the address of the native buffer, as in the call above, so the same
        // script buffer leads to the same pointer for adding and removing as long as its handle is
        // unchanged.
        Camera& camera = Self(self);
        camera.RemoveCommandBuffer(event, &BufferArgument(buffer));
    }

    // --- The camera list ------------------------------------------------------------------------------

    ScriptingObjectPtr Bind_Camera_get_main() { return Marshalling::ObjectResult(CameraScripting::FindMainCamera()); }
    int32_t Bind_Camera_GetAllCamerasCount() { return CameraScripting::GetAllCamerasCount(); }

    // Writes at most the array's length (C++ scripts may call this without the count check).
    int32_t Bind_Camera_GetAllCamerasImpl(ScriptingArrayPtr cameras)
    {
        // The exception names the parameter "cam", which is what the script sees, and not the name
        // used in this function.
        if (cameras == nullptr)
            Scripting::RaiseManagedException(Scripting::CreateArgumentNullException("cam"));
        const int capacity = Scripting::GetArrayLength(cameras);
        dynamic_array<Camera*> found(kMemTempAlloc);
        // The cameras are first gathered as native pointers in a temporary buffer of exactly the
        // script array's length, so the list can't outgrow the array. An empty array gives an
        // empty buffer and a capacity of 0.
        found.resize_initialized(size_t(capacity > 0 ? capacity : 0), nullptr);
        const int written = CameraScripting::GetAllCameras(found.data(), capacity);
        // Only the filled part is copied. With an array of 5 and 2 cameras, elements 0 and 1 are
        // set, 2 to 4 keep what they held, and the result is 2; a script has to go by that number
        // and not by the array's length.
        for (int i = 0; i < written; ++i)
            Scripting::SetArrayElement(cameras, i, Marshalling::ObjectResult(found[size_t(i)]));
        return written;
    }

    // Each key spells the script method's full signature: "&" marks a by-reference parameter and
    // "/" a nested type. The functions differ in type but their entries do not, so the compiler
    // can't check a function against its string. When a parameter changes, the string and the
    // function have to change together. Instance methods take the camera as an extra first
    // argument that the string does not show.
    const InternalCallBinding kCameraBindings[] = {
        {"TrelmEngine.Camera::get_nearClipPlane()", BindingFunction(&Bind_Camera_get_nearClipPlane)},
        {"TrelmEngine.Camera::set_nearClipPlane(System.Single)", BindingFunction(&Bind_Camera_set_nearClipPlane)},
        {"TrelmEngine.Camera::get_farClipPlane()", BindingFunction(&Bind_Camera_get_farClipPlane)},
        {"TrelmEngine.Camera::set_farClipPlane(System.Single)", BindingFunction(&Bind_Camera_set_farClipPlane)},
        {"TrelmEngine.Camera::get_fieldOfView()", BindingFunction(&Bind_Camera_get_fieldOfView)},
        {"TrelmEngine.Camera::set_fieldOfView(System.Single)", BindingFunction(&Bind_Camera_set_fieldOfView)},
        {"TrelmEngine.Camera::get_orthographicSize()", BindingFunction(&Bind_Camera_get_orthographicSize)},
        {"TrelmEngine.Camera::set_orthographicSize(System.Single)", BindingFunction(&Bind_Camera_set_orthographicSize)},
        {"TrelmEngine.Camera::get_orthographic()", BindingFunction(&Bind_Camera_get_orthographic)},
        {"TrelmEngine.Camera::set_orthographic(System.Boolean)", BindingFunction(&Bind_Camera_set_orthographic)},
        {"TrelmEngine.Camera::get_transparencySortMode()", BindingFunction(&Bind_Camera_get_transparencySortMode)},
        {"TrelmEngine.Camera::set_transparencySortMode(TrelmEngine.TransparencySortMode)", BindingFunction(&Bind_Camera_set_transparencySortMode)},
        {"TrelmEngine.Camera::get_depth()", BindingFunction(&Bind_Camera_get_depth)},
        {"TrelmEngine.Camera::set_depth(System.Single)", BindingFunction(&Bind_Camera_set_depth)},
        {"TrelmEngine.Camera::get_aspect()", BindingFunction(&Bind_Camera_get_aspect)},
        {"TrelmEngine.Camera::set_aspect(System.Single)", BindingFunction(&Bind_Camera_set_aspect)},
        {"TrelmEngine.Camera::get_cullingMask()", BindingFunction(&Bind_Camera_get_cullingMask)},
        {"TrelmEngine.Camera::set_cullingMask(System.Int32)", BindingFunction(&Bind_Camera_set_cullingMask)},
        {"TrelmEngine.Camera::get_eventMask()", BindingFunction(&Bind_Camera_get_eventMask)},
        {"TrelmEngine.Camera::set_eventMask(System.Int32)", BindingFunction(&Bind_Camera_set_eventMask)},
        {"TrelmEngine.Camera::get_depthTextureMode()", BindingFunction(&Bind_Camera_get_depthTextureMode)},
        {"TrelmEngine.Camera::set_depthTextureMode(TrelmEngine.DepthTextureMode)", BindingFunction(&Bind_Camera_set_depthTextureMode)},
        {"TrelmEngine.Camera::get_useOcclusionCulling()", BindingFunction(&Bind_Camera_get_useOcclusionCulling)},
        {"TrelmEngine.Camera::get_backgroundColor_Injected(TrelmEngine.Color&)", BindingFunction(&Bind_Camera_get_backgroundColor_Injected)},
        {"TrelmEngine.Camera::set_backgroundColor_Injected(TrelmEngine.Color&)", BindingFunction(&Bind_Camera_set_backgroundColor_Injected)},
        {"TrelmEngine.Camera::get_clearFlags()", BindingFunction(&Bind_Camera_get_clearFlags)},
        {"TrelmEngine.Camera::set_clearFlags(TrelmEngine.CameraClearFlags)", BindingFunction(&Bind_Camera_set_clearFlags)},
        {"TrelmEngine.Camera::get_rect_Injected(TrelmEngine.Rect&)", BindingFunction(&Bind_Camera_get_rect_Injected)},
        {"TrelmEngine.Camera::set_rect_Injected(TrelmEngine.Rect&)", BindingFunction(&Bind_Camera_set_rect_Injected)},
        {"TrelmEngine.Camera::get_pixelRect_Injected(TrelmEngine.Rect&)", BindingFunction(&Bind_Camera_get_pixelRect_Injected)},
        {"TrelmEngine.Camera::set_pixelRect_Injected(TrelmEngine.Rect&)", BindingFunction(&Bind_Camera_set_pixelRect_Injected)},
        {"TrelmEngine.Camera::get_pixelWidth()", BindingFunction(&Bind_Camera_get_pixelWidth)},
        {"TrelmEngine.Camera::get_pixelHeight()", BindingFunction(&Bind_Camera_get_pixelHeight)},
        {"TrelmEngine.Camera::get_targetTexture()", BindingFunction(&Bind_Camera_get_targetTexture)},
        {"TrelmEngine.Camera::get_targetDisplay()", BindingFunction(&Bind_Camera_get_targetDisplay)},
        {"TrelmEngine.Camera::get_projectionMatrix_Injected(TrelmEngine.Matrix4x4&)", BindingFunction(&Bind_Camera_get_projectionMatrix_Injected)},
        {"TrelmEngine.Camera::set_projectionMatrix_Injected(TrelmEngine.Matrix4x4&)", BindingFunction(&Bind_Camera_set_projectionMatrix_Injected)},
        {"TrelmEngine.Camera::ResetProjectionMatrix()", BindingFunction(&Bind_Camera_ResetProjectionMatrix)},
        {"TrelmEngine.Camera::WorldToScreenPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Camera/MonoOrStereoscopicEye,TrelmEngine.Vector3&)",
         BindingFunction(&Bind_Camera_WorldToScreenPoint_Injected)},
        {"TrelmEngine.Camera::WorldToViewportPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Camera/MonoOrStereoscopicEye,TrelmEngine.Vector3&)",
         BindingFunction(&Bind_Camera_WorldToViewportPoint_Injected)},
        {"TrelmEngine.Camera::ViewportToWorldPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Camera/MonoOrStereoscopicEye,TrelmEngine.Vector3&)",
         BindingFunction(&Bind_Camera_ViewportToWorldPoint_Injected)},
        {"TrelmEngine.Camera::ScreenToWorldPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Camera/MonoOrStereoscopicEye,TrelmEngine.Vector3&)",
         BindingFunction(&Bind_Camera_ScreenToWorldPoint_Injected)},
        {"TrelmEngine.Camera::ScreenToViewportPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)", BindingFunction(&Bind_Camera_ScreenToViewportPoint_Injected)},
        {"TrelmEngine.Camera::ScreenPointToRay_Injected(TrelmEngine.Vector2&,TrelmEngine.Camera/MonoOrStereoscopicEye,TrelmEngine.Ray&)",
         BindingFunction(&Bind_Camera_ScreenPointToRay_Injected)},
        {"TrelmEngine.Camera::RaycastTry_Injected(TrelmEngine.Ray&,System.Single,System.Int32)", BindingFunction(&Bind_Camera_RaycastTry_Injected)},
        {"TrelmEngine.Camera::RaycastTry2D_Injected(TrelmEngine.Ray&,System.Single,System.Int32)", BindingFunction(&Bind_Camera_RaycastTry2D_Injected)},
        {"TrelmEngine.Camera::AddCommandBuffer(TrelmEngine.Rendering.CameraEvent,TrelmEngine.Rendering.CommandBuffer)", BindingFunction(&Bind_Camera_AddCommandBuffer)},
        {"TrelmEngine.Camera::RemoveCommandBuffer(TrelmEngine.Rendering.CameraEvent,TrelmEngine.Rendering.CommandBuffer)", BindingFunction(&Bind_Camera_RemoveCommandBuffer)},
        {"TrelmEngine.Camera::get_main()", BindingFunction(&Bind_Camera_get_main)},
        {"TrelmEngine.Camera::GetAllCamerasCount()", BindingFunction(&Bind_Camera_GetAllCamerasCount)},
        {"TrelmEngine.Camera::GetAllCamerasImpl(TrelmEngine.Camera[])", BindingFunction(&Bind_Camera_GetAllCamerasImpl)},
    };

    // The count is worked out from the array, so a new row above is included without a further
    // change.
    const InternalCallBindingTable kCameraTable = {"Runtime/Export/Graphics/CameraExport", kCameraBindings,
                                                   sizeof(kCameraBindings) / sizeof(kCameraBindings[0])};
}

// Hands out a reference to a constant that lives as long as the program, so callers may keep it.
const InternalCallBindingTable& GetCameraBindings()
{
    return kCameraTable;
}
