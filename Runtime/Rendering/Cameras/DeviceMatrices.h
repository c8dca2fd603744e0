#pragma once
// The device-matrix helpers of full-screen and pixel passes: scope guards that put the device's
// world, view and projection back (and its camera clip planes with them), the standard
// orthographic set-ups, float-to-integer viewport rounding, point conversions between world and
// screen space and the six frustum planes of a matrix. Main thread (the device's owner).

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/RectInt.h"

class GfxDevice;
struct ShaderKeywordSet;
struct Plane;
struct Vector3f;

// While the device draws both eyes in one pass, a view or projection set for no particular eye
// becomes each eye's as well. A full-screen pass, or the camera's own matrices set again, must
// not leave the eyes with them: this keeps each eye's projection and view from construction
// and sets them back at destruction. Outside stereo it does nothing.
class ScopedStereoEyeMatrices
{
public:
    explicit ScopedStereoEyeMatrices(GfxDevice& device);
    ~ScopedStereoEyeMatrices();
    ScopedStereoEyeMatrices(const ScopedStereoEyeMatrices&) = delete;
    ScopedStereoEyeMatrices& operator=(const ScopedStereoEyeMatrices&) = delete;

private:
    GfxDevice& m_Device;
    bool m_Stereo;
    Matrix4x4f m_Projection[2];
    Matrix4x4f m_View[2];
};

// Saves world, view and projection (and the eyes' in stereo); the destructor sets projection,
// view and world back, then recomputes the device's camera clip planes, then the eyes'.
class ScopedDeviceMatrices
{
public:
    explicit ScopedDeviceMatrices(GfxDevice& device);
    ~ScopedDeviceMatrices();
    ScopedDeviceMatrices(const ScopedDeviceMatrices&) = delete;
    ScopedDeviceMatrices& operator=(const ScopedDeviceMatrices&) = delete;

private:
    // First: destroyed last, after the mono matrices went back.
    ScopedStereoEyeMatrices m_Eyes;
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// The camera's view set again on the device, each eye keeping its own in stereo.
void SetCameraViewKeepingEyes(GfxDevice& device, const Matrix4x4f& view);

// The device's six camera clip planes from device projection x view.
void RecalculateDeviceClipPlanes(GfxDevice& device);
// Projection: the box x 0..1, y 0..1, z near..far; view identity.
void LoadFullScreenOrthoMatrix(GfxDevice& device, float zNear = -1.0f, float zFar = 100.0f);
// Projection: one unit per pixel over the rectangle, z -1..100; view identity when setView.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setView);

// x0 = floor(x + 0.5), y0 = floor(y + 0.5), width = floor(x + width + 0.5) - x0, height alike.
// Floor throughout, also for the far edges: truncation would widen rectangles whose right edge
// is negative. Values beyond 32 bits saturate and NaN counts as 0 (stored viewports are data).
RectInt RoundRectToRectInt(const Rectf& rect);

// Screen point of a world point: x and y over the viewport, z the distance in front of the
// camera (cameraToWorld's column 2 points backwards). False and (0, 0, 0) when the point's
// clip w is within 1e-7 of 0.
bool ProjectWorldToScreen(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip, const Rectf& viewport,
                          Vector3f& out);
// World point of a screen point (x, y) at depth in front of the camera. False and (0, 0, 0) when
// the unprojection's divisor is within 1e-7 of 0 or the point at clip depth 0.95 lies on the
// camera plane.
bool UnprojectScreenToWorld(const Vector3f& screen, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld, const RectInt& viewport,
                            Vector3f& out);

// Left, right, bottom, top, near, far, each normalised by its normal's length.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane* planes);
// The same, with the far plane normalised robustly (for far distances near float's limits):
// normal components of magnitude at most 1e-16 count as 0 and the normal is scaled by its
// largest component before its length is taken. A normal with nothing left becomes (0, 1, 0)
// with the distance scaled by the same, infinite, factor: +inf (everything inside) unless the
// distance is negative (nothing inside), as the degenerate plane 0 . p + d >= 0 decides.
void ExtractProjectionPlanesRobustFar(const Matrix4x4f& matrix, Plane* planes);
// An entry of the upper-left 3 x 3 off its diagonal is not 0 (an oblique or skewed projection,
// whose planes and frustum size are not read off the diagonal).
bool HasOffDiagonal3x3(const Matrix4x4f& matrix);

// The current quality level's "billboardsFaceCameraPosition"; false without quality levels.
bool BillboardsFaceCameraPosition();
// The billboard vectors for the device's view: its view matrix and the camera position of its
// inverse, with the quality level's facing.
void SetBillboardParamsFromDevice(GfxDevice& device, ShaderKeywordSet& keywords);
