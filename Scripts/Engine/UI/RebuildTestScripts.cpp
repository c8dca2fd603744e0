/*
 * Supplies the script classes that turn canvas rebuild callbacks into lines of one shared log,
 * which the tests compare with an expected sequence. The rebuild element writes its line first and
 * then acts on its flags, calling back into the rebuild registry while a pass is running. The
 * clipping provider adds one fixed line for each cull. The registration function has to run before
 * either class can be created.
 */
#include "Scripts/Engine/UI/RebuildTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/UI/ClippingRegistry.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

namespace CanvasUITest
{
namespace TE = TrelmEngine;
using CanvasUI::CanvasRebuildRegistry;
using CanvasUI::RebuildPhase;

using ScriptKitTest::Recorded;

void RebuildRecorder::Rebuild(RebuildPhase phase)
{
    // Indexed by the phase's numeric value, so the names must stay in the order of the
    // RebuildPhase enumerators.
    static const char* const kPhases[] = {"pre-layout", "layout", "post-layout", "pre-render", "pre-render-late"};
    Recorded().push_back(Tarnix::Utf8Of(label) + " " + kPhases[static_cast<int32_t>(phase)]);
    if (phase == RebuildPhase::Layout)
    {
        if (queueInLayout != nullptr)
            CanvasRebuildRegistry::RegisterForLayoutRebuild(queueInLayout);
        if (unregisterInLayout)
            CanvasRebuildRegistry::UnregisterFromRebuild(this);
        // Raising comes last, so an element that also queues or unregisters has done so by then.
        if (raiseInLayout)
            Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "rebuild failed");
    }
    // The answer is logged after the phase's own line: a refused request reads "a pre-render",
    // "refused".
    if (phase == RebuildPhase::PreRender && registerInRender)
        Recorded().push_back(CanvasRebuildRegistry::RegisterForGraphicRebuild(this) ? "taken" : "refused");
}

void RebuildRecorder::OnLayoutComplete()
{
    Recorded().push_back(Tarnix::Utf8Of(label) + " layout-complete");
}

void RebuildRecorder::OnGraphicUpdateComplete()
{
    Recorded().push_back(Tarnix::Utf8Of(label) + " graphic-complete");
}

void ClipRecorder::ApplyClipping()
{
    // Carries no label, so the number of "clip" lines is the number of culls.
    Recorded().push_back("clip");
}

void RegisterRebuildTestScripts(Tarnix::Image* game)
{
    using namespace Tarnix;
    using namespace CanvasUI;
    namespace RH = TE::RegistrationHelpers;
    using R = RebuildRecorder;
    // The methods are not virtual in C++; the interface entry and the registered names tie them to
    // ICanvasRebuildElement.
    ClassBuilder<R>(game, "CanvasUITests", "RebuildRecorder")
        .Interface<ICanvasRebuildElement>()
        .Field("label", &R::label)
        .Field("raiseInLayout", &R::raiseInLayout)
        .Field("unregisterInLayout", &R::unregisterInLayout)
        .Field("registerInRender", &R::registerInRender)
        .Field("queueInLayout", &R::queueInLayout)
        .Method("Rebuild", &R::Rebuild, RH::kOverride)
        .Method("OnLayoutComplete", &R::OnLayoutComplete, RH::kOverride)
        .Method("OnGraphicUpdateComplete", &R::OnGraphicUpdateComplete, RH::kOverride);
    ClassBuilder<ClipRecorder>(game, "CanvasUITests", "ClipRecorder")
        .Interface<IClippingProvider>()
        .Method("ApplyClipping", &ClipRecorder::ApplyClipping, RH::kOverride);
}
} // namespace CanvasUITest
