/*
 * Translates script mode numbers into device topologies and brackets the device's immediate-mode
 * recording, rejecting an unknown mode before the device is touched.
 */
#include "Runtime/Rendering/RenderNodes/GLImmediate.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Shaders/Material.h"

namespace
{
    // The device topology of a GL mode, -1 for none.
    int TopologyForMode(int mode)
    {
        // The gaps at 3 and 6 are deliberate cases of the default: they get -1 like any number out
        // of range.
        switch (mode)
        {
        case 1: return kPrimitiveLines;
        case 2: return kPrimitiveLineStrip;
        case 4: return kPrimitiveTriangles;
        case 5: return kPrimitiveTriangleStrip;
        case 7: return kPrimitiveQuads;
        default: return -1;
        }
    }
}

void GLBegin(int mode)
{
    const int topology = TopologyForMode(mode);
    if (topology < 0)
        Scripting::RaiseArgumentException("Invalid mode for GL.Begin: %i", mode);
    GetGfxDevice().ImmediateBegin(topology, Material::GetLastSetPassChannels());
}

void GLEnd()
{
    GetGfxDevice().ImmediateEnd();
}
