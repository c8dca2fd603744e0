/*
 * Forwards each widget call through a table of function pointers, which holds the GUI's own
 * functions until Use installs another. The table is one setting for the whole process, so a
 * switch affects every panel.
 */
#include "Scripts/Engine/Networking/Components/PanelWidgets.h"

#include "Scripts/Engine/IMGUI/GUI.h"

namespace TrelmEngine
{
namespace Networking
{
namespace PanelWidgets
{
namespace
{
bool GuiButton(Rect position, Tarnix::String* text)
{
    return GUI::DrawButton(position, text);
}

void GuiLabel(Rect position, Tarnix::String* text)
{
    GUI::DrawLabel(position, text);
}

void GuiBox(Rect position, Tarnix::String* text)
{
    GUI::DrawBox(position, text);
}

Tarnix::String* GuiTextField(Rect position, Tarnix::String* text)
{
    return GUI::EditTextField(position, text);
}

const Widgets kGuiWidgets{&GuiButton, &GuiLabel, &GuiBox, &GuiTextField};
const Widgets* s_Widgets = &kGuiWidgets;
} // namespace

void Use(const Widgets* widgets)
{
    // Only the pointer is kept, so a table passed in must outlive its use. Null selects the GUI
    // table, which leaves s_Widgets never null for the calls below.
    s_Widgets = widgets != nullptr ? widgets : &kGuiWidgets;
}

bool Button(Rect position, Tarnix::String* text)
{
    return s_Widgets->button(position, text);
}

void Label(Rect position, Tarnix::String* text)
{
    s_Widgets->label(position, text);
}

void Box(Rect position, Tarnix::String* text)
{
    s_Widgets->box(position, text);
}

Tarnix::String* TextField(Rect position, Tarnix::String* text)
{
    return s_Widgets->textField(position, text);
}
} // namespace PanelWidgets
} // namespace Networking
} // namespace TrelmEngine
