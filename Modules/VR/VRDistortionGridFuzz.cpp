// libFuzzer target: a distortion grid as a VR device plug-in fills it. The first two bytes give
// its width and height (up to 300, past the largest grid a mesh takes), the rest its positions,
// texture coordinates and indices in that order, each in a block of its own size (zero where the
// bytes run out), so a read past one is caught. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/VR/VRDistortion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
    template<typename T>
    std::vector<T> Take(const uint8_t*& data, size_t& size, size_t count)
    {
        std::vector<T> values(count == 0 ? 1 : count);
        const size_t bytes = std::min(size, count * sizeof(T));
        memcpy(values.data(), data, bytes);
        data += bytes;
        size -= bytes;
        values.resize(count);
        return values;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    VRDistortionGrid grid;
    grid.width = data[0] + (data[2] & 1 ? 45u : 0u);
    grid.height = data[1] + (data[2] & 2 ? 45u : 0u);
    const int eye = data[2] >> 7;
    data += 3;
    size -= 3;
    const size_t vertices = size_t(grid.width) * grid.height;
    const std::vector<float> positions = Take<float>(data, size, 2 * vertices);
    const std::vector<float> uvs = Take<float>(data, size, 2 * vertices);
    const std::vector<int32_t> indices = Take<int32_t>(data, size, grid.IndexCount());
    grid.positions = positions.data();
    grid.uvs = uvs.data();
    grid.indices = indices.data();
    VRDistortionMesh::Vertices out;
    if (VRDistortionMesh::Read(grid, eye, eye == 1 ? 2.0f : 1.0f, eye == 1, out))
        for (uint16_t index : out.indices)
            if (index >= out.positions.size())
                __builtin_trap();
    return 0;
}
