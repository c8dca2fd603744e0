#pragma once
// pnroUIProgressBar: shows a value between 0 and 1 on the first live one of its bars (a
// clipped sprite's visible window, a transform's x scale, or a sliced sprite's width growing
// from its two side margins to its full width) and reports once each time the value rises to 1
// (event, then the named message). Game code writes Progress; outside play a write only stores
// the value. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIEvents.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroClippedSprite;
class pnroSlicedSprite;

class pnroUIProgressBar : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroUIProgressBar, TE::MonoBehaviour)
public:
    void Ctor();

    float get_Progress() { return progress; }
    // Clamped to [0, 1]; in play shown on the bar, then the completion latched at exactly 1 and
    // released below it.
    void set_Progress(float value);
    // Once: the sliced bar's full size now and its width at 0 (its side margins).
    void MeasureSlicedBar();

    void Start();

    PNRO_UI_EVENT(Completed, pnroUISignal, Completed)

    pnroUISignal* Completed;
    TE::Transform* scaledBar;
    pnroClippedSprite* clippedBar;
    pnroSlicedSprite* slicedBar;
    bool slicedSizesReady;
    TE::Vector2 emptySize;
    TE::Vector2 fullSize;
    TE::Vector2 barSize;
    float progress;
    bool completedLatch;
    TE::GameObject* completedTarget;
    Tarnix::String* completedMessage;

private:
    void ShowOnBar();
    void ReportCompletion();
};

void RegisterUIProgressBar(Tarnix::Image* game);
} // namespace Pennaro
