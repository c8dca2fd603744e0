#pragma once
// Components of the camera culling and render tests: a GUI element of a set rect, a hook that runs a test's function on
// "OnPreCull", "OnWillRenderObject", "OnPreRender" and "OnPostRender", and a renderer of the line kind (no node fills of its own) placed in
// the renderer scene with a given world box.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Rendering/Cameras/GUIElement.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Texture/Texture.h"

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
    explicit CullingSceneRenderer(MemLabelId label) : Renderer(label, kRendererVFX) {}

protected:
    ~CullingSceneRenderer() override {}
};

// A renderer whose bounds the test sets: a local box placed by a world matrix.
class BoundedTestRenderer : public Renderer
{
    TRELM_DECLARE_OBJECT_CLASS(BoundedTestRenderer, Renderer)
public:
    explicit BoundedTestRenderer(MemLabelId label) : Renderer(label, kRendererVFX) {}
    const TransformInfo& GetWorldBounds() override { return bounds; }
    AABB GetWorldBoundsCopy() override { return bounds.worldAABB; }

    TransformInfo bounds;

protected:
    ~BoundedTestRenderer() override {}
};

// A texture of any size and dimension without pixels: the light records' cookies.
class LightTestTexture : public Texture
{
    TRELM_DECLARE_OBJECT_CLASS(LightTestTexture, Texture)
public:
    explicit LightTestTexture(MemLabelId label) : Texture(label) {}
    int GetDataWidth() const override { return width; }
    int GetDataHeight() const override { return height; }
    int GetDimension() const override { return dimension; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    int width = 1, height = 1, dimension = 2;

protected:
    ~LightTestTexture() override {}
};

void RegisterCameraCullingTestTypes();

// A GUI element of a rect the test sets: its draws recorded by instance ID (the viewport kept),
// a test's function run from each draw and from each rect query.
class TestGUIElement : public GUIElement
{
    TRELM_DECLARE_OBJECT_CLASS(TestGUIElement, GUIElement)
public:
    explicit TestGUIElement(MemLabelId label) : GUIElement(label) {}

    void RenderGUIElement(const Rectf& viewport, ShaderPassContext&) override
    {
        lastViewport = viewport;
        s_Drawn.push_back(GetInstanceID());
        if (s_OnDraw)
            s_OnDraw(*this);
    }
    Rectf GetScreenRect(const Rectf&) override
    {
        const Rectf result = rect;
        if (s_OnRect)
            s_OnRect(*this);
        return result;
    }

    Rectf rect;
    Rectf lastViewport;
    static std::vector<int32_t> s_Drawn;
    static std::function<void(TestGUIElement&)> s_OnDraw;
    static std::function<void(TestGUIElement&)> s_OnRect;

protected:
    ~TestGUIElement() override {}
};
