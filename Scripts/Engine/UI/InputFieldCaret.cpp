// The input field's caret and selection highlight: the caret object beside the text with its own
// canvas renderer and mesh, rebuilt once per canvas update when marked, and the caret's blink.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Coroutines.h"
#include "Scripts/Engine/Core/Display.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Screen.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/TextRendering/TextGenerator.h"
#include "Scripts/Engine/TextRendering/TextRecords.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/InputField.h"
#include "Scripts/Engine/UI/InputModule.h"
#include "Scripts/Engine/UI/InputSource.h"
#include "Scripts/Engine/UI/LayoutElement.h"
#include "Scripts/Engine/UI/Text.h"
#include "Scripts/Engine/UI/VertexHelper.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
// The caret object's hide flags: not saved, not editable, not shown in the hierarchy.
constexpr int32_t kCaretHideFlags = 52;

// Gives the vertex helper's lists back however the fill ends.
struct ReleasedHelper
{
    ReleasedHelper() : helper(VertexHelper::New()) {}
    ~ReleasedHelper() { helper->Release(); }
    VertexHelper* helper;
};

// Starts from the default vertex so that the caller has only the position left to set. The caret
// renderer draws with a white texture, so the vertex colour is what shows.
TE::UIVertex BlankVertex(TE::Color32 color)
{
    TE::UIVertex vertex = TE::UIVertex::s_DefaultVertex;
    vertex.uv0 = TE::Vector2{0.0f, 0.0f};
    vertex.color = color;
    return vertex;
}
} // namespace

void InputField::MarkCaretDirty()
{
    CanvasRebuildRegistry::RegisterForGraphicRebuild(this);
}

void InputField::Rebuild(RebuildPhase phase)
{
    if (phase == RebuildPhase::PreRenderLate)
        UpdateCaretGeometry();
}

// The caret object and mesh are made on the first rebuild that needs them. The object is made only
// while the reference is null: a renderer that is set but no longer alive ends the rebuild and is
// not replaced, whereas a mesh that is no longer alive is made anew.
void InputField::UpdateCaretGeometry()
{
    // On the phones the keyboard's own box shows the text unless the field hides it.
    if (!m_HideMobileInput && OnKeyboardPlatform())
        return;
    if (m_CaretRenderer == nullptr && IsAlive(m_TextComponent))
        CreateCaretObject();
    if (!IsAlive(m_CaretRenderer))
        return;
    if (!IsAlive(m_Mesh))
        Collector::StoreReference(&m_Mesh, TE::Mesh::New());
    FillCaretMesh(m_Mesh);
    if (IsAlive(m_CaretRenderer))
        m_CaretRenderer->SetMesh(m_Mesh);
}

// Needs a live text component, which UpdateCaretGeometry has checked before the call.
void InputField::CreateCaretObject()
{
    const std::string name = Tarnix::Utf8Of(GetGameObject()->GetName()) + kInputCaretSuffix;
    TE::GameObject* caret = TE::GameObject::New(Tarnix::String::New(name.c_str()));
    caret->SetHideFlags(static_cast<TE::HideFlags>(kCaretHideFlags));
    auto* rect = caret->AddComponent<TE::RectTransform>();
    auto* renderer = caret->AddComponent<TE::CanvasRenderer>();
    rect->SetParent(m_TextComponent->GetTransform()->GetParent(), true);
    // Siblings draw in order, so as the first one the highlight lies behind the glyphs and does
    // not cover them.
    rect->SetAsFirstSibling();
    caret->SetLayer(GetGameObject()->GetLayer());
    // Both references must be stored before UpdateCaretMaterial and CopyLayoutToCaret run, since
    // each returns without doing anything when its reference is not alive.
    Collector::StoreReference(&m_CaretRect, rect);
    Collector::StoreReference(&m_CaretRenderer, renderer);
    UpdateCaretMaterial();
    // Without this a layout group on the shared parent would give the caret object a slot of its
    // own, while its rectangle has to match the text's.
    caret->AddComponent<LayoutElement>()->SetExcludeFromLayout(true);
    CopyLayoutToCaret();
}

void InputField::UpdateCaretMaterial()
{
    if (!IsAlive(m_TextComponent) || !IsAlive(m_CaretRenderer))
        return;
    // The default material goes through the text component's own modification, so a change the
    // text makes to its material, such as for masking, reaches the caret as well.
    m_CaretRenderer->SetMaterial(m_TextComponent->ModifyRenderMaterial(Graphic::DefaultUIMaterial()), TE::Texture2D::GetWhiteTexture());
}

void InputField::CopyLayoutToCaret()
{
    if (!IsAlive(m_TextComponent) || !IsAlive(m_CaretRect))
        return;
    TE::RectTransform* from = m_TextComponent->GetRectTransform();
    TE::RectTransform* to = m_CaretRect;
    // All eight values are compared first, so an unchanged layout causes no transform writes; a
    // single difference copies all eight.
    const bool same = to->GetLocalPosition() == from->GetLocalPosition() && to->GetLocalRotation() == from->GetLocalRotation() &&
                      to->GetLocalScale() == from->GetLocalScale() && to->GetAnchorMin() == from->GetAnchorMin() &&
                      to->GetAnchorMax() == from->GetAnchorMax() && to->GetAnchoredPosition() == from->GetAnchoredPosition() &&
                      to->GetSizeDelta() == from->GetSizeDelta() && to->GetPivot() == from->GetPivot();
    if (same)
        return;
    to->SetLocalPosition(from->GetLocalPosition());
    to->SetLocalRotation(from->GetLocalRotation());
    to->SetLocalScale(from->GetLocalScale());
    // The anchors go in before the anchored position and size delta, which are measured relative
    // to them.
    to->SetAnchorMin(from->GetAnchorMin());
    to->SetAnchorMax(from->GetAnchorMax());
    to->SetAnchoredPosition(from->GetAnchoredPosition());
    to->SetSizeDelta(from->GetSizeDelta());
    to->SetPivot(from->GetPivot());
}

// When the field is not editing no quad is added, but the mesh is still filled from the empty
// helper, so a caret or highlight from an earlier rebuild does not stay on screen.
void InputField::FillCaretMesh(TE::Mesh* mesh)
{
    ReleasedHelper released;
    VertexHelper* vertices = released.helper;
    if (m_AllowInput)
    {
        // The snapped position of the local origin is the shift to whole pixels; it is added to
        // each corner of the caret or highlight.
        const TE::Vector2 pixelOffset = m_TextComponent->SnapPointToPixels({0.0f, 0.0f});
        if (HasTextSelection())
            BuildSelectionHighlight(vertices, pixelOffset);
        else
            BuildCaretQuad(vertices, pixelOffset);
    }
    vertices->FillMesh(mesh);
}

// The four vertices are kept and used again by later rebuilds; BuildCaretQuad rewrites just their
// colour and position.
void InputField::CreateCaretVertices()
{
    auto* quad = Tarnix::ArrayOf<TE::UIVertex>::New(4);
    for (int32_t i = 0; i < 4; ++i)
        (*quad)[i] = BlankVertex(TE::UIVertex::s_DefaultColor);
    Collector::StoreReference(&m_CursorVerts, quad);
}

void InputField::BuildCaretQuad(VertexHelper* vertices, TE::Vector2 pixelOffset)
{
    // In the hidden half of the blink the helper stays empty, and the composition cursor keeps its
    // last place.
    if (!m_CaretVisible)
        return;
    if (m_CursorVerts == nullptr)
        CreateCaretVertices();
    const auto width = static_cast<float>(m_CaretWidth);
    // The generator knows only the shown part of the value, so the index is taken relative to its
    // start: caret 12 with m_DrawStart 10 is character 2. A caret before the shown part counts as
    // 0.
    const int32_t i = std::max(0, GetCaretPositionInternal() - m_DrawStart);
    TE::TextGenerator* generator = m_TextComponent->GetTextGenerator();
    // Without lines the line list below has no entry to read.
    if (generator == nullptr || generator->GetLineCount() == 0)
        return;
    const float unitsPerPixel = 1.0f / m_TextComponent->GetPixelsPerUnit();
    // An index past the generated characters falls back to x 0. Generator positions are in pixels:
    // 100 at 2 pixels per unit becomes 50 units.
    float x = i < generator->GetCharacterCount() ? (*generator->GetCharactersList())[i].cursorPosition.x : 0.0f;
    // Text may run past its rectangle; the cap keeps the caret's left edge from going beyond the
    // right border.
    x = std::min(x * unitsPerPixel, m_TextComponent->GetRectTransform()->GetRect().GetXMax());
    const TE::UILineInfo line = (*generator->GetLinesList())[LineOfCharacter(i, generator)];
    const float top = line.top * unitsPerPixel;
    const float height = static_cast<float>(line.height) * unitsPerPixel;
    const TE::Color32 color = TE::ToColor32(GetCaretColor());
    // Bottom left, bottom right, top right, top left, with y growing upwards: a top of 10 and a
    // height of 16 put the bottom at -6.
    const TE::Vector2 corners[4] = {{x, top - height}, {x + width, top - height}, {x + width, top}, {x, top}};
    for (int32_t k = 0; k < 4; ++k)
    {
        TE::UIVertex& vertex = (*m_CursorVerts)[k];
        vertex.color = color;
        vertex.position = TE::Vector3{corners[k].x + pixelOffset.x, corners[k].y + pixelOffset.y, 0.0f};
    }
    vertices->AddQuad(m_CursorVerts);
    PlaceCompositionCursor(x, top);
}

void InputField::PlaceCompositionCursor(float x, float top)
{
    InputSource* source = CurrentInputSource();
    if (source == nullptr)
        return;
    // From the bottom of the display the text's canvas renders to.
    auto screenHeight = static_cast<float>(TE::Screen::GetHeight());
    TE::Canvas* canvas = m_TextComponent->GetCanvas();
    const int32_t display = IsAlive(canvas) ? canvas->GetTargetDisplay() : 0;
    Tarnix::ArrayOf<TE::Display*>* displays = TE::Display::GetDisplays();
    // Display 0 and an index outside the list keep the main screen's height: with one display
    // listed, target 1 fails 1 < 1.
    if (display > 0 && display < displays->GetLength())
        screenHeight = static_cast<float>(displays->Data()[display]->GetRenderingHeight());
    source->SetCompositionCursorPos({x, screenHeight - top});
}

// Adds one quad per line touched by the selection, walking the characters and closing a quad at
// each line end and at the last selected character.
void InputField::BuildSelectionHighlight(VertexHelper* vertices, TE::Vector2 pixelOffset)
{
    int32_t s = std::max(0, GetCaretPositionInternal() - m_DrawStart);
    int32_t e = std::max(0, GetCaretSelectPositionInternal() - m_DrawStart);
    // The anchor may lie after the focus when selecting backwards; the walk needs them ascending.
    if (s > e)
        std::swap(s, e);
    // The end becomes inclusive: a selection from 3 to 7 covers characters 3 to 6. If both ends
    // were clamped to 0, e is -1 and the loop adds nothing.
    --e;
    TE::TextGenerator* generator = m_TextComponent->GetTextGenerator();
    if (generator->GetLineCount() == 0)
        return;
    const float unitsPerPixel = 1.0f / m_TextComponent->GetPixelsPerUnit();
    const TE::Rect rect = m_TextComponent->GetRectTransform()->GetRect();
    auto* characters = generator->GetCharactersList();
    const int32_t characterCount = generator->GetCharacterCount();
    int32_t line = LineOfCharacter(s, generator);
    int32_t lineEnd = LineEndIndex(generator, line);
    const TE::UIVertex blank = BlankVertex(TE::ToColor32(m_SelectionColor));
    for (int32_t c = s; c <= e && c < characterCount; ++c)
    {
        // For a selection of characters 2 to 8 where the first line ends at 5, quads are closed at
        // c = 5, covering 2 to 5, and at c = 8, covering 6 to 8.
        if (c != lineEnd && c != e)
            continue;
        // The line number is raised after each quad and can pass the last line, so it is clamped
        // before indexing.
        const TE::UILineInfo info = (*generator->GetLinesList())[std::clamp(line, 0, generator->GetLineCount() - 1)];
        const TE::Vector2 start{(*characters)[s].cursorPosition.x * unitsPerPixel, info.top * unitsPerPixel};
        const TE::UICharInfo last = (*characters)[c];
        TE::Vector2 end{(last.cursorPosition.x + last.advanceWidth) * unitsPerPixel, start.y - static_cast<float>(info.height) * unitsPerPixel};
        // Also NaN, for a character the generator did not place.
        if (!(end.x <= rect.GetXMax() && end.x >= rect.GetX()))
            end.x = rect.GetXMax();
        // Triangle indices count from the vertices already in the helper: the first line uses 0 to
        // 3, the second 4 to 7.
        const int32_t first = vertices->GetVertexCount();
        const TE::Vector2 corners[4] = {{start.x, end.y}, {end.x, end.y}, {end.x, start.y}, {start.x, start.y}};
        for (const TE::Vector2& corner : corners)
        {
            TE::UIVertex vertex = blank;
            vertex.position = TE::Vector3{corner.x + pixelOffset.x, corner.y + pixelOffset.y, 0.0f};
            vertices->AddVertex(vertex);
        }
        vertices->AddTriangle(first, first + 1, first + 2);
        vertices->AddTriangle(first + 2, first + 3, first);
        s = c + 1;
        ++line;
        lineEnd = LineEndIndex(generator, line);
    }
}

// Moving the start time to now puts the blink at phase 0, so the caret shows for a full half
// period. A loop already running is kept and picks up the new start time.
void InputField::RestartCaretBlink()
{
    if (!m_AllowInput)
        return;
    m_CaretVisible = true;
    m_BlinkStartTime = TE::Time::GetUnscaledTime();
    StartCaretBlink();
}

void InputField::StartCaretBlink()
{
    if (!m_AllowInput)
        return;
    // A rate of 0 or less means a steady caret, with no loop started.
    if (m_CaretBlinkRate <= 0.0f)
    {
        m_CaretVisible = true;
        return;
    }
    // A non-null reference means a loop is running, so a second is not started; the routine clears
    // it when it ends.
    if (m_BlinkCoroutine == nullptr)
        Collector::StoreReference(&m_BlinkCoroutine, StartCoroutine(CaretBlinkRoutine::New(this)->AsEnumerator()));
}

bool InputField::BlinkStep()
{
    if (!IsBlinking())
        return false;
    // At a rate of 2 the period is 0.5 seconds: 0.3 seconds after the start the caret is hidden,
    // and at 0.6 the remainder 0.1 is below 0.25, so it shows.
    const float period = 1.0f / m_CaretBlinkRate;
    const bool visible = std::fmod(TE::Time::GetUnscaledTime() - m_BlinkStartTime, period) < period / 2.0f;
    if (visible != m_CaretVisible)
    {
        m_CaretVisible = visible;
        // The highlight does not depend on the caret's visibility, so with a selection the flag is
        // updated but no rebuild is asked for.
        if (!HasTextSelection())
            MarkCaretDirty();
    }
    return true;
}

CaretBlinkRoutine* CaretBlinkRoutine::New(InputField* field)
{
    auto* routine = static_cast<CaretBlinkRoutine*>(StaticClass()->NewObject());
    if (routine == nullptr)
        throw std::bad_alloc();
    Collector::Store(&routine->m_Field, field);
    return routine;
}

bool CaretBlinkRoutine::MoveNext()
{
    if (m_Done)
        return false;
    // The first step skips BlinkStep and cannot end the loop, so it never clears m_BlinkCoroutine
    // before StartCaretBlink has stored it. It needs a non-null field.
    if (!m_Started)
    {
        m_Started = true;
        m_Field->m_CaretVisible = true;
        return true;
    }
    if (IsAlive(m_Field) && m_Field->BlinkStep())
        return true;
    m_Done = true;
    // Tests for null rather than alive, so the reference is cleared even on a field that is no
    // longer alive; otherwise StartCaretBlink would take the finished loop for a running one.
    if (m_Field != nullptr)
        Collector::StoreReference(&m_Field->m_BlinkCoroutine, static_cast<TE::Coroutine*>(nullptr));
    return false;
}

void CaretBlinkRoutine::Reset()
{
    Tarnix::RaiseNew(Tarnix::NotSupportedException::StaticClass(), kInputRoutineReset);
}
} // namespace CanvasUI
