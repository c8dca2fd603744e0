#pragma once
// TrelmEngine.Rendering.RenderPipeline: a script render pipeline, which renders the cameras of
// each frame it is asked to. Script classes override Render and, to free what they hold,
// Dispose(bool). A disposed pipeline never renders again. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/ScriptableRenderContext.h"

namespace Tarnix
{
class Image;
template<class T> class ArrayOf;
}

namespace TrelmEngine
{
class Camera;
}

namespace TrelmEngine::Rendering
{
class RenderPipeline : public Tarnix::Object
{
    TARNIX_CLASS(RenderPipeline, Tarnix::Object)
public:
    // Abstract to scripts.
    virtual void Render(ScriptableRenderContext context, Tarnix::ArrayOf<Camera*>* cameras);
    // Empty here.
    virtual void Dispose(bool disposing);

    // Render, unless disposed (ObjectDisposedException naming the pipeline).
    void InternalRender(ScriptableRenderContext context, Tarnix::ArrayOf<Camera*>* cameras);
    // Dispose(true), no finaliser run, disposed from now on.
    void Dispose();
    bool GetDisposed() const { return disposed; }

    bool disposed;
};

void RegisterRenderPipeline(Tarnix::Image* coreModule);
} // namespace TrelmEngine::Rendering
