#pragma once
// pnroUIProgressBar: shows a value between 0 and 1 as its bar transform's x scale and reports
// once each time the value rises to 1 (event, then the named message). Game code writes
// Progress; outside play a write only stores the value. Main thread.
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

class pnroUIProgressBar : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroUIProgressBar, TE::MonoBehaviour)
public:
    void Ctor();

    float get_Progress() { return progress; }
    // Clamped to [0, 1]; in play shown on the bar, then the completion latched at exactly 1 and
    // released below it.
    void set_Progress(float value);

    void Start() { set_Progress(progress); }

    PNRO_UI_EVENT(Completed, pnroUISignal, Completed)

    pnroUISignal* Completed;
    TE::Transform* scaledBar;
    float progress;
    bool completedLatch;
    TE::GameObject* completedTarget;
    Tarnix::String* completedMessage;

private:
    void ReportCompletion();
};

void RegisterUIProgressBar(Tarnix::Image* game);
} // namespace Pennaro
