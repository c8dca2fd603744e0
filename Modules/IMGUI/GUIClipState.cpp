/*
 * Keeps a stack of nested clip rectangles and a GUI matrix, and rederives everything that depends
 * on them. BeginFrame saves the event's unclipped mouse values, and Apply recomputes the
 * clip-relative ones from these, so repeated changes don't accumulate error. A successful Push,
 * Pop or SetMatrix ends in Apply, which overwrites the event's mouse position and, on a repaint,
 * also reprograms the renderer. EndFrame finally puts the unclipped mouse values back into the
 * event.
 */
#include "Modules/IMGUI/GUIClipState.h"

#include "Modules/IMGUI/GUIRenderer.h"
#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#define TRELM_LOG_SOURCE "Modules/IMGUI/GUIClip"

namespace GUIClipStateInternal
{
    // The outermost level: the parent matrix is identity and this its rectangle.
    constexpr Rectf kTopLevelRect(-10000.0f, -10000.0f, 40000.0f, 40000.0f);
    // The scroll offset cancels the rectangle's origin (-10000 + 10000 = 0), so coordinates local
    // to the outermost level equal absolute ones.
    constexpr GUIClipEntry kTopLevelEntry = {kTopLevelRect, kTopLevelRect, {10000.0f, 10000.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
    constexpr float kMinimumExtent = 9.999999747378752e-06f;
    constexpr int64_t kEventRepaint = 7;
    constexpr int64_t kEventScrollWheel = 6;

    // Left and top edges count as inside, right and bottom as outside, so two rectangles sharing
    // an edge can't both claim a point on it. A rectangle of zero width or height contains
    // nothing.
    bool ContainsHalfOpen(const Rectf& rect, const Vector2f& p)
    {
        return p.x >= rect.x && p.x < rect.x + rect.width && p.y >= rect.y && p.y < rect.y + rect.height;
    }

    // The bounding box of the rectangle's corners through the matrix.
    Rectf TransformedBounds(const Matrix4x4f& matrix, const Rectf& rect)
    {
        // All four corners are needed because a rotation or shear can make a different one the
        // extreme on each side.
        const Vector2f corners[4] = {
            GUIClip::TransformPoint(matrix, Vector2f(rect.x, rect.y)),
            GUIClip::TransformPoint(matrix, Vector2f(rect.x + rect.width, rect.y)),
            GUIClip::TransformPoint(matrix, Vector2f(rect.x, rect.y + rect.height)),
            GUIClip::TransformPoint(matrix, Vector2f(rect.x + rect.width, rect.y + rect.height)),
        };
        float left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
        for (const Vector2f& corner : corners)
        {
            left = std::min(left, corner.x);
            right = std::max(right, corner.x);
            top = std::min(top, corner.y);
            bottom = std::max(bottom, corner.y);
        }
        return Rectf(left, top, right - left, bottom - top);
    }

    // The length of a basis column is the stretch along that axis, and it stays the same under
    // rotation, where the diagonal element alone would shrink.
    float ColumnLength(const Matrix4x4f& m, int column)
    {
        const float x = m.m_Data[column * 4], y = m.m_Data[column * 4 + 1], z = m.m_Data[column * 4 + 2];
        return std::sqrt(x * x + y * y + z * z);
    }
}

namespace GUIClip
{
    Vector2f TransformPoint(const Matrix4x4f& m, const Vector2f& p)
    {
        // Storage is column-major, with the translation in elements 12 and 13. The input z is 0,
        // so the third column drops out.
        const float x = m.m_Data[0] * p.x + m.m_Data[4] * p.y + m.m_Data[12];
        const float y = m.m_Data[1] * p.x + m.m_Data[5] * p.y + m.m_Data[13];
        const float w = m.m_Data[3] * p.x + m.m_Data[7] * p.y + m.m_Data[15];
        if (std::fabs(w) > 1.0000000116860974e-07f)
            return Vector2f(x / w, y / w);
        return Vector2f(0.0f, 0.0f);
    }

    void ClipRect(Rectf& a, const Rectf& b)
    {
        // The far edges must be taken before x and y move. With a at 0, width 10, and b at 4,
        // width 20, x becomes 4 and the width min(10, 24) - 4 = 6; adding the old width to the new
        // x would give 10.
        const float oldRight = a.x + a.width;
        const float oldBottom = a.y + a.height;
        a.x = std::max(a.x, b.x);
        a.y = std::max(a.y, b.y);
        a.width = std::max(0.0f, std::min(oldRight, b.x + b.width) - a.x);
        a.height = std::max(0.0f, std::min(oldBottom, b.y + b.height) - a.y);
    }

    Matrix4x4f MakeClipTextureMatrix(const Rectf& rect)
    {
        // 14/16 and 1/16: the rectangle lands on the texture's 14 x 14 opaque interior, so any
        // point outside it samples the transparent border.
        const float sx = rect.width > 0.0f ? 0.875f / rect.width : std::numeric_limits<float>::infinity();
        const float sy = rect.height > 0.0f ? 0.875f / rect.height : std::numeric_limits<float>::infinity();
        Matrix4x4f matrix = Matrix4x4f::identity;
        matrix.m_Data[0] = sx;
        matrix.m_Data[5] = sy;
        // For x 100 and width 200, sx is 0.004375 and the offset 0.0625 - 0.4375 = -0.375, so 100
        // maps to 0.0625 and 300 to 0.9375.
        matrix.m_Data[12] = 0.0625f - rect.x * sx;
        matrix.m_Data[13] = 0.0625f - rect.y * sy;
        return matrix;
    }

    void SetClipRect(const Rectf& rect)
    {
        if (IGUIRenderer* renderer = GetGUIRenderer())
            renderer->SetClipTextureMatrix(MakeClipTextureMatrix(rect));
    }
}

GUIClipState::GUIClipState()
    : m_Stack(kMemEditorGui)
    , m_Matrix(Matrix4x4f::identity)
    , m_InverseMatrix(Matrix4x4f::identity)
    , m_CachedMatrix(Matrix4x4f::identity)
    , m_InverseCachedMatrix(Matrix4x4f::identity)
    , m_AbsoluteMousePosition(0.0f, 0.0f)
    , m_AbsoluteLastMousePosition(0.0f, 0.0f)
    , m_VisibleRect(0.0f, 0.0f, 0.0f, 0.0f)
    , m_MatrixScale(1.0f)
    , m_MouseInClip(0)
{
}

void GUIClipState::BeginFrame(InputEvent& event)
{
    m_AbsoluteMousePosition = Vector2f(event.m_MousePosition[0], event.m_MousePosition[1]);
    // Keeping the previous position instead of the delta lets both ends of the movement be mapped
    // through the current matrix later.
    m_AbsoluteLastMousePosition = m_AbsoluteMousePosition - Vector2f(event.m_Delta[0], event.m_Delta[1]);
    // Matrices and stack are reset before Apply, which reads them; otherwise the last event's clip
    // would shape this one's mouse position.
    m_Matrix = m_InverseMatrix = m_CachedMatrix = m_InverseCachedMatrix = Matrix4x4f::identity;
    m_Stack.clear();
    Apply(event);
}

void GUIClipState::EndFrame(InputEvent& event)
{
    // Ignored and used events may end with levels still pushed; those stay until the next
    // BeginFrame clears them.
    if (event.m_Type != kEventIgnore && event.m_Type != kEventUsed && !m_Stack.empty())
    {
        TRELM_ERROR("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced.");
        Clear();
    }
    m_MatrixScale = 1.0f;
    // Rebuilt from the saved absolute positions, since Apply may have replaced the event's delta
    // with a clip-relative one.
    const Vector2f delta = m_AbsoluteMousePosition - m_AbsoluteLastMousePosition;
    event.m_Delta[0] = delta.x;
    event.m_Delta[1] = delta.y;
    event.m_MousePosition[0] = m_AbsoluteMousePosition.x;
    event.m_MousePosition[1] = m_AbsoluteMousePosition.y;
}

void GUIClipState::Push(InputEvent& event, const Rectf& rect, Vector2f& scrollOffset, const Vector2f& renderOffset)
{
    float left, top, right, bottom;
    // This points into m_Stack, so it must not be used after the push_back below, which may move
    // the storage.
    const GUIClipEntry* parent = m_Stack.empty() ? nullptr : &m_Stack.back();
    if (parent != nullptr)
    {
        const Rectf& p = parent->clipRect;
        // The pushed rectangle is relative to the parent's scrolled content, so the parent's
        // origin and scroll offset make it absolute.
        left = p.x + parent->scrollOffset.x + rect.x;
        top = p.y + parent->scrollOffset.y + rect.y;
        if (left < p.x)
        {
            // Moving the cut-off part into the scroll offset keeps the content in place. With the
            // parent at 100, no scrolling and rect.x -20, left is 80; the offset drops by 20 and
            // left becomes 100, so absolute 80 is still local 0.
            scrollOffset.x += left - p.x;
            left = p.x;
        }
        if (top < p.y)
        {
            scrollOffset.y += top - p.y;
            top = p.y;
        }
        right = std::min(rect.x + rect.width + p.x + parent->scrollOffset.x, p.x + p.width);
        bottom = std::min(rect.y + rect.height + p.y + parent->scrollOffset.y, p.y + p.height);
        // A child wholly beyond the parent's right or bottom edge ends up with zero size, not a
        // negative one.
        right = std::max(right, left);
        bottom = std::max(bottom, top);
    }
    else
    {
        // The first level has no parent entry and is taken as given, without a cut to
        // kTopLevelRect.
        left = rect.x;
        top = rect.y;
        right = rect.x + rect.width;
        bottom = rect.y + rect.height;
    }
    GUIClipEntry entry;
    entry.clipRect = Rectf(left, top, right - left, bottom - top);
    entry.pushedRect = rect;
    entry.scrollOffset = scrollOffset;
    // Offsets accumulate down the stack, using the scroll offset as already adjusted for the
    // overhang.
    entry.globalScrollOffset = parent != nullptr ? scrollOffset + parent->globalScrollOffset : scrollOffset;
    entry.renderOffset = parent != nullptr ? parent->renderOffset + renderOffset : renderOffset;
    m_Stack.push_back(entry);
    Apply(event);
}

void GUIClipState::Pop(InputEvent& event)
{
    TRELM_ERROR_FAIL_COND(m_Stack.empty(), "Invalid GUIClip stack popping");
    m_Stack.pop_back();
    Apply(event);
}

void GUIClipState::SetMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    // Inverting into a local means the matrix and its inverse change together or not at all.
    Matrix4x4f inverse;
    TRELM_ERROR_FAIL_COND(!Matrix4x4f::Invert_Full(matrix, inverse), "Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?");
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    Apply(event);
}

void GUIClipState::Clear()
{
    // Apply is not called here, so the visible rectangle and mouse state still describe the
    // dropped clip until the next Apply.
    m_Stack.clear_dealloc();
}

void GUIClipState::Apply(InputEvent& event)
{
    using namespace GUIClipStateInternal;
    // The parent matrix is identity: the cached matrix is the GUI matrix.
    m_CachedMatrix = m_Matrix;
    if (!Matrix4x4f::Invert_Full(m_CachedMatrix, m_InverseCachedMatrix))
        m_InverseCachedMatrix = m_InverseMatrix;
    // The mean of the x and y stretch: a matrix scaling by 2 and 4 gives 3.
    m_MatrixScale = (ColumnLength(m_CachedMatrix, 0) + ColumnLength(m_CachedMatrix, 1)) * 0.5f;

    const GUIClipEntry* top = m_Stack.empty() ? nullptr : &m_Stack.back();
    const Rectf parentBox = TransformedBounds(m_InverseCachedMatrix, kTopLevelRect);
    if (top == nullptr)
        m_VisibleRect = parentBox;
    else
    {
        // Both rectangles are expressed in the clip's local coordinates before they are
        // intersected. A vertical scroll offset of -30 makes the visible part start at y 30.
        const Rectf start(-top->scrollOffset.x, -top->scrollOffset.y, top->clipRect.width, top->clipRect.height);
        const Rectf box(parentBox.x - (top->clipRect.x + top->scrollOffset.x), parentBox.y - (top->clipRect.y + top->scrollOffset.y),
                        parentBox.width, parentBox.height);
        if (start.width > kMinimumExtent && box.height > kMinimumExtent && box.width > kMinimumExtent && start.height > kMinimumExtent)
        {
            const float left = std::max(start.x, box.x);
            const float upper = std::max(start.y, box.y);
            const float right = std::min(start.x + start.width, box.x + box.width);
            const float lower = std::min(start.y + start.height, box.y + box.height);
            m_VisibleRect = Rectf(left, upper, right - left, lower - upper);
        }
        else
            m_VisibleRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    }

    // The event's mouse in the innermost clip's coordinates.
    auto toClip = [&](const Vector2f& absolute) {
        // The inverse matrix comes first because clip rectangles are stored in the space before
        // the GUI matrix. With an identity matrix, a clip at 100 and offset -20, a mouse at 150
        // becomes 70.
        Vector2f p = GUIClip::TransformPoint(m_InverseMatrix, absolute);
        if (top != nullptr)
            p = p - Vector2f(top->clipRect.x, top->clipRect.y) - top->scrollOffset;
        return p;
    };
    const Vector2f mouse = toClip(m_AbsoluteMousePosition);
    event.m_MousePosition[0] = mouse.x;
    event.m_MousePosition[1] = mouse.y;

    // The hit test stays in absolute GUI coordinates, like clipRect, so no clip origin or scroll
    // offset is subtracted.
    const Vector2f q = GUIClip::TransformPoint(m_InverseCachedMatrix, m_AbsoluteMousePosition);
    bool inClip;
    if (top != nullptr)
        inClip = ContainsHalfOpen(top->clipRect, q);
    else
    {
        // With no clip pushed, the test area grows to enclose both the visible rectangle and the
        // outermost one if they touch; otherwise the visible rectangle alone counts.
        Rectf area = m_VisibleRect;
        const Rectf& p = kTopLevelRect;
        const bool overlap = m_VisibleRect.x <= p.x + p.width && p.x <= m_VisibleRect.x + m_VisibleRect.width &&
                             m_VisibleRect.y <= p.y + p.height && p.y <= m_VisibleRect.y + m_VisibleRect.height;
        if (overlap)
        {
            const float left = std::min(area.x, p.x), upper = std::min(area.y, p.y);
            const float right = std::max(area.x + area.width, p.x + p.width), lower = std::max(area.y + area.height, p.y + p.height);
            area = Rectf(left, upper, right - left, lower - upper);
        }
        inClip = ContainsHalfOpen(area, q);
    }
    m_MouseInClip = inClip ? 0xFFFFFFFFu : 0u;

    // A scroll-wheel delta is the wheel's amount, not a mouse movement, so it must not be
    // remapped. For other events the clip origin cancels out and the matrix remains: under a scale
    // of 2, a movement of 10 becomes 5.
    if (event.m_Type != kEventScrollWheel)
    {
        const Vector2f previous = toClip(m_AbsoluteLastMousePosition);
        event.m_Delta[0] = mouse.x - previous.x;
        event.m_Delta[1] = mouse.y - previous.y;
    }

    if (event.m_Type != kEventRepaint)
        return;
    IGUIRenderer* renderer = GetGUIRenderer();
    if (renderer == nullptr)
        return;
    const GUIClipEntry& entry = top != nullptr ? *top : kTopLevelEntry;
    // The target's size: the active render texture's, else the screen's.
    const RenderTexture* target = RenderTexture::GetActive();
    const float screenWidth = static_cast<float>(target != nullptr ? target->GetDataWidth() : GetScreenManager().GetWidth());
    const float screenHeight = static_cast<float>(target != nullptr ? target->GetDataHeight() : GetScreenManager().GetHeight());
    // This has to come before the divisions by the screen size. The mouse values are already up to
    // date by then.
    if (screenWidth <= 0.0f || screenHeight <= 0.0f)
        return; // no screen to draw on yet
    const Vector2f size(std::max(entry.clipRect.width, 0.0f), std::max(entry.clipRect.height, 0.0f));
    // The clip's share of the target: a clip 400 wide on a target 800 wide gives 0.5.
    const Vector2f scale(size.x / screenWidth, size.y / screenHeight);
    const Vector2f a = GUIClip::TransformPoint(m_CachedMatrix, Vector2f(entry.clipRect.x - entry.renderOffset.x, entry.clipRect.y - entry.renderOffset.y));
    Matrix4x4f placement;
    placement.SetScale(Vector3f(scale.x, scale.y, 1.0f));
    placement.m_Data[12] = scale.x * a.x;
    placement.m_Data[13] = scale.y * a.y;
    renderer->SetViewport(RectInt{0, 0, static_cast<int32_t>(screenWidth), static_cast<int32_t>(screenHeight)});
    // The clip's local top-left corner is minus its scroll offset; taken through the GUI matrix
    // and scaled, it anchors the projection's left and upper edges.
    const Vector2f b = GUIClip::TransformPoint(m_CachedMatrix, -entry.scrollOffset);
    const float left = scale.x * b.x;
    const float upper = scale.y * b.y;
    Matrix4x4f placed;
    // A vertex goes through the GUI matrix first, then the placement, then the orthographic
    // projection, so the order of the operands matters in both products.
    MultiplyMatrices4x4(placement, m_CachedMatrix, placed);
    const float pixelsPerPoint = GetGUIState().m_PixelsPerPoint;
    Matrix4x4f ortho;
    // Bottom is the larger value, which makes y grow downwards. Dividing by pixels per point
    // shrinks the span: a height of 300 at 2 covers 150 units.
    ortho.SetOrtho(left, left + entry.clipRect.width / pixelsPerPoint, upper + entry.clipRect.height / pixelsPerPoint, upper, -1.0f, 100.0f);
    Matrix4x4f projection;
    MultiplyMatrices4x4(ortho, placed, projection);
    renderer->SetProjection(projection);
    GUIClip::SetClipRect(m_VisibleRect);
}
