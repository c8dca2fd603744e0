/*
 * Exposes two camera floats, the field of view and the focal length, to the animation system as
 * generic bindings. Registration hands Traits to the shared registration template, whose Build
 * pairs each property name with a getter and a setter. Both go through CameraOf to reach the
 * camera, and the field of view pair also branches on the projection mode.
 */
#include "Runtime/Rendering/Lights/LightAnimationBinding.h"

#include "Runtime/Animation/GenericBindingRegistration.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/Rendering/Cameras/Camera.h"

#include <cmath>

namespace CameraAnimationBindingDetail
{
    constexpr int32_t kCameraBindingKind = 37;
    // Twice the degrees of a radian: the full angle from the half angle's arc tangent.
    constexpr float kFullAngleDegrees = 114.59156f;

    // The cast is unchecked, so the target must already be a Camera, the type that Traits::Type
    // names.
    Camera& CameraOf(Object& target) { return static_cast<Camera&>(target); }
    bool IsPhysical(const Camera& camera) { return camera.GetProjectionMatrixMode() == Camera::kProjectionMatrixModePhysical; }

    // A physical camera's angle follows from its lens: the curve reads it and cannot set it.
    float GetFieldOfView(Object& target)
    {
        const Camera& camera = CameraOf(target);
        if (!IsPhysical(camera))
            return camera.GetFieldOfView();
        // With a sensor height of 24 and a focal length of 50, atan(12 / 50) is about 0.2355
        // radians, which gives about 27 degrees.
        return kFullAngleDegrees * std::atan(camera.GetSensorSize().y * 0.5f / camera.GetFocalLength());
    }
    void SetFieldOfView(Object& target, float value)
    {
        Camera& camera = CameraOf(target);
        // On a physical camera the value is dropped silently; animate the focal length there
        // instead.
        if (!IsPhysical(camera))
            camera.SetFieldOfView(value);
    }

    float GetFocalLength(Object& target) { return CameraOf(target).GetFocalLength(); }
    void SetFocalLength(Object& target, float value) { CameraOf(target).SetFocalLength(value); }

    struct Traits
    {
        static constexpr int32_t kKind = kCameraBindingKind;
        static const TypeRecord* Type() { return Camera::GetTypeStatic(); }
        static void Build(GenericPropertyBindingT<16>& binding)
        {
            binding.AddProperty("field of view", &NonObjectTypes::Float, &GetFieldOfView, &SetFieldOfView, false);
            binding.AddProperty("m_FocalLength", &NonObjectTypes::Float, &GetFocalLength, &SetFocalLength, false);
        }
    };
    using Registration = GenericBindingRegistration<Traits>;
}

void RegisterCameraAnimationBindings() { CameraAnimationBindingDetail::Registration::Register(); }
void UnregisterCameraAnimationBindings() { CameraAnimationBindingDetail::Registration::Unregister(); }
