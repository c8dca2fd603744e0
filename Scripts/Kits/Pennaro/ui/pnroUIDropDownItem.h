#pragma once
// pnroUIDropDownItem: one entry of a drop-down menu's column, cloned from the menu's template.
// A tap on its UI item reports the entry as chosen; its label shows the entry's text, meshed at
// once when set. Main thread.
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
class pnroTextMesh;
class pnroUIItem;
class pnroUIUpDownHoverButton;

// (pnroUIDropDownItem entry) -> nothing.
class pnroUIDropDownItemSignal : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(pnroUIDropDownItemSignal, Tarnix::MulticastDelegate)
};

class pnroUIDropDownItem : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroUIDropDownItem, TE::MonoBehaviour)
public:
    int32_t get_entryIndex() { return entryIndex; }
    void set_entryIndex(int32_t index) { entryIndex = index; }
    // The label's content; a missing label is a null reference.
    Tarnix::String* get_LabelText();
    // Sets the label's content and flushes the update hub, so the text is meshed now.
    void set_LabelText(Tarnix::String* text);

    void OnEnable() { Subscribe(true); }
    void OnDisable() { Subscribe(false); }
    void ReportChosen();

    PNRO_UI_EVENT(EntryChosen, pnroUIDropDownItemSignal, EntryChosen)

    pnroUIItem* boundItem;
    pnroTextMesh* label;
    float entryHeight;
    pnroUIUpDownHoverButton* hoverButton;
    int32_t entryIndex;
    pnroUIDropDownItemSignal* EntryChosen;

private:
    void Subscribe(bool add);
};

void RegisterUIDropDownItem(Tarnix::Image* game);
} // namespace Pennaro
