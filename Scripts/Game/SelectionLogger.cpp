/*
 * Prints one line to standard output for each selection change on its object, and registers the
 * behaviour under the select and deselect receiver interfaces through which the event system
 * reaches it.
 */
#include "Scripts/Game/SelectionLogger.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/UI/EventReceivers.h"
#include "Scripts/Game/GameNames.h"

#include <cstdio>

namespace Game
{
namespace TE = TrelmEngine;

void SelectionLogger::Print(const char* event)
{
    // The temporary string behind c_str() lives until the end of this whole statement, so printf
    // reads valid text.
    std::printf("frame %d: %s %s\n", TE::Time::GetFrameCount(), Tarnix::Utf8Of(GetName()).c_str(), event);
    // Standard output may be buffered when it isn't a terminal; flushing makes each line visible
    // at once.
    std::fflush(stdout);
}

void RegisterSelectionLogger(Tarnix::Image* game)
{
    using L = SelectionLogger;
    namespace RH = TE::RegistrationHelpers;
    Tarnix::ClassBuilder<L>(game, GameNames::kNamespace, GameNames::kSelectionLoggerClass)
        .Interface<CanvasUI::ISelectReceiver>()
        .Interface<CanvasUI::IDeselectReceiver>()
        .Method("OnSelect", &L::OnSelect, RH::kOverride)
        .Method("OnDeselect", &L::OnDeselect, RH::kOverride);
}
} // namespace Game
