#pragma once
// The widgets the session panels draw: the immediate-mode GUI's button, label, box and text
// field unless a test put in widgets of its own (which record what is drawn and answer the
// clicks). Main thread, inside a GUI pass.
#include "Scripts/Engine/Core/Rect.h"

namespace Tarnix
{
class String;
}

namespace TrelmEngine
{
namespace Networking
{
namespace PanelWidgets
{
struct Widgets
{
    bool (*button)(Rect position, Tarnix::String* text);
    void (*label)(Rect position, Tarnix::String* text);
    void (*box)(Rect position, Tarnix::String* text);
    Tarnix::String* (*textField)(Rect position, Tarnix::String* text);
};

// Null puts the immediate-mode GUI's back.
void Use(const Widgets* widgets);
bool Button(Rect position, Tarnix::String* text);
void Label(Rect position, Tarnix::String* text);
void Box(Rect position, Tarnix::String* text);
Tarnix::String* TextField(Rect position, Tarnix::String* text);
} // namespace PanelWidgets
} // namespace Networking
} // namespace TrelmEngine
