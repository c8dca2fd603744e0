/*
 * Provides a simple mesh renderer for tests that records what the filter and the meshes send it.
 * The hooks read and write plain fields of the component, while the message callbacks raise
 * counters and then run an optional function set by the test. Registration connects the two: the
 * type's init callback adds the message callbacks, and the hook table makes the filter look for
 * this type.
 */
#include "Runtime/Graphics/Mesh/MeshFilterTestTypes.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRendererHooks.h"

TRELM_IMPLEMENT_OBJECT_CLASS(TestMeshRenderer)

void (*TestMeshRenderer::s_OnFilterChanged)(TestMeshRenderer&) = nullptr;
void (*TestMeshRenderer::s_OnMeshChanged)(TestMeshRenderer&, Object*) = nullptr;

namespace MeshFilterTestTypesDetail
{
    // The cast is unchecked; it holds because the filter passes the hooks only a component found
    // by the rendererType set below.
    TestMeshRenderer& AsRenderer(Component& component) { return static_cast<TestMeshRenderer&>(component); }

    MeshRendererHooks MakeHooks()
    {
        MeshRendererHooks hooks;
        hooks.rendererType = TestMeshRenderer::GetTypeStatic();
        hooks.getSharedMesh = [](Component& renderer) { return AsRenderer(renderer).mesh; };
        hooks.setSharedMesh = [](Component& renderer, int32_t mesh) { AsRenderer(renderer).mesh = mesh; };
        hooks.getStaticBatchRange = [](Component& renderer) { return AsRenderer(renderer).staticBatchRange; };
        hooks.setStaticBatchRange = [](Component& renderer, uint32_t range) { AsRenderer(renderer).staticBatchRange = range; };
        return hooks;
    }
    const MeshRendererHooks s_Hooks = MakeHooks();

    void OnFilterChanged(Object* receiver, int, void*)
    {
        TestMeshRenderer& renderer = *static_cast<TestMeshRenderer*>(receiver);
        // Counted before the test's function runs, since that function may destroy the renderer.
        ++renderer.filterChanges;
        if (TestMeshRenderer::s_OnFilterChanged != nullptr)
            TestMeshRenderer::s_OnFilterChanged(renderer);
    }

    void OnMeshChanged(Object* receiver, int, void* data)
    {
        TestMeshRenderer& renderer = *static_cast<TestMeshRenderer*>(receiver);
        ++renderer.meshChanges;
        // The message data is handed on as the mesh that changed.
        if (TestMeshRenderer::s_OnMeshChanged != nullptr)
            TestMeshRenderer::s_OnMeshChanged(renderer, static_cast<Object*>(data));
    }

    void OnMeshDeleted(Object* receiver, int, void*) { ++static_cast<TestMeshRenderer*>(receiver)->meshDeletes; }

    void InitializeRenderer()
    {
        // Callbacks are registered per type, so every instance is served and the receiver says
        // which one was told.
        MessageHandler& handler = GetMessageHandler();
        handler.RegisterMessageCallback(TestMeshRenderer::GetTypeStatic(), EngineMessages::kOnMeshFilterChangedMessage, &OnFilterChanged, nullptr);
        handler.RegisterMessageCallback(TestMeshRenderer::GetTypeStatic(), EngineMessages::kOnDidModifyMeshMessage, &OnMeshChanged, nullptr);
        handler.RegisterMessageCallback(TestMeshRenderer::GetTypeStatic(), EngineMessages::kOnDidModifyMeshDeleteMessage, &OnMeshDeleted, nullptr);
    }
}

void RegisterMeshTestTypes()
{
    Mesh::RegisterClass();
    MeshFilter::RegisterClass();
    TypeRegistration renderer = MakeObjectTypeRegistration<TestMeshRenderer>("MeshRenderer", "", "Core", 23);
    // Set before RegisterType, which takes the registration with its callback.
    renderer.initCallback = &MeshFilterTestTypesDetail::InitializeRenderer;
    GetTypeManager().RegisterType(renderer);
    // Replaces whatever hook table was installed before, for all filters.
    SetMeshRendererHooks(MeshFilterTestTypesDetail::s_Hooks);
}
