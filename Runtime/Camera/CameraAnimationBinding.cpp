/*
 * Lets animation curves drive a camera's field of view and focal length through one binding object
 * registered for the camera type. Registration is tried at once and again when the animation
 * module reports that it is loaded, so either start order works. The binding is built on the first
 * successful try and reused on later ones.
 */
#include "Runtime/Camera/LightAnimationBinding.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/GenericPropertyBinding.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include <cmath>

namespace CameraAnimationBindingDetail
{
    constexpr int32_t kCameraBindingKind = 37;
    // Twice the degrees of a radian: the full angle from the half angle's arc tangent.
    constexpr float kFullAngleDegrees = 114.59156f;

    // The cast is unchecked; it holds because the binding is registered for the camera type.
    Camera& CameraOf(Object& target) { return static_cast<Camera&>(target); }
    bool IsPhysical(const Camera& camera) { return camera.GetProjectionMatrixMode() == Camera::kProjectionMatrixModePhysical; }

    // A physical camera's angle follows from its lens: the curve reads it and cannot set it.
    float GetFieldOfView(Object& target)
    {
        const Camera& camera = CameraOf(target);
        if (!IsPhysical(camera))
            return camera.GetFieldOfView();
        // Half the sensor height over the focal length is the tangent of the half angle: height 24
        // and focal length 50 give atan(0.24) = 0.2355, times 114.59 is about 27 degrees.
        return kFullAngleDegrees * std::atan(camera.GetSensorSize().y * 0.5f / camera.GetFocalLength());
    }
    void SetFieldOfView(Object& target, float value)
    {
        Camera& camera = CameraOf(target);
        if (!IsPhysical(camera))
            camera.SetFieldOfView(value);
    }

    float GetFocalLength(Object& target) { return CameraOf(target).GetFocalLength(); }
    void SetFocalLength(Object& target, float value) { CameraOf(target).SetFocalLength(value); }

    GenericPropertyBindingT<16>* s_Binding = nullptr;
    bool s_Waiting = false;

    void RegisterWithModule()
    {
        // Null means the module is not there yet; nothing is built, and the loaded callback tries
        // again.
        IAnimation* animation = GetIAnimation();
        if (animation == nullptr)
            return;
        if (s_Binding == nullptr)
        {
            s_Binding = TRELM_NEW(GenericPropertyBindingT<16>, kMemAnimation)();
            s_Binding->AddProperty("field of view", &NonObjectTypes::Float, &GetFieldOfView, &SetFieldOfView, false);
            s_Binding->AddProperty("m_FocalLength", &NonObjectTypes::Float, &GetFocalLength, &SetFocalLength, false);
        }
        animation->RegisterAnimationBinding(Camera::GetTypeStatic(), kCameraBindingKind, s_Binding);
    }
}

void RegisterCameraAnimationBindings()
{
    using namespace CameraAnimationBindingDetail;
    RegisterWithModule();
    // Guards against a second callback entry when registration is called twice.
    if (!s_Waiting)
        GlobalCallbacks::Get().AnimationModuleLoaded().Register(&RegisterWithModule);
    s_Waiting = true;
}

void UnregisterCameraAnimationBindings()
{
    using namespace CameraAnimationBindingDetail;
    // The callback goes first, because a module load after the deletion would build a new binding.
    if (s_Waiting)
        GlobalCallbacks::Get().AnimationModuleLoaded().Unregister(&RegisterWithModule);
    s_Waiting = false;
    if (s_Binding != nullptr)
        TRELM_DELETE(s_Binding, kMemAnimation);
    s_Binding = nullptr;
}
