#pragma once
// Billboards: what camera-facing billboards share. The vertex layout (position and two texture
// coordinates, the second of four components), the global keyword "BILLBOARD_FACE_CAMERA_POS"
// that picks facing the camera position over facing along its view, the six shader property
// names, and the per-camera billboard vectors in the device's built-in values, which the camera
// set-up writes and shadow rendering saves and restores around its light views. Main thread.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include <cstdint>

class GfxDevice;
class Matrix4x4f;
class MeshVertexFormat;
struct ShaderKeywordSet;

// Channel mask of the billboard vertices: position, texture coordinates 0 and 1.
constexpr uint32_t kBillboardChannelMask = 0x31;

struct BillboardCameraVectors
{
    Vector3f tangent;
    Vector3f normal;
    // Radians in [0, 2 pi).
    float yaw;
};

// From the view matrix (world to camera) with up = +y: the tangent falls back to the view's x
// axis when looking straight up or down, the normal to its y axis.
BillboardCameraVectors ComputeBillboardCameraVectors(const Matrix4x4f& view);

// Sets or clears "BILLBOARD_FACE_CAMERA_POS" in keywords and writes the three built-in vectors
// (tangent, normal, camera position and yaw) to the device, marking them changed.
void SetBillboardCameraParams(ShaderKeywordSet& keywords, GfxDevice& device, bool faceCameraPosition, const Matrix4x4f& view, const Vector3f& cameraPosition);

// The billboard values as they stood, put back by Restore only when SetCameraParams changed them.
class BillboardStateSave
{
public:
    BillboardStateSave(ShaderKeywordSet& keywords, GfxDevice& device);
    void SetCameraParams(bool faceCameraPosition, const Matrix4x4f& view, const Vector3f& cameraPosition);
    void Restore();

private:
    ShaderKeywordSet& m_Keywords;
    GfxDevice& m_Device;
    Vector4f m_Saved[3];
    uint8_t m_KeywordEnabled;
    uint8_t m_Changed = 0;
};

// The interned layout's vertex format; null before initialisation.
MeshVertexFormat* GetBillboardVertexFormat();
// The global keyword's index; -1 while the global keyword map does not exist.
int GetBillboardFaceCameraPositionKeyword();

// The property names: "trelm_BillboardTangent", "trelm_BillboardNormal",
// "trelm_BillboardCameraParams", "trelm_BillboardInfo", "trelm_BillboardSize",
// "trelm_BillboardImageTexCoords".
struct BillboardPropertyNames
{
    FastPropertyName tangent, normal, cameraParams, info, size, imageTexCoords;
};
const BillboardPropertyNames& GetBillboardPropertyNames();
