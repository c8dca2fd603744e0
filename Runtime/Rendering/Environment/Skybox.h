#pragma once
// The skybox around a camera: a six-sided cube drawn one face per pass, or a unit sphere refined
// towards the horizon drawn with every pass, scaled far beyond the far plane under a projection
// whose far plane is at infinity. Both geometries are static device buffers built on first use
// and released at graphics shut-down. Main thread (the device's owner).

#include <cstdint>

class Camera;
class GfxBuffer;
class GfxDevice;
class Material;
class MeshVertexFormat;
class Matrix4x4f;

// Cube vertices: position, white colour, (u, v); sphere vertices: unit position, white colour,
// texture coordinates equal to the position. Both channel mask 25.
constexpr uint32_t kSkyboxChannelMask = 25;
constexpr int kSkyboxCubeVertexCount = 36;
constexpr uint32_t kSkyboxCubeVertexSize = 24;
constexpr uint32_t kSkyboxSphereVertexSize = 28;
// A material whose active sub-shader has six passes draws the cube unless the sub-shader tags
// "SkyboxGeometry" = "Sphere".
constexpr int kSixSidedSkyboxPassCount = 6;
extern const char* const kSkyboxGeometryTag;
extern const char* const kSkyboxGeometrySphere;

// Null when the device gives no buffer.
GfxBuffer* GetSixSidedSkyboxVertexBuffer();
GfxBuffer* GetSkyboxSphereVertexBuffer();
// Vertices in the sphere's buffer (0 before it is built).
uint32_t GetSkyboxSphereVertexCount();
MeshVertexFormat* GetSkyboxSphereVertexFormat();
// Forgets the sphere's format; with a device, deletes both buffers (the next use rebuilds them).
void ReleaseSkyboxGeometry();

// Applies the pass, then draws face pass (0..5) of the cube; nothing when the apply fails.
void DrawSixSidedSkyboxFace(Material& material, int pass);
// Every drawable pass of the active sub-shader over the whole sphere.
void DrawSkyboxSphere(Material& material);
// The material around the camera (nothing without one): far x 10 around its position, the
// infinite-far projection (each eye's when the device draws both eyes in one pass), the sky's
// light set-up; device matrices and state restored after. A stereo camera whose VR device keeps
// its projections for the sky draws it just inside the far plane instead.
void RenderSkyboxMaterial(Material* material, Camera& camera);
// The projection the sky draws with: the camera's skybox projection (the identity for an
// orthographic camera) with near x 0.01, its far plane moved to infinity.
void GetSkyboxInfiniteProjection(Camera& camera, Matrix4x4f& out);
// The sun's direction and colour (black during a probe capture) as the main light, no vertex
// lights, zero probe vectors.
void SetupSkyboxLighting(Camera& camera, GfxDevice& device);
