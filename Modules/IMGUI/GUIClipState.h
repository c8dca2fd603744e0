#pragma once
// GUIClipState: the clip stack and GUI matrix of one display's GUI state. It maps GUI
// coordinates to the screen, keeps the event's mouse position in the innermost clip's
// coordinates, the visible rectangle and, on Repaint, the viewport, projection and clip-texture
// matrix that cut every GUI draw to the current clip. BeginFrame and EndFrame bracket every
// event. Main thread.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct InputEvent;

struct GUIClipEntry
{
    Rectf clipRect;       // absolute GUI coordinates, cut to the parent
    Rectf pushedRect;     // as pushed
    Vector2f scrollOffset; // adjusted when the clip was cut on the left or top
    Vector2f globalScrollOffset;
    Vector2f renderOffset;
};

class GUIClipState
{
public:
    GUIClipState();

    // Start of an event: mouse values from the event, identity matrices, empty stack, Apply.
    void BeginFrame(InputEvent& event);
    // End of an event: unbalanced pushes reported and dropped; the event leaves with its
    // unclipped mouse position and delta.
    void EndFrame(InputEvent& event);
    // Pushes a level cut to the parent; scrollOffset is adjusted for an overhang on the left or
    // top and written back.
    void Push(InputEvent& event, const Rectf& rect, Vector2f& scrollOffset, const Vector2f& renderOffset);
    // An empty stack is reported and left alone.
    void Pop(InputEvent& event);
    // A matrix without an inverse is reported and ignored.
    void SetMatrix(InputEvent& event, const Matrix4x4f& matrix);
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    // Cached matrices, visible rectangle, mouse values and, for Repaint, the render set-up.
    void Apply(InputEvent& event);
    // Drops every level and frees the storage (an OnGUI call ended in an exception).
    void Clear();

    float GetMatrixScale() const { return m_MatrixScale; }
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    bool IsMouseInClip() const { return m_MouseInClip != 0; }
    size_t GetDepth() const { return m_Stack.size(); }
    const GUIClipEntry& GetTop() const { return m_Stack.back(); }

private:
    dynamic_array<GUIClipEntry> m_Stack;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Matrix4x4f m_CachedMatrix;
    Matrix4x4f m_InverseCachedMatrix;
    Vector2f m_AbsoluteMousePosition;
    Vector2f m_AbsoluteLastMousePosition;
    Rectf m_VisibleRect;
    float m_MatrixScale;
    uint32_t m_MouseInClip;
};

namespace GUIClip
{
    // The point (x, y, 0, 1) through the matrix, divided by w; (0, 0) when |w| <= 1e-7.
    Vector2f TransformPoint(const Matrix4x4f& matrix, const Vector2f& point);
    // a cut to b; width and height never below 0.
    void ClipRect(Rectf& a, const Rectf& b);
    // The clip-texture matrix that maps rect onto the clip texture's opaque interior.
    Matrix4x4f MakeClipTextureMatrix(const Rectf& rect);
    // Hands that matrix to the installed renderer.
    void SetClipRect(const Rectf& rect);
}
