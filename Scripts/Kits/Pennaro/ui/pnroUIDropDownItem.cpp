/*
 * Turns a tap on an entry's UI item into an EntryChosen event that carries the entry itself, and
 * passes the label's text through to its text mesh. It listens to the item only while enabled, so
 * a hidden entry reports nothing. The owner of the column assigns entryIndex and reads it back
 * from the reported entry; nothing here interprets it.
 */
#include "Scripts/Kits/Pennaro/ui/pnroUIDropDownItem.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/pnroUpdateHub.h"
#include "Scripts/Kits/Pennaro/text/pnroTextMesh.h"
#include "Scripts/Kits/Pennaro/ui/UIHandlers.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIUpDownHoverButton.h"

namespace Pennaro
{
namespace
{
// A destroyed label counts as missing, so both text accessors raise instead of working on a dead
// mesh.
pnroTextMesh& RequiredLabel(pnroTextMesh* label)
{
    if (!IsLive(label))
        RaiseNullReference();
    return *label;
}
} // namespace

Tarnix::String* pnroUIDropDownItem::get_LabelText()
{
    return RequiredLabel(label).get_content();
}

void pnroUIDropDownItem::set_LabelText(Tarnix::String* text)
{
    RequiredLabel(label).set_content(text);
    // The flush is not limited to this label: it runs whatever the update hub has pending.
    pnroUpdateHub::FlushPending();
}

void pnroUIDropDownItem::Subscribe(bool add)
{
    // Enabling and disabling share this line, so the handler removed always names the same method
    // as the one added.
    if (IsLive(boundItem))
        ChangeSubscription(boundItem, &pnroUIItem::add_Tapped, &pnroUIItem::remove_Tapped, add, HandlerOf<pnroUISignal>(this, "ReportChosen", 0));
}

void pnroUIDropDownItem::ReportChosen()
{
    // The event's single argument is the entry, which lets one listener serve a whole column.
    void* arguments[] = {this};
    UIEvents::Raise(EntryChosen, arguments);
}

void RegisterUIDropDownItem(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroUIDropDownItem;
    // Listeners are run-time state and are not serialized; whoever creates an entry has to add its
    // own.
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    constexpr uint16_t kMessage = MethodAttributes::Private;
    ClassBuilder<pnroUIDropDownItemSignal>(game, "", "pnroUIDropDownItemSignal", TypeAttributes::Public | TypeAttributes::Sealed);
    ClassBuilder<Self>(game, "", "pnroUIDropDownItem")
        .Field("boundItem", &Self::boundItem)
        .Field("label", &Self::label)
        .Field("entryHeight", &Self::entryHeight)
        .Field("hoverButton", &Self::hoverButton)
        .Field("entryIndex", &Self::entryIndex)
        .Field("EntryChosen", &Self::EntryChosen, kRunTime)
        .Method("get_entryIndex", &Self::get_entryIndex, RH::kAccessor)
        .Method("set_entryIndex", &Self::set_entryIndex, RH::kAccessor)
        .Method("get_LabelText", &Self::get_LabelText, RH::kAccessor)
        .Method("set_LabelText", &Self::set_LabelText, RH::kAccessor)
        .Method("OnEnable", &Self::OnEnable, kMessage)
        .Method("OnDisable", &Self::OnDisable, kMessage)
        .Method("ReportChosen", &Self::ReportChosen)
        .PNRO_UI_EVENT_METHODS(Self, EntryChosen);
}
} // namespace Pennaro
