/*
 * Keeps one delegate for the process and steers it through two pointers: inputView takes the
 * typing, editView is what gets shown and placed. setKeyboardParams picks the pair and resets the
 * status; showUI attaches editView hidden and asks for focus; the keyboard's frame notifications
 * then place it and reveal it through updateInputHidden. Done, cancel, return and lost focus meet
 * in EndWithStatus, which schedules a delayed hide. Scheduling or showing bumps
 * m_DelayedGeneration, so an older pending hide does nothing when it fires. Typed edits must pass
 * FilterEdit first.
 */
#include "PlatformDependent/iPhonePlayer/Keyboard.h"

#include "Platform/DeviceInfo/DeviceGeneration.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSAssertionHandler.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/UIKit/NSLayoutConstraint.h"
#include "Platform/UIKit/UIKeyboard.h"
#include "Platform/UIKit/UIToolbar.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "PlatformDependent/iPhonePlayer/KeyboardEditFilter.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputKeyboard.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputState.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

#include <algorithm>

namespace
{
    const char* const kKeyboardFile = "Classes/UI/Keyboard";
    constexpr double kHideDelay = 0.05;
    constexpr CGFloat kToolbarHeight = 40;
    // The toolbar's Done and Cancel items and its margins beside the field.
    constexpr CGFloat kToolbarItemsWidth = 174;

    KeyboardDelegate* s_Instance = nullptr; // for the process

    // Null while there is no key window, no root controller or no loaded view. isViewLoaded is
    // asked first because reading a controller's view would load it.
    UIView* KeyboardRootView()
    {
        UIWindow* window = UIWindow::keyWindow();
        UIViewController* controller = window != nullptr ? window->rootViewController() : nullptr;
        return controller != nullptr && controller->isViewLoaded() ? controller->view() : nullptr;
    }

    bool IsKeyboardFirstResponder(const UIView* view)
    {
        return view != nullptr && UITextInputControl::firstResponder() == view;
    }

    void TellStatus(KeyboardStatus status)
    {
        if (NewInputState* state = GetNewInputState())
            NewInputKeyboardStatus(*state, status);
    }

    void TellText(const std::u16string& text)
    {
        if (NewInputState* state = GetNewInputState())
            NewInputKeyboardText(*state, core::string(UTF16ToUTF8(text).c_str(), kMemTempAlloc));
    }

    // Smallest rectangle holding both. For (0, 400, 375, 300) and (0, 360, 375, 40) the top is 360
    // and the bottom 700, giving (0, 360, 375, 340). An empty rectangle still counts with its
    // origin.
    CGRect RectUnion(CGRect a, CGRect b)
    {
        const CGFloat left = std::min(a.origin.x, b.origin.x), top = std::min(a.origin.y, b.origin.y);
        const CGFloat right = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
        const CGFloat bottom = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
        return CGRectMake(left, top, right - left, bottom - top);
    }
}

// --- Class methods ---

void KeyboardDelegate::Initialize()
{
    if (s_Instance != nullptr)
    {
        NSAssertionHandler::currentHandler().handleFailureInMethod("Initialize", kKeyboardFile, 169,
                                                                   "[KeyboardDelegate Initialize] called after creating keyboard");
        return;
    }
    (new KeyboardDelegate())->init();
}

KeyboardDelegate* KeyboardDelegate::Instance()
{
    if (s_Instance == nullptr)
        (new KeyboardDelegate())->init();
    return s_Instance;
}

KeyboardDelegate* KeyboardDelegate::ExistingInstance()
{
    return s_Instance;
}

// Sets the flag only while input is active. With it set, systemHideKeyboard returns early, so
// _active and _area survive the hide notifications a rotation brings; FinishReorientation clears
// it unconditionally.
void KeyboardDelegate::StartReorientation()
{
    if (s_Instance != nullptr && s_Instance->_active)
        s_Instance->_rotating = true;
}

void KeyboardDelegate::FinishReorientation()
{
    if (s_Instance != nullptr)
        s_Instance->_rotating = false;
}

// --- Creation ---

KeyboardDelegate* KeyboardDelegate::init()
{
    if (s_Instance != nullptr)
    {
        NSAssertionHandler::currentHandler().handleFailureInMethod("init", kKeyboardFile, 213, "You can have only one instance of KeyboardDelegate");
        return this;
    }
    // Published before the controls are built, so code that runs during the rest of the setup and
    // asks for Instance() gets this object and does not create another.
    s_Instance = this;

    textView = new UITextView();
    textView->initWithFrame(CGRectMake(0, 840, 480, 30));
    textView->fontSize = 18;
    textView->setHidden(true);
    textView->delegate = this;

    textField = new UITextField();
    textField->initWithFrame(CGRectMake(0, 0, 120, 30));
    textField->borderStyle = UITextBorderStyleRoundedRect;
    textField->fontSize = 20;
    textField->clearButtonMode = UITextFieldViewModeWhileEditing;
    textField->delegate = this;
    // The constraint starts at the frame's 120 points; positionInput later keeps the frame width
    // and this constant equal.
    widthConstraint = new NSLayoutConstraint(textField->frame().size.width);
    textField->addConstraint(widthConstraint);
    textField->addTargetForControlEvents([this](UITextField* field) { textFieldDidChange(field); }, UIControlEventEditingChanged);

    // Only the field is embedded in its toolbar, so textField must exist by now. The text view's
    // toolbar carries just Done and Cancel and is attached as an accessory when editing begins.
    viewToolbar = createToolbarWithView(nullptr, viewToolbarItems);
    fieldToolbar = createToolbarWithView(textField, fieldToolbarItems);

    NSNotificationCenter& centre = NSNotificationCenter::defaultCenter();
    centre.addObserver(this, [this](const NSNotification& n) { keyboardWillShow(n); }, UIKeyboardWillShowNotification, nullptr);
    centre.addObserver(this, [this](const NSNotification& n) { keyboardDidShow(n); }, UIKeyboardDidShowNotification, nullptr);
    centre.addObserver(this, [this](const NSNotification& n) { keyboardWillHide(n); }, UIKeyboardWillHideNotification, nullptr);
    centre.addObserver(this, [this](const NSNotification& n) { keyboardDidChangeFrame(n); }, UIKeyboardDidChangeFrameNotification, nullptr);
    // The null object means any sender: the end of editing in whichever text field runs
    // textInputDone, including the one hideUIDelayed causes by resigning focus.
    centre.addObserver(this, [this](const NSNotification&) { textInputDone(); }, UITextFieldTextDidEndEditingNotification, nullptr);
    return this;
}

UIToolbar* KeyboardDelegate::createToolbarWithView(UIView* view, std::vector<UIBarButtonItem*>& items)
{
    UIToolbar* toolbar = new UIToolbar();
    toolbar->initWithFrame(CGRectMake(0, 840, 320, 40));
    SetViewTouchMode(toolbar, 0);
    toolbar->setHidden(false);
    if (view != nullptr)
        items.push_back(new UIBarButtonItem(view));
    items.push_back(new UIBarButtonItem(UIBarButtonSystemItemDone, [this](UIBarButtonItem*) { textInputDone(); }));
    items.push_back(new UIBarButtonItem(UIBarButtonSystemItemCancel, [this](UIBarButtonItem*) { textInputCancel(); }));
    toolbar->setItems(items);
    return toolbar;
}

// --- Parameters ---

void KeyboardDelegate::setTextInputTraits(UITextInputTraits& traits, const KeyboardParameters& params, long capitalization)
{
    traits.keyboardType = long(params.keyboardType);
    traits.autocorrectionType = long(params.autocorrectionType);
    traits.secureTextEntry = params.secure;
    traits.keyboardAppearance = long(params.appearance);
    traits.autocapitalizationType = capitalization;
}

// Prepares the next session without showing it. A visible input is closed at once when a setting
// that shapes the keyboard changed; a new text, placeholder or limit alone lets it keep focus. The
// caller follows with show(), which cancels the hide scheduled below.
void KeyboardDelegate::setKeyboardParams(const KeyboardParameters& params)
{
    if (editView != nullptr && !editView->hidden())
    {
        CancelDelayedRequests();
        const KeyboardParameters& cached = cachedKeyboardParam;
        // Must run before cachedKeyboardParam is overwritten, since cached refers to it, and
        // before inputView and editView are switched, since hideUIDelayed has to act on the old
        // pair.
        if (params.multiline != cached.multiline || params.secure != cached.secure || params.keyboardType != cached.keyboardType ||
            params.autocorrectionType != cached.autocorrectionType || params.appearance != cached.appearance)
            hideUIDelayed();
    }
    cachedKeyboardParam = params;
    if (_active)
        hide();

    initialText = params.hasText ? UTF8ToUTF16(params.text) : std::u16string();
    _characterLimit = params.characterLimit;
    _multiline = params.multiline;
    keyboardType = params.keyboardType;

    const long type = long(params.keyboardType);
    // Addresses and web searches get no automatic capitals; other keyboard types capitalise
    // sentences.
    const long capitalization = (type == UIKeyboardTypeURL || type == UIKeyboardTypeEmailAddress || type == UIKeyboardTypeWebSearch)
                                    ? UITextAutocapitalizationTypeNone
                                    : UITextAutocapitalizationTypeSentences;
    if (_multiline)
    {
        textView->setText(initialText);
        setTextInputTraits(textView->traits, params, capitalization);
    }
    else
    {
        textField->setText(initialText);
        setTextInputTraits(textField->traits, params, capitalization);
        textField->setPlaceholder(UTF8ToUTF16(params.placeholder));
    }

    inputView = _multiline ? static_cast<UITextInputControl*>(textView) : textField;
    editView = _multiline ? static_cast<UIView*>(textView) : fieldToolbar;
    // Reads the keyboardType member, so it has to follow the assignment above. The stored hide
    // request is applied to the new type here.
    shouldHideInput(KeyboardHideInputRequest());
    // Resetting to Visible ends the effect of an earlier cancel: getText reads the control again,
    // and the next Done or lost focus can be recorded.
    _status = KeyboardStatus::Visible;
    TellStatus(_status);
    _active = true;
}

// The request is honoured only for the listed types. With type 4, for example, a request of true
// still leaves _inputHidden false.
void KeyboardDelegate::shouldHideInput(bool hide)
{
    switch (keyboardType)
    {
    case 0: case 1: case 2: case 3: case 7: case 9: case 10: _inputHidden = hide; break;
    default: _inputHidden = false; break; // number and phone pads keep their line
    }
}

// Picks up a request made since the last call, then applies _inputHidden to the views. Hiding the
// field's toolbar also hides its Done item, so the return key is labelled Done and finishes
// through textFieldShouldReturn.
void KeyboardDelegate::updateInputHidden()
{
    bool request = false;
    if (KeyboardTakeHideInputPending(request))
        shouldHideInput(request);
    textField->traits.returnKeyType = _inputHidden ? UIReturnKeyDone : UIReturnKeyDefault;
    if (editView != nullptr)
        editView->setHidden(_inputHidden);
    if (inputView != nullptr)
        inputView->setHidden(_inputHidden);
}

// --- Showing and hiding ---

void KeyboardDelegate::show()
{
    showUI();
}

void KeyboardDelegate::showUI()
{
    // Comes before the early return: when the input already has focus, dropping the pending hide
    // is all it takes to keep the keyboard up.
    CancelDelayedRequests();
    if (inputView == nullptr || inputView->isFirstResponder())
        return;
    NSStrong<KeyboardDelegate> self(this);
    // Stays hidden until a frame notification leads to positionInput, so it does not appear at its
    // old place.
    editView->setHidden(true);
    if (UIView* root = KeyboardRootView())
        root->addSubview(editView);
    inputView->becomeFirstResponder();
}

void KeyboardDelegate::hide()
{
    hideUI();
}

// Delays the hide by 0.05 seconds so that a show() in between can cancel it. If the bump makes the
// generation 5, the block captures 5; a later showUI makes it 6 and the block does nothing.
void KeyboardDelegate::hideUI()
{
    CancelDelayedRequests();
    const uint64_t generation = m_DelayedGeneration;
    NSRunLoop::mainRunLoop().performAfterDelay(this, [this, generation] {
        if (generation == m_DelayedGeneration)
            hideUIDelayed();
    }, kHideDelay);
}

// Despite the name it acts immediately; the delay belongs to hideUI. Resigning focus can call back
// into this object through the hide and end-of-editing notifications, which is why a strong
// reference is held meanwhile.
void KeyboardDelegate::hideUIDelayed()
{
    if (inputView == nullptr)
        return;
    NSStrong<KeyboardDelegate> self(this);
    inputView->resignFirstResponder();
    editView->removeFromSuperview();
    editView->setHidden(true);
}

void KeyboardDelegate::systemHideKeyboard()
{
    if (_rotating)
        return;
    // Only the multi-line view can be both editView and first responder. For the one-line field
    // editView is the toolbar, so this yields false.
    _active = IsKeyboardFirstResponder(editView);
    if (editView != nullptr)
        editView->setHidden(true);
    // An empty area, together with the hidden editView, makes queryArea report nothing covered.
    _area = CGRect{};
}

// --- Placement ---

bool KeyboardDelegate::KeyboardFrameInRootView(const NSNotification& notification, CGRect& frame) const
{
    const NSDictionary* info = static_cast<const NSDictionary*>(notification.userInfo);
    const NSValue* value = info != nullptr ? dynamic_cast<const NSValue*>(info->objectForKey(UIKeyboardFrameEndUserInfoKey)) : nullptr;
    UIView* root = KeyboardRootView();
    if (value == nullptr || root == nullptr)
        return false;
    frame = root->convertRectFromView(NSValueCGRectValue(*value), nullptr);
    return true;
}

void KeyboardDelegate::PositionForFrame(CGRect frame)
{
    // The top comes from the heights, not from frame.origin.y: a root 667 high and a keyboard 267
    // high put it at 400, as if docked at the bottom.
    positionInput(frame, frame.origin.x, KeyboardRootView()->frame().size.height - frame.size.height);
}

void KeyboardDelegate::keyboardWillShow(const NSNotification& notification)
{
    CGRect frame;
    if (inputView != nullptr && KeyboardFrameInRootView(notification, frame))
        PositionForFrame(frame);
}

void KeyboardDelegate::keyboardDidShow(const NSNotification&)
{
    _active = true;
}

void KeyboardDelegate::keyboardWillHide(const NSNotification&)
{
    systemHideKeyboard();
}

void KeyboardDelegate::keyboardDidChangeFrame(const NSNotification& notification)
{
    _active = true;
    CGRect frame;
    if (!KeyboardFrameInRootView(notification, frame))
        return;
    // A top edge at or below the root's bottom means nothing is visible: with a height of 667, y =
    // 667 hides and y = 400 places. The hide then overrides the _active set above, unless a
    // rotation is under way.
    if (frame.origin.y >= KeyboardRootView()->bounds().size.height)
        systemHideKeyboard(); // moved off the screen
    else if (inputView != nullptr)
        PositionForFrame(frame);
}

// The input goes directly above y. With y = 400 the toolbar starts at 360, while a text view 75
// high starts at 325.
void KeyboardDelegate::positionInput(CGRect k, CGFloat x, CGFloat y)
{
    UIView* root = KeyboardRootView();
    // The stand-in's system is newer than iOS 11: the safe area always applies.
    const UIEdgeInsets insets = root != nullptr ? root->safeAreaInsets() : UIEdgeInsets{};
    const CGFloat left = insets.left, right = insets.right;
    if (_multiline)
    {
        const CGFloat height = TrelmGetScreenDPI() > 300 ? 75 : 100;
        editView->setFrame(CGRectMake(left, y - height, k.size.width - left - right, height));
    }
    else
    {
        fieldToolbar->setFrame(CGRectMake(0, y - kToolbarHeight, k.size.width, kToolbarHeight));
        // What remains for the field beside the items: 375 points with no insets leave 375 - 174 =
        // 201.
        const CGFloat width = k.size.width - left - right - kToolbarItemsWidth;
        textField->removeConstraint(widthConstraint);
        CGRect frame = textField->frame();
        frame.size.width = width;
        textField->setFrame(frame);
        widthConstraint->constant = width;
        textField->addConstraint(widthConstraint);
    }
    // Holds the keyboard alone; queryArea adds the input's own frame while that is shown.
    _area = CGRectMake(x, y, k.size.width, k.size.height);
    updateInputHidden();
}

CGRect KeyboardDelegate::queryArea() const
{
    if (editView == nullptr || editView->hidden())
        return _area;
    return RectUnion(_area, editView->frame());
}

// --- Text and selection ---

std::string KeyboardDelegate::getText() const
{
    // After a cancel the typed text stays in the control but is not reported; callers get the text
    // the session began with.
    if (_status == KeyboardStatus::Canceled || inputView == nullptr)
        return UTF16ToUTF8(initialText);
    return UTF16ToUTF8(inputView->text());
}

// Chooses by _multiline and not through inputView, so it also works before any parameters were
// set, as init creates both controls.
void KeyboardDelegate::setText(const std::string& utf8)
{
    if (_multiline)
        textView->setText(UTF8ToUTF16(utf8));
    else
        textField->setText(UTF8ToUTF16(utf8));
}

void KeyboardDelegate::querySelection(long& start, long& length) const
{
    const NSRange range = inputView != nullptr ? inputView->selectedRange() : NSRange{};
    start = long(range.location);
    length = long(range.length);
}

void KeyboardDelegate::assignSelection(long location, long length)
{
    // Negative values would become huge once cast to the unsigned range fields, so they are
    // ignored.
    if (inputView == nullptr || location < 0 || length < 0)
        return;
    inputView->setSelectedRange(NSRange{ (unsigned long)location, (unsigned long)length });
}

void KeyboardDelegate::textFieldDidChange(UITextField* field)
{
    TellText(field->text());
}

void KeyboardDelegate::textViewDidChange(UITextView* view)
{
    TellText(view->text());
}

bool KeyboardDelegate::textViewShouldBeginEditing(UITextView* view)
{
    view->setInputAccessoryView(viewToolbar);
    return true;
}

// --- Ending ---

void KeyboardDelegate::EndWithStatus(KeyboardStatus status)
{
    // Only a status this call sets is told: the end-of-editing notification repeats Done after
    // the hide, and the text must not be sent twice.
    if (_status != status)
    {
        _status = status;
        TellStatus(status);
    }
    hide();
}

void KeyboardDelegate::textInputDone()
{
    // Done replaces only Visible. After a cancel, the end-of-editing notification arrives here
    // with the status Canceled, and keeping it is what makes getText go on returning the initial
    // text.
    EndWithStatus(_status == KeyboardStatus::Visible ? KeyboardStatus::Done : _status);
}

void KeyboardDelegate::textInputCancel()
{
    EndWithStatus(KeyboardStatus::Canceled);
}

void KeyboardDelegate::textInputLostFocus()
{
    EndWithStatus(_status == KeyboardStatus::Visible ? KeyboardStatus::LostFocus : _status);
}

bool KeyboardDelegate::textFieldShouldReturn(UITextField*)
{
    textInputDone();
    return true;
}

// --- The edit filter ---

bool KeyboardDelegate::currentText(UITextInputControl* control, NSRange range, const std::u16string& replacement)
{
    std::u16string cut;
    if (KeyboardAllowsEditWithinLimit(control->text(), range, replacement, _characterLimit, cut))
        return true;
    // The cut text is set instead of the edit: an emoji refused from a typed edit stays
    // refused from a paste that reaches the limit.
    if (!KeyboardTextContainsEmoji(replacement))
        control->setText(cut);
    return false;
}

bool KeyboardDelegate::FilterEdit(UITextInputControl* control, NSRange range, const std::u16string& replacement)
{
    const unsigned long size = control->text().size();
    // Written as a subtraction because location + length could wrap. For 5 units, location 3 and
    // length 3 fail as 3 > 2. The limit check relies on this, since it replaces that range in the
    // string.
    if (range.location > size || range.length > size - range.location)
        return false;
    if (!currentText(control, range, replacement))
        return false;
    // Reached when the limit allows the edit, so emoji are refused even with no limit set. A
    // deletion has an empty replacement and passes.
    return !KeyboardTextContainsEmoji(replacement);
}

bool KeyboardDelegate::textFieldShouldChangeCharactersInRange(UITextField* field, NSRange range, const std::u16string& replacement)
{
    return FilterEdit(field, range, replacement);
}

bool KeyboardDelegate::textViewShouldChangeTextInRange(UITextView* view, NSRange range, const std::u16string& replacement)
{
    return FilterEdit(view, range, replacement);
}
