// The engine's calls into the on-screen keyboard: each acts on the one KeyboardDelegate, and
// without one the queries answer "cancelled" and an empty selection.
#include "PlatformDependent/iPhonePlayer/Keyboard.h"

#include "Runtime/Input/KeyboardRecord.h"
#include "Runtime/Interfaces/PlatformCalls.h"

namespace
{
    bool s_ShowRequested = false;
    bool s_HideInputRequest = false;
    bool s_HideInputPending = false;

    // Engine keyboard types 0-10 as the platform's; 8 (decimal pad) opens the default one.
    int64_t PlatformKeyboardType(int32_t type)
    {
        static const int64_t kTypes[] = { 0, 1, 2, 3, 4, 5, 6, 7, 0, 9, 10 };
        return type >= 0 && type <= 10 ? kTypes[type] : type;
    }
}

bool KeyboardHideInputRequest()
{
    return s_HideInputRequest;
}

bool KeyboardTakeHideInputPending(bool& request)
{
    if (!s_HideInputPending)
        return false;
    s_HideInputPending = false;
    request = s_HideInputRequest;
    return true;
}

bool IPhoneKeyboardTakeShowRequest()
{
    const bool requested = s_ShowRequested;
    s_ShowRequested = false;
    return requested;
}

void IPhoneKeyboardCreate(KeyboardRecord* record, const char* text, int32_t keyboardType, bool autocorrection, bool multiline, bool secure,
                          bool alert, const char* placeholder, int32_t characterLimit)
{
    record->keyboardType = keyboardType;
    record->placeholder = placeholder != nullptr ? placeholder : "";
    record->autocorrection = autocorrection;
    record->multiline = multiline;
    record->secure = secure;
    record->alert = alert;
    record->characterLimit = characterLimit;

    KeyboardParameters params;
    params.hasText = text != nullptr;
    params.text = text != nullptr ? text : "";
    params.placeholder = record->placeholder.c_str();
    params.keyboardType = PlatformKeyboardType(keyboardType);
    params.autocorrectionType = autocorrection ? UITextAutocorrectionTypeDefault : UITextAutocorrectionTypeNo;
    params.appearance = alert ? UIKeyboardAppearanceDark : UIKeyboardAppearanceDefault;
    params.multiline = multiline;
    params.secure = secure;
    params.characterLimit = characterLimit;
    KeyboardDelegate::Instance()->setKeyboardParams(params);
    s_ShowRequested = true;
}

void IPhoneKeyboardParamsDestroy(KeyboardRecord* record)
{
    if (record != nullptr)
        record->placeholder = core::string();
}

bool IPhoneKeyboardIsActive()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance();
    return keyboard != nullptr && keyboard->active();
}

bool IPhoneKeyboardIsVisible()
{
    return IPhoneKeyboardIsActive();
}

KeyboardStatus IPhoneKeyboardGetStatus()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance();
    return keyboard != nullptr ? keyboard->status() : KeyboardStatus::Canceled;
}

void IPhoneKeyboardSetInputHidden(bool hidden)
{
    s_HideInputRequest = hidden;
    s_HideInputPending = true;
    if (IPhoneKeyboardIsActive())
        KeyboardDelegate::ExistingInstance()->updateInputHidden();
}

std::string IPhoneKeyboardGetText()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance();
    return keyboard != nullptr ? keyboard->getText() : std::string();
}

void IPhoneKeyboardSetText(const char* utf8)
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance())
        keyboard->setText(utf8 != nullptr ? utf8 : "");
}

void IPhoneKeyboardSetActive(bool active)
{
    KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance();
    if (keyboard == nullptr)
        return;
    if (active)
        keyboard->show();
    else
        keyboard->textInputLostFocus();
}

void IPhoneKeyboardHide()
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance())
        keyboard->textInputLostFocus();
}

void IPhoneKeyboardSetCharacterLimit(KeyboardRecord* record, int32_t limit)
{
    if (record != nullptr)
        record->characterLimit = limit;
    if (KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance())
        keyboard->setCharacterLimit(limit);
}

void IPhoneKeyboardGetSelection(int32_t* start, int32_t* length)
{
    long location = 0, count = 0;
    if (KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance())
        keyboard->querySelection(location, count);
    *start = int32_t(location);
    *length = int32_t(count);
}

void IPhoneKeyboardSetSelection(int32_t start, int32_t length)
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance())
        keyboard->assignSelection(start, length);
}

void FillKeyboardCalls(PlatformKeyboardCalls& calls)
{
    calls.create = &IPhoneKeyboardCreate;
    calls.destroyParams = &IPhoneKeyboardParamsDestroy;
    calls.isVisible = &IPhoneKeyboardIsVisible;
    calls.status = &IPhoneKeyboardGetStatus;
    calls.setInputHidden = &IPhoneKeyboardSetInputHidden;
    calls.text = [](PlatformTextReceiver receive, void* context) {
        const std::string text = IPhoneKeyboardGetText();
        receive(context, PlatformText{ text.data(), text.size() });
    };
    calls.setText = &IPhoneKeyboardSetText;
    calls.setActive = &IPhoneKeyboardSetActive;
    calls.hide = &IPhoneKeyboardHide;
    calls.setCharacterLimit = &IPhoneKeyboardSetCharacterLimit;
    calls.selection = &IPhoneKeyboardGetSelection;
    calls.setSelection = &IPhoneKeyboardSetSelection;
}
