#pragma once
// TrelmEngine.Rendering.CommandBuffer: the script face of a native command buffer, a named list
// of rendering commands a camera runs at one of its events (Camera.AddCommandBuffer). The script
// object holds one reference to the native buffer; Release (or Dispose) drops it and a buffer
// left unreleased drops it from its finaliser, so a camera the buffer is attached to keeps it
// running. A released buffer raises NullReferenceException on every recording call. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Matrix4x4.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
class Material;
class Mesh;
}

namespace TrelmEngine::Rendering
{
// The points of a camera's rendering where its command buffers run, in the engine's order.
enum class CameraEvent : int32_t
{
    BeforeDepthTexture = 0,
    AfterDepthTexture = 1,
    BeforeDepthNormalsTexture = 2,
    AfterDepthNormalsTexture = 3,
    BeforeGBuffer = 4,
    AfterGBuffer = 5,
    BeforeLighting = 6,
    AfterLighting = 7,
    BeforeFinalPass = 8,
    AfterFinalPass = 9,
    BeforeForwardOpaque = 10,
    AfterForwardOpaque = 11,
    BeforeImageEffectsOpaque = 12,
    AfterImageEffectsOpaque = 13,
    BeforeSkybox = 14,
    AfterSkybox = 15,
    BeforeForwardAlpha = 16,
    AfterForwardAlpha = 17,
    BeforeImageEffects = 18,
    AfterImageEffects = 19,
    AfterEverything = 20,
    BeforeReflections = 21,
    AfterReflections = 22,
    BeforeHaloAndLensFlares = 23,
    AfterHaloAndLensFlares = 24,
};
TARNIX_ENUM(CameraEvent)

// The targets a command names without a texture object.
enum class BuiltinRenderTextureType : int32_t
{
    PropertyName = 0,
    CurrentActive = 1,
    CameraTarget = 2,
    Depth = 3,
    DepthNormals = 4,
};
TARNIX_ENUM(BuiltinRenderTextureType)

// A target: a built-in one, or the property name of a temporary (GetTemporaryRT).
struct RenderTargetIdentifier
{
    TARNIX_VALUE_TYPE(RenderTargetIdentifier)
    BuiltinRenderTextureType m_Type;
    int32_t m_NameID;

    static RenderTargetIdentifier Of(BuiltinRenderTextureType type) { return {type, -1}; }
    static RenderTargetIdentifier Of(int32_t nameID) { return {BuiltinRenderTextureType::PropertyName, nameID}; }
};

class CommandBuffer : public Tarnix::Object
{
    TARNIX_CLASS(CommandBuffer, Tarnix::Object)
public:
    // A new empty buffer named `name` (null: no name).
    static CommandBuffer* New(Tarnix::String* name);
    void Ctor();

    void Release();
    void Dispose() { Release(); }
    void Finalize();

    void SetName(Tarnix::String* name);
    // The mesh's submesh drawn with the material's pass (-1: every pass) at the matrix.
    void DrawMesh(Mesh* mesh, Matrix4x4 matrix, Material* material, int32_t submeshIndex, int32_t shaderPass);
    void DrawMesh(Mesh* mesh, Matrix4x4 matrix, Material* material) { DrawMesh(mesh, matrix, material, 0, -1); }
    // A temporary render texture under the property name, `depthBuffer` bits of depth (0, 16
    // or 24), until ReleaseTemporaryRT or the end of the buffer's run.
    void GetTemporaryRT(int32_t nameID, int32_t width, int32_t height, int32_t depthBuffer);
    void ReleaseTemporaryRT(int32_t nameID);
    // Copies the source into the destination, through the material's pass when there is one.
    void Blit(RenderTargetIdentifier source, RenderTargetIdentifier destination, Material* material, int32_t pass);
    void Blit(RenderTargetIdentifier source, RenderTargetIdentifier destination) { Blit(source, destination, nullptr, -1); }
    void Blit(RenderTargetIdentifier source, RenderTargetIdentifier destination, Material* material) { Blit(source, destination, material, -1); }

    void* m_Ptr;
};

// The types, before the classes whose members take them (the camera's); the buffer's members,
// once the mesh and material classes are registered.
void RegisterCommandBufferClass(Tarnix::Image* coreModule);
void RegisterCommandBufferMembers();
} // namespace TrelmEngine::Rendering
