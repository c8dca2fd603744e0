/*
 * Implements the immediate-mode controls (labels, boxes, buttons, textures, windows) and the skin
 * they take their styles from. A control runs again for each GUI event and looks at the current
 * event's type to decide whether to draw, react or do nothing. Short overloads fill in a shared
 * temporary content or a skin style and forward to the fullest one, which does the work. A click
 * spans several events, so its progress lives in the engine's mouse control under the control's
 * ID, and that ID has to come out the same for each event.
 */
#include "Scripts/Engine/IMGUI/GUI.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Graphics.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/IMGUI/Event.h"
#include "Scripts/Engine/IMGUI/GUIAutoLayout.h"
#include "Scripts/Engine/IMGUI/GUIContent.h"
#include "Scripts/Engine/IMGUI/IMGUIChecks.h"
#include "Scripts/Engine/IMGUI/GUILayoutUtility.h"
#include "Scripts/Engine/IMGUI/GUISkin.h"
#include "Scripts/Engine/IMGUI/GUIStyle.h"
#include "Scripts/Engine/IMGUI/GUIUtility.h"
#include "Scripts/Engine/IMGUI/TextEditor.h"

namespace TrelmEngine
{
namespace GUICallSites
{
// Booleans cross the internal-call boundary as one byte. The wrappers convert explicitly in both
// directions.
typedef unsigned char NativeBool;
typedef GUI::WindowFunction WindowFunction;
// Each call site pairs a signature text with a C++ function type. Both must list the same
// parameters in the same order, with structs such as Color and Rect passed by address where the
// text has '&', so change the two together.
Tarnix::InternalCallSite<void(Color*)> s_GetColor("TrelmEngine.GUI::get_color_Injected(TrelmEngine.Color&)");
Tarnix::InternalCallSite<void(const Color*)> s_SetColor("TrelmEngine.GUI::set_color_Injected(TrelmEngine.Color&)");
Tarnix::InternalCallSite<void(NativeBool)> s_SetChanged("TrelmEngine.GUI::set_changed(System.Boolean)");
Tarnix::InternalCallSite<Material*()> s_GetBlendMaterial("TrelmEngine.GUI::get_blendMaterial()");
Tarnix::InternalCallSite<Material*()> s_GetBlitMaterial("TrelmEngine.GUI::get_blitMaterial()");
Tarnix::InternalCallSite<Material*()> s_GetRoundedRectMaterial("TrelmEngine.GUI::get_roundedRectMaterial()");
Tarnix::InternalCallSite<void(int32_t)> s_GrabMouseControl("TrelmEngine.GUI::GrabMouseControl(System.Int32)");
Tarnix::InternalCallSite<NativeBool(int32_t)> s_HasMouseControl("TrelmEngine.GUI::HasMouseControl(System.Int32)");
Tarnix::InternalCallSite<void()> s_ReleaseMouseControl("TrelmEngine.GUI::ReleaseMouseControl()");
Tarnix::InternalCallSite<void(int32_t, int32_t, const Rect*, WindowFunction*, GUIContent*, GUIStyle*, Tarnix::Object*, NativeBool, Rect*)> s_DoWindow(
    "TrelmEngine.GUI::Internal_DoWindow_Injected(System.Int32,System.Int32,TrelmEngine.Rect&,TrelmEngine.GUI/WindowFunction,TrelmEngine.GUIContent,"
    "TrelmEngine.GUIStyle,System.Object,System.Boolean,TrelmEngine.Rect&)");
Tarnix::InternalCallSite<void(int32_t, int32_t, const Rect*, WindowFunction*, GUIContent*, GUIStyle*, Tarnix::Object*, Rect*)> s_DoModalWindow(
    "TrelmEngine.GUI::Internal_DoModalWindow_Injected(System.Int32,System.Int32,TrelmEngine.Rect&,TrelmEngine.GUI/WindowFunction,"
    "TrelmEngine.GUIContent,TrelmEngine.GUIStyle,System.Object,TrelmEngine.Rect&)");

// The control-ID hints: hashes of fixed texts, computed once.
int32_t Hint(const char* text)
{
    // Allocates a script string on each call, which is why the hint functions below keep the
    // result.
    return Tarnix::String::New(text)->GetHashCode();
}

int32_t BoxHint()
{
    // The local static delays the string allocation to the first box drawn, instead of doing it
    // while the program loads.
    static const int32_t s_Hint = Hint("Box");
    return s_Hint;
}

int32_t ButtonHint()
{
    static const int32_t s_Hint = Hint("Button");
    return s_Hint;
}

// No current event counts as "not repainting". Controls that test only this do nothing outside a
// pass, while those using CurrentEventOrRaise raise.
bool IsRepaint(Event* event)
{
    return event != nullptr && event->GetType() == kEventRepaint;
}

// Outside a pass there is no current event: nothing reacts to it.
Event& CurrentEventOrRaise()
{
    Event* current = Event::GetCurrent();
    if (current == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "There is no current GUI event.");
    return *current;
}

bool DiffersFromZero(Vector4 v)
{
    return !(v == Vector4{0.0f, 0.0f, 0.0f, 0.0f});
}
} // namespace GUICallSites

// --- state ---

Color GUI::GetColor()
{
    Color color{};
    GUICallSites::s_GetColor(&color);
    return color;
}

void GUI::SetColor(Color color) { GUICallSites::s_SetColor(&color); }
void GUI::SetChanged(bool changed) { GUICallSites::s_SetChanged(changed ? 1 : 0); }
Material* GUI::GetBlendMaterial() { return GUICallSites::s_GetBlendMaterial(); }
Material* GUI::GetBlitMaterial() { return GUICallSites::s_GetBlitMaterial(); }
Material* GUI::GetRoundedRectMaterial() { return GUICallSites::s_GetRoundedRectMaterial(); }
void GUI::GrabMouseControl(int32_t id) { GUICallSites::s_GrabMouseControl(id); }
bool GUI::HasMouseControl(int32_t id) { return GUICallSites::s_HasMouseControl(id) != 0; }
// Takes no ID, so a control must ask HasMouseControl first, as ClickControl does, or it could end
// another control's grab.
void GUI::ReleaseMouseControl() { GUICallSites::s_ReleaseMouseControl(); }

GUISkin* GUI::GetSkin()
{
    GUIUtility::RequireInsideGUI();
    return s_Skin;
}

void GUI::SetSkin(GUISkin* skin)
{
    GUIUtility::RequireInsideGUI();
    ApplySkin(skin);
}

// Installs a skin without the inside-GUI check that SetSkin makes. Passing null asks for the
// default skin.
void GUI::ApplySkin(GUISkin* skin)
{
    if (!TrelmEngine::Object::op_Implicit(skin))
        skin = GUIUtility::DefaultSkin();
    // s_Skin is a static reference to a script object, so the write goes through the collector
    // instead of a plain assignment.
    Tarnix::Collector::StoreReference(&s_Skin, skin);
    // The default skin can itself be null. s_Skin is then null as well, and callers that need a
    // style wrap the result in NotNull.
    if (skin != nullptr)
        skin->MakeCurrent();
}

// Falls back to the default skin and stores it, which GetSkin does not do. It makes no inside-GUI
// check either; for the label, box and button overloads that use it, the check follows in the
// overload they forward to.
GUISkin* GUI::CurrentSkinOrDefault()
{
    if (!TrelmEngine::Object::op_Implicit(s_Skin))
        ApplySkin(nullptr);
    return s_Skin;
}

// --- labels and boxes ---

void GUI::DrawLabel(Rect position, Tarnix::String* text)
{
    DrawLabel(position, GUIContent::TempContent(text), NotNull(CurrentSkinOrDefault())->GetLabel());
}

void GUI::DrawLabel(Rect position, GUIContent* content, GUIStyle* style)
{
    GUIUtility::RequireInsideGUI();
    PaintLabel(position, content, style);
}

// Does the drawing without the inside-GUI check, which DrawLabel makes beforehand. A label takes
// no control ID and reacts to nothing but a repaint, yet a missing current event still raises.
void GUI::PaintLabel(Rect position, GUIContent* content, GUIStyle* style)
{
    Event& current = GUICallSites::CurrentEventOrRaise();
    if (current.GetType() != kEventRepaint)
        return;
    // The NotNull on the content also covers the tooltip read below, which has no check of its
    // own.
    NotNull(style)->Draw(position, NotNull(content), false, false, false, false);
    Tarnix::String* tooltip = content->GetTooltip();
    if (tooltip == nullptr || tooltip->GetLength() == 0)
        return;
    const Vector2 pointer = current.GetMousePosition();
    // The pointer must be inside the label and inside the visible clip, so a label part that is
    // scrolled out of view shows no tooltip.
    if (position.Contains(pointer) && GUIClip::GetVisibleRect().Contains(pointer))
        GUIStyle::SetMouseTooltip(tooltip, position);
}

void GUI::DrawBox(Rect position, Tarnix::String* text)
{
    DrawBox(position, GUIContent::TempContent(text), NotNull(CurrentSkinOrDefault())->GetBox());
}

void GUI::DrawBox(Rect position, Tarnix::String* text, GUIStyle* style)
{
    DrawBox(position, GUIContent::TempContent(text), style);
}

void GUI::DrawBox(Rect position, GUIContent* content, GUIStyle* style)
{
    GUIUtility::RequireInsideGUI();
    // The ID is taken for every event, not only for a repaint. Skipping it on other events would
    // shift the IDs of the controls that follow and break a click that is under way on one of
    // them.
    const int32_t id = GUIUtility::GetControlID(GUICallSites::BoxHint(), kFocusPassive);
    if (GUICallSites::IsRepaint(Event::GetCurrent()))
        NotNull(style)->Draw(position, content, id);
}

// --- buttons ---

bool GUI::DrawButton(Rect position, Tarnix::String* text)
{
    return DrawButton(position, GUIContent::TempContent(text), NotNull(CurrentSkinOrDefault())->GetButton());
}

bool GUI::DrawButton(Rect position, GUIContent* content)
{
    return DrawButton(position, content, NotNull(CurrentSkinOrDefault())->GetButton());
}

bool GUI::DrawButton(Rect position, Tarnix::String* text, GUIStyle* style)
{
    return DrawButton(position, GUIContent::TempContent(text), style);
}

// The other DrawButton overloads end here. The result is true only for the one event that
// completes a click, so the caller should act on it at once.
bool GUI::DrawButton(Rect position, GUIContent* content, GUIStyle* style)
{
    const int32_t id = GUIUtility::GetControlID(GUICallSites::ButtonHint(), kFocusPassive, position);
    return ButtonWithID(position, id, content, style);
}

bool GUI::ButtonWithID(Rect position, int32_t id, GUIContent* content, GUIStyle* style)
{
    GUIUtility::RequireInsideGUI();
    return ButtonControl(position, id, content, style);
}

bool GUI::ButtonControl(Rect position, int32_t id, GUIContent* content, GUIStyle* style)
{
    // Hover is worked out for every event but is used only when ClickControl draws. With no
    // current event this line raises.
    const bool hover = position.Contains(GUICallSites::CurrentEventOrRaise().GetMousePosition());
    // A plain button is a click control that is permanently off, so the flipped state returned on
    // a click is true.
    return ClickControl(position, id, false, hover, content, style);
}

// Returns the state after this event: on unchanged, or !on when the event completes a click. A
// toggle passed in as true gives false on a click. A click is a press inside, which grabs the
// mouse, followed by a release inside while the grab is held.
bool GUI::ClickControl(Rect position, int32_t id, bool on, bool hover, GUIContent* content, GUIStyle* style)
{
    Event& current = GUICallSites::CurrentEventOrRaise();
    switch (current.GetType())
    {
    case kEventMouseDown:
        // A press outside is left unconsumed, so that another control can take it.
        if (position.Contains(current.GetMousePosition()))
        {
            GrabMouseControl(id);
            // Use turns the event into kEventUsed, so controls that run later for this event fall
            // to the default case.
            current.Use();
        }
        return on;
    case kEventMouseUp:
        // Only the control that took the press handles the release. One that was pressed elsewhere
        // and released over this control changes nothing.
        if (HasMouseControl(id))
        {
            // The grab ends before the position is tested. A release outside thus cancels the
            // click: the event is consumed and the state stays, but the control no longer holds
            // the mouse.
            ReleaseMouseControl();
            current.Use();
            if (position.Contains(current.GetMousePosition()))
            {
                SetChanged(true);
                return !on;
            }
        }
        return on;
    case kEventMouseDrag:
        // While the mouse is held, drags are consumed wherever the pointer is, so controls that
        // run later do not react to them. The state does not change.
        if (HasMouseControl(id))
            current.Use();
        return on;
    case kEventKeyDown:
        // With keyboard focus, a space acts as a whole click on the key press alone. No grab is
        // involved, and no release is awaited.
        if (current.GetCharacter() == u' ' && GUIUtility::GetKeyboardControl() == id)
        {
            current.Use();
            SetChanged(true);
            return !on;
        }
        return on;
    case kEventRepaint:
        // Draws the state passed in. A click handled by an earlier event shows only once the
        // caller passes the new state back.
        NotNull(style)->Draw(position, content, id, on, hover);
        return on;
    // Layout, ignored and used events are among those that end here and leave the state alone.
    default:
        return on;
    }
}

// --- textures ---

void GUI::DrawTextureRect(Rect position, Texture* texture, ScaleMode scaleMode)
{
    DrawTextureRect(position, texture, scaleMode, true);
}

void GUI::DrawTextureRect(Rect position, Texture* texture, ScaleMode scaleMode, bool alphaBlend)
{
    // An aspect of 0 stands for the texture's own aspect, worked out in the last overload.
    DrawTextureRect(position, texture, scaleMode, alphaBlend, 0.0f);
}

void GUI::DrawTextureRect(Rect position, Texture* texture, ScaleMode scaleMode, bool alphaBlend, float imageAspect)
{
    // The tint is the GUI colour at the time of the call. The longer overloads use the colour they
    // are given and do not mix in the GUI colour.
    DrawTextureRect(position, texture, scaleMode, alphaBlend, imageAspect, GetColor(), 0.0f, 0.0f);
}

void GUI::DrawTextureRect(Rect position, Texture* texture, ScaleMode scaleMode, bool alphaBlend, float imageAspect, Color color,
                          float borderWidth, float cornerRadius)
{
    DrawTextureRect(position, texture, scaleMode, alphaBlend, imageAspect, color, Vector4{borderWidth, borderWidth, borderWidth, borderWidth},
                    cornerRadius);
}

void GUI::DrawTextureRect(Rect position, Texture* texture, ScaleMode scaleMode, bool alphaBlend, float imageAspect, Color color,
                          Vector4 borderWidths, float cornerRadius)
{
    DrawTextureRect(position, texture, scaleMode, alphaBlend, imageAspect, color, borderWidths,
                    Vector4{cornerRadius, cornerRadius, cornerRadius, cornerRadius});
}

void GUI::DrawTextureRect(Rect position, Texture* texture, ScaleMode scaleMode, bool alphaBlend, float imageAspect, Color color,
                          Vector4 borderWidths, Vector4 cornerRadiuses)
{
    GUIUtility::RequireInsideGUI();
    // Returning here first means that a missing texture warns on a repaint only, not once for each
    // event of a pass.
    if (!GUICallSites::IsRepaint(Event::GetCurrent()))
        return;
    if (!TrelmEngine::Object::op_Implicit(texture))
    {
        Debug::LogWarning(Tarnix::String::New("DrawTexture: texture is null"));
        return;
    }
    // The aspect is width over height, and the cast keeps the division from truncating: a 300 by
    // 200 texture gives 1.5, not 1.
    if (imageAspect == 0.0f)
        imageAspect = static_cast<float>(texture->GetWidth()) / static_cast<float>(texture->GetHeight());
    // Any border width or corner radius selects the rounded-rect material, whatever alphaBlend
    // says. alphaBlend decides only between the two materials for plain rectangles.
    Material* material = GUICallSites::DiffersFromZero(borderWidths) || GUICallSites::DiffersFromZero(cornerRadiuses)
                             ? GetRoundedRectMaterial()
                             : (alphaBlend ? GetBlendMaterial() : GetBlitMaterial());
    Internal_DrawTextureArguments arguments{};
    // The result is not needed: for an unknown scale mode both rectangles keep the zeros from the
    // initialiser above.
    FitTextureRects(position, scaleMode, imageAspect, arguments.screenRect, arguments.sourceRect);
    arguments.color = color;
    arguments.borderWidths = borderWidths;
    arguments.cornerRadiuses = cornerRadiuses;
    arguments.texture = texture;
    arguments.mat = material;
    Graphics::Internal_DrawTexture(arguments);
}

// Picks the screen area to cover and the part of the texture to show. screenRect is in the units
// of position, sourceRect in fractions of the texture from 0 to 1. Aspects are width over height.
// When it returns false, neither output has been written.
bool GUI::FitTextureRects(Rect position, ScaleMode scaleMode, float imageAspect, Rect& screenRect, Rect& sourceRect)
{
    const float destAspect = position.width / position.height;
    switch (scaleMode)
    {
    case ScaleMode::StretchToFill:
        screenRect = position;
        sourceRect = Rect{0.0f, 0.0f, 1.0f, 1.0f};
        return true;
    case ScaleMode::ScaleAndCrop:
        screenRect = position;
        if (destAspect > imageAspect)
        {
            // The area is wider than the image, so the top and bottom are cut. A 400 by 100 area
            // (aspect 4) with image aspect 2 gives s = 0.5 and a source of y 0.25, height 0.5.
            const float s = imageAspect / destAspect;
            sourceRect = Rect{0.0f, (1.0f - s) * 0.5f, 1.0f, s};
        }
        else
        {
            // The area is narrower, or of equal shape, so the sides are cut. A 100 by 100 area
            // with image aspect 2 gives s = 0.5 and a source of x 0.25, width 0.5. Equal aspects
            // give s = 1, the whole texture.
            const float s = destAspect / imageAspect;
            sourceRect = Rect{0.5f - s * 0.5f, 0.0f, s, 1.0f};
        }
        return true;
    case ScaleMode::ScaleToFit:
        if (destAspect > imageAspect)
        {
            // The full height is used and the image is centred across. A 400 by 100 area with
            // image aspect 2 gives s = 0.5: 200 wide, starting 100 in from the left.
            const float s = imageAspect / destAspect;
            screenRect = Rect{position.x + (1.0f - s) * position.width * 0.5f, position.y, s * position.width, position.height};
        }
        else
        {
            // The full width is used and the image is centred vertically. A 100 by 100 area with
            // image aspect 2 gives s = 0.5: 50 high, starting 25 down.
            const float s = destAspect / imageAspect;
            screenRect = Rect{position.x, position.y + (1.0f - s) * position.height * 0.5f, position.width, s * position.height};
        }
        sourceRect = Rect{0.0f, 0.0f, 1.0f, 1.0f};
        return true;
    }
    return false;
}

// --- windows ---

Rect GUI::ShowWindow(int32_t id, Rect clientRect, WindowFunction* function, Tarnix::String* title)
{
    GUIUtility::RequireInsideGUI();
    // GetSkin does not fall back to the default, so a window raises when no skin has been set,
    // unlike a label or button drawn with the skin's style.
    GUISkin* skin = NotNull(GetSkin());
    return WindowControl(id, clientRect, function, GUIContent::TempContent(title), skin->GetWindow(), skin, true);
}

Rect GUI::WindowControl(int32_t id, Rect clientRect, WindowFunction* function, GUIContent* title, GUIStyle* style, GUISkin* skin,
                        bool forceRectOnLayout)
{
    // The owner ID is read at the time of the call, so the window goes to whichever owner
    // GUIUtility names just then.
    return Internal_DoWindow(id, GUIUtility::s_OwnerID, clientRect, function, title, style, skin, forceRectOnLayout);
}

Rect GUI::ShowModalWindow(int32_t id, Rect clientRect, WindowFunction* function, Tarnix::String* title)
{
    GUIUtility::RequireInsideGUI();
    GUISkin* skin = NotNull(GetSkin());
    return ModalWindowControl(id, clientRect, function, GUIContent::TempContent(title), skin->GetWindow(), skin);
}

Rect GUI::ShowModalWindow(int32_t id, Rect clientRect, WindowFunction* function, Tarnix::String* title, GUIStyle* style)
{
    GUIUtility::RequireInsideGUI();
    return ModalWindowControl(id, clientRect, function, GUIContent::TempContent(title), style, GetSkin());
}

Rect GUI::ModalWindowControl(int32_t id, Rect clientRect, WindowFunction* function, GUIContent* content, GUIStyle* style, GUISkin* skin)
{
    return Internal_DoModalWindow(id, GUIUtility::s_OwnerID, clientRect, function, content, style, skin);
}

Rect GUI::Internal_DoWindow(int32_t id, int32_t instanceID, Rect clientRect, WindowFunction* function, GUIContent* title, GUIStyle* style,
                            Tarnix::Object* skin, bool forceRectOnLayout)
{
    // The engine writes the window's rectangle through the last argument, and callers receive it
    // as the return value. The window function itself is only handed over here, not invoked by
    // this wrapper.
    Rect result{};
    GUICallSites::s_DoWindow(id, instanceID, &clientRect, function, title, style, skin, forceRectOnLayout ? 1 : 0, &result);
    return result;
}

Rect GUI::Internal_DoModalWindow(int32_t id, int32_t instanceID, Rect clientRect, WindowFunction* function, GUIContent* content,
                                 GUIStyle* style, Tarnix::Object* skin)
{
    Rect result{};
    GUICallSites::s_DoModalWindow(id, instanceID, &clientRect, function, content, style, skin, &result);
    return result;
}

// Runs a window's function for the current event inside that window's own layout record and under
// the window's skin. The steps depend on their order: select the record, open the pass, set the
// skin, invoke, arrange on a layout event, and put the skin back.
void GUI::CallWindowDelegate(WindowFunction* function, int32_t id, int32_t, GUISkin* skin, int32_t forceRect, float width, float height,
                             GUIStyle* style)
{
    GUILayoutUtility::SelectRecord(id, true);
    // Kept so that the window's skin does not carry over to controls drawn after it.
    GUISkin* saved = GetSkin();
    Event& current = GUICallSites::CurrentEventOrRaise();
    // Remembered before the window function runs, because that function may consume the event and
    // so change its type. Testing the type again afterwards could skip the arranging step.
    const bool layout = current.GetType() == kEventLayout;
    if (layout)
    {
        Tarnix::ArrayOf<GUIAutoLayoutOption*>* options = nullptr;
        // A non-zero forceRect pins the layout to the given width and height through two
        // fixed-size options. Otherwise the options stay null and no size is imposed.
        if (forceRect != 0)
        {
            options = Tarnix::ArrayOf<GUIAutoLayoutOption*>::New(2);
            Tarnix::Collector::StoreReference(&options->Data()[0], GUIAutoLayout::OptionFixedWidth(width));
            Tarnix::Collector::StoreReference(&options->Data()[1], GUIAutoLayout::OptionFixedHeight(height));
        }
        // The window's style and size options are passed for a layout event only. For other events
        // the pass opens with the empty style and no options.
        GUILayoutUtility::BeginWindowPass(id, style, options);
    }
    else
        GUILayoutUtility::BeginWindowPass(id, GUIStyle::GetEmptyStyle(), nullptr);
    SetSkin(skin);
    // Invoke takes an array of pointers to the argument values, so the address of id is passed and
    // id has to outlive the call.
    void* arguments[] = {&id};
    NotNull(function)->Invoke(arguments, nullptr);
    // Arranging has to wait until the window function has run, since its controls add their layout
    // entries while it runs.
    if (layout)
        GUILayoutUtility::ArrangeScreen();
    SetSkin(saved);
}

// The GUI class is created first because WindowFunction nests inside it. The members are added
// afterwards through Extend, when ScaleMode and WindowFunction, which their signatures use, are
// registered. Static<...> picks one C++ overload by its signature, so each overload that scripts
// can call needs a line of its own.
void RegisterGUI(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef GUI G;
    ClassBuilder<ScaleMode>(module, "TrelmEngine", "ScaleMode");
    Class* gui = ClassBuilder<G>(module, "TrelmEngine", "GUI", kStaticClass).Get();
    ClassBuilder<G::WindowFunction>(gui, "WindowFunction", TypeAttributes::NestedPublic | TypeAttributes::Sealed);
    ClassBuilder<G>::Extend(gui)
        .StaticField("s_HotTextField", &G::s_HotTextField, kPrivateStatic)
        .StaticField("s_Skin", &G::s_Skin, kPrivateStatic)
        .Method("get_color", &G::GetColor, kAccessor)
        .Method("set_color", &G::SetColor, kAccessor)
        .Method("set_changed", &G::SetChanged, kAccessor)
        .Method("get_blendMaterial", &G::GetBlendMaterial, kAccessor)
        .Method("get_blitMaterial", &G::GetBlitMaterial, kAccessor)
        .Method("get_roundedRectMaterial", &G::GetRoundedRectMaterial, kAccessor)
        .Method("GrabMouseControl", &G::GrabMouseControl, kInternal)
        .Method("HasMouseControl", &G::HasMouseControl, kInternal)
        .Method("ReleaseMouseControl", &G::ReleaseMouseControl, kInternal)
        .Method("get_skin", &G::GetSkin, kAccessor)
        .Method("set_skin", &G::SetSkin, kAccessor)
        .Method("ApplySkin", &G::ApplySkin, kInternal)
        .Method("EditTextField", &G::EditTextField)
        .Method("TextFieldControl", &G::TextFieldControl, kInternal)
        .Method("HandleTextFieldTouch", &G::HandleTextFieldTouch, kInternal)
        .Method("HandleTextFieldDesktop", &G::HandleTextFieldDesktop, kInternal)
        .Method("DrawLabel", Static<void(Rect, String*)>(&G::DrawLabel))
        .Method("DrawLabel", Static<void(Rect, GUIContent*, GUIStyle*)>(&G::DrawLabel))
        .Method("DrawBox", Static<void(Rect, String*)>(&G::DrawBox))
        .Method("DrawBox", Static<void(Rect, String*, GUIStyle*)>(&G::DrawBox))
        .Method("DrawBox", Static<void(Rect, GUIContent*, GUIStyle*)>(&G::DrawBox))
        .Method("DrawButton", Static<bool(Rect, String*)>(&G::DrawButton))
        .Method("DrawButton", Static<bool(Rect, GUIContent*)>(&G::DrawButton))
        .Method("DrawButton", Static<bool(Rect, String*, GUIStyle*)>(&G::DrawButton))
        .Method("DrawButton", Static<bool(Rect, GUIContent*, GUIStyle*)>(&G::DrawButton))
        .Method("DrawTextureRect", Static<void(Rect, Texture*, ScaleMode)>(&G::DrawTextureRect))
        .Method("DrawTextureRect", Static<void(Rect, Texture*, ScaleMode, bool)>(&G::DrawTextureRect))
        .Method("DrawTextureRect", Static<void(Rect, Texture*, ScaleMode, bool, float)>(&G::DrawTextureRect))
        .Method("ShowWindow", &G::ShowWindow)
        .Method("ShowModalWindow", Static<Rect(int32_t, Rect, G::WindowFunction*, String*)>(&G::ShowModalWindow))
        .Method("ShowModalWindow", Static<Rect(int32_t, Rect, G::WindowFunction*, String*, GUIStyle*)>(&G::ShowModalWindow))
        .Method("CallWindowDelegate", &G::CallWindowDelegate, kInternal);
}
} // namespace TrelmEngine
