/*
 * Connects script GUI styles to their native counterparts: property calls read and write fields of
 * the native style in place, while drawing and measuring calls convert their arguments and hand
 * over to GUIStyleDrawing with the current GUI state. Self and StateSelf turn a script object into
 * the native style or style state. A style is made by Internal_Create or Internal_Copy and freed
 * by Internal_Destroy; its states and offsets are handed out as addresses inside it, so they live
 * exactly as long as the style does. The table at the end ties each function to its script
 * signature.
 */
#include "Player/Export/IMGUI/GUIStyleExport.h"

#include "Runtime/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/GUIContent.h"
#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIStyleDrawing.h"
#include "Runtime/BaseClasses/Object.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Player/Export/Marshalling/StringArgument.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/TextUtil.h"

using Marshalling::BoolArgument;
using Marshalling::CopyInjectedResult;
using Marshalling::ReadInjectedArgument;
using Marshalling::ScriptingBool;
using Marshalling::StringArgument;

namespace GUIStyleCalls
{
    // Returns the native style itself, so an assignment through the result lasts. Calls that must
    // work without a valid style, such as Internal_Copy's source and Internal_GetLineHeight, do
    // not come through here.
    GUIStyle& Self(ScriptingObjectPtr self) { return *static_cast<GUIStyle*>(Marshalling::GetHandleBackedPtrOrRaise(self)); }
    // The state behind the object may be a separate one from Init or a member of a style found by
    // GetStyleStatePtr; the setters treat both alike.
    GUIStyleState& StateSelf(ScriptingObjectPtr self) { return *static_cast<GUIStyleState*>(Marshalling::GetHandleBackedPtrOrRaise(self)); }

    // --- GUIStyleState ---
    void Bind_GUIStyleState_set_background(ScriptingObjectPtr self, ScriptingObjectPtr texture)
    {
        // The texture is kept as an instance ID and not as a pointer, so the state holds no
        // address that could outlive the texture.
        StateSelf(self).m_Background = Scripting::GetInstanceIDFromScriptWrapper(texture);
    }
    void Bind_GUIStyleState_set_textColor_Injected(ScriptingObjectPtr self, const void* color)
    {
        // The colour is read out of the script's variable during the call; the address itself is
        // not kept.
        StateSelf(self).m_TextColor = ReadInjectedArgument<ColorRGBAf>(color);
    }
    // Allocated with plain new to match the delete in Cleanup.
    void* Bind_GUIStyleState_Init() { return new GUIStyleState(); }
    // Only for states that came from Init. A state from GetStyleStatePtr is a member of its style
    // and was never allocated by itself, so deleting it would corrupt the heap.
    void Bind_GUIStyleState_Cleanup(ScriptingObjectPtr self) { delete &StateSelf(self); }

    // --- GUIStyle fields ---
    ScriptingStringPtr Bind_GUIStyle_get_name(ScriptingObjectPtr self) { return Marshalling::StringResult(Self(self).m_Name); }
    void Bind_GUIStyle_set_name(ScriptingObjectPtr self, ScriptingStringPtr name)
    {
        // Taken first, so that a missing style raises before the text is converted.
        GUIStyle& style = Self(self);
        StringArgument text(name);
        style.m_Name = text.ToCoreString();
    }
    // The style stores the font's instance ID, which is looked up again on each call; no font
    // pointer is cached here.
    ScriptingObjectPtr Bind_GUIStyle_get_font(ScriptingObjectPtr self) { return Marshalling::ObjectResult(Object::IDToPointer(Self(self).m_Font)); }
    int32_t Bind_GUIStyle_get_imagePosition(ScriptingObjectPtr self) { return Self(self).m_ImagePosition; }
    // The script enum arrives as its integer and is stored unchanged.
    void Bind_GUIStyle_set_alignment(ScriptingObjectPtr self, int32_t alignment) { Self(self).m_Alignment = alignment; }
    // Script booleans cross as ScriptingBool, so getters give exactly 1 or 0, and setters turn the
    // incoming value into a C++ bool with BoolArgument.
    ScriptingBool Bind_GUIStyle_get_wordWrap(ScriptingObjectPtr self) { return Self(self).m_WordWrap ? 1 : 0; }
    void Bind_GUIStyle_set_wordWrap(ScriptingObjectPtr self, ScriptingBool value) { Self(self).m_WordWrap = BoolArgument(value); }
    // A two-float struct goes back through the address the script passes, while single floats such
    // as fixedWidth are returned directly.
    void Bind_GUIStyle_get_contentOffset_Injected(ScriptingObjectPtr self, void* result) { CopyInjectedResult(Self(self).m_ContentOffset, result); }
    void Bind_GUIStyle_set_contentOffset_Injected(ScriptingObjectPtr self, const void* value)
    {
        Self(self).m_ContentOffset = ReadInjectedArgument<Vector2f>(value);
    }
    float Bind_GUIStyle_get_fixedWidth(ScriptingObjectPtr self) { return Self(self).m_FixedWidth; }
    float Bind_GUIStyle_get_fixedHeight(ScriptingObjectPtr self) { return Self(self).m_FixedHeight; }
    ScriptingBool Bind_GUIStyle_get_stretchWidth(ScriptingObjectPtr self) { return Self(self).m_StretchWidth ? 1 : 0; }
    void Bind_GUIStyle_set_stretchWidth(ScriptingObjectPtr self, ScriptingBool value) { Self(self).m_StretchWidth = BoolArgument(value); }
    ScriptingBool Bind_GUIStyle_get_stretchHeight(ScriptingObjectPtr self) { return Self(self).m_StretchHeight ? 1 : 0; }
    void Bind_GUIStyle_set_stretchHeight(ScriptingObjectPtr self, ScriptingBool value) { Self(self).m_StretchHeight = BoolArgument(value); }
    void Bind_GUIStyle_set_fontSize(ScriptingObjectPtr self, int32_t size) { Self(self).m_FontSize = size; }
    void Bind_GUIStyle_set_Internal_clipOffset_Injected(ScriptingObjectPtr self, const void* value)
    {
        Self(self).m_ClipOffset = ReadInjectedArgument<Vector2f>(value);
    }
    // In field order; the script API passes 0-7 and 0-3 only, anything else gives null.
    GUIStyleState GUIStyle::* const kStates[8] = {&GUIStyle::m_Normal,   &GUIStyle::m_Hover,   &GUIStyle::m_Active,   &GUIStyle::m_Focused,
                                                  &GUIStyle::m_OnNormal, &GUIStyle::m_OnHover, &GUIStyle::m_OnActive, &GUIStyle::m_OnFocused};
    // The position in this array is the index the script passes: 0 is the border, 1 the margin, 2
    // the padding and 3 the overflow. Reordering the entries would silently swap them for scripts.
    RectOffset GUIStyle::* const kOffsets[4] = {&GUIStyle::m_Border, &GUIStyle::m_Margin, &GUIStyle::m_Padding, &GUIStyle::m_Overflow};
    // Gives the address of a state inside the style, not a copy, so writes through it restyle the
    // owner. Index 5, for example, gives m_OnHover. The caller must not free the pointer or use it
    // after the style is destroyed.
    void* Bind_GUIStyle_GetStyleStatePtr(ScriptingObjectPtr self, int32_t index)
    {
        // The style is resolved before the index is tested, so a missing style raises even when
        // the index is out of range.
        GUIStyle& style = Self(self);
        return index >= 0 && index < 8 ? &(style.*kStates[index]) : nullptr;
    }
    // Works like GetStyleStatePtr for the four offsets: the pointer belongs to the style, and
    // index 4 or -1 gives null.
    void* Bind_GUIStyle_GetRectOffsetPtr(ScriptingObjectPtr self, int32_t index)
    {
        GUIStyle& style = Self(self);
        return index >= 0 && index < 4 ? &(style.*kOffsets[index]) : nullptr;
    }

    // --- GUIStyle life cycle ---
    void* Bind_GUIStyle_Internal_Create(ScriptingObjectPtr) { return new GUIStyle(); }
    // A null or emptied source copies the default style.
    void* Bind_GUIStyle_Internal_Copy(ScriptingObjectPtr, ScriptingObjectPtr other)
    {
        // This variant does not raise, unlike the one in Self, which is what lets a missing source
        // fall through to the default style.
        const GUIStyle* source = static_cast<const GUIStyle*>(Marshalling::GetHandleBackedPtr(other));
        return source != nullptr ? new GUIStyle(*source) : new GUIStyle();
    }
    // The address comes from Internal_Create or Internal_Copy, both of which use new. A zero
    // address is harmless, since deleting null does nothing.
    void Bind_GUIStyle_Internal_Destroy(void* style) { delete static_cast<GUIStyle*>(style); }
    // Takes the style's address instead of the script object, so a zero address cannot raise and
    // gives a height of 0.
    float Bind_GUIStyle_Internal_GetLineHeight(void* style)
    {
        return style != nullptr ? GUIStyleDrawing::GetLineHeight(*static_cast<const GUIStyle*>(style)) : 0.0f;
    }

    // --- GUIStyle drawing and measuring ---
    void Bind_GUIStyle_Internal_Draw_Injected(ScriptingObjectPtr self, const void* rect, ScriptingObjectPtr content, ScriptingBool isHover,
                                              ScriptingBool isActive, ScriptingBool on, ScriptingBool hasKeyboardFocus)
    {
        // Resolved in a statement of its own because C++ does not fix the order in which a call's
        // arguments are evaluated. Inside the call below, the content could be converted before a
        // missing style raised. The other drawing and measuring functions do the same for this
        // reason.
        const GUIStyle& style = Self(self);
        // GetGUIState without an index gives the current state; the event calls, by contrast,
        // choose one by display.
        GUIStyleDrawing::Draw(GetGUIState(), style, ReadInjectedArgument<Rectf>(rect), GUIContent::FromScripting(content), BoolArgument(isHover),
                              BoolArgument(isActive), BoolArgument(on), BoolArgument(hasKeyboardFocus));
    }
    // Takes a control ID where Internal_Draw takes the hover, active and keyboard focus flags;
    // only the on flag is still passed by the script.
    void Bind_GUIStyle_Internal_Draw2_Injected(ScriptingObjectPtr self, const void* rect, ScriptingObjectPtr content, int32_t controlID, ScriptingBool on)
    {
        const GUIStyle& style = Self(self);
        GUIStyleDrawing::Draw2(GetGUIState(), style, ReadInjectedArgument<Rectf>(rect), GUIContent::FromScripting(content), controlID, BoolArgument(on));
    }
    // The cursor colour crosses by address like the rectangle, and both are read before the
    // drawing starts.
    void Bind_GUIStyle_Internal_DrawCursor_Injected(ScriptingObjectPtr self, const void* rect, ScriptingObjectPtr content, int32_t position,
                                                    const void* cursorColor)
    {
        const GUIStyle& style = Self(self);
        GUIStyleDrawing::DrawCursor(GetGUIState(), style, ReadInjectedArgument<Rectf>(rect), GUIContent::FromScripting(content), position,
                                    ReadInjectedArgument<ColorRGBAf>(cursorColor));
    }
    // The five flags, the two selection ends and the two colours are runs of the same type, so the
    // compiler would accept a swapped pair. Their order has to agree in the signature row, this
    // parameter list and the call below.
    void Bind_GUIStyle_Internal_DrawWithTextSelection_Injected(ScriptingObjectPtr self, const void* rect, ScriptingObjectPtr content,
                                                               ScriptingBool isHover, ScriptingBool isActive, ScriptingBool on,
                                                               ScriptingBool hasKeyboardFocus, ScriptingBool drawSelectionAsComposition,
                                                               int32_t first, int32_t last, const void* cursorColor, const void* selectionColor)
    {
        const GUIStyle& style = Self(self);
        GUIStyleDrawing::DrawWithTextSelection(GetGUIState(), style, ReadInjectedArgument<Rectf>(rect), GUIContent::FromScripting(content),
                                               BoolArgument(isHover), BoolArgument(isActive), BoolArgument(on), BoolArgument(hasKeyboardFocus),
                                               BoolArgument(drawSelectionAsComposition), first, last, ReadInjectedArgument<ColorRGBAf>(cursorColor),
                                               ReadInjectedArgument<ColorRGBAf>(selectionColor));
    }
    // Goes from a text index to a point, with GetCursorStringIndex going the other way. Both need
    // the same rectangle and content for their answers to correspond.
    void Bind_GUIStyle_Internal_GetCursorPixelPosition_Injected(ScriptingObjectPtr self, const void* rect, ScriptingObjectPtr content, int32_t index,
                                                                void* result)
    {
        const GUIStyle& style = Self(self);
        CopyInjectedResult(GUIStyleDrawing::GetCursorPixelPosition(GetGUIState(), style, ReadInjectedArgument<Rectf>(rect),
                                                                   GUIContent::FromScripting(content), index),
                           result);
    }
    // The point is read from the script's address, and the index is returned directly because a
    // plain integer needs no out variable.
    int32_t Bind_GUIStyle_Internal_GetCursorStringIndex_Injected(ScriptingObjectPtr self, const void* rect, ScriptingObjectPtr content, const void* point)
    {
        const GUIStyle& style = Self(self);
        return GUIStyleDrawing::GetCursorStringIndex(GetGUIState(), style, ReadInjectedArgument<Rectf>(rect), GUIContent::FromScripting(content),
                                                     ReadInjectedArgument<Vector2f>(point));
    }
    // The text is built natively and becomes a script string only at the end; first and last are
    // passed on unchanged, with no ordering or clamping here.
    ScriptingStringPtr Bind_GUIStyle_Internal_GetSelectedRenderedText_Injected(ScriptingObjectPtr self, const void* rect, ScriptingObjectPtr content,
                                                                               int32_t first, int32_t last)
    {
        const GUIStyle& style = Self(self);
        return Marshalling::StringResult(GUIStyleDrawing::GetSelectedRenderedText(GetGUIState(), style, ReadInjectedArgument<Rectf>(rect),
                                                                                  GUIContent::FromScripting(content), first, last));
    }
    // Measuring takes no rectangle: the size depends on the style, the content and the current GUI
    // state that are passed in.
    void Bind_GUIStyle_Internal_CalcSize_Injected(ScriptingObjectPtr self, ScriptingObjectPtr content, void* result)
    {
        const GUIStyle& style = Self(self);
        CopyInjectedResult(GUIStyleDrawing::CalcSize(GetGUIState(), style, GUIContent::FromScripting(content)), result);
    }
    void Bind_GUIStyle_Internal_CalcSizeWithConstraints_Injected(ScriptingObjectPtr self, ScriptingObjectPtr content, const void* constraints, void* result)
    {
        // The constraints and the result are both Vector2 addresses. The constraints are read
        // before the result is written, so a script may pass the same variable for both.
        const GUIStyle& style = Self(self);
        CopyInjectedResult(GUIStyleDrawing::CalcSizeWithConstraints(GetGUIState(), style, GUIContent::FromScripting(content),
                                                                    ReadInjectedArgument<Vector2f>(constraints)),
                           result);
    }
    // With only a float going in and a float coming out, nothing crosses by address, so the name
    // has no _Injected ending.
    float Bind_GUIStyle_Internal_CalcHeight(ScriptingObjectPtr self, ScriptingObjectPtr content, float width)
    {
        const GUIStyle& style = Self(self);
        return GUIStyleDrawing::CalcHeight(GetGUIState(), style, GUIContent::FromScripting(content), width);
    }
    // Both widths come back together in one Vector2, written after the measuring is done.
    void Bind_GUIStyle_Internal_CalcMinMaxWidth_Injected(ScriptingObjectPtr self, ScriptingObjectPtr content, void* result)
    {
        const GUIStyle& style = Self(self);
        CopyInjectedResult(GUIStyleDrawing::CalcMinMaxWidth(GetGUIState(), style, GUIContent::FromScripting(content)), result);
    }
    // A static call with no style object. The rectangle stays in the parameter list to match the
    // script signature, but its value is not used.
    void Bind_GUIStyle_SetMouseTooltip_Injected(ScriptingStringPtr tooltip, const void*)
    {
        StringArgument text(tooltip);
        // The string from ToCoreString is a temporary that lives until the end of this statement,
        // long enough for the UTF-16 conversion to read its characters.
        const UTF16String units(text.ToCoreString().c_str(), kMemEditorGui);
        // The converted text is local to this function, so its address is valid only during this
        // call.
        GetGUIState().SetMouseTooltip(&units);
    }
    float Bind_GUIStyle_Internal_GetCursorFlashOffset()
    {
        // Without a GUI manager there is no input time to report, and the offset is 0. Otherwise
        // it is the last input time of the display that the current GUI state belongs to, so input
        // on another display does not count.
        const GUIManager* manager = GetGUIManagerPtr();
        return manager != nullptr ? manager->GetLastInputTime(GetGUIState().m_DisplayIndex) : 0.0f;
    }
    // The font is passed on as an instance ID, the same form in which a style keeps its own font.
    void Bind_GUIStyle_SetDefaultFont(ScriptingObjectPtr font) { GUIStyleDrawing::SetDefaultFont(Scripting::GetInstanceIDFromScriptWrapper(font)); }

    // The _Injected ending marks the calls that pass a struct by address, shown as & in the
    // signature. Instance functions have one more parameter than their text lists:
    // Internal_CalcHeight shows two but takes three, the style object being first. Static calls
    // such as Internal_Copy list all of theirs.
    const InternalCallBinding kGUIStyleBindings[] = {
        {"TrelmEngine.GUIStyleState::set_background(TrelmEngine.Texture2D)", BindingFunction(&Bind_GUIStyleState_set_background)},
        {"TrelmEngine.GUIStyleState::set_textColor_Injected(TrelmEngine.Color&)", BindingFunction(&Bind_GUIStyleState_set_textColor_Injected)},
        {"TrelmEngine.GUIStyleState::Init()", BindingFunction(&Bind_GUIStyleState_Init)},
        {"TrelmEngine.GUIStyleState::Cleanup()", BindingFunction(&Bind_GUIStyleState_Cleanup)},
        {"TrelmEngine.GUIStyle::get_name()", BindingFunction(&Bind_GUIStyle_get_name)},
        {"TrelmEngine.GUIStyle::set_name(System.String)", BindingFunction(&Bind_GUIStyle_set_name)},
        {"TrelmEngine.GUIStyle::get_font()", BindingFunction(&Bind_GUIStyle_get_font)},
        {"TrelmEngine.GUIStyle::get_imagePosition()", BindingFunction(&Bind_GUIStyle_get_imagePosition)},
        {"TrelmEngine.GUIStyle::set_alignment(TrelmEngine.TextAnchor)", BindingFunction(&Bind_GUIStyle_set_alignment)},
        {"TrelmEngine.GUIStyle::get_wordWrap()", BindingFunction(&Bind_GUIStyle_get_wordWrap)},
        {"TrelmEngine.GUIStyle::set_wordWrap(System.Boolean)", BindingFunction(&Bind_GUIStyle_set_wordWrap)},
        {"TrelmEngine.GUIStyle::get_contentOffset_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_GUIStyle_get_contentOffset_Injected)},
        {"TrelmEngine.GUIStyle::set_contentOffset_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_GUIStyle_set_contentOffset_Injected)},
        {"TrelmEngine.GUIStyle::get_fixedWidth()", BindingFunction(&Bind_GUIStyle_get_fixedWidth)},
        {"TrelmEngine.GUIStyle::get_fixedHeight()", BindingFunction(&Bind_GUIStyle_get_fixedHeight)},
        {"TrelmEngine.GUIStyle::get_stretchWidth()", BindingFunction(&Bind_GUIStyle_get_stretchWidth)},
        {"TrelmEngine.GUIStyle::set_stretchWidth(System.Boolean)", BindingFunction(&Bind_GUIStyle_set_stretchWidth)},
        {"TrelmEngine.GUIStyle::get_stretchHeight()", BindingFunction(&Bind_GUIStyle_get_stretchHeight)},
        {"TrelmEngine.GUIStyle::set_stretchHeight(System.Boolean)", BindingFunction(&Bind_GUIStyle_set_stretchHeight)},
        {"TrelmEngine.GUIStyle::set_fontSize(System.Int32)", BindingFunction(&Bind_GUIStyle_set_fontSize)},
        {"TrelmEngine.GUIStyle::set_Internal_clipOffset_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_GUIStyle_set_Internal_clipOffset_Injected)},
        {"TrelmEngine.GUIStyle::GetStyleStatePtr(System.Int32)", BindingFunction(&Bind_GUIStyle_GetStyleStatePtr)},
        {"TrelmEngine.GUIStyle::GetRectOffsetPtr(System.Int32)", BindingFunction(&Bind_GUIStyle_GetRectOffsetPtr)},
        {"TrelmEngine.GUIStyle::Internal_Create(TrelmEngine.GUIStyle)", BindingFunction(&Bind_GUIStyle_Internal_Create)},
        {"TrelmEngine.GUIStyle::Internal_Copy(TrelmEngine.GUIStyle,TrelmEngine.GUIStyle)", BindingFunction(&Bind_GUIStyle_Internal_Copy)},
        {"TrelmEngine.GUIStyle::Internal_Destroy(System.IntPtr)", BindingFunction(&Bind_GUIStyle_Internal_Destroy)},
        {"TrelmEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)", BindingFunction(&Bind_GUIStyle_Internal_GetLineHeight)},
        {"TrelmEngine.GUIStyle::Internal_Draw_Injected(TrelmEngine.Rect&,TrelmEngine.GUIContent,System.Boolean,System.Boolean,System.Boolean,System.Boolean)",
         BindingFunction(&Bind_GUIStyle_Internal_Draw_Injected)},
        {"TrelmEngine.GUIStyle::Internal_Draw2_Injected(TrelmEngine.Rect&,TrelmEngine.GUIContent,System.Int32,System.Boolean)",
         BindingFunction(&Bind_GUIStyle_Internal_Draw2_Injected)},
        {"TrelmEngine.GUIStyle::Internal_DrawCursor_Injected(TrelmEngine.Rect&,TrelmEngine.GUIContent,System.Int32,TrelmEngine.Color&)",
         BindingFunction(&Bind_GUIStyle_Internal_DrawCursor_Injected)},
        {"TrelmEngine.GUIStyle::Internal_DrawWithTextSelection_Injected(TrelmEngine.Rect&,TrelmEngine.GUIContent,System.Boolean,System.Boolean,System.Boolean,"
         "System.Boolean,System.Boolean,System.Int32,System.Int32,TrelmEngine.Color&,TrelmEngine.Color&)",
         BindingFunction(&Bind_GUIStyle_Internal_DrawWithTextSelection_Injected)},
        {"TrelmEngine.GUIStyle::Internal_GetCursorPixelPosition_Injected(TrelmEngine.Rect&,TrelmEngine.GUIContent,System.Int32,TrelmEngine.Vector2&)",
         BindingFunction(&Bind_GUIStyle_Internal_GetCursorPixelPosition_Injected)},
        {"TrelmEngine.GUIStyle::Internal_GetCursorStringIndex_Injected(TrelmEngine.Rect&,TrelmEngine.GUIContent,TrelmEngine.Vector2&)",
         BindingFunction(&Bind_GUIStyle_Internal_GetCursorStringIndex_Injected)},
        {"TrelmEngine.GUIStyle::Internal_GetSelectedRenderedText_Injected(TrelmEngine.Rect&,TrelmEngine.GUIContent,System.Int32,System.Int32)",
         BindingFunction(&Bind_GUIStyle_Internal_GetSelectedRenderedText_Injected)},
        {"TrelmEngine.GUIStyle::Internal_CalcSize_Injected(TrelmEngine.GUIContent,TrelmEngine.Vector2&)", BindingFunction(&Bind_GUIStyle_Internal_CalcSize_Injected)},
        {"TrelmEngine.GUIStyle::Internal_CalcSizeWithConstraints_Injected(TrelmEngine.GUIContent,TrelmEngine.Vector2&,TrelmEngine.Vector2&)",
         BindingFunction(&Bind_GUIStyle_Internal_CalcSizeWithConstraints_Injected)},
        {"TrelmEngine.GUIStyle::Internal_CalcHeight(TrelmEngine.GUIContent,System.Single)", BindingFunction(&Bind_GUIStyle_Internal_CalcHeight)},
        {"TrelmEngine.GUIStyle::Internal_CalcMinMaxWidth_Injected(TrelmEngine.GUIContent,TrelmEngine.Vector2&)",
         BindingFunction(&Bind_GUIStyle_Internal_CalcMinMaxWidth_Injected)},
        {"TrelmEngine.GUIStyle::SetMouseTooltip_Injected(System.String,TrelmEngine.Rect&)", BindingFunction(&Bind_GUIStyle_SetMouseTooltip_Injected)},
        {"TrelmEngine.GUIStyle::Internal_GetCursorFlashOffset()", BindingFunction(&Bind_GUIStyle_Internal_GetCursorFlashOffset)},
        {"TrelmEngine.GUIStyle::SetDefaultFont(TrelmEngine.Font)", BindingFunction(&Bind_GUIStyle_SetDefaultFont)},
    };

    // The count is computed from the array, so rows can be added or removed above without touching
    // it.
    const InternalCallBindingTable kGUIStyleTable = {"Runtime/Export/IMGUI/GUIStyleExport", kGUIStyleBindings,
                                                     sizeof(kGUIStyleBindings) / sizeof(kGUIStyleBindings[0])};
}

const InternalCallBindingTable& GetGUIStyleBindings()
{
    return GUIStyleCalls::kGUIStyleTable;
}
