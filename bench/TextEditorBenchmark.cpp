// The GUI text editor's two hot paths on a 5,000-character text of words, blanks and line
// breaks: 10,000 word moves to the right (back to the start at the end of the text) and 10,000
// insertions of a character at a moving cursor, each through the editor's actions on its
// script string. Beside the same operations on a std::u16string with a direct loop over the
// same character classes (white space, letters and digits with the apostrophe, the rest). Both
// end at the same cursors and texts, checked before timing. The editor runs inside the engine
// with the script runtime started as the player starts it. Compared (tools/bench-ratios):
//   TextEditorWordMoves/project ............ the editor's CursorWordRight against
//   TextEditorWordMoves/peer-u16string ..... the direct separator search;
//   TextEditorInsertions/project ........... the editor's Insert against
//   TextEditorInsertions/peer-u16string .... std::u16string::insert.
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/IMGUI/TextEditor.h"
#include "bench/CanvasUIBenchEngine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <locale.h>
#include <string>
#include <wctype.h>

namespace
{
namespace TE = TrelmEngine;

constexpr int kTextLength = 5000;
constexpr int kOperations = 10000;

std::u16string Text()
{
    const char* const words = "The quick brown fox's jumps, over 12 lazy dogs; and five boxing wizards jump quickly.\n";
    std::u16string text;
    while (text.size() < size_t(kTextLength))
        text += static_cast<char16_t>(words[text.size() % std::strlen(words)]);
    return text;
}

TE::TextEditor* NewEditor(const std::u16string& text)
{
    static bool s_Started = false;
    if (!s_Started)
    {
        StartCanvasUIBenchEngine([](Tarnix::Image*) {});
        s_Started = true;
    }
    TE::TextEditor* editor = TE::TextEditor::New();
    Tarnix::GCHandle::NewStrong(editor);
    editor->SetText(Tarnix::String::NewUtf16(text.data(), static_cast<int32_t>(text.size())));
    return editor;
}

// The peer's classes: 0 letter-like, 1 symbol, 3 white space, as the editor classifies.
int Classify(const std::u16string& text, size_t i)
{
    const char16_t c = text[i];
    if (c == u' ' || (c >= 9 && c <= 13) || c == 0x85 || c == 0xA0)
        return 3;
    if (c == u'\'' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return 0;
    static const locale_t s_Utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return c >= 0x80 && iswalnum_l(static_cast<wint_t>(c), s_Utf8) ? 0 : 1;
}

size_t PeerWordRight(const std::u16string& text, size_t p)
{
    while (p < text.size() && Classify(text, p) != 0)
        ++p;
    while (p < text.size() && Classify(text, p) == 0)
        ++p;
    return p;
}

int32_t EditorWordMoves(TE::TextEditor* editor)
{
    const int32_t length = editor->GetText()->GetLength();
    int32_t sum = 0;
    for (int i = 0; i < kOperations; ++i)
    {
        if (editor->GetCursorIndex() == length)
            editor->PerformAction(TE::kCursorTextStart);
        editor->PerformAction(TE::kCursorWordRight);
        sum += editor->GetCursorIndex();
    }
    return sum;
}

int32_t PeerWordMoves(const std::u16string& text)
{
    size_t cursor = 0;
    int32_t sum = 0;
    for (int i = 0; i < kOperations; ++i)
    {
        if (cursor == text.size())
            cursor = 0;
        cursor = PeerWordRight(text, cursor);
        sum += static_cast<int32_t>(cursor);
    }
    return sum;
}

// Each insertion steps the cursor 7 units on (wrapping), so the edits spread over the text.
int32_t NextInsertion(int32_t cursor, int32_t length) { return (cursor + 7) % (length + 1); }

void EditorInsertions(TE::TextEditor* editor)
{
    int32_t cursor = 0;
    for (int i = 0; i < kOperations; ++i)
    {
        cursor = NextInsertion(cursor, editor->GetText()->GetLength());
        editor->SetCursorIndex(cursor);
        editor->SetSelectIndex(cursor);
        editor->Insert(u'x');
    }
}

void PeerInsertions(std::u16string& text)
{
    int32_t cursor = 0;
    for (int i = 0; i < kOperations; ++i)
    {
        cursor = NextInsertion(cursor, static_cast<int32_t>(text.size()));
        text.insert(static_cast<size_t>(cursor), 1, u'x');
    }
}

void Fail(const char* what)
{
    std::fprintf(stderr, "TextEditorBenchmark: %s\n", what);
    std::abort();
}

void WordMoves(benchmark::State& state)
{
    const std::u16string text = Text();
    TE::TextEditor* editor = NewEditor(text);
    if (EditorWordMoves(editor) != PeerWordMoves(text))
        Fail("the editor's word moves differ from the direct loop's");
    for (auto _ : state)
    {
        editor->PerformAction(TE::kCursorTextStart);
        benchmark::DoNotOptimize(EditorWordMoves(editor));
    }
}
BENCHMARK(WordMoves)->Name("TextEditorWordMoves/project")->Unit(benchmark::kMillisecond);

void PeerWords(benchmark::State& state)
{
    const std::u16string text = Text();
    for (auto _ : state)
        benchmark::DoNotOptimize(PeerWordMoves(text));
}
BENCHMARK(PeerWords)->Name("TextEditorWordMoves/peer-u16string")->Unit(benchmark::kMillisecond);

void Insertions(benchmark::State& state)
{
    const std::u16string text = Text();
    TE::TextEditor* editor = NewEditor(text);
    Tarnix::String* original = editor->GetText();
    EditorInsertions(editor);
    std::u16string peer = text;
    PeerInsertions(peer);
    if (std::u16string(editor->GetText()->GetChars(), static_cast<size_t>(editor->GetText()->GetLength())) != peer)
        Fail("the editor's insertions differ from std::u16string's");
    for (auto _ : state)
    {
        state.PauseTiming();
        editor->SetText(original);
        state.ResumeTiming();
        EditorInsertions(editor);
    }
}
BENCHMARK(Insertions)->Name("TextEditorInsertions/project")->Unit(benchmark::kMillisecond);

void PeerInserts(benchmark::State& state)
{
    const std::u16string text = Text();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::u16string copy = text;
        state.ResumeTiming();
        PeerInsertions(copy);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(PeerInserts)->Name("TextEditorInsertions/peer-u16string")->Unit(benchmark::kMillisecond);
} // namespace
