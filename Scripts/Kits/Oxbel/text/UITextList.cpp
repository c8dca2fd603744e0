/*
 * Keeps a list of text paragraphs and shows the lines of them that fit a label at the current
 * scroll position. Add stores a paragraph and calls Rebuild, which wraps the paragraphs to the
 * label and counts their lines. UpdateVisibleText then copies the window of lines chosen by the
 * scroll value, 0 for the first lines and 1 for the last, into the label. Wheel, drag and scroll
 * bar input change just that value and the window, while Update wraps again when the label's size
 * changes. Wrapping goes through the static layout settings of OxbelText, so they are loaded from
 * the label before each pass.
 */
#include "Scripts/Kits/Oxbel/text/UITextList.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/Reflection.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/interaction/UIProgressBar.h"
#include "Scripts/Kits/Oxbel/interaction/UIScrollBar.h"
#include "Scripts/Kits/Oxbel/text/OxbelText.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Oxbel
{
using TE::Mathf;
using Tarnix::Collector;

namespace
{
constexpr int32_t kUnwrappedHeight = 1000000;

// The label's text split at line feeds.
Tarnix::ArrayOf<Tarnix::String*>* SplitLines(Tarnix::String* text)
{
    // There is always at least one line: null or empty text gives a single empty string. "a\n\nb"
    // counts 3 and gives "a", "" and "b"; the second loop runs on to i == length to close the last
    // line, which no line feed ends.
    const char16_t* units = text != nullptr ? text->GetChars() : nullptr;
    const int32_t length = text != nullptr ? text->GetLength() : 0;
    int32_t count = 1;
    for (int32_t i = 0; i < length; ++i)
        count += units[i] == u'\n' ? 1 : 0;
    auto* lines = Tarnix::ArrayOf<Tarnix::String*>::New(count);
    int32_t start = 0, line = 0;
    for (int32_t i = 0; i <= length; ++i)
        if (i == length || units[i] == u'\n')
        {
            Collector::StoreReference(&lines->Data()[line++], Tarnix::String::NewUtf16(units + start, i - start));
            start = i + 1;
        }
    return lines;
}
} // namespace

UITextListParagraph* UITextListParagraph::New()
{
    return static_cast<UITextListParagraph*>(StaticClass()->NewObject());
}

void UITextList::Ctor()
{
    paragraphHistory = 100;
}

void UITextList::Cctor()
{
    Collector::StoreReference(&history, History::New());
}

// The paragraphs live in a static dictionary keyed by the game object's name, so lists on objects
// of the same name share one history, and it outlasts the component. The result is cached here, so
// a later rename does not switch histories.
ObjectList* UITextList::GetParagraphs()
{
    if (paragraphs == nullptr)
    {
        if (history == nullptr)
            StaticClass()->EnsureInitialized();
        Tarnix::String* name = GetGameObject()->GetName();
        ObjectList* shared = nullptr;
        if (!history->TryGetValue(name, shared) || shared == nullptr)
        {
            shared = NewObjectList<Paragraph>();
            history->Set(name, shared);
        }
        Collector::StoreReference(&paragraphs, shared);
    }
    return paragraphs;
}

int32_t UITextList::GetParagraphCount()
{
    return GetParagraphs()->size;
}

// Without a live label and a font there is nothing to measure with. Paragraphs can still be added
// then, but scrolling, wrapping and display do nothing.
bool UITextList::GetIsValid()
{
    return IsLive(textLabel) && textLabel->GetAmbiguousFont() != nullptr;
}

// With a live scroll bar the field is not written here: the bar takes the value, and OnScrollBar,
// which Start adds to the bar's onChange, reads it back.
void UITextList::SetScrollValue(float value)
{
    // NaN, in no range, is the first line.
    value = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    if (!GetIsValid() || value == scroll)
        return;
    if (IsLive(scrollBar))
        scrollBar->SetValue(value);
    else
    {
        scroll = value;
        UpdateVisibleText();
    }
}

float UITextList::GetLineHeight()
{
    return IsLive(textLabel) ? float(textLabel->GetFontSize()) + textLabel->GetEffectiveSpacingY() : 20.0f;
}

// The number of lines beyond those that fit, which is the range the scroll value spans. With 30
// lines, a height of 100 and a line height of 20, 5 fit and the result is 25; it is 0 when
// everything fits.
int32_t UITextList::GetScrollHeight()
{
    if (!GetIsValid())
        return 0;
    const int32_t fit = Mathf::FloorToInt(float(textLabel->height) / GetLineHeight());
    // The subtraction is done in 64 bits because the fit can lie far outside the usual range,
    // where an int32_t difference could overflow.
    return std::max(0, int32_t(std::clamp<int64_t>(int64_t(totalLines) - fit, 0, INT32_MAX)));
}

void UITextList::Clear()
{
    GetParagraphs()->Clear();
    UpdateVisibleText();
}

void UITextList::Add(Tarnix::String* text)
{
    ObjectList* list = GetParagraphs();
    // A history below one paragraph keeps one.
    const int32_t limit = std::max(1, paragraphHistory);
    Paragraph* paragraph = nullptr;
    // Drops the oldest paragraphs until there is room for one more and reuses the last one
    // dropped. With a limit of 100 and 103 held, four go and the fourth carries the new text.
    while (list->size >= limit)
    {
        paragraph = ItemOf<Paragraph>(list, 0);
        list->RemoveAt(0);
    }
    if (paragraph == nullptr)
        paragraph = Paragraph::New();
    Collector::StoreReference(&paragraph->text, text);
    list->Add(AsItem(paragraph));
    Rebuild();
}

void UITextList::OnScroll(float delta)
{
    const int32_t height = GetScrollHeight();
    // A delta of 1 moves as many lines as the line height's number, towards the start when
    // positive. At line height 20 and scroll height 25, 0.1 is 2 lines, or 0.08 of the range. The
    // check for 0 also prevents a division by zero.
    if (height != 0)
        SetScrollValue(scroll - GetLineHeight() * delta / float(height));
}

void UITextList::OnDrag(TE::Vector2 delta)
{
    const int32_t height = GetScrollHeight();
    // The drag is turned into lines first, then into a share of the range: 40 units at line height
    // 20 are 2 lines, 0.08 of a scroll height of 25.
    if (height != 0)
        SetScrollValue(scroll + delta.y / GetLineHeight() / float(height));
}

void UITextList::OnScrollBar()
{
    // Written straight to the field, since SetScrollValue would hand the value back to the bar.
    if (UIProgressBar::current != nullptr)
        scroll = UIProgressBar::current->GetValue();
    UpdateVisibleText();
}

void UITextList::Start()
{
    if (!IsLive(textLabel))
        Collector::StoreReference(&textLabel, GetGameObject()->GetComponentInChildren<UILabel>());
    if (IsLive(scrollBar))
    {
        auto* callback = static_cast<EventDelegate::Callback*>(
            Tarnix::CreateDelegate(EventDelegate::Callback::StaticClass(), this, UITextList::StaticClass()->FindOwnMethod("OnScrollBar", 0)));
        EventDelegate::Add(scrollBar->onChange, callback);
    }
    if (!IsLive(textLabel))
        return;
    // The list itself picks the lines that fit, so the label must keep its size; a rule that
    // resized it would change the height the lines are counted against.
    textLabel->SetOverflowMethod(int32_t(LabelOverflow::ClampContent));
    if (style == int32_t(Style::Chat))
    {
        textLabel->SetPivot(int32_t(UIWidget::Pivot::BottomLeft));
        SetScrollValue(1.0f);
    }
    else
    {
        textLabel->SetPivot(int32_t(UIWidget::Pivot::TopLeft));
        SetScrollValue(0.0f);
    }
}

void UITextList::Update()
{
    if (GetIsValid() && (textLabel->width != lastWidth || textLabel->height != lastHeight))
        Rebuild();
}

void UITextList::Rebuild()
{
    if (!GetIsValid())
        return;
    // Recorded before wrapping, so Update does not ask for another pass until the size changes
    // again.
    lastWidth = textLabel->width;
    lastHeight = textLabel->height;
    textLabel->UpdateLayoutSettings();
    // Must follow UpdateLayoutSettings, which loads the label's own settings. The huge height lets
    // paragraphs wrap in full, including lines the label cannot show at once.
    OxbelText::fitHeight = kUnwrappedHeight;
    OxbelText::boxHeight = kUnwrappedHeight;
    ObjectList* list = GetParagraphs();
    int64_t lines = 0;
    for (int32_t i = 0; i < list->size; ++i)
    {
        Paragraph* paragraph = ItemOf<Paragraph>(list, i);
        if (paragraph == nullptr)
            continue;
        Tarnix::String* wrapped = nullptr;
        OxbelText::BreakLines(paragraph->text != nullptr ? paragraph->text : Tarnix::String::Empty(), wrapped, false, true, false);
        Collector::StoreReference(&paragraph->lines, SplitLines(wrapped));
        lines += paragraph->lines->GetLength();
    }
    totalLines = int32_t(std::min<int64_t>(lines, INT32_MAX));
    // A plain progress bar has no handle size to set, hence the class check before the cast. The
    // handle covers the visible share: 30 lines with a scroll height of 25 give 1 - 25/30, a
    // sixth.
    if (IsLive(scrollBar) && UIScrollBar::StaticClass()->IsAssignableFrom(scrollBar->GetClass()))
        static_cast<UIScrollBar*>(scrollBar)->SetHandleSize(totalLines == 0 ? 1.0f : 1.0f - float(GetScrollHeight()) / float(totalLines));
    if (IsLive(this))
        UpdateVisibleText();
}

void UITextList::UpdateVisibleText()
{
    if (!GetIsValid())
        return;
    if (totalLines == 0)
    {
        textLabel->SetText(Tarnix::String::Empty());
        return;
    }
    int32_t maxLines = Mathf::FloorToInt(float(textLabel->height) / GetLineHeight());
    // Lines to pass over, counted across paragraphs: scroll 0.4 of a scroll height of 25 skips 10,
    // so a label that fits 5 shows the 11th to the 15th.
    int32_t skip = std::max(0, Mathf::RoundToInt(scroll * float(GetScrollHeight())));
    std::u16string shown;
    bool any = false;
    ObjectList* list = GetParagraphs();
    for (int32_t i = 0; i < list->size && maxLines > 0; ++i)
    {
        Paragraph* paragraph = ItemOf<Paragraph>(list, i);
        if (paragraph == nullptr || paragraph->lines == nullptr)
            continue;
        for (int32_t b = 0; b < paragraph->lines->GetLength() && maxLines > 0; ++b)
        {
            if (skip > 0)
            {
                --skip;
                continue;
            }
            // A flag rather than a test for empty text, because an empty first line still needs
            // its line feed before the next one.
            if (any)
                shown += u'\n';
            Tarnix::String* line = paragraph->lines->Data()[b];
            if (line != nullptr)
                shown.append(line->GetChars(), size_t(line->GetLength()));
            any = true;
            --maxLines;
        }
    }
    textLabel->SetText(Tarnix::String::NewUtf16(shown.data(), int32_t(shown.size())));
}

void RegisterUITextList(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UITextList;
    // The class is created first because Paragraph and Style nest in it, then extended with its
    // members. Start looks up "OnScrollBar" by name with no parameters, so that registration must
    // keep its name and signature.
    Class* list = ClassBuilder<Self>(game, "", "UITextList").Get();
    ClassBuilder<UITextListParagraph>(list, "Paragraph")
        .Field("text", &UITextListParagraph::text)
        .Field("lines", &UITextListParagraph::lines);
    ClassBuilder<TextListStyle>(list, "Style");
    ClassBuilder<Self>::Extend(list)
        .Field("textLabel", &Self::textLabel)
        .Field("scrollBar", &Self::scrollBar)
        .Field("style", &Self::style)
        .Field("paragraphHistory", &Self::paragraphHistory)
        .Field("scroll", &Self::scroll, FieldAttributes::Family | FieldAttributes::NotSerialized)
        .Field("totalLines", &Self::totalLines, FieldAttributes::Family | FieldAttributes::NotSerialized)
        .Field("lastWidth", &Self::lastWidth, FieldAttributes::Family | FieldAttributes::NotSerialized)
        .Field("lastHeight", &Self::lastHeight, FieldAttributes::Family | FieldAttributes::NotSerialized)
        .Field("paragraphs", &Self::paragraphs, FieldAttributes::Family | FieldAttributes::NotSerialized)
        .StaticField("history", &Self::history, FieldAttributes::Family)
        .Constructor<&Self::Ctor>()
        .TypeInitializer<&Self::Cctor>()
        .Method("get_paragraphs", &Self::GetParagraphs, RH::kAccessor)
        .Method("get_paragraphCount", &Self::GetParagraphCount, RH::kAccessor)
        .Method("get_isValid", &Self::GetIsValid, RH::kAccessor)
        .Method("get_scrollValue", &Self::GetScrollValue, RH::kAccessor)
        .Method("set_scrollValue", &Self::SetScrollValue, RH::kAccessor)
        .Method("get_lineHeight", &Self::GetLineHeight, RH::kAccessor)
        .Method("get_scrollHeight", &Self::GetScrollHeight, RH::kAccessor)
        .Method("Clear", &Self::Clear)
        .Method("Add", &Self::Add)
        .Method("OnScroll", &Self::OnScroll, MethodAttributes::Family)
        .Method("OnDrag", &Self::OnDrag, MethodAttributes::Family)
        .Method("OnScrollBar", &Self::OnScrollBar)
        .Method("Start", &Self::Start, MethodAttributes::Family)
        .Method("Update", &Self::Update, MethodAttributes::Family)
        .Method("Rebuild", &Self::Rebuild, MethodAttributes::Family)
        .Method("UpdateVisibleText", &Self::UpdateVisibleText, MethodAttributes::Family);
}
} // namespace Oxbel
