#pragma once
// pnroUIDropDownMenu: shows the selected string of a list on a text mesh and, when its button
// item is pressed, unfolds a column of entries cloned from a template entry. Choosing an entry
// selects it, folds the column and reports the selection through SelectionChanged and the
// selection message. The selected entry's hover button is lit while the column is open, and
// lighting one entry unlights the others. Entry objects are made on demand, reused, and only
// deactivated when there are fewer strings. Entry callbacks may destroy entries: each is
// re-checked where it is used. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIEvents.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class ArrayOf;
template<class T>
class List;
} // namespace Tarnix

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroTextMesh;
class pnroUIDropDownItem;
class pnroUIItem;
class pnroUILayout;
class pnroUIUpDownHoverButton;

// The name of every entry object the menu clones.
inline constexpr char kDropDownEntryName[] = "pnroUIDropDownEntry";

class pnroUIDropDownMenu : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroUIDropDownMenu, TE::MonoBehaviour)
public:
    void Ctor();

    Tarnix::List<Tarnix::String*>* get_Entries() { return entries; }
    void set_Entries(Tarnix::List<Tarnix::String*>* list);
    int32_t get_SelectedIndex() { return selectedIndex; }
    // Clamped into the strings, then applied.
    void set_SelectedIndex(int32_t index);
    // The empty string for an index outside the strings.
    Tarnix::String* get_SelectedEntry();
    TE::GameObject* get_MessageTarget();
    void set_MessageTarget(TE::GameObject* target);
    pnroUILayout* get_MenuLayout() { return menuLayout; }
    void set_MenuLayout(pnroUILayout* layout);
    pnroUILayout* get_EntryLayout() { return entryLayout; }
    void set_EntryLayout(pnroUILayout* layout);

    // One entry object per string, placed below the menu and labelled; surplus ones inactive.
    void RefreshEntries();
    // An index outside the strings becomes 0; the label shows the string and is meshed now,
    // then the selection is reported.
    void ApplySelection();
    void Toggle();
    void Unfold();
    void Fold();
    // A clone of the template under the menu; the template must carry a hover button.
    pnroUIDropDownItem* CreateEntry();
    void OnEntryChosen(pnroUIDropDownItem* entry);
    void OnEntryLit(pnroUIUpDownHoverButton* button);

    void Awake();
    void OnEnable() { SubscribeButton(true); }
    void OnDisable() { SubscribeButton(false); }
    void OnDestroy();

    PNRO_UI_EVENT(SelectionChanged, pnroUISignal, SelectionChanged)

    pnroUIItem* boundItem;
    pnroTextMesh* selectionLabel;
    float menuHeight;
    pnroUIDropDownItem* entryTemplate;
    Tarnix::ArrayOf<Tarnix::String*>* initialEntries;
    int32_t initialIndex;
    Tarnix::List<Tarnix::String*>* entries;
    pnroUISignal* SelectionChanged;
    Tarnix::String* selectionMessage;
    int32_t selectedIndex;
    Tarnix::List<pnroUIDropDownItem*>* entryObjects;
    bool unfolded;
    pnroUILayout* menuLayout;
    pnroUILayout* entryLayout;

private:
    void SubscribeButton(bool add);
    // The live entry object at i, else null.
    pnroUIDropDownItem* LiveEntry(int32_t i);
};

void RegisterUIDropDownMenu(Tarnix::Image* game);
} // namespace Pennaro
