/*
 * Holds the text, selection and first-responder state behind the text controls, in UTF-16 units.
 * Typing and deleting by the host both pass through Replace, which asks the subclass's filter,
 * edits, moves the caret and then reports the change. A single static pointer names the control
 * being edited, and taking or giving up that role posts the keyboard notices. Because delegates,
 * observers and bar items run in the middle of these steps, the objects in use are held by a
 * strong reference meanwhile.
 */
#include "Platform/UIKit/UITextInput.h"

#include "Platform/Foundation/UTF8Text.h"
#include "Platform/UIKit/NSLayoutConstraint.h"
#include "Platform/UIKit/UIKeyboard.h"
#include "Platform/UIKit/UIToolbar.h"

#include <algorithm>

namespace
{
    UITextInputControl* s_FirstResponder = nullptr; // not retained: the control clears it as it goes

    bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
    bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

    // The code point at i and its length in units (a lone surrogate stands for itself).
    char32_t CodePointAt(const std::u16string& text, size_t i, size_t& length)
    {
        const char16_t unit = text[i];
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
        {
            length = 2;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
        }
        length = 1;
        return unit;
    }

    // Parts that join the character before them.
    bool IsExtending(char32_t c)
    {
        return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
               (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) ||
               (c >= 0xE0100 && c <= 0xE01EF);
    }

    bool IsRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

    void AppendUTF16(std::u16string& out, char32_t c)
    {
        if (c >= 0x10000)
        {
            // The reverse split: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D and lower
            // ten bits 0x200 give D83D DE00.
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        }
        else
            out.push_back(char16_t(c));
    }
}

// Calls block with the start and length of each user-visible character, in order and without gaps.
// The text must not change during the walk, as the loop keeps indexing it.
void NSEnumerateComposedCharacterSequences(const std::u16string& text, const std::function<void(unsigned long, unsigned long)>& block)
{
    size_t i = 0;
    while (i < text.size())
    {
        const size_t start = i;
        size_t length = 0;
        // Regional indicators pair up into flags: the flag is cleared after the second, so four in
        // a row make two sequences of four units each.
        bool flagHalf = IsRegionalIndicator(CodePointAt(text, i, length));
        i += length;
        while (i < text.size())
        {
            const char32_t next = CodePointAt(text, i, length);
            if (IsExtending(next))
                i += length;
            else if (next == 0x200D)
            {
                // A zero-width joiner also takes the code point after it, whatever that is; at the
                // end of the text it simply ends the sequence.
                i += length;
                if (i < text.size())
                {
                    CodePointAt(text, i, length);
                    i += length;
                }
            }
            else if (flagHalf && IsRegionalIndicator(next))
            {
                i += length;
                flagHalf = false;
            }
            else
                break;
        }
        block(start, i - start);
    }
}

std::u16string UTF8ToUTF16(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
    {
        const UTF8Decoded decoded = DecodeUTF8(text, i);
        AppendUTF16(out, decoded.code);
        i += decoded.length;
    }
    return out;
}

std::string UTF16ToUTF8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
    {
        size_t length = 0;
        char32_t c = CodePointAt(text, i, length);
        // UTF-8 cannot carry a lone surrogate, so it becomes the replacement character and does
        // not survive a round trip.
        if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        AppendUTF8(out, c);
        i += length;
    }
    return out;
}

UITextInputControl::~UITextInputControl()
{
    // Clears the pointer without keyboard notices or didEndEditing.
    if (s_FirstResponder == this)
        s_FirstResponder = nullptr;
    NSReleaseAndClear(m_InputAccessoryView);
    for (NSLayoutConstraint* constraint : m_Constraints)
        constraint->release();
}

void UITextInputControl::setText(const std::u16string& text)
{
    // Bypasses shouldChange and didChange, unlike host edits, and leaves the caret at the end.
    m_Text = text;
    m_Selection = NSRange{ m_Text.size(), 0 };
}

void UITextInputControl::setSelectedRange(NSRange range)
{
    const unsigned long size = m_Text.size();
    range.location = std::min(range.location, size);
    // Limits the length to what follows the location: in a text of 5 units, {3, 10} becomes {3, 2}
    // and {9, 1} becomes {5, 0}.
    range.length = std::min(range.length, size - range.location);
    m_Selection = range;
}

void UITextInputControl::setInputAccessoryView(UIView* view)
{
    // Retained before the old view is released, so setting the same view again cannot destroy it.
    if (view != nullptr)
        view->retain();
    NSReleaseAndClear(m_InputAccessoryView);
    m_InputAccessoryView = view;
}

bool UITextInputControl::isFirstResponder() const
{
    return s_FirstResponder == this;
}

UITextInputControl* UITextInputControl::firstResponder()
{
    return s_FirstResponder;
}

bool UITextInputControl::becomeFirstResponder()
{
    if (s_FirstResponder == this)
        return true;
    NSStrong<UITextInputControl> self(this); // the delegates and observers may release it
    // Asked before the current responder is touched, so a refusal leaves that one editing.
    if (!shouldBeginEditing())
        return false;
    if (UITextInputControl* previous = s_FirstResponder)
    {
        NSStrong<UITextInputControl> hold(previous);
        // The previous control's hide notice and didEndEditing come before this one's show
        // notices.
        previous->resignFirstResponder();
    }
    s_FirstResponder = this;
    m_Selection = NSRange{ m_Text.size(), 0 };
    const CGRect frame = UIKeyboardSyntheticFrame();
    UIKeyboardPostNotification(UIKeyboardWillShowNotification, frame);
    UIKeyboardPostNotification(UIKeyboardDidShowNotification, frame);
    return true;
}

bool UITextInputControl::resignFirstResponder()
{
    if (s_FirstResponder != this)
        return true;
    NSStrong<UITextInputControl> self(this);
    // Cleared before the calls below, so they see the control as no longer first responder and a
    // nested resign returns at once.
    s_FirstResponder = nullptr;
    UIKeyboardPostNotification(UIKeyboardWillHideNotification, UIKeyboardSyntheticFrame());
    didEndEditing();
    return true;
}

void UITextInputControl::addConstraint(NSLayoutConstraint* constraint)
{
    // Duplicates are ignored, so each constraint is retained once, matching the single release on
    // removal or destruction.
    if (constraint == nullptr || std::find(m_Constraints.begin(), m_Constraints.end(), constraint) != m_Constraints.end())
        return;
    m_Constraints.push_back(static_cast<NSLayoutConstraint*>(constraint->retain()));
}

void UITextInputControl::removeConstraint(NSLayoutConstraint* constraint)
{
    auto found = std::find(m_Constraints.begin(), m_Constraints.end(), constraint);
    if (found == m_Constraints.end())
        return;
    m_Constraints.erase(found);
    constraint->release();
}

bool UITextInputControl::Replace(NSRange range, const std::u16string& replacement)
{
    NSStrong<UITextInputControl> self(this); // the filter and the change notice call out
    if (!shouldChange(range, replacement))
        return false;
    // The filter may have changed the text itself (and refused): only an accepted range that
    // still lies in the text is replaced.
    if (range.location > m_Text.size() || range.length > m_Text.size() - range.location)
        return false;
    m_Text.replace(range.location, range.length, replacement);
    // The caret goes behind the new text before didChange, so the actions see the finished state.
    m_Selection = NSRange{ range.location + replacement.size(), 0 };
    didChange();
    return true;
}

bool UITextInputControl::hostInsertText(const std::u16string& text)
{
    // Overwrites the selected text, or inserts at the caret when the selection is empty.
    return Replace(m_Selection, text);
}

bool UITextInputControl::hostDeleteBackward()
{
    NSRange range = m_Selection;
    if (range.length == 0)
    {
        if (range.location == 0)
            return false;
        // The composed character that ends at the caret (or contains the unit before it).
        unsigned long start = 0;
        // For "e" followed by U+0301 with the caret at 2, start is 0 and both units go. With the
        // caret at 1, inside the sequence, only the unit before it goes.
        NSEnumerateComposedCharacterSequences(m_Text, [&](unsigned long location, unsigned long length) {
            if (location < range.location && location + length >= range.location)
                start = location;
        });
        range = NSRange{ start, range.location - start };
    }
    return Replace(range, std::u16string());
}

bool UITextInputControl::PressBarItem(int systemItem)
{
    // The accessory view is tried first, then the superviews from the nearest outwards, stopping
    // at the first toolbar.
    UIToolbar* toolbar = dynamic_cast<UIToolbar*>(m_InputAccessoryView);
    for (UIView* view = superview(); toolbar == nullptr && view != nullptr; view = view->superview())
        toolbar = dynamic_cast<UIToolbar*>(view);
    if (toolbar == nullptr)
        return false;
    NSStrong<UIToolbar> hold(toolbar);
    for (UIBarButtonItem* item : toolbar->items())
    {
        if (item->systemItem() == systemItem)
        {
            // The action may release the item or change the toolbar's items, so the item is held
            // and the loop is left right after the press.
            NSStrong<UIBarButtonItem> holdItem(item);
            item->press();
            return true;
        }
    }
    return false;
}

bool UITextInputControl::hostPressDone()
{
    return PressBarItem(UIBarButtonSystemItemDone);
}

bool UITextInputControl::hostPressCancel()
{
    return PressBarItem(UIBarButtonSystemItemCancel);
}
