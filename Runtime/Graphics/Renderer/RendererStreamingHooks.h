#pragma once
// The texture streaming manager's calls from renderer activation: a renderer joining the scene
// is taken in, one leaving it let go. The manager (above the renderers) installs them. Main
// thread.

class Renderer;

struct RendererStreamingHooks
{
    void (*addRenderer)(Renderer& renderer) = nullptr;
    void (*removeRenderer)(Renderer& renderer) = nullptr;
};

void SetRendererStreamingHooks(const RendererStreamingHooks& hooks);
