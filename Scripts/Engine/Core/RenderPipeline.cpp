/*
 * Guards a script pipeline's rendering with a disposed flag. InternalRender raises once the flag
 * is set and otherwise passes its arguments to the virtual Render. Dispose() sets the flag after
 * the virtual Dispose(bool) has run.
 */
#include "Scripts/Engine/Core/RenderPipeline.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/RenderingTexts.h"

#include <cstdio>
#include <string>
#include <vector>

namespace TrelmEngine::Rendering
{
// Does nothing by itself; the registration below declares it abstract, so script classes supply
// the body.
void RenderPipeline::Render(ScriptableRenderContext, Tarnix::ArrayOf<Camera*>*) {}

void RenderPipeline::Dispose(bool) {}

void RenderPipeline::InternalRender(ScriptableRenderContext context, Tarnix::ArrayOf<Camera*>* cameras)
{
    if (disposed)
    {
        const std::string name = Tarnix::Utf8Of(ToString());
        // Sized from the format and the name, because ToString can be overridden and answer a text
        // of any length.
        std::vector<char> message(sizeof(RenderingTexts::kPipelineDisposed) + name.size());
        std::snprintf(message.data(), message.size(), RenderingTexts::kPipelineDisposed, name.c_str());
        Tarnix::RaiseNew(Tarnix::ObjectDisposedException::StaticClass(), message.data());
    }
    Render(context, cameras);
}

void RenderPipeline::Dispose()
{
    // The override runs first: if it raises, the finaliser is not suppressed and the pipeline is
    // not marked disposed.
    Dispose(true);
    Tarnix::Finalizers::Suppress(this);
    disposed = true;
}

void RegisterRenderPipeline(Tarnix::Image* core)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef RenderPipeline P;
    // Member picks each Dispose by signature, since the bare name is ambiguous between the two
    // overloads.
    ClassBuilder<P>(core, "TrelmEngine.Rendering", "RenderPipeline", TypeAttributes::Public | TypeAttributes::Abstract)
        .Field("disposed", &P::disposed, FieldAttributes::Private)
        .AbstractMethod<void(ScriptableRenderContext, ArrayOf<Camera*>*)>("Render", MethodAttributes::Family)
        .Method("Dispose", Member<P, void(bool)>(&P::Dispose), MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("InternalRender", &P::InternalRender, kInternal)
        .Method("Dispose", Member<P, void()>(&P::Dispose))
        .Method("get_disposed", &P::GetDisposed, kAccessor)
        .Interface<IDisposable>();
}
} // namespace TrelmEngine::Rendering
