#pragma once
// Components of the camera culling and render tests: a hook that runs a test's function on
// "OnPreCull", "OnWillRenderObject", "OnPreRender" and "OnPostRender", and a renderer of the line kind (no node fills of its own) placed in
// the renderer scene with a given world box.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Graphics/Renderer/Renderer.h"

#include <functional>
#include <vector>

class CullingTestHook : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(CullingTestHook, Component)
public:
    explicit CullingTestHook(MemLabelId label) : Component(label) {}

    static std::function<void(CullingTestHook&, const char* message)> s_OnMessage;
    static std::vector<const char*> s_Messages;

    static void OnMessage(Object* receiver, int messageID, void* data);

protected:
    ~CullingTestHook() override {}
};

class CullingSceneRenderer : public Renderer
{
    TRELM_DECLARE_OBJECT_CLASS(CullingSceneRenderer, Renderer)
public:
    explicit CullingSceneRenderer(MemLabelId label) : Renderer(label, kRendererLine) {}

protected:
    ~CullingSceneRenderer() override {}
};

void RegisterCameraCullingTestTypes();
