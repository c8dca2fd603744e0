/*
 * Stores a clamped value, draws it on one bar and reports when it reaches 1. During play,
 * set_Progress passes the value to ShowOnBar and then to ReportCompletion, whose latch keeps
 * repeated writes of 1 from reporting again. Start pushes the stored value through the same path,
 * so a bar saved at 1 reports then. A sliced bar has to be measured before its first resize, since
 * its own size at that moment is taken as the full width.
 */
#include "Scripts/Kits/Pennaro/ui/pnroUIProgressBar.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/sprites/pnroClippedSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSlicedSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"

namespace Pennaro
{
void pnroUIProgressBar::Ctor()
{
    Tarnix::Collector::StoreReference(&completedMessage, Text(kDefaultItemMessage));
}

// Runs once; ShowOnBar calls it too, in case a value is written before Start. The flag is set even
// when there is no live sliced bar, so slicedBar has to be assigned before the first call.
void pnroUIProgressBar::MeasureSlicedBar()
{
    if (slicedSizesReady)
        return;
    if (IsLive(slicedBar))
    {
        pnroSpriteEntry* entry = slicedBar->GetActiveEntry();
        if (entry == nullptr || entry->trimmedBounds == nullptr)
            RaiseNullReference();
        fullSize = slicedBar->get_areaSize();
        // The two side margins are fractions of the entry's trimmed width, in texels.
        const float trimmedWidth = (*entry->trimmedBounds)[1].x;
        // With a trimmed width of 100, margins of 0.2 each and a texel scale of 1, the empty width
        // is 100 * 0.4 / 1 = 40.
        emptySize = TE::Vector2{trimmedWidth * (slicedBar->marginLeft + slicedBar->marginRight) / entry->texelScale.x, fullSize.y};
    }
    slicedSizesReady = true;
}

void pnroUIProgressBar::ShowOnBar()
{
    if (IsLive(clippedBar))
    {
        clippedBar->set_clipMax(TE::Vector2{progress, 1.0f});
    }
    else if (IsLive(scaledBar))
    {
        const TE::Vector3 scale = scaledBar->GetLocalScale();
        scaledBar->SetLocalScale(TE::Vector3{progress, scale.y, scale.z});
    }
    else if (IsLive(slicedBar))
    {
        MeasureSlicedBar();
        // Between an empty width of 40 and a full width of 200, a progress of 0.5 gives 120; a
        // progress of 0 still shows the two margins.
        barSize = TE::Vector2{TE::Mathf::Lerp(emptySize.x, fullSize.x, progress), fullSize.y};
        slicedBar->set_areaSize(barSize);
    }
}

// While latched, a value below 1 merely releases the latch; the next write of 1 reports again.
void pnroUIProgressBar::ReportCompletion()
{
    if (completedLatch)
    {
        if (progress < 1.0f)
            completedLatch = false;
        return;
    }
    // The exact comparison works because set_Progress clamps: 1.5 arrives here as exactly 1.
    if (progress != 1.0f)
        return;
    // Set before the event, so a listener that writes 1 again finds the latch closed and does not
    // start a second report.
    completedLatch = true;
    UIEvents::Raise(Completed, nullptr);
    // A listener may have destroyed the bar.
    if (IsLive(this) && IsLive(completedTarget) && !Tarnix::IsNullOrEmpty(completedMessage))
        completedTarget->SendMessage(completedMessage, this, TE::SendMessageOptions::RequireReceiver);
}

void pnroUIProgressBar::set_Progress(float value)
{
    progress = TE::Mathf::Clamp(value, 0.0f, 1.0f);
    // Outside play the write stops at the field, and neither the bar nor the latch changes.
    if (!TE::Application::GetIsPlaying())
        return;
    ShowOnBar();
    // Resizing a sprite calls out (its geometry event).
    if (IsLive(this))
        ReportCompletion();
}

void pnroUIProgressBar::Start()
{
    MeasureSlicedBar();
    set_Progress(progress);
}

void RegisterUIProgressBar(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroUIProgressBar;
    // Completed is public but kept out of serialization, unlike the fields registered with the
    // default attributes.
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    ClassBuilder<Self>(game, "", "pnroUIProgressBar")
        .Field("Completed", &Self::Completed, kRunTime)
        .Field("scaledBar", &Self::scaledBar)
        .Field("clippedBar", &Self::clippedBar)
        .Field("slicedBar", &Self::slicedBar)
        .Field("slicedSizesReady", &Self::slicedSizesReady)
        .Field("emptySize", &Self::emptySize)
        .Field("fullSize", &Self::fullSize)
        .Field("barSize", &Self::barSize)
        .Field("progress", &Self::progress)
        .Field("completedLatch", &Self::completedLatch)
        .Field("completedTarget", &Self::completedTarget)
        .Field("completedMessage", &Self::completedMessage)
        .Constructor<&Self::Ctor>()
        .Method("get_Progress", &Self::get_Progress, RH::kAccessor)
        .Method("set_Progress", &Self::set_Progress, RH::kAccessor)
        .Method("MeasureSlicedBar", &Self::MeasureSlicedBar)
        .Method("Start", &Self::Start, MethodAttributes::Private)
        .PNRO_UI_EVENT_METHODS(Self, Completed);
}
} // namespace Pennaro
