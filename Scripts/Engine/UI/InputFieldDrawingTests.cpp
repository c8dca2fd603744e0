// The input field's label, caret and highlight over the built-in Arial: the shown range
// scrolled by characters in a single-line field and by lines in a multi-line one, masking and
// the composition, word and line moves against the generator's cursor positions, the caret quad
// and the highlight's rectangles per line, the input method's candidate window on the canvas's
// display, the caret object, and the blink on the test clock.
#include "Modules/UI/Canvas.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Interfaces/PlatformHooks.h"
#include "Scripts/Engine/Core/Display.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/TextRendering/TextGenerator.h"
#include "Scripts/Engine/TextRendering/TextRecords.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"
#include "Scripts/Engine/UI/EventTestScripts.h"
#include "Scripts/Engine/UI/InputField.h"
#include "Scripts/Engine/UI/InputFieldTestFixture.h"
#include "Scripts/Engine/UI/LayoutElement.h"
#include "Scripts/Engine/UI/Text.h"
#include "Scripts/Engine/UI/VertexHelper.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;

class InputFieldDrawingTests : public CanvasUITest::InputFieldFixture
{
protected:
    void SetUp() override
    {
        InputFieldFixture::SetUp();
        m_Vertices = VertexHelper::New();
    }
    void TearDown() override
    {
        m_Vertices->Release();
        InputFieldFixture::TearDown();
    }

    // The value, editing, with the caret (no selection) at the index.
    void Edit(const char* value, int32_t caret)
    {
        field->SetTextWithoutNotify(Str(value));
        field->m_AllowInput = true;
        Caret(caret, caret);
    }
    void Caret(int32_t anchor, int32_t focus)
    {
        field->SetCaretPositionInternal(anchor);
        field->SetCaretSelectPositionInternal(focus);
        field->UpdateLabel();
    }
    std::vector<TE::Vector3> Positions()
    {
        std::vector<TE::Vector3> result;
        for (int32_t i = 0; i < m_Vertices->GetVertexCount(); ++i)
        {
            TE::UIVertex vertex;
            m_Vertices->ReadVertex(vertex, i);
            result.push_back(vertex.position);
        }
        return result;
    }

    VertexHelper* m_Vertices = nullptr;
};

TEST_F(InputFieldDrawingTests, ASingleLineFieldScrollsByCharactersToKeepTheCaretInView)
{
    // Arial's digits share one advance, so the count that fits follows from it.
    Edit("0123456789012345", 16);
    const TE::UICharInfo first = (*field->m_InputTextCache->GetCharactersList())[0];
    ASSERT_GT(first.advanceWidth, 0.0f);
    const int32_t fit = static_cast<int32_t>(std::floor(60.0f / first.advanceWidth));
    ASSERT_LT(fit, 16);

    struct Row
    {
        int32_t caret;
        int32_t start;
        int32_t end;
    };
    const Row kRows[] = {
        {16, 16 - fit, 16},
        // Back to the start shows the value from its first character.
        {0, 0, fit},
        {3, 0, fit},
        // One past the shown end scrolls by the one character needed.
        {fit + 1, 1, fit + 1},
        // At the end of a scrolled range the range is rebuilt leftward from the caret.
        {fit + 1, 1, fit + 1},
        {1, 1, fit + 1},
    };
    const std::string value = "0123456789012345";
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(row.caret);
        Caret(row.caret, row.caret);
        EXPECT_EQ(row.start, field->m_DrawStart);
        EXPECT_EQ(row.end, field->m_DrawEnd);
        EXPECT_EQ(value.substr(row.start, row.end - row.start), Shown());
        EXPECT_TRUE(field->IsSelectionVisible());
    }

    // Out of editing the value shows from its first character, wherever the caret was.
    Caret(16, 16);
    field->m_AllowInput = false;
    field->UpdateLabel();
    EXPECT_EQ(0, field->m_DrawStart);
    EXPECT_EQ(value.substr(0, fit), Shown());
}

TEST_F(InputFieldDrawingTests, AMultiLineFieldScrollsByWholeLines)
{
    field->SetLineType(LineType::MultiLineNewline);
    Edit("a\nb\nc\nd\ne", 0);
    TE::TextGenerator* cache = field->m_InputTextCache;
    ASSERT_EQ(5, cache->GetLineCount());
    // Room for two lines but not three.
    const float pitch = (*cache->GetLinesList())[0].top - (*cache->GetLinesList())[1].top;
    ASSERT_GT(pitch, 0.0f);
    Size(200.0f, 2.5f * pitch);

    const struct
    {
        int32_t caret;
        const char* shown;
    } kRows[] = {
        {0, "a\nb"},
        {8, "d\ne"},
        {5, "c\nd"},
        {2, "b\nc"},
        {0, "a\nb"},
        {4, "b\nc"},
        {5, "b\nc"},
    };
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(row.caret);
        Caret(row.caret, row.caret);
        EXPECT_EQ(row.shown, Shown());
    }
}

TEST_F(InputFieldDrawingTests, TheLabelMasksPasswordsShowsTheCompositionAndThePlaceholder)
{
    TE::GameObject* hint = Stretched("Placeholder", field->GetGameObject());
    hint->AddComponent<TE::CanvasRenderer>();
    auto* placeholder = hint->AddComponent<Text>();
    field->SetPlaceholder(placeholder);

    Edit("abc", 1);
    Tarnix::Collector::StoreReference(&scripted->composition, Str("xy"));
    field->UpdateLabel();
    EXPECT_EQ("axybc", Shown()) << "composed at the anchor";
    EXPECT_FALSE(placeholder->GetEnabled());
    field->SetInputType(InputType::Password);
    EXPECT_EQ("abc", Tarnix::Utf8Of(field->GetText()));
    field->UpdateLabel();
    EXPECT_EQ("*****", Shown()) << "the value and the composition";
    field->SetAsteriskChar(u'#');
    EXPECT_EQ("#####", Shown());

    Tarnix::Collector::StoreReference(&scripted->composition, Str(""));
    field->SetText(Str(""));
    EXPECT_EQ("", Shown());
    EXPECT_TRUE(placeholder->GetEnabled());
}

TEST_F(InputFieldDrawingTests, WordMovesStopAfterSeparatorsAndSelectionsCollapseFirst)
{
    // h0 e1 l2 l3 o4 ,5 _6 w7 o8 r9 l10 d11 .12 _13 o14 k15
    Edit("hello, world. ok", 0);
    const struct
    {
        int32_t from;
        int32_t wordRight;
        int32_t wordLeft;
    } kRows[] = {
        {0, 6, 0}, {1, 6, 0}, {5, 7, 0}, {6, 13, 0}, {7, 13, 6}, {13, 16, 7}, {14, 16, 13}, {16, 16, 14},
    };
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(row.from);
        Caret(row.from, row.from);
        field->MoveRight(false, true);
        EXPECT_EQ(row.wordRight, field->GetCaretPosition());
        EXPECT_FALSE(field->HasTextSelection());
        Caret(row.from, row.from);
        field->MoveLeft(false, true);
        EXPECT_EQ(row.wordLeft, field->GetCaretPosition());
    }

    // Shift moves the focus only; a move without shift first collapses the selection to its end.
    Caret(7, 7);
    field->MoveRight(true, true);
    field->MoveRight(true, false);
    EXPECT_EQ(7, field->GetSelectionAnchorPosition());
    EXPECT_EQ(14, field->GetSelectionFocusPosition());
    field->MoveLeft(false, false);
    EXPECT_EQ(7, field->GetCaretPosition());
    EXPECT_FALSE(field->HasTextSelection());
    Caret(9, 3);
    field->MoveRight(false, false);
    EXPECT_EQ(9, field->GetCaretPosition());
    EXPECT_EQ(9, field->GetSelectionAnchorPosition());

    // Ends of the value, and select all: anchor at the end, focus at 0.
    Caret(5, 5);
    field->MoveTextEnd(true);
    EXPECT_EQ(5, field->GetSelectionAnchorPosition());
    EXPECT_EQ(16, field->GetCaretPosition());
    field->MoveTextStart(false);
    EXPECT_EQ(0, field->GetSelectionAnchorPosition());
    field->SelectAll();
    EXPECT_EQ(16, field->GetSelectionAnchorPosition());
    EXPECT_EQ(0, field->GetSelectionFocusPosition());
    // A single-line field's up and down go to the ends.
    field->MoveDown(false);
    EXPECT_EQ(16, field->GetCaretPosition());
    field->MoveUp(true);
    EXPECT_EQ(16, field->GetSelectionAnchorPosition());
    EXPECT_EQ(0, field->GetCaretPosition());
}

TEST_F(InputFieldDrawingTests, LineMovesKeepTheColumnAndStopAtTheFirstAndLastLines)
{
    field->SetLineType(LineType::MultiLineNewline);
    Size(200.0f, 100.0f);
    Edit("abc\nabc\nabc", 5);
    const struct
    {
        int32_t from;
        bool up;
        bool toEnd;
        int32_t to;
    } kRows[] = {
        {5, true, true, 1},
        {5, false, true, 9},
        {6, true, true, 2},
        {10, false, true, 11},
        {2, true, true, 0},
        {2, true, false, 2},
        {9, false, false, 9},
    };
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(std::to_string(row.from) + (row.up ? " up" : " down"));
        Caret(row.from, row.from);
        if (row.up)
            field->MoveUp(false, row.toEnd);
        else
            field->MoveDown(false, row.toEnd);
        EXPECT_EQ(row.to, field->GetCaretPosition());
        EXPECT_EQ(row.to, field->GetSelectionAnchorPosition());
    }
}

TEST_F(InputFieldDrawingTests, TheCaretQuadSitsAtTheCursorAndTheHighlightHasARectanglePerLine)
{
    Size(200.0f, 100.0f);
    field->SetCaretWidth(2);
    Edit("abc", 2);
    field->m_CaretVisible = true;
    TE::TextGenerator* generator = Laid();
    const TE::UICharInfo at = (*generator->GetCharactersList())[2];
    const TE::UILineInfo line = (*generator->GetLinesList())[0];
    field->BuildCaretQuad(m_Vertices, {0.0f, 0.0f});
    const std::vector<TE::Vector3> caret = Positions();
    ASSERT_EQ(4u, caret.size());
    EXPECT_EQ((TE::Vector3{at.cursorPosition.x, line.top - line.height, 0.0f}), caret[0]);
    EXPECT_EQ((TE::Vector3{at.cursorPosition.x + 2.0f, line.top, 0.0f}), caret[2]);

    // Hidden in its blink phase, nothing; a caret past the rectangle stops at its right edge.
    m_Vertices->Clear();
    field->m_CaretVisible = false;
    field->BuildCaretQuad(m_Vertices, {0.0f, 0.0f});
    EXPECT_EQ(0, m_Vertices->GetVertexCount());
    field->m_CaretVisible = true;
    Size(10.0f, 100.0f);
    Edit("abcdef", 6);
    // The whole value shown, as the label would not.
    field->m_DrawStart = 0;
    field->m_PreventLabelUpdate = true;
    text->SetText(Str("abcdef"));
    field->m_PreventLabelUpdate = false;
    Laid();
    field->BuildCaretQuad(m_Vertices, {0.0f, 0.0f});
    ASSERT_EQ(4, m_Vertices->GetVertexCount());
    EXPECT_EQ(text->GetRectTransform()->GetRect().GetXMax(), Positions()[0].x);

    // Three lines selected from "b" to "h": first to its line's end, the middle whole, the last
    // up to the selection's end; rows top down.
    m_Vertices->Clear();
    Size(200.0f, 100.0f);
    field->SetLineType(LineType::MultiLineNewline);
    Edit("abc\ndef\nghi", 0);
    Caret(1, 10);
    generator = Laid();
    field->BuildSelectionHighlight(m_Vertices, {0.0f, 0.0f});
    const std::vector<TE::Vector3> quads = Positions();
    ASSERT_EQ(12u, quads.size());
    EXPECT_EQ(18, m_Vertices->GetIndexCount());
    auto* characters = generator->GetCharactersList();
    const float starts[] = {(*characters)[1].cursorPosition.x, (*characters)[4].cursorPosition.x, (*characters)[8].cursorPosition.x};
    const float ends[] = {(*characters)[3].cursorPosition.x + (*characters)[3].advanceWidth, (*characters)[7].cursorPosition.x + (*characters)[7].advanceWidth,
                          (*characters)[9].cursorPosition.x + (*characters)[9].advanceWidth};
    for (int32_t row = 0; row < 3; ++row)
    {
        SCOPED_TRACE(row);
        const TE::UILineInfo info = (*generator->GetLinesList())[row];
        EXPECT_EQ(starts[row], quads[row * 4].x);
        EXPECT_EQ(ends[row], quads[row * 4 + 1].x);
        EXPECT_EQ(info.top, quads[row * 4 + 2].y);
        EXPECT_EQ(info.top - info.height, quads[row * 4].y);
    }
}

TEST_F(InputFieldDrawingTests, TheCandidateWindowIsPlacedFromTheBottomOfTheCanvassDisplay)
{
    // The screen 480 high; a second display of 720 rows.
    const PlatformHooks saved = GetPlatformHooks();
    PlatformHooks hooks = saved;
    hooks.screen.height = [] { return 480; };
    hooks.displays.renderingResolution = [](void* display, int32_t* width, int32_t* height) {
        if (display == reinterpret_cast<void*>(2))
            *width = 1280, *height = 720;
    };
    SetPlatformHooks(hooks);
    auto* handles = Tarnix::ArrayOf<Tarnix::IntPtr>::New(2);
    handles->Data()[0].m_Value = reinterpret_cast<void*>(1);
    handles->Data()[1].m_Value = reinterpret_cast<void*>(2);
    TE::Display::RecreateDisplayList(handles);

    Size(200.0f, 100.0f);
    Edit("abc", 1);
    field->m_CaretVisible = true;
    TE::TextGenerator* generator = Laid();
    const float x = (*generator->GetCharactersList())[1].cursorPosition.x, top = (*generator->GetLinesList())[0].top;
    // A display index past the list counts as the screen.
    const struct
    {
        int8_t display;
        float height;
    } kRows[] = {{0, 480.0f}, {1, 720.0f}, {2, 480.0f}};
    auto& native = *static_cast<UI::Canvas*>(canvas->GetComponent<TE::Canvas>()->GetNativePointer());
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(row.display);
        native.SetTargetDisplay(row.display);
        m_Vertices->Clear();
        field->BuildCaretQuad(m_Vertices, {0.0f, 0.0f});
        EXPECT_EQ((TE::Vector2{x, row.height - top}), scripted->GetCompositionCursorPos());
    }
    native.SetTargetDisplay(0);
    TE::Display::InitializeType();
    SetPlatformHooks(saved);
}

TEST_F(InputFieldDrawingTests, TheCaretObjectIsMadeOnTheLateRenderPhaseWhereTheFieldShowsTheCaret)
{
    Edit("abc", 1);
    // The on-screen keyboard's own box shows the text here unless the field hides it.
    field->Rebuild(RebuildPhase::PreRenderLate);
    EXPECT_EQ(nullptr, field->m_CaretRenderer);

    field->SetShouldHideMobileInput(true);
    field->Rebuild(RebuildPhase::PreRender);
    EXPECT_EQ(nullptr, field->m_CaretRenderer);
    field->Rebuild(RebuildPhase::PreRenderLate);
    ASSERT_TRUE(IsAlive(field->m_CaretRenderer));
    TE::GameObject* caret = field->m_CaretRenderer->GetGameObject();
    EXPECT_EQ("Field Input Caret", Tarnix::Utf8Of(caret->GetName()));
    EXPECT_EQ(field->GetTransform(), caret->GetTransform()->GetParent());
    EXPECT_EQ(0, caret->GetTransform()->GetSiblingIndex());
    EXPECT_EQ(52, static_cast<int32_t>(caret->GetHideFlags()));
    ASSERT_TRUE(IsAlive(caret->GetComponent<LayoutElement>()));
    EXPECT_TRUE(caret->GetComponent<LayoutElement>()->GetExcludeFromLayout());
    EXPECT_EQ(Rect(text)->GetAnchorMax(), Rect(caret)->GetAnchorMax());
    EXPECT_TRUE(IsAlive(field->m_Mesh));

    // The text's later moves reach the caret in the copy; one made caret serves on.
    Rect(text)->SetAnchoredPosition({3.0f, 4.0f});
    field->CopyLayoutToCaret();
    EXPECT_EQ((TE::Vector2{3.0f, 4.0f}), Rect(caret)->GetAnchoredPosition());
    TE::CanvasRenderer* renderer = field->m_CaretRenderer;
    field->Rebuild(RebuildPhase::PreRenderLate);
    EXPECT_EQ(renderer, field->m_CaretRenderer);

    // Marking only queues the rebuild.
    CanvasRebuildRegistry::GraphicQueue()->Clear();
    field->MarkCaretDirty();
    field->MarkCaretDirty();
    EXPECT_EQ(1, CanvasRebuildRegistry::GraphicQueue()->Count());
}

TEST_F(InputFieldDrawingTests, TheCaretBlinksOnUnscaledTimeAndRestartsVisible)
{
    field->SetCaretBlinkRate(2.0f);
    Edit("abc", 1);
    ASSERT_TRUE(field->m_CaretVisible);
    ASSERT_NE(nullptr, field->m_BlinkCoroutine);
    // Period 0.5 s: visible for the first quarter second of each.
    const struct
    {
        double step;
        bool visible;
    } kFrames[] = {{0.1, true}, {0.1, true}, {0.1, false}, {0.1, false}, {0.15, true}, {0.2, false}};
    for (const auto& frame : kFrames)
    {
        CanvasRebuildRegistry::GraphicQueue()->Clear();
        const bool before = field->m_CaretVisible;
        Frame(frame.step);
        EXPECT_EQ(frame.visible, field->m_CaretVisible);
        EXPECT_EQ(before != frame.visible, CanvasRebuildRegistry::GraphicQueue()->Count() == 1) << "redrawn on a change";
    }

    // A label update (as after a key) shows it again for a new half period.
    Caret(2, 2);
    EXPECT_TRUE(field->m_CaretVisible);
    Frame(0.2);
    EXPECT_TRUE(field->m_CaretVisible);
    Frame(0.1);
    EXPECT_FALSE(field->m_CaretVisible);

    // A rate of 0 ends the loop within a frame and leaves the caret shown.
    field->SetCaretBlinkRate(0.0f);
    EXPECT_TRUE(field->m_CaretVisible);
    Frame(0.1);
    EXPECT_EQ(nullptr, field->m_BlinkCoroutine);
    Frame(0.3);
    EXPECT_TRUE(field->m_CaretVisible);
}

TEST_F(InputFieldDrawingTests, LayoutSizesAreThoseOfTheValueInTheTextsSettings)
{
    EXPECT_EQ(1, field->GetLayoutPriority());
    // The label shows only what fits; a text of its own holds the whole value.
    field->SetText(Str("hello there, all"));
    TE::GameObject* object = Stretched("Twin", field->GetGameObject());
    object->AddComponent<TE::CanvasRenderer>();
    auto* twin = object->AddComponent<Text>();
    twin->UseDefaultFont();
    twin->SetHorizontalOverflow(text->GetHorizontalOverflow());
    twin->SetText(Str("hello there, all"));
    EXPECT_GT(field->GetPreferredWidth(), 60.0f);
    EXPECT_EQ(twin->GetPreferredWidth(), field->GetPreferredWidth());
    EXPECT_EQ(twin->GetPreferredHeight(), field->GetPreferredHeight());
    field->SetTextComponent(nullptr);
    EXPECT_EQ(0.0f, field->GetPreferredWidth());
    EXPECT_EQ(0.0f, field->GetPreferredHeight());
}
} // namespace
