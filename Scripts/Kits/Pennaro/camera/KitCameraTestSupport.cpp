/*
 * Builds the objects that the camera tests work on. Both methods create an engine object, note its
 * instance ID in the fixture's gameObjects list and work on its script wrapper; they differ in
 * whether the object starts active and whether it carries a kit camera.
 */
#include "Scripts/Kits/Pennaro/camera/KitCameraTestSupport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"

namespace PennaroTest
{
Pennaro::pnroCamera* KitCameraFixture::NewKitCamera(const char* name, const std::function<void(Pennaro::pnroCamera*)>& configure,
                                                    bool withoutEngineCamera)
{
    // Without an engine camera the kit camera stays out of allCameras and logs an error on
    // enabling.
    GameObject& gameObject = withoutEngineCamera ? GameObjectUtility::CreateGameObject(name, false, "Transform", nullptr)
                                                 : GameObjectUtility::CreateGameObject(name, false, "Transform", "Camera", nullptr);
    gameObjects.push_back(gameObject.GetInstanceID());
    auto* wrapped = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&gameObject));
    // Inactive: it wakes on activation, after the set-up.
    auto* camera = wrapped->AddComponent<Pennaro::pnroCamera>();
    // Ctor leaves 0 here, which would make Awake's migration overwrite the projection, origin and
    // sizing that configure sets.
    camera->dataVersion = 1;
    if (configure)
        configure(camera);
    wrapped->SetActive(true);
    return camera;
}

TE::Camera* KitCameraFixture::NewEngineCamera(const char* name)
{
    GameObject& gameObject = GameObjectUtility::CreateGameObject(name, true, "Transform", "Camera", nullptr);
    gameObjects.push_back(gameObject.GetInstanceID());
    auto* wrapped = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&gameObject));
    return wrapped->GetComponent<TE::Camera>();
}
} // namespace PennaroTest
