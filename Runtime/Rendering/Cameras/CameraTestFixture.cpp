/*
 * Keeps the instance ID of each game object it builds, so that the destructor can look them up and
 * destroy them. Destroy removes one object early and leaves its ID in the list.
 */
#include "Runtime/Rendering/Cameras/CameraTestFixture.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

CameraTestFixture::CameraTestFixture()
{
    m_Platform.screenWidth = 1136;
    m_Platform.screenHeight = 640;
}

CameraTestFixture::~CameraTestFixture()
{
    // Stored pointers would dangle for objects a test has already destroyed; an ID is looked up
    // afresh.
    for (int id : m_MadeIDs)
        GameObjectUtility::DestroyObjectFully(Object::IDToPointer(id));
}

Camera& CameraTestFixture::MakeCamera(const char* name, const Vector3f& position)
{
    GameObject& gameObject = GameObjectUtility::CreateGameObject(name, true, "Transform", "Camera", nullptr);
    m_MadeIDs.push_back(gameObject.GetInstanceID());
    gameObject.GetTransformPtr()->SetPosition(position);
    return *static_cast<Camera*>(gameObject.FindComponentByExactType(Camera::GetTypeStatic()));
}

void CameraTestFixture::Destroy(Camera& camera)
{
    GameObjectUtility::DestroyObjectFully(&camera.GetGameObject());
}
