/*
 * Subscribes to the engine's before-canvas-render event while the behaviour is enabled and uses
 * each call to give two canvas renderers their meshes. OnEnable adds a delegate bound to
 * WillRender, and WillRender hands the frame number to DrawImage and DrawLabel. The image's quad
 * is refilled at every event in one reused mesh, whereas the label is laid out only until it has a
 * mesh, so m_LabelMesh also serves as the mark that the label is done. Either renderer may be
 * missing without stopping the other.
 */
#include "Scripts/Game/CanvasTextDrawer.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/TextRendering/Font.h"
#include "Scripts/Engine/TextRendering/TextGenerator.h"
#include "Scripts/Engine/UI/VertexHelper.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"
#include "Scripts/Game/GameNames.h"

#include <cstdarg>
#include <cstdio>

namespace Game
{
namespace TE = TrelmEngine;

// Named, not anonymous: files compiled together must not meet each other's helpers.
namespace CanvasTextDrawing
{
// The attribute needs this separate declaration because GCC does not accept it after the
// declarator of a definition. It lets the compiler check the arguments from the second on against
// the format in the first.
void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Print(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    // Flushed per call, so a line is out at once even when stdout is a file or pipe and therefore
    // block-buffered.
    std::fflush(stdout);
}

// The cast is unchecked: the renderer must be non-null and sit on an object whose transform is a
// RectTransform.
TE::RectTransform* RectOf(TE::CanvasRenderer* renderer)
{
    return static_cast<TE::RectTransform*>(renderer->GetTransform());
}

// The vertices, four a glyph, as two triangles each into the mesh.
void FillQuads(TE::Mesh* mesh, TE::TextGenerator::VertexList* vertices)
{
    CanvasUI::VertexHelper* helper = CanvasUI::VertexHelper::New();
    // The bound i + 3 takes only whole groups of four: with 10 vertices the loop runs for i = 0
    // and 4, and the last two are left out. An empty list gives a mesh without triangles.
    for (int32_t i = 0; i + 3 < vertices->Count(); i += 4)
    {
        for (int32_t k = 0; k < 4; ++k)
            helper->AddVertex((*vertices)[i + k]);
        // The vertices were added in list order from 0, so i is also the index in the helper. The
        // second glyph (i = 4) becomes 4, 5, 6 and 6, 7, 4, sharing the diagonal.
        helper->AddTriangle(i, i + 1, i + 2);
        helper->AddTriangle(i + 2, i + 3, i);
    }
    helper->FillMesh(mesh);
    helper->Release();
}
} // namespace CanvasTextDrawing

void CanvasTextDrawer::OnEnable()
{
    // The delegate is made once and kept over later disabling and enabling, so OnDisable removes
    // the very object that was added. The method is found by its name and its count of 0
    // parameters, which must match its registration below.
    if (m_Handler == nullptr)
        Tarnix::Collector::Store(&m_Handler, static_cast<TE::Canvas::CanvasRenderHandler*>(Tarnix::Delegate::Create(
                                                 TE::Canvas::CanvasRenderHandler::StaticClass(), this, StaticClass()->FindOwnMethod("WillRender", 0))));
    TE::Canvas::AddBeforeCanvasRender(m_Handler);
}

void CanvasTextDrawer::OnDisable()
{
    TE::Canvas::RemoveBeforeCanvasRender(m_Handler);
}

void CanvasTextDrawer::WillRender()
{
    const int32_t frame = TE::Time::GetFrameCount();
    CanvasTextDrawing::Print("frame %d: will render\n", frame);
    if (!TE::Object::op_Equality(image, nullptr))
        DrawImage(frame);
    // m_LabelMesh stays null when the layout fails, so the next event tries again. Once it is set,
    // later changes to text, font or labelColor have no effect on the label.
    if (m_LabelMesh == nullptr && !TE::Object::op_Equality(label, nullptr))
        DrawLabel(frame);
}

void CanvasTextDrawer::DrawImage(int32_t frame)
{
    if (m_ImageMesh == nullptr)
        Tarnix::Collector::Store(&m_ImageMesh, TE::Mesh::New());
    const TE::Rect rect = CanvasTextDrawing::RectOf(image)->GetRect();
    // Frame 7 takes oddFrameColor and frame 8 evenFrameColor.
    const TE::Color32 color = TE::ToColor32(frame % 2 != 0 ? oddFrameColor : evenFrameColor);
    CanvasUI::VertexHelper* helper = CanvasUI::VertexHelper::New();
    // The corners run round the rect from (x, y): a rect at (-50, -20) of 100 x 40 gives (-50,
    // -20), (-50, 20), (50, 20), (50, -20). All four carry the same texture coordinate, so the
    // quad samples a single point and shows the plain vertex colour.
    helper->AddVertex({rect.x, rect.y, 0}, color, whiteUV);
    helper->AddVertex({rect.x, rect.y + rect.height, 0}, color, whiteUV);
    helper->AddVertex({rect.x + rect.width, rect.y + rect.height, 0}, color, whiteUV);
    helper->AddVertex({rect.x + rect.width, rect.y, 0}, color, whiteUV);
    helper->AddTriangle(0, 1, 2);
    helper->AddTriangle(2, 3, 0);
    helper->FillMesh(m_ImageMesh);
    helper->Release();
    image->SetMesh(m_ImageMesh);
    image->SetMaterial(TE::Canvas::GetDefaultCanvasMaterial(), glyphPage);
}

void CanvasTextDrawer::DrawLabel(int32_t frame)
{
    TE::RectTransform* rect = CanvasTextDrawing::RectOf(label);
    // Value-initialised, so the members not set below are zero.
    TE::TextGenerationSettings settings{};
    settings.font = font;
    settings.color = labelColor;
    settings.lineSpacing = 1;
    settings.scaleFactor = 1;
    settings.textAnchor = TE::TextAnchor::UpperLeft;
    settings.boundsFromText = true;
    settings.widthOverflow = TE::HorizontalWrapMode::Overflow;
    settings.heightOverflow = TE::VerticalWrapMode::Overflow;
    const TE::Rect box = rect->GetRect();
    // The rect's size is the layout box, but both overflow modes let the text run past it.
    settings.layoutSize = {box.width, box.height};
    settings.pivot = rect->GetPivot();
    Tarnix::Collector::Store(&m_Generator, TE::TextGenerator::New());
    if (!m_Generator->Populate(text, settings))
    {
        // Populate only tells success or failure, so the layout is asked for again through
        // PopulateCached, whose result is printed as the error code.
        CanvasTextDrawing::Print("frame %d: label not laid out (error %d)\n", frame, int(m_Generator->PopulateCached(text, settings)));
        return;
    }
    // The generation may log, and a log receiver may destroy the label.
    if (TE::Object::op_Equality(label, nullptr))
        return;
    // Stored only after the layout has succeeded and the label is still there, because WillRender
    // takes a non-null mesh as the sign that no further attempt is needed.
    Tarnix::Collector::Store(&m_LabelMesh, TE::Mesh::New());
    CanvasTextDrawing::FillQuads(m_LabelMesh, m_Generator->GetVerticesList());
    label->SetMesh(m_LabelMesh);
    label->SetMaterial(TE::Canvas::GetDefaultCanvasMaterial(), glyphPage);
    const TE::Rect extents = m_Generator->GetRectExtents();
    // The casts drop the fraction: a width of 41.9 prints as 41.
    CanvasTextDrawing::Print("frame %d: label extents %d x %d\n", frame, int(extents.width), int(extents.height));
}

void RegisterCanvasTextDrawer(Tarnix::Image* game)
{
    using D = CanvasTextDrawer;
    // Marks the fields the behaviour fills itself while running, which are kept out of the stored
    // data.
    constexpr uint16_t kRunTime = Tarnix::FieldAttributes::Private | Tarnix::FieldAttributes::NotSerialized;
    Tarnix::ClassBuilder<D>(game, GameNames::kNamespace, GameNames::kCanvasTextDrawerClass)
        .Field("font", &D::font)
        .Field("glyphPage", &D::glyphPage)
        .Field("text", &D::text)
        .Field("labelColor", &D::labelColor)
        .Field("label", &D::label)
        .Field("image", &D::image)
        .Field("whiteUV", &D::whiteUV)
        .Field("oddFrameColor", &D::oddFrameColor)
        .Field("evenFrameColor", &D::evenFrameColor)
        .Field("m_Handler", &D::m_Handler, kRunTime)
        .Field("m_Generator", &D::m_Generator, kRunTime)
        .Field("m_LabelMesh", &D::m_LabelMesh, kRunTime)
        .Field("m_ImageMesh", &D::m_ImageMesh, kRunTime)
        .Method("OnEnable", &D::OnEnable)
        .Method("OnDisable", &D::OnDisable)
        .Method("WillRender", &D::WillRender);
}
} // namespace Game
