/*
 * Runs a drop-down menu from a list of strings and a pool of entry objects cloned from a template.
 * RefreshEntries brings the pool into line with the strings and ends in ApplySelection, which
 * updates the label and tells listeners. A press on the bound item toggles the column, and a
 * tapped entry comes back through OnEntryChosen, which folds the column and selects. Strings and
 * objects match by index only after a refresh, so code changing the list must call RefreshEntries.
 * The pool may hold more objects than there are strings, and some may be destroyed.
 */
#include "Scripts/Kits/Pennaro/ui/pnroUIDropDownMenu.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/text/pnroTextMesh.h"
#include "Scripts/Kits/Pennaro/ui/UIHandlers.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIDropDownItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUILayout.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIUpDownHoverButton.h"

#include <algorithm>

namespace Pennaro
{
using Tarnix::Collector;

namespace
{
// Handlers are built here both for adding and for removing, so CreateEntry and OnDestroy cannot
// name different methods.
pnroUIDropDownItemSignal* ChosenHandler(pnroUIDropDownMenu* menu)
{
    return HandlerOf<pnroUIDropDownItemSignal>(menu, "OnEntryChosen", 1);
}

pnroUIHoverButtonSignal* LitHandler(pnroUIDropDownMenu* menu)
{
    return HandlerOf<pnroUIHoverButtonSignal>(menu, "OnEntryLit", 1);
}

// Raises for null and for destroyed objects alike, so callers can use the reference without a
// further check.
template<class T>
T& Required(T* object)
{
    if (!IsLive(object))
        RaiseNullReference();
    return *object;
}

// The strings may be replaced through the Entries property, also by none.
Tarnix::List<Tarnix::String*>& Strings(Tarnix::List<Tarnix::String*>* entries)
{
    if (entries == nullptr)
        RaiseNullReference();
    return *entries;
}
} // namespace

void pnroUIDropDownMenu::Ctor()
{
    Collector::StoreReference(&entries, Tarnix::List<Tarnix::String*>::New());
    Collector::StoreReference(&entryObjects, Tarnix::List<pnroUIDropDownItem*>::New());
    Collector::StoreReference(&selectionMessage, Text(""));
}

// Only the reference changes. The column and the label keep the old strings until RefreshEntries,
// and a null list is accepted here but raises at the next use.
void pnroUIDropDownMenu::set_Entries(Tarnix::List<Tarnix::String*>* list)
{
    Collector::StoreReference(&entries, list);
}

void pnroUIDropDownMenu::set_SelectedIndex(int32_t index)
{
    // With three entries, 7 becomes 2 and -1 becomes 0. With none the upper bound is -1, and
    // ApplySelection turns an index out of range into 0.
    selectedIndex = TE::Mathf::Clamp(index, 0, Strings(entries).Count() - 1);
    ApplySelection();
}

Tarnix::String* pnroUIDropDownMenu::get_SelectedEntry()
{
    // The index may be stale when the list was replaced or shortened without a refresh.
    if (selectedIndex < 0 || selectedIndex >= Strings(entries).Count())
        return Text("");
    return (*entries)[selectedIndex];
}

TE::GameObject* pnroUIDropDownMenu::get_MessageTarget()
{
    return IsLive(boundItem) ? boundItem->notifyTarget : nullptr;
}

void pnroUIDropDownMenu::set_MessageTarget(TE::GameObject* target)
{
    if (IsLive(boundItem) && boundItem->notifyTarget != target)
        Collector::StoreReference(&boundItem->notifyTarget, target);
}

void pnroUIDropDownMenu::set_MenuLayout(pnroUILayout* layout)
{
    Collector::StoreReference(&menuLayout, layout);
}

void pnroUIDropDownMenu::set_EntryLayout(pnroUILayout* layout)
{
    Collector::StoreReference(&entryLayout, layout);
}

// Destroyed entries keep their slot in entryObjects, so loops over the pool go through here and
// skip them.
pnroUIDropDownItem* pnroUIDropDownMenu::LiveEntry(int32_t i)
{
    if (i < 0 || i >= entryObjects->Count())
        return nullptr;
    pnroUIDropDownItem* entry = (*entryObjects)[i];
    return IsLive(entry) ? entry : nullptr;
}

// Reuses entry objects instead of rebuilding them: with five objects and three strings, objects 3
// and 4 are switched off but kept, and a later list of six strings needs just one new clone.
void pnroUIDropDownMenu::RefreshEntries()
{
    const int32_t count = Strings(entries).Count();
    for (int32_t i = count; i < entryObjects->Count(); ++i)
        if (pnroUIDropDownItem* surplus = LiveEntry(i))
            surplus->GetGameObject()->SetActive(false);
    while (entryObjects->Count() < count)
        entryObjects->Add(CreateEntry());
    const bool byLayouts = IsLive(menuLayout) && IsLive(entryLayout);
    for (int32_t i = 0; i < count; ++i)
    {
        // A destroyed entry among those in use raises here, whereas a destroyed surplus one is
        // skipped above.
        pnroUIDropDownItem& entry = Required((*entryObjects)[i]);
        TE::Transform* transform = entry.GetTransform();
        TE::Vector3 position = transform->GetLocalPosition();
        // Entries run downwards from the menu's lower edge. With menuHeight 10 and entryHeight 8
        // they sit at y -10, -18 and -26; a menu layout whose low corner is at -10 and an entry
        // layout 8 high give the same places. Only y is changed; x and z stay as the template had
        // them.
        if (byLayouts)
            position.y = menuLayout->lowCorner.y - float(i) * (entryLayout->highCorner.y - entryLayout->lowCorner.y);
        else
            position.y = -menuHeight - float(i) * entry.entryHeight;
        transform->SetLocalPosition(position);
        // An entry may do without a label, but set_LabelText raises when there is none, hence the
        // check.
        if (IsLive(entry.label))
            entry.set_LabelText((*entries)[i]);
        // OnEntryChosen selects by this number, so it must equal the entry's place in the list
        // after every refresh.
        entry.entryIndex = i;
    }
    // Listeners are told after every refresh, even when the selected index has not changed.
    ApplySelection();
}

pnroUIDropDownItem* pnroUIDropDownMenu::CreateEntry()
{
    // Required raises before anything is cloned when the template is missing.
    TE::GameObject* source = Required(entryTemplate).GetGameObject();
    auto* clone = TE::Object::Instantiate<TE::GameObject>(source);
    clone->SetName(Text(kDropDownEntryName));
    TE::Transform* transform = clone->GetTransform();
    TE::Transform* templateTransform = source->GetTransform();
    // Parented first and placed afterwards: changing the parent can alter the local values, which
    // are then copied from the template.
    transform->SetParent(GetTransform());
    transform->SetLocalPosition(templateTransform->GetLocalPosition());
    transform->SetLocalRotation(templateTransform->GetLocalRotation());
    transform->SetLocalScale(templateTransform->GetLocalScale());
    pnroUIDropDownItem& entry = Required(clone->GetComponent<pnroUIDropDownItem>());
    entry.add_EntryChosen(ChosenHandler(this));
    pnroUIUpDownHoverButton& button = Required(clone->GetComponent<pnroUIUpDownHoverButton>());
    // The entry has to point at its own clone's button, since OnEntryLit tells entries apart by
    // comparing these pointers.
    Collector::StoreReference(&entry.hoverButton, &button);
    button.add_LitChanged(LitHandler(this));
    return &entry;
}

// The one place where a selection becomes visible and is announced. It does not compare with the
// previous selection, so choosing the same entry again notifies again.
void pnroUIDropDownMenu::ApplySelection()
{
    const int32_t count = Strings(entries).Count();
    // The list may have shrunk since the index was set: index 4 with three strings falls back to
    // 0, not to the last entry. An empty list also leaves 0, which is why the count is tested
    // again before indexing below.
    if (selectedIndex < 0 || selectedIndex >= count)
        selectedIndex = 0;
    pnroTextMesh& label = Required(selectionLabel);
    label.set_content(count > 0 ? (*entries)[selectedIndex] : Text(""));
    // Commits the label's new text before anyone is notified, so listeners do not meet a stale
    // mesh.
    pnroTextMesh::CommitAllPending();
    UIEvents::Raise(SelectionChanged, nullptr);
    // Looked up after the event, because a listener may have changed the target or destroyed it.
    TE::GameObject* target = get_MessageTarget();
    if (IsLive(target) && !Tarnix::IsNullOrEmpty(selectionMessage))
        target->SendMessage(selectionMessage, this, TE::SendMessageOptions::RequireReceiver);
}

void pnroUIDropDownMenu::Toggle()
{
    if (unfolded)
        Fold();
    else
        Unfold();
}

void pnroUIDropDownMenu::Unfold()
{
    // Set before any entry wakes, so a script that asks or toggles during the loop sees the menu
    // as open.
    unfolded = true;
    // Waking an entry runs its scripts, which may destroy entries: each is checked as it comes.
    const int32_t shown = std::min(Strings(entries).Count(), entryObjects->Count());
    // The smaller of both counts is used because the list can change without a refresh: three
    // strings with five objects show three, and five strings with three objects also show three.
    for (int32_t i = 0; i < shown; ++i)
        if (pnroUIDropDownItem* entry = LiveEntry(i))
            entry->GetGameObject()->SetActive(true);
    // Looked up after the loop, since waking the others may have destroyed it. Lighting it makes
    // it the highlighted entry when the column opens.
    pnroUIDropDownItem* selected = LiveEntry(selectedIndex);
    if (selected != nullptr && IsLive(selected->hoverButton))
        selected->hoverButton->set_IsLit(true);
}

void pnroUIDropDownMenu::Fold()
{
    unfolded = false;
    // Goes over the whole pool, not just the entries in use, so surplus objects cannot stay
    // visible.
    for (int32_t i = 0; i < entryObjects->Count(); ++i)
        if (pnroUIDropDownItem* entry = LiveEntry(i))
            entry->GetGameObject()->SetActive(false);
}

void pnroUIDropDownMenu::OnEntryChosen(pnroUIDropDownItem* entry)
{
    // Folded before selecting, so SelectionChanged listeners find the menu already closed. Folding
    // only deactivates the entry, and its index can still be read.
    if (unfolded)
        Fold();
    set_SelectedIndex(Required(entry).entryIndex);
}

void pnroUIDropDownMenu::OnEntryLit(pnroUIUpDownHoverButton* button)
{
    // Only a button that has just been lit matters. Switching the others off below reports back to
    // this method, and those calls end here instead of looping.
    if (!Required(button).get_IsLit())
        return;
    for (int32_t i = 0; i < entryObjects->Count(); ++i)
    {
        pnroUIDropDownItem* entry = LiveEntry(i);
        if (entry != nullptr && entry->hoverButton != button && IsLive(entry->hoverButton))
            entry->hoverButton->set_IsLit(false);
    }
}

void pnroUIDropDownMenu::Awake()
{
    // The initial strings are appended, so anything already put in the list before Awake stays in
    // front of them.
    if (initialEntries != nullptr)
        for (int32_t i = 0; i < initialEntries->GetLength(); ++i)
            Strings(entries).Add((*initialEntries)[i]);
    // Taken unchecked: RefreshEntries ends in ApplySelection, which replaces an index outside the
    // list with 0.
    selectedIndex = initialIndex;
    // Switched off before RefreshEntries clones it, so the template itself does not show as an
    // entry and its clones begin hidden until Unfold.
    Required(entryTemplate).GetGameObject()->SetActive(false);
    RefreshEntries();
}

void pnroUIDropDownMenu::SubscribeButton(bool add)
{
    // The menu reacts to the start of the press, while its entries report on a completed tap.
    if (IsLive(boundItem))
        ChangeSubscription(boundItem, &pnroUIItem::add_PressStarted, &pnroUIItem::remove_PressStarted, add,
                           HandlerOf<pnroUISignal>(this, "Toggle", 0));
}

// An entry that outlives the menu must not keep handlers that lead back to it. The button is
// checked separately because it can be gone while its entry is alive.
void pnroUIDropDownMenu::OnDestroy()
{
    for (int32_t i = 0; i < entryObjects->Count(); ++i)
    {
        pnroUIDropDownItem* entry = LiveEntry(i);
        if (entry == nullptr)
            continue;
        entry->remove_EntryChosen(ChosenHandler(this));
        if (IsLive(entry->hoverButton))
            entry->hoverButton->remove_LitChanged(LitHandler(this));
    }
}

void RegisterUIDropDownMenu(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroUIDropDownMenu;
    // The working list, the selection, the pool and the open flag are not serialized; Awake builds
    // the list, the selection and the pool from initialEntries, initialIndex and the template.
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    constexpr uint16_t kMessage = MethodAttributes::Private;
    ClassBuilder<Self>(game, "", "pnroUIDropDownMenu")
        .Field("boundItem", &Self::boundItem)
        .Field("selectionLabel", &Self::selectionLabel)
        .Field("menuHeight", &Self::menuHeight)
        .Field("entryTemplate", &Self::entryTemplate)
        .Field("initialEntries", &Self::initialEntries)
        .Field("initialIndex", &Self::initialIndex)
        .Field("entries", &Self::entries, kRunTime)
        .Field("SelectionChanged", &Self::SelectionChanged, kRunTime)
        .Field("selectionMessage", &Self::selectionMessage)
        .Field("selectedIndex", &Self::selectedIndex, kRunTime)
        .Field("entryObjects", &Self::entryObjects, kRunTime)
        .Field("unfolded", &Self::unfolded, kRunTime)
        .Field("menuLayout", &Self::menuLayout)
        .Field("entryLayout", &Self::entryLayout)
        .Constructor<&Self::Ctor>()
        .Method("get_Entries", &Self::get_Entries, RH::kAccessor)
        .Method("set_Entries", &Self::set_Entries, RH::kAccessor)
        .Method("get_SelectedIndex", &Self::get_SelectedIndex, RH::kAccessor)
        .Method("set_SelectedIndex", &Self::set_SelectedIndex, RH::kAccessor)
        .Method("get_SelectedEntry", &Self::get_SelectedEntry, RH::kAccessor)
        .Method("get_MessageTarget", &Self::get_MessageTarget, RH::kAccessor)
        .Method("set_MessageTarget", &Self::set_MessageTarget, RH::kAccessor)
        .Method("get_MenuLayout", &Self::get_MenuLayout, RH::kAccessor)
        .Method("set_MenuLayout", &Self::set_MenuLayout, RH::kAccessor)
        .Method("get_EntryLayout", &Self::get_EntryLayout, RH::kAccessor)
        .Method("set_EntryLayout", &Self::set_EntryLayout, RH::kAccessor)
        .Method("RefreshEntries", &Self::RefreshEntries)
        .Method("ApplySelection", &Self::ApplySelection)
        .Method("Toggle", &Self::Toggle)
        .Method("Unfold", &Self::Unfold)
        .Method("Fold", &Self::Fold)
        .Method("CreateEntry", &Self::CreateEntry)
        .Method("OnEntryChosen", &Self::OnEntryChosen)
        .Method("OnEntryLit", &Self::OnEntryLit)
        .Method("Awake", &Self::Awake, kMessage)
        .Method("OnEnable", &Self::OnEnable, kMessage)
        .Method("OnDisable", &Self::OnDisable, kMessage)
        .Method("OnDestroy", &Self::OnDestroy, kMessage)
        .PNRO_UI_EVENT_METHODS(Self, SelectionChanged);
}
} // namespace Pennaro
