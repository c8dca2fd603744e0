#pragma once
// A render pass: subpasses drawing into one fixed set of attachments, a later subpass reading an
// earlier one's results as framebuffer inputs. Devices without native passes emulate each subpass
// with a render-target change, clears and resolves (GfxDeviceRenderPasses.cpp).

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct RenderSurfaceBase;

// Load actions: 0 load, 1 clear, 2 don't care. Store actions: 0 store, 1 resolve, 2 store and
// resolve, 3 don't care (RenderSurface.h).
struct RenderPassAttachment
{
    RenderSurfaceBase* surface = nullptr;
    int32_t loadAction = 0;
    int32_t storeAction = 0;
    // r, g, b, a for a colour attachment; depth, then the stencil's 32 bits for the depth one.
    float clearValue[4] = {};
    // Bits 0-19 the slice, 20-27 the mip level, 28-31 the cube face, each signed.
    int32_t subresource = 0;

    static int32_t PackSubresource(int slice, int mip, int face)
    {
        return int32_t((uint32_t(slice) & 0xFFFFFu) | ((uint32_t(mip) & 0xFFu) << 20) | (uint32_t(face) << 28));
    }
    int Slice() const { return int32_t(uint32_t(subresource) << 12) >> 12; }
    int Mip() const { return int32_t(uint32_t(subresource) << 4) >> 24; }
    int Face() const { return subresource >> 28; }
};
static_assert(sizeof(RenderPassAttachment) == 40, "a render-pass attachment is 40 bytes");

struct RenderSubPass
{
    dynamic_array<int32_t> inputs;
    dynamic_array<int32_t> colors; // colour targets 0, 1, ...
    uint8_t flags = 0;             // set: the subpass's render-target set-up gets 0x40
};

struct RenderPassSetup
{
    dynamic_array<RenderSubPass> subpasses;
    dynamic_array<RenderPassAttachment> attachments;
    int32_t depthIndex = -1;
};

// The actions the emulation applies in one subpass: one entry per colour attachment of it.
struct RenderSubPassActions
{
    dynamic_array<int32_t> colorLoad;
    dynamic_array<int32_t> colorStore;
    int32_t depthLoad = 0;
    int32_t depthStore = 0;
};

// Logs the first fault of a set-up as an error and answers false; true for a pass that can begin.
bool ValidateRenderPassSetup(const RenderPassSetup& setup);
// Each subpass's load and store actions from the attachments' own and their use across the pass.
void ComputeRenderSubPassActions(const RenderPassSetup& setup, dynamic_array<RenderSubPassActions>& actions);
