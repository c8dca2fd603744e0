/*
 * Turns pointer and drag callbacks into lines on standard output. The callbacks, most of them
 * inline in the header, pass a short event word to Print, which adds the frame count and object
 * name. Registration declares the receiver interfaces and binds a method for each.
 */
#include "Scripts/Game/UIEventLogger.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/UI/EventReceivers.h"
#include "Scripts/Game/GameNames.h"

#include <cstdio>
#include <string>

namespace Game
{
namespace TE = TrelmEngine;

void UIEventLogger::OnPointerClick(PointerData* data)
{
    // The temporary string lives until Print returns, and Print does not keep the pointer.
    Print(("click " + std::to_string(data->clickCount)).c_str());
}

void UIEventLogger::Print(const char* event)
{
    std::printf("frame %d: %s %s\n", TE::Time::GetFrameCount(), Tarnix::Utf8Of(GetName()).c_str(), event);
    // Flushed per line, so that a reader on a pipe or file gets each event at once.
    std::fflush(stdout);
}

void RegisterUIEventLogger(Tarnix::Image* game)
{
    using namespace CanvasUI;
    using L = UIEventLogger;
    namespace RH = TE::RegistrationHelpers;
    // Interfaces and methods are listed in the same order, one method to each interface, so the
    // two halves have to change together.
    Tarnix::ClassBuilder<L>(game, GameNames::kNamespace, GameNames::kUIEventLoggerClass)
        .Interface<IPointerEnterReceiver>()
        .Interface<IPointerExitReceiver>()
        .Interface<IPointerDownReceiver>()
        .Interface<IPointerUpReceiver>()
        .Interface<IPointerClickReceiver>()
        .Interface<IDragBeginReceiver>()
        .Interface<IDragReceiver>()
        .Interface<IDragEndReceiver>()
        .Method("OnPointerEnter", &L::OnPointerEnter, RH::kOverride)
        .Method("OnPointerExit", &L::OnPointerExit, RH::kOverride)
        .Method("OnPointerDown", &L::OnPointerDown, RH::kOverride)
        .Method("OnPointerUp", &L::OnPointerUp, RH::kOverride)
        .Method("OnPointerClick", &L::OnPointerClick, RH::kOverride)
        .Method("OnBeginDrag", &L::OnBeginDrag, RH::kOverride)
        .Method("OnDrag", &L::OnDrag, RH::kOverride)
        .Method("OnEndDrag", &L::OnEndDrag, RH::kOverride);
}
} // namespace Game
