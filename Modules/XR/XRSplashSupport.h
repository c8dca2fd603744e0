#pragma once
// What the XR and VR splash screens share: built-in resources by name, the splash clock, and the
// helpers of their head follow.

#include "Modules/XR/XRSplashScreen.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/ResourceManager.h"

namespace XRSplashSupport
{
    // The built-in resource of that name and type; null when the built-in data has none.
    template<typename T>
    T* FindBuiltin(const char* name)
    {
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        if (resources.GetResourceInstanceID(T::GetTypeStatic(), name) == 0)
            return nullptr;
        return static_cast<T*>(resources.GetResource(T::GetTypeStatic(), name));
    }

    // Seconds since start-up: the environment's clock, else the time manager's real time.
    inline double Now()
    {
        const XRSplashScreen::Environment& environment = XRSplashScreen::GetEnvironment();
        if (environment.now != nullptr)
            return environment.now();
        const TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? time->GetRealtimeSinceStartup() : 0.0;
    }

    inline Transform* TransformOf(GameObject* object)
    {
        return object != nullptr ? object->GetTransformPtr() : nullptr;
    }

    inline Vector3f Forward(const Quaternionf& q)
    {
        return RotateVectorByQuat(q, Vector3f(0.0f, 0.0f, 1.0f));
    }
}
