/*
 * Counts and converts strips with one set of templates for both index widths, which the exported
 * functions wrap. Counting and converting skip triangles by the same test, so a buffer sized from
 * the count is filled exactly; Append depends on that, because it converts into uninitialized
 * space.
 */
#include "Runtime/Graphics/Mesh/StripConversion.h"

namespace
{
    template<class Index>
    bool IsDegenerate(const Index* t)
    {
        return t[0] == t[1] || t[0] == t[2] || t[1] == t[2];
    }

    template<class Index>
    size_t CountTriangles(const Index* indices, size_t count)
    {
        size_t triangles = 0;
        // Written as j + 3 <= count because count is unsigned: count - 3 would wrap for a strip of
        // fewer than 3 indices.
        for (size_t j = 0; j + 3 <= count; ++j)
            triangles += IsDegenerate(indices + j) ? 0 : 1;
        return triangles;
    }

    template<class Index>
    void Convert(const Index* indices, size_t count, uint32_t* output)
    {
        for (size_t j = 0; j + 3 <= count; ++j)
        {
            const Index* t = indices + j;
            if (IsDegenerate(t))
                continue;
            // Parity follows the position in the strip, not the number of triangles written. In 0
            // 0 1 2 the only triangle kept is at j = 1, so it comes out as 1 0 2.
            const bool odd = (j & 1) != 0;
            output[0] = odd ? t[1] : t[0];
            output[1] = odd ? t[0] : t[1];
            output[2] = t[2];
            output += 3;
        }
    }

    template<class Index>
    void Append(const Index* indices, size_t count, dynamic_array<uint32_t>& output)
    {
        const size_t triangles = CountTriangles(indices, count);
        if (triangles == 0)
            return;
        const size_t start = output.size();
        output.resize_uninitialized(start + triangles * 3);
        // The address is taken after the resize, since growing can move the array.
        Convert(indices, count, output.data() + start);
    }
}

size_t CountStripTriangles16(const uint16_t* indices, size_t count) { return CountTriangles(indices, count); }
size_t CountStripTriangles32(const uint32_t* indices, size_t count) { return CountTriangles(indices, count); }
void ConvertStripToTriangles16(const uint16_t* indices, size_t count, uint32_t* output) { Convert(indices, count, output); }
void ConvertStripToTriangles32(const uint32_t* indices, size_t count, uint32_t* output) { Convert(indices, count, output); }
void AppendStripAsTriangles16(const uint16_t* indices, size_t count, dynamic_array<uint32_t>& output) { Append(indices, count, output); }
void AppendStripAsTriangles32(const uint32_t* indices, size_t count, dynamic_array<uint32_t>& output) { Append(indices, count, output); }
