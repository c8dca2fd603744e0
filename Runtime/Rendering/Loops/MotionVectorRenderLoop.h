#pragma once
// The motion-vector loop: when a camera asks for depth and motion vectors, a screen-sized
// two-channel half-float texture ("_CameraMotionVectorsTexture") gets the camera's motion (the
// previous and current view-projection over a full-screen quad) and then the motion of each
// moving opaque object drawn with its "MOTIONVECTORS" pass (its shader's own, else the built-in
// motion-vector shader's). The current view-projection then becomes the previous one. The
// device records one job at a time on the calling thread, in order. Main thread.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class RenderNodeQueue;
class RenderTexture;
class Shader;
class ShaderPropertySheet;
class ShaderPass;
class SharedMaterialData;
struct RenderLoopContext;
struct RenderNode;
struct RenderObjectEntry;

struct MotionVectorItem
{
    const SharedMaterialData* material;
    Shader* shader;
    ShaderPass* pass;
    int32_t passIndex;
    // Into the loop's copy of the opaque list.
    int32_t entryIndex;
    Matrix4x4f previousViewProjection;
    // The node's world matrix of the previous frame.
    Matrix4x4f previousWorld;
    Matrix4x4f nonJitteredViewProjection;
    Matrix4x4f stereoPreviousViewProjection[2];
    Matrix4x4f stereoNonJitteredViewProjection[2];
};

// Built-in shader 5 is set, loaded and supported, and format 46 renders.
bool MotionVectorsSupported();
// The camera's (eye 0 or 1: that eye's; 2 mono) projection as the device uses it times its view.
Matrix4x4f GetNonJitteredViewProjection(Camera& camera, int eye);
// The item's view-projections: the camera's previous and the current non-jittered one.
void SetupMotionVectorMatrices(Camera& camera, MotionVectorItem& item);
// The item's current view-projection becomes the camera's previous one.
void StorePreviousViewProjection(Camera& camera, const MotionVectorItem& item);
// Sort key, queue, distance's top byte, instancing key (larger first), distance (larger
// first), canvas batch order (larger first), entry index: whether a comes before b.
bool CompareMotionVectorItems(const RenderObjectEntry* entries, const RenderNodeQueue& queue, const MotionVectorItem& a, const MotionVectorItem& b);
// The selection of moving opaque objects (the items in list order, unsorted) with their
// passes; the camera-motion matrices copied into each.
void SelectMotionVectorItems(const RenderLoopContext& context, const MotionVectorItem& matrices, const SharedMaterialData& builtinMaterial,
                             Shader& builtinShader, ShaderPass& builtinPass, int32_t builtinPassIndex, dynamic_array<MotionVectorItem>& items);
// What a job sets on its sheet for the item: "_HasLastPositionData", "_ForceNoMotion",
// "_MotionVectorDepthBias", "_NonJitteredVP", "_PreviousVP", "_PreviousM".
void SetMotionVectorItemProperties(ShaderPropertySheet& sheet, const MotionVectorItem& item, const RenderNode& node, float depthBias);
// The motion texture has a depth buffer of its own (and the camera pass is pass 2) without a
// camera target or over a multisampled one.
bool MotionTextureHasOwnDepth(const RenderTexture* cameraTarget);
// The items' jobs: max(n / workers + 1, 128) items each; their sizes.
void SplitMotionVectorJobs(size_t n, int workers, dynamic_array<size_t>& sizes);
// The whole loop for the context's camera; nothing unless its mode has depth and motion.
void RenderMotionVectors(RenderLoopContext& context);
