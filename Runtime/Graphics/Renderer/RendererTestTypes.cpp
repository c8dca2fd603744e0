/*
 * Builds renderers that record their own visibility events: the maker puts a TestRenderer beside a
 * transform on a new game object and attaches a listener, which stores each event kind and then
 * hands it to the test's callback if one is set.
 */
#include "Runtime/Graphics/Renderer/RendererTestTypes.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "TestSupport/Core/TestClassIDs.h"
#include "Runtime/Transform/Transform.h"

TRELM_IMPLEMENT_OBJECT_CLASS(TestRenderer)

void RegisterRendererTestTypes()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<TestRenderer>("TestRenderer", "", "Tests", TestClassIDs::kGraphics + 1));
}

namespace RendererTestDetail
{
    void OnEvent(void*, Object* object, int kind)
    {
        TestRenderer& renderer = *static_cast<TestRenderer*>(object);
        // The record comes first, so a callback that looks at events already finds this kind
        // there.
        renderer.events.push_back(kind);
        if (renderer.onEvent)
            renderer.onEvent(renderer, kind);
    }
}

TestRenderer& MakeTestRenderer(bool active)
{
    GameObject& gameObject = *CreateObjectFromCode<GameObject>();
    GameObjectUtility::AddComponent(gameObject, Transform::GetTypeStatic());
    gameObject.SetActive(active);
    TestRenderer& renderer = *static_cast<TestRenderer*>(GameObjectUtility::AddComponent(gameObject, TestRenderer::GetTypeStatic()));
    Object::AddEvent(&renderer, &RendererTestDetail::OnEvent, nullptr);
    return renderer;
}

void DestroyTestRenderer(TestRenderer& renderer)
{
    // Destroying the game object takes the renderer with it, so the reference is dead afterwards.
    GameObjectUtility::DestroyObjectFully(&renderer.GetGameObject());
}
