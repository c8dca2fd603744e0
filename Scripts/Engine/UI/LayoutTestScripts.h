#pragma once
// Script classes of the layout tests, in "CanvasUITests": a size source reporting the sizes the
// test gives it, a child driver (as a layout group is: also a size source) and a self driver,
// each recording its calls as "<object> <call>" (ScriptKitTest::Recorded).
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/UI/LinearLayoutGroup.h"

namespace Tarnix
{
class Image;
}

namespace CanvasUITest
{
class SizeSource : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(SizeSource, TrelmEngine::MonoBehaviour)
public:
    void Ctor();
    void Record(const char* call);
    void CalculateInputHorizontal() { Record("calc-h"); }
    void CalculateInputVertical() { Record("calc-v"); }
    float GetMinWidth() { return minWidth; }
    float GetPreferredWidth() { return preferredWidth; }
    float GetFlexibleWidth() { return flexibleWidth; }
    float GetMinHeight() { return minHeight; }
    float GetPreferredHeight() { return preferredHeight; }
    float GetFlexibleHeight() { return flexibleHeight; }
    int32_t GetPriority() { return priority; }

    float minWidth, preferredWidth, flexibleWidth;
    float minHeight, preferredHeight, flexibleHeight;
    int32_t priority;
};

class ChildDriver : public SizeSource
{
    TARNIX_CLASS(ChildDriver, SizeSource)
public:
    void ApplyLayoutHorizontal() { Record("apply-h"); }
    void ApplyLayoutVertical() { Record("apply-v"); }
};

class SelfDriver : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(SelfDriver, TrelmEngine::MonoBehaviour)
public:
    void ApplyLayoutHorizontal();
    void ApplyLayoutVertical();
};

// A size source that widens its group's spacing by 1 in each horizontal calculate pass: a
// change made while a layout pass runs.
class SpacingChanger : public SizeSource
{
    TARNIX_CLASS(SpacingChanger, SizeSource)
public:
    void ChangeSpacing() { group->SetSpacing(group->GetSpacing() + 1.0f); }

    CanvasUI::LinearLayoutGroup* group;
};

void RegisterLayoutTestScripts(Tarnix::Image* game);
} // namespace CanvasUITest
