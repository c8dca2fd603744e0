/*
 * Finds the main camera by walking the game objects that carry the main camera tag and returning
 * the first usable one, searching anew on each call.
 */
#include "Runtime/Rendering/Cameras/CameraScripting.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
    constexpr uint32_t kMainCameraTag = 5;
}

Camera* CameraScripting::FindMainCamera()
{
    dynamic_array<GameObject*> tagged(kMemTempAlloc);
    GameObjectUtility::FindGameObjectsWithTag(kMainCameraTag, tagged);
    for (GameObject* gameObject : tagged)
    {
        Camera* camera = static_cast<Camera*>(gameObject->FindComponentByTypeIndex(Camera::GetTypeStatic()));
        // A tagged object may have no camera at all, so the null test comes first.
        if (camera != nullptr && camera->GetEnabled() && gameObject->IsActive())
            return camera;
    }
    return nullptr;
}
