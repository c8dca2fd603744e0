#pragma once
// TypewriterEffect ("Oxbel/Interaction/Typewriter Effect"): reveals the text of the label on
// its own object character by character on the unscaled clock, pausing after sentence ends and
// line breaks, optionally fading each new character in; a markup tag is revealed whole with the
// character after it. The finish list runs once the whole text shows (or at Finish, also on
// disable). Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/core/OxbelList.h"

namespace Oxbel
{
namespace TE = TrelmEngine;
class UILabel;
class UIScrollView;

// Characters revealed in one step, still fading in.
struct TypewriterFade
{
    TARNIX_VALUE_TYPE(TypewriterFade)
    int32_t index;
    Tarnix::String* text;
    float alpha;
};

class TypewriterEffect : public TE::MonoBehaviour
{
    TARNIX_CLASS(TypewriterEffect, TE::MonoBehaviour)
public:
    using FadeList = OxbelList<TypewriterFade>;
    // What stands between the revealed part and the rest when the whole text keeps its place:
    // the rest laid out, drawn fully transparent.
    static constexpr char16_t kHideMarker[] = u"[00]";

    void Ctor();

    bool GetIsActive() { return active; }
    void ResetToBeginning();
    void Finish();
    void OnEnable();
    void OnDisable() { Finish(); }
    void Update();

    int32_t charsPerSecond;
    float fadeInTime;
    float delayOnPeriod;
    float delayOnNewLine;
    UIScrollView* scrollView;
    bool keepFullDimensions;
    EventDelegate::EntryList* onFinished;
    UILabel* label;
    Tarnix::String* fullText;
    int32_t currentOffset;
    float nextChar;
    bool reset;
    bool active;
    FadeList* fade;

    static inline TypewriterEffect* current = nullptr;

private:
    void ShowRevealed();
    void RunFinished();
    void Reposition();
};

void RegisterTypewriterEffect(Tarnix::Image* game);
} // namespace Oxbel
