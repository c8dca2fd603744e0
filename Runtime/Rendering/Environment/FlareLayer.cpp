#include "Runtime/Rendering/Environment/FlareLayer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Environment/Flares.h"

TRELM_IMPLEMENT_OBJECT_CLASS(FlareLayer)

void FlareLayer::RegisterClass(const char* module)
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<FlareLayer>("FlareLayer", "", module, kClassID, kTypeIsSealed));
}

void FlareLayer::AddToManager()
{
    GameObject* gameObject = GetGameObjectPtr();
    const Camera* camera = gameObject != nullptr ? static_cast<const Camera*>(gameObject->FindComponentByExactType(Camera::GetTypeStatic())) : nullptr;
    FlareManager* flares = GetFlareManagerPtr();
    if (camera == nullptr || flares == nullptr)
        return;
    flares->AddCamera(*camera);
    m_CameraID = camera->GetInstanceID();
}

void FlareLayer::RemoveFromManager()
{
    if (FlareManager* flares = GetFlareManagerPtr(); flares != nullptr && m_CameraID != 0)
        flares->RemoveCamera(m_CameraID);
    m_CameraID = 0;
}
