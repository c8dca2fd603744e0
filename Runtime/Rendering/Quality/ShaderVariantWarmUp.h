#pragma once
// Shader variant warm-up: one invisible triangle per listed variant's matching pass, drawn with
// the device's dynamic vertex buffer under a full-screen orthographic projection, so the device
// creates and links each program (and its state objects) before the first frame needs it. On a
// stand-in context (GfxDevicePlatformHooks::onStandInContext) the passes are applied without
// drawing: the programs are made, the display's context compiles its variants at its own draws.
// Main thread (the device's owner).

#include <cstdint>

class DynamicVBO;
class Shader;
class ShaderPass;
class ShaderVariantCollection;
struct ShaderPassContext;

// The callback of ForEachCollectionVariant: the context's keywords are the variant's.
typedef void CollectionVariantCallback(Shader& shader, int32_t subShaderIndex, ShaderPass& pass, DynamicVBO* vbo, ShaderPassContext& context,
                                       void* userData);

// Once per collection unless forced; nothing without a listed shader or a device that can render.
void WarmUpVariantCollection(ShaderVariantCollection& collection, bool force);
// Every normal pass, of every sub-shader within the global maximum LOD, whose light mode is a
// listed variant's (0-14), for every listed shader that resolves to a runtime form, in order.
void ForEachCollectionVariant(ShaderVariantCollection& collection, CollectionVariantCallback* callback, DynamicVBO* vbo, void* userData);
// Applies the pass with the shader's default values and draws the triangle released last into
// vbo (nothing without one); false when the pass was not applied.
bool WarmUpPass(Shader& shader, ShaderPass& pass, ShaderPassContext& context, DynamicVBO* vbo);
