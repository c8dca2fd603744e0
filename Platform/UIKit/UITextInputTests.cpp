/*
 * Exercises the text-entry controls through their host side: composed-character splitting, UTF
 * conversions, the delegate filter, the first responder with its keyboard notices, and the bar
 * items pressed from a control. The small helpers record what a call emits, so a test acts on a
 * control and then compares the record with literal values. Controls, toolbars and items are
 * reference counted, so the tests balance each creation with a release, made by the test itself or
 * by a callback. The notification centre, the main screen and the first responder are shared
 * state, which is why observers are removed and the responder is resigned.
 */
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/UIKeyboard.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UITextField.h"
#include "Platform/UIKit/UITextView.h"
#include "Platform/UIKit/UIToolbar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Keeps the lengths and drops the locations, so the cases below check the split but not the
    // reported offsets.
    std::vector<unsigned long> SequenceLengths(const std::u16string& text)
    {
        std::vector<unsigned long> lengths;
        NSEnumerateComposedCharacterSequences(text, [&](unsigned long, unsigned long length) { lengths.push_back(length); });
        return lengths;
    }

    // Lists the names of the keyboard notifications in arrival order and keeps the end frame of
    // the latest one. The callbacks capture this, so the destructor must unregister them before
    // the log's storage goes.
    struct KeyboardLog
    {
        KeyboardLog()
        {
            for (const char* name : { UIKeyboardWillShowNotification, UIKeyboardDidShowNotification, UIKeyboardWillHideNotification })
                tokens.push_back(NSNotificationCenter::defaultCenter().addObserverForName(name, nullptr, [this](const NSNotification& n) {
                    lines.push_back(n.name);
                    NSObject* value = static_cast<NSDictionary*>(n.userInfo)->objectForKey(UIKeyboardFrameEndUserInfoKey);
                    frame = NSValueCGRectValue(*static_cast<NSValue*>(value));
                }));
        }
        ~KeyboardLog()
        {
            for (auto token : tokens)
                NSNotificationCenter::defaultCenter().removeObserver(token);
        }
        std::vector<NSNotificationCenter::ObserverToken> tokens;
        std::vector<std::string> lines;
        CGRect frame{};
    };

    // Refuses the exact replacement "x" and accepts the rest, a deletion included. The range is
    // stored before the answer, so refused edits are recorded too.
    struct RefusingDelegate : UITextFieldDelegate
    {
        bool textFieldShouldChangeCharactersInRange(UITextField*, NSRange range, const std::u16string& replacement) override
        {
            ranges.push_back(range);
            return replacement != u"x";
        }
        std::vector<NSRange> ranges;
    };
}

TEST(UITextInputTests, ComposedCharacterSequencesOverUTF16)
{
    const struct { std::u16string text; std::vector<unsigned long> lengths; } cases[] = {
        { u"ab", { 1, 1 } },
        { u"e\u0301x", { 2, 1 } },                         // a combining accent
        { u"\U0001F600", { 2 } },                          // a surrogate pair
        { u"1\u20E3", { 2 } },                             // a keycap
        { u"\U0001F44D\U0001F3FD", { 4 } },                // a skin tone
        { u"\U0001F468\u200D\U0001F469", { 5 } },          // joined
        { u"\U0001F1EB\U0001F1F7\U0001F1EB", { 4, 2 } },   // a flag pair, then half a flag
        { std::u16string(1, char16_t(0xD800)) + u"a", { 1, 1 } }, // a lone surrogate
    };
    for (const auto& c : cases)
        EXPECT_EQ(SequenceLengths(c.text), c.lengths) << UTF16ToUTF8(c.text);
}

TEST(UITextInputTests, ConversionsReplaceWhatIsNotText)
{
    EXPECT_EQ(UTF8ToUTF16("h\xC3\xA9llo"), u"h\u00E9llo");
    EXPECT_EQ(UTF16ToUTF8(u"h\u00E9llo\U0001F600"), "h\xC3\xA9llo\xF0\x9F\x98\x80");
    // Two bytes give two replacement characters here, while the encoded surrogate and the
    // cut-short sequence below give one each for all their bytes. A change in how invalid bytes
    // are grouped shows up in these counts.
    EXPECT_EQ(UTF8ToUTF16("\xC0\x80"), u"\uFFFD\uFFFD") << "an overlong form";
    EXPECT_EQ(UTF8ToUTF16("a\xED\xA0\x80"), u"a\uFFFD") << "an encoded surrogate";
    EXPECT_EQ(UTF8ToUTF16("\xE2\x82"), u"\uFFFD") << "cut short";
    // The three expected bytes are U+FFFD in UTF-8.
    EXPECT_EQ(UTF16ToUTF8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

TEST(UITextInputTests, TypingGoesThroughTheFilterAndBackspaceTakesAComposedCharacter)
{
    UITextField* field = new UITextField();
    RefusingDelegate delegate;
    field->delegate = &delegate;
    int changes = 0;
    field->addTargetForControlEvents([&](UITextField*) { ++changes; }, UIControlEventEditingChanged);
    field->setText(u"ab");
    EXPECT_TRUE(field->hostInsertText(u"c"));
    EXPECT_FALSE(field->hostInsertText(u"x"));
    EXPECT_EQ(field->text(), u"abc");
    // One change for three calls: neither setText nor the refused "x" raises the editing-changed
    // event.
    EXPECT_EQ(changes, 1);
    // Selects the "b". The emoji replacing it takes two units, so the caret lands at 1 + 2 = 3.
    field->setSelectedRange(NSRange{ 1, 1 });
    EXPECT_TRUE(field->hostInsertText(u"\U0001F600"));
    EXPECT_EQ(field->text(), u"a\U0001F600c");
    EXPECT_EQ(field->selectedRange().location, 3u);
    EXPECT_TRUE(field->hostDeleteBackward());
    EXPECT_EQ(field->text(), u"ac") << "the whole pair goes";
    // The filter is asked about the whole pair, location 1 and length 2, and not about the single
    // unit before the caret.
    EXPECT_EQ(delegate.ranges.back().location, 1u);
    EXPECT_EQ(delegate.ranges.back().length, 2u);
    field->setSelectedRange(NSRange{ 0, 0 });
    // An empty selection at location 0 leaves nothing to delete, so the call answers false.
    EXPECT_FALSE(field->hostDeleteBackward()) << "nothing before the caret";
    field->release();
}

TEST(UITextInputTests, TheFirstResponderShowsAndHidesTheSyntheticKeyboard)
{
    // The keyboard frame is checked against this size: its top is at 667 * 0.6 = 400.2 and its
    // height is 667 * 0.4 = 266.8, so it ends at the bottom edge.
    UIScreen::hostSetMainScreen(375, 667, 2);
    KeyboardLog log;
    UITextField* field = new UITextField();
    UITextView* view = new UITextView();
    int ended = 0;
    // Passing the field as the object limits the count to this field's own end of editing.
    const auto token = NSNotificationCenter::defaultCenter().addObserverForName(UITextFieldTextDidEndEditingNotification, field,
                                                                               [&](const NSNotification&) { ++ended; });
    EXPECT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(UITextInputControl::firstResponder(), field);
    EXPECT_EQ(log.lines, (std::vector<std::string>{ UIKeyboardWillShowNotification, UIKeyboardDidShowNotification }));
    EXPECT_DOUBLE_EQ(log.frame.origin.y, 667 * 0.6);
    EXPECT_DOUBLE_EQ(log.frame.size.height, 667 * 0.4);
    EXPECT_EQ(log.frame.size.width, 375);
    // The view takes over without an explicit resign of the field, so the single end notice comes
    // from the handover itself.
    EXPECT_TRUE(view->becomeFirstResponder()) << "the field resigns first";
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(field->isFirstResponder());
    view->resignFirstResponder();
    EXPECT_EQ(UITextInputControl::firstResponder(), nullptr);
    EXPECT_EQ(log.lines.back(), UIKeyboardWillHideNotification);
    // The observer writes to the local count and must go before the function returns.
    NSNotificationCenter::defaultCenter().removeObserver(token);
    field->release();
    view->release();
}

TEST(UITextInputTests, DoneAndCancelArePressedOnTheToolbarHoldingTheControl)
{
    UITextField* field = new UITextField();
    UIToolbar* toolbar = new UIToolbar();
    std::vector<std::string> pressed;
    UIBarButtonItem* holder = new UIBarButtonItem(field);
    UIBarButtonItem* done = new UIBarButtonItem(UIBarButtonSystemItemDone, [&](UIBarButtonItem*) { pressed.push_back("done"); });
    UIBarButtonItem* cancel = new UIBarButtonItem(UIBarButtonSystemItemCancel, [&](UIBarButtonItem*) { pressed.push_back("cancel"); });
    EXPECT_FALSE(field->hostPressDone()) << "no toolbar yet";
    // Setting the items makes the field a subview of the toolbar, which is how the presses below
    // find the Done and Cancel items.
    toolbar->setItems({ holder, done, cancel });
    EXPECT_EQ(field->superview(), toolbar);
    EXPECT_TRUE(field->hostPressCancel());
    EXPECT_TRUE(field->hostPressDone());
    EXPECT_EQ(pressed, (std::vector<std::string>{ "cancel", "done" }));
    UITextView* view = new UITextView();
    // The view is not inside the toolbar, so this press can reach Done through the accessory view
    // alone.
    view->setInputAccessoryView(toolbar);
    EXPECT_TRUE(view->hostPressDone()) << "through the accessory view";
    // Drops the creation references. The toolbar, its items and the field live on until their
    // remaining holders let go, so the order of the list does not matter.
    for (NSObject* object : std::initializer_list<NSObject*>{ holder, done, cancel, toolbar, field, view })
        object->release();
}

// The toolbar's own list handed back keeps its items and their views.
TEST(UITextInputTests, ToolbarKeepsItsItemsWhenGivenItsOwnList)
{
    UITextField* field = new UITextField();
    UIToolbar* toolbar = new UIToolbar();
    UIBarButtonItem* holder = new UIBarButtonItem(field);
    UIBarButtonItem* done = new UIBarButtonItem(UIBarButtonSystemItemDone, [](UIBarButtonItem*) {});
    toolbar->setItems({ holder, done });
    // items() returns a reference to the very vector that setItems replaces, so the argument
    // changes during the call.
    toolbar->setItems(toolbar->items());
    EXPECT_EQ(toolbar->items(), (std::vector<UIBarButtonItem*>{ holder, done }));
    EXPECT_EQ(field->superview(), toolbar);
    // One reference from new and one from the toolbar. A count of 3 would mean a leaked retain,
    // and 1 a toolbar pointing at an item it does not hold.
    EXPECT_EQ(holder->retainCount(), 2);
    EXPECT_EQ(done->retainCount(), 2);
    for (NSObject* object : std::initializer_list<NSObject*>{ toolbar, holder, done, field })
        object->release();
}

namespace
{
    // Releases the control's last reference from inside a callback.
    struct ReleasingDelegate : UITextFieldDelegate
    {
        bool textFieldShouldChangeCharactersInRange(UITextField* field, NSRange, const std::u16string&) override
        {
            // Gives up the creation reference in the middle of an edit, then allows the edit, so
            // the control still has to store the text and send its change notice.
            field->release();
            return true;
        }
        bool textFieldShouldReturn(UITextField* field) override
        {
            // Resigning comes before the release, while the field is certain to be alive.
            field->resignFirstResponder();
            field->release();
            return true;
        }
    };
}

// A callback may free the control or the toolbar it came from: the host's calls hold them
// (the sanitiser sees a use after free otherwise).
TEST(UITextInputTests, CallbacksMayFreeWhatCalledThem)
{
    ReleasingDelegate delegate;
    UITextField* typed = new UITextField();
    typed->delegate = &delegate;
    // Runs after the filter has released the field, and edits the text again from inside the
    // change notice.
    typed->addTargetForControlEvents([](UITextField* field) { field->setText(u"changed"); }, UIControlEventEditingChanged);
    // No release follows, since the delegate has already used up the test's reference.
    EXPECT_TRUE(typed->hostInsertText(u"x"));

    UITextField* returned = new UITextField();
    returned->delegate = &delegate;
    returned->becomeFirstResponder();
    returned->hostReturn();
    EXPECT_EQ(UITextInputControl::firstResponder(), nullptr);

    UITextField* field = new UITextField();
    UIToolbar* toolbar = new UIToolbar();
    UIBarButtonItem* holder = new UIBarButtonItem(field);
    // Emptying the items drops the toolbar's reference to this item while its action is still
    // running. The test's own reference is released before the press, so whatever calls the action
    // must keep the item and the toolbar alive.
    UIBarButtonItem* done = new UIBarButtonItem(UIBarButtonSystemItemDone, [&](UIBarButtonItem*) {
        toolbar->setItems({});
        toolbar->release();
    });
    toolbar->setItems({ holder, done });
    holder->release();
    done->release();
    EXPECT_TRUE(field->hostPressDone());
    // The field outlives the toolbar through the test's reference, and its superview link must
    // have been cleared.
    EXPECT_EQ(field->superview(), nullptr);
    field->release();
}
