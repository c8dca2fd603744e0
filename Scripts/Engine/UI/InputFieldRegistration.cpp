// The input field's script classes: its enumerations, the validator delegate, and the component
// with its stored fields (also under the names older data used) and its members.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/TouchScreenKeyboard.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/InputField.h"
#include "Scripts/Engine/UI/Text.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;

// Builds the classes in dependency order: the event class, the bare field class, the types nested
// in it, then the members that use those types. Each string is the name scripts and stored data
// see, while the member pointer beside it binds the C++ side. Renaming a C++ member therefore
// changes nothing outside, but changing a string breaks scripts or saved data that use it. SetText
// is overloaded, so RH::Member picks one by signature: the one-argument form becomes set_text and
// the form with a bool becomes the Family method SetText.
void RegisterInputField(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using FormerName = TE::Serialization::FormerlySerializedAsAttribute;
    using F = InputField;
    // Private to scripts, yet saved: every field given these flags below also carries
    // SerializeField, and a new stored field needs both. When a stored field is renamed, add a
    // FormerName with the old name so that older data still finds it. Entries can be stacked, as
    // on m_OnEndEdit, which accepts three earlier names, and m_OnValueChanged, which accepts two.
    constexpr uint16_t kStored = FieldAttributes::Private;
    // For state that belongs to a running field: the keyboard, both caret positions, the input
    // flag and the canceled flag. They are registered as fields but marked NotSerialized, so a
    // loaded field does not take over an old caret or a keyboard that is no longer there. None of
    // them carries SerializeField.
    constexpr uint16_t kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    // Shared by the four enumerations and the delegate. NestedPublic lets scripts name them
    // through the input field, and Sealed fits because neither kind of type can be derived from.
    constexpr uint32_t kNested = TypeAttributes::NestedPublic | TypeAttributes::Sealed;
    // The returned class is dropped; the call is made for its effect alone. It stands ahead of the
    // FieldAs entries, which ask InputTextEventClass() for the type of m_OnEndEdit and
    // m_OnValueChanged, so keep it before the member chain.
    InputTextEvent::StaticClass();
    // Only the class itself is made here, with no members yet. The pointer is needed at once as
    // the parent of the nested types, and the same class is opened again by Extend further down.
    Class* field = ClassBuilder<F>(image, kNamespace, "InputField").Get();
    // The enumerations take the field class, not the image, as their parent, which makes them
    // nested names instead of types of the namespace. Each one is the type of a stored field and
    // of a get and set pair below.
    ClassBuilder<ContentType>(field, "ContentType", kNested);
    ClassBuilder<LineType>(field, "LineType", kNested);
    ClassBuilder<InputType>(field, "InputType", kNested);
    ClassBuilder<CharacterValidation>(field, "CharacterValidation", kNested);
    // The delegate type of m_OnValidateInput and its accessors. It is separate from ValidateChar,
    // the method registered near the end, which is the only entry that names Virtual and so is the
    // one offered for overriding.
    ClassBuilder<OnValidateInput>(field, "OnValidateInput", kNested);
    // Order matters in this chain: MemberAttribute applies to the member named just before it, so
    // an entry put between a member and its attributes would take them over. FieldAs states the
    // script type outright where Field takes it from the member pointer. The get_onValueChange and
    // set_onValueChange pair is an older spelling bound to the same functions as the
    // onValueChanged pair; both halves carry the Obsolete mark, so old scripts keep working on the
    // same event. Method entries without flags use the builder's default, so give Family or
    // Private where a method is not for all callers.
    ClassBuilder<F>::Extend(field)
        .Field("m_TextComponent", &F::m_TextComponent, kStored)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerInputText); })
        .Field("m_Placeholder", &F::m_Placeholder, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_ContentType", &F::m_ContentType, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_InputType", &F::m_InputType, kStored)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerInputType); })
        .Field("m_AsteriskChar", &F::m_AsteriskChar, kStored)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerAsteriskChar); })
        .Field("m_KeyboardType", &F::m_KeyboardType, kStored)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerKeyboardType); })
        .Field("m_LineType", &F::m_LineType, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_HideMobileInput", &F::m_HideMobileInput, kStored)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerHideMobileInput); })
        .Field("m_CharacterValidation", &F::m_CharacterValidation, kStored)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerValidation); })
        .Field("m_CharacterLimit", &F::m_CharacterLimit, kStored)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerCharacterLimit); })
        .FieldAs("m_OnEndEdit", &F::m_OnEndEdit, InputTextEventClass()->GetType(), kStored)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerEndEdit[0]); })
        .MemberAttribute([] { return FormerName::New(kFormerEndEdit[1]); })
        .MemberAttribute([] { return FormerName::New(kFormerEndEdit[2]); })
        .FieldAs("m_OnValueChanged", &F::m_OnValueChanged, InputTextEventClass()->GetType(), kStored)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerValueChanged[0]); })
        .MemberAttribute([] { return FormerName::New(kFormerValueChanged[1]); })
        .Field("m_OnValidateInput", &F::m_OnValidateInput, kStored)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerValidateInput); })
        .Field("m_CaretColor", &F::m_CaretColor, kStored)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerCaretColor); })
        .Field("m_CustomCaretColor", &F::m_CustomCaretColor, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_SelectionColor", &F::m_SelectionColor, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Text", &F::m_Text, kStored)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return FormerName::New(kFormerInputValue); })
        .Field("m_CaretBlinkRate", &F::m_CaretBlinkRate, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_CaretWidth", &F::m_CaretWidth, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_ReadOnly", &F::m_ReadOnly, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Keyboard", &F::m_Keyboard, kState)
        .Field("m_CaretPosition", &F::m_CaretPosition, kState)
        .Field("m_CaretSelectPosition", &F::m_CaretSelectPosition, kState)
        .Field("m_AllowInput", &F::m_AllowInput, kState)
        .Field("m_WasCanceled", &F::m_WasCanceled, kState)
        .Constructor<&F::Ctor>()
        .Method("get_text", &F::GetText, RH::kAccessor)
        .Method("set_text", RH::Member<F, void(String*)>(&F::SetText), RH::kAccessor)
        .Method("SetTextWithoutNotify", &F::SetTextWithoutNotify)
        .Method("SetText", RH::Member<F, void(String*, bool)>(&F::SetText), MethodAttributes::Family)
        .Method("get_textComponent", &F::GetTextComponent, RH::kAccessor)
        .Method("set_textComponent", &F::SetTextComponent, RH::kAccessor)
        .Method("get_placeholder", &F::GetPlaceholder, RH::kAccessor)
        .Method("set_placeholder", &F::SetPlaceholder, RH::kAccessor)
        .Method("get_contentType", &F::GetContentType, RH::kAccessor)
        .Method("set_contentType", &F::SetContentType, RH::kAccessor)
        .Method("get_lineType", &F::GetLineType, RH::kAccessor)
        .Method("set_lineType", &F::SetLineType, RH::kAccessor)
        .Method("get_inputType", &F::GetInputType, RH::kAccessor)
        .Method("set_inputType", &F::SetInputType, RH::kAccessor)
        .Method("get_keyboardType", &F::GetKeyboardType, RH::kAccessor)
        .Method("set_keyboardType", &F::SetKeyboardType, RH::kAccessor)
        .Method("get_characterValidation", &F::GetCharacterValidation, RH::kAccessor)
        .Method("set_characterValidation", &F::SetCharacterValidation, RH::kAccessor)
        .Method("get_asteriskChar", &F::GetAsteriskChar, RH::kAccessor)
        .Method("set_asteriskChar", &F::SetAsteriskChar, RH::kAccessor)
        .Method("get_characterLimit", &F::GetCharacterLimit, RH::kAccessor)
        .Method("set_characterLimit", &F::SetCharacterLimit, RH::kAccessor)
        .Method("get_shouldHideMobileInput", &F::GetShouldHideMobileInput, RH::kAccessor)
        .Method("set_shouldHideMobileInput", &F::SetShouldHideMobileInput, RH::kAccessor)
        .Method("get_readOnly", &F::GetReadOnly, RH::kAccessor)
        .Method("set_readOnly", &F::SetReadOnly, RH::kAccessor)
        .Method("get_caretBlinkRate", &F::GetCaretBlinkRate, RH::kAccessor)
        .Method("set_caretBlinkRate", &F::SetCaretBlinkRate, RH::kAccessor)
        .Method("get_caretWidth", &F::GetCaretWidth, RH::kAccessor)
        .Method("set_caretWidth", &F::SetCaretWidth, RH::kAccessor)
        .Method("get_caretColor", &F::GetCaretColor, RH::kAccessor)
        .Method("set_caretColor", &F::SetCaretColor, RH::kAccessor)
        .Method("get_customCaretColor", &F::GetCustomCaretColor, RH::kAccessor)
        .Method("set_customCaretColor", &F::SetCustomCaretColor, RH::kAccessor)
        .Method("get_selectionColor", &F::GetSelectionColor, RH::kAccessor)
        .Method("set_selectionColor", &F::SetSelectionColor, RH::kAccessor)
        .Method("get_onEndEdit", &F::GetOnEndEdit, RH::kAccessor)
        .Method("set_onEndEdit", &F::SetOnEndEdit, RH::kAccessor)
        .Method("get_onValueChanged", &F::GetOnValueChanged, RH::kAccessor)
        .Method("set_onValueChanged", &F::SetOnValueChanged, RH::kAccessor)
        .Method("get_onValueChange", &F::GetOnValueChanged, RH::kAccessor)
        .MemberAttribute([] { return ObsoleteAttribute::New(kOnValueChangeObsolete); })
        .Method("set_onValueChange", &F::SetOnValueChanged, RH::kAccessor)
        .MemberAttribute([] { return ObsoleteAttribute::New(kOnValueChangeObsolete); })
        .Method("get_onValidateInput", &F::GetOnValidateInput, RH::kAccessor)
        .Method("set_onValidateInput", &F::SetOnValidateInput, RH::kAccessor)
        .Method("get_multiLine", &F::GetMultiLine, RH::kAccessor)
        .Method("get_isFocused", &F::GetIsFocused, RH::kAccessor)
        .Method("get_wasCanceled", &F::GetWasCanceled, RH::kAccessor)
        .Method("get_touchScreenKeyboard", &F::GetTouchScreenKeyboard, RH::kAccessor)
        .Method("get_caretPosition", &F::GetCaretPosition, RH::kAccessor)
        .Method("set_caretPosition", &F::SetCaretPosition, RH::kAccessor)
        .Method("get_selectionAnchorPosition", &F::GetSelectionAnchorPosition, RH::kAccessor)
        .Method("set_selectionAnchorPosition", &F::SetSelectionAnchorPosition, RH::kAccessor)
        .Method("get_selectionFocusPosition", &F::GetSelectionFocusPosition, RH::kAccessor)
        .Method("set_selectionFocusPosition", &F::SetSelectionFocusPosition, RH::kAccessor)
        .Method("get_caretPositionInternal", &F::GetCaretPositionInternal, MethodAttributes::Family)
        .Method("set_caretPositionInternal", &F::SetCaretPositionInternal, MethodAttributes::Family)
        .Method("get_caretSelectPositionInternal", &F::GetCaretSelectPositionInternal, MethodAttributes::Family)
        .Method("set_caretSelectPositionInternal", &F::SetCaretSelectPositionInternal, MethodAttributes::Family)
        .Method("get_hasTextSelection", &F::HasTextSelection, MethodAttributes::Family)
        .Method("ClampIndex", &F::ClampIndex, MethodAttributes::Family)
        .Method("get_compositionString", &F::GetCompositionString, MethodAttributes::Private)
        .Method("ValidateChar", &F::ValidateChar, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("SendValueChanged", &F::SendValueChanged, MethodAttributes::Private)
        .Method("SendEndEdit", &F::SendEndEdit, MethodAttributes::Family)
        .Method("ApplyContentType", &F::ApplyContentType, MethodAttributes::Private)
        .Method("ApplyTextOverflow", &F::ApplyTextOverflow, MethodAttributes::Private)
        .Method("SwitchToCustom", &F::SwitchToCustom, MethodAttributes::Private);
}
} // namespace CanvasUI
