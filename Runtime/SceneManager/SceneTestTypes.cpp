#include "Runtime/SceneManager/SceneTestTypes.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TypeManager.h"

TRELM_IMPLEMENT_OBJECT_CLASS(TestRenderSettings)

void (*TestRenderSettings::s_OnUnregister)() = nullptr;

void TestRenderSettings::CleanupOnUnregister()
{
    // Base cleanup first, so the hook may create and unload scenes after it.
    Super::CleanupOnUnregister();
    if (s_OnUnregister != nullptr)
        s_OnUnregister();
}

void RegisterSceneTestTypes()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<TestRenderSettings>("RenderSettings", "", "Tests", 104));
}
