#pragma once
// The sorting-group manager's calls from renderers: after a renderer's sorting layer or order
// changed, and after the parent hierarchy of its game object changed (the renderers' system
// "Renderer::kSystemParentHierarchy"). The manager (above the renderers) installs them. Main
// thread.

class Renderer;

struct RendererSortingHooks
{
    void (*sortingChanged)(Renderer& renderer) = nullptr;
    void (*parentHierarchyChanged)(Renderer& renderer) = nullptr;
};

void SetRendererSortingHooks(const RendererSortingHooks& hooks);
