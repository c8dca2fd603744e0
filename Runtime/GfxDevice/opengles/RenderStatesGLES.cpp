// Applying interned render-state objects with only the GL calls whose values changed, and the
// clear that borrows full write masks.

#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

namespace
{
    // Yields GL_TRUE or GL_FALSE, the form glColorMask and glColorMaski take for each channel.
    GLboolean Bit(uint8_t mask, uint8_t bit) { return (mask & bit) != 0 ? GL_TRUE : GL_FALSE; }

    // Mask bits run 8, 4, 2, 1 for red, green, blue, alpha, so a mask of 14 writes colour and
    // leaves alpha untouched. Without glColorMaski an indexed request falls back to glColorMask,
    // which sets every target at once; in a loop over targets the last mask then holds for all.
    void ColorMask(ApiGLES& api, int target, bool indexed, uint8_t mask)
    {
        if (indexed && api.glColorMaski != nullptr)
            api.glColorMaski(GLuint(target), Bit(mask, 8), Bit(mask, 4), Bit(mask, 2), Bit(mask, 1));
        else
            api.glColorMask(Bit(mask, 8), Bit(mask, 4), Bit(mask, 2), Bit(mask, 1));
    }

    // Reads the equation part of a gl row: gl[4] is the colour equation, gl[5] the alpha one, and
    // gl[6] holds flags for equations that need a capability. When the capability is absent no
    // call is made, so the context keeps its former equation.
    void BlendEquation(ApiGLES& api, int target, bool indexed, const uint16_t* gl)
    {
        const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
        if ((gl[6] & 2) != 0)
        {
            if (!caps.hasBlendAdvanced)
                return;
            // An equation flagged with 2 goes through the non-separate calls, so gl[4] covers
            // colour and alpha and gl[5] is not sent.
            if (indexed && api.glBlendEquationi != nullptr)
                api.glBlendEquationi(GLuint(target), gl[4]);
            else
                api.glBlendEquation(gl[4]);
            return;
        }
        if ((gl[6] & 1) != 0 && !caps.hasBlendMinMax)
            return;
        if (indexed && api.glBlendEquationSeparatei != nullptr)
            api.glBlendEquationSeparatei(GLuint(target), gl[4], gl[5]);
        else
            api.glBlendEquationSeparate(gl[4], gl[5]);
    }

    // Entries 0 to 3 of a gl row are the factors, in the argument order of glBlendFuncSeparate.
    bool SameFactors(const uint16_t* a, const uint16_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3]; }
    bool SameEquations(const uint16_t* a, const uint16_t* b) { return a[4] == b[4] && a[5] == b[5]; }
}

// Objects are compared by address, so the same pointer means nothing to send, and a null object
// leaves the current state in place. The previous object stands for what the context holds, and
// the new one is compared with it field by field.
void ApplyBlendState(ApiGLES& api, DeviceStateGLES& state, const DeviceBlendState* object, int activeTargetCount)
{
    if (object == nullptr || object == state.blend)
        return;
    const DeviceBlendState* previous = state.blend;
    state.blend = object;
    const bool previousSeparate = previous != nullptr && previous->source.separateMRTBlend;
    // Switching between shared and per-target blending makes the old rows useless for comparison,
    // because a shared call overwrites every target and indexed calls let targets differ.
    const bool separateChanged = previous == nullptr || previousSeparate != object->source.separateMRTBlend;
    const bool previousBlending = previous != nullptr && previous->blendingEnabled;
    // Factors and equations are sent only while blending is enabled, so those of a non-blending
    // previous object may never have reached GL. This flag is also true when there is no previous
    // object, which keeps the null old row below from being read.
    const bool fullResend = separateChanged || !previousBlending;

    if (!object->blendingEnabled)
    {
        if (previous == nullptr || previousBlending)
            api.Disable(kEnableBlend);
        // separateChanged is true when previous is null, so the dereference after it is not
        // reached.
        if (separateChanged || previous->source.targets[0].writeMask != object->source.targets[0].writeMask)
            ColorMask(api, 0, false, object->source.targets[0].writeMask);
    }
    else
    {
        if (!previousBlending)
            api.Enable(kEnableBlend);
        const bool indexed = object->source.separateMRTBlend;
        // Per-target state is sent for 1 to 8 targets: a count of 0 gives 1 and a count of 12
        // gives 8. Shared state needs one pass.
        const int targets = indexed ? (activeTargetCount < 1 ? 1 : activeTargetCount > 8 ? 8 : activeTargetCount) : 1;
        for (int i = 0; i < targets; ++i)
        {
            const uint16_t* gl = object->gl[i];
            const uint16_t* old = previous != nullptr ? previous->gl[i] : nullptr;
            if (separateChanged || previous->source.targets[i].writeMask != object->source.targets[i].writeMask)
                ColorMask(api, i, indexed, object->source.targets[i].writeMask);
            if (fullResend || !SameFactors(gl, old))
            {
                if (indexed && api.glBlendFuncSeparatei != nullptr)
                    api.glBlendFuncSeparatei(GLuint(i), gl[0], gl[1], gl[2], gl[3]);
                else
                    api.glBlendFuncSeparate(gl[0], gl[1], gl[2], gl[3]);
            }
            if (fullResend || !SameEquations(gl, old))
                BlendEquation(api, i, indexed, gl);
        }
    }
    // Sent on each change of object, without a comparison with the previous one.
    if (object->source.alphaToMask)
        api.Enable(kEnableSampleAlphaToCoverage);
    else
        api.Disable(kEnableSampleAlphaToCoverage);
}

// The depth test stays enabled for GL_ALWAYS when writes are on, because GL does not write depth
// while the test is disabled.
void ApplyDepthState(ApiGLES& api, DeviceStateGLES& state, const DeviceDepthState* object)
{
    if (object == nullptr || object == state.depth)
        return;
    const DeviceDepthState* previous = state.depth;
    state.depth = object;
    if (previous == nullptr || previous->glFunc != object->glFunc)
        api.glDepthFunc(object->glFunc);
    if (previous == nullptr || previous->source.depthWrite != object->source.depthWrite)
        api.glDepthMask(object->source.depthWrite ? GL_TRUE : GL_FALSE);
    // A test that always passes and writes nothing is off: a software rasteriser still reads
    // the depth buffer for every fragment while the test is on.
    if (object->glFunc == GL_ALWAYS && !object->source.depthWrite)
        api.Disable(kEnableDepthTest);
    else
        api.Enable(kEnableDepthTest);
}

// The reference is part of the comparison: the same object with a new reference is applied again.
void ApplyStencilState(ApiGLES& api, DeviceStateGLES& state, const DeviceStencilState* object, int reference)
{
    if (object == nullptr || (object == state.stencil && reference == state.stencilReference))
        return;
    state.stencil = object;
    state.stencilReference = reference;
    api.SetStencilState(&object->applied, reference);
}

// A GL clear obeys the colour, depth and stencil write masks, so each requested buffer first gets
// a state object that writes fully. These objects stay recorded in state as the current ones, so
// the next Apply call compares against them and restores what a draw needs.
void ClearWithState(ApiGLES& api, DeviceStateGLES& state, bool clearColor, bool clearDepth, bool clearStencil,
    const float color[4], int stencil, int activeTargetCount, float depth)
{
    GLbitfield bits = 0;
    if (clearColor)
    {
        ApplyBlendState(api, state, state.GetBlendStateWithColorMask(nullptr, kColorWriteAll), activeTargetCount);
        bits |= GL_COLOR_BUFFER_BIT;
        if (GetGraphicsCaps().gles.hasNVCoverageSample)
            bits |= 0x8000;
    }
    if (clearDepth)
    {
        ApplyDepthState(api, state, state.GetDepthStateWithWrite(nullptr, true));
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearStencil)
    {
        // Passing the current reference changes the write mask without disturbing the reference
        // value.
        ApplyStencilState(api, state, state.GetStencilStateWithWriteMask(nullptr, 0xFF), state.stencilReference);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    api.Clear(bits, color, false, depth, stencil);
}
