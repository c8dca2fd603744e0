/*
 * Scales images with a separable filter, one axis at a time, and converts formats around the
 * scaling where needed. BlitImageResampled picks a working format, converts through temporary
 * images and calls ScaleImage. ScaleImage asks ComputeContributors for one weight table per axis,
 * built from EvaluateResampleKernel, then filters columns into a float buffer and rows from that
 * buffer into the destination. Source indices in the tables may fall outside the image, so both
 * passes clamp them when reading.
 */
#include "Runtime/Graphics/Image/ImageResample.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageBlitKit.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // Half-width of the kernels in unscaled source pixels; it sets how many source samples each
    // output visits, so a wider kernel would be cut off unless this grows too.
    constexpr float kKernelSupport = 2.0f;

    enum class Element
    {
        kUInt8,
        kUInt16,
        kFloat,
    };

    struct Layout
    {
        Element element;
        int channels;
    };

    // Channel order is not recorded because each channel is filtered alike. Formats that differ
    // only in order share a layout, and ScaleImage moves channels between them by position without
    // swapping.
    bool GetLayout(int format, Layout& layout)
    {
        switch (format)
        {
            case kTexFormatAlpha8: layout = {Element::kUInt8, 1}; return true;
            case kTexFormatR16: layout = {Element::kUInt16, 1}; return true;
            case kTexFormatRGB8: case kTexFormatBGR8: layout = {Element::kUInt8, 3}; return true;
            case kTexFormatRGB32Float: layout = {Element::kFloat, 3}; return true;
            case kTexFormatRGBA8: case kTexFormatARGB8: case kTexFormatBGRA8: layout = {Element::kUInt8, 4}; return true;
            case kTexFormatARGB32Float: case kTexFormatRGBA32Float: layout = {Element::kFloat, 4}; return true;
            default: return false;
        }
    }

    // B = C = 1/3; in double, as the outer piece cancels heavily near 1.
    double MitchellNetravali(double x)
    {
        const double ax = std::fabs(x);
        if (ax < 1.0)
            return (7.0 * ax * ax * ax - 12.0 * ax * ax + 16.0 / 3.0) / 6.0;
        if (ax < 2.0)
            return (-7.0 / 3.0 * ax * ax * ax + 12.0 * ax * ax - 20.0 * ax + 32.0 / 3.0) / 6.0;
        return 0.0;
    }

    // Per output sample: the first source index and the normalised weights from it on.
    // Temporary memory (label 1), released when the scale returns.
    struct Contributors
    {
        // Entry i owns the weights from i * stride on, of which the first count[i] are in use. The
        // stride must therefore be at least the largest count.
        Contributors(int destinationSize, int weightStride)
            : first(size_t(destinationSize), 0, kMemTempAlloc), count(size_t(destinationSize), 0, kMemTempAlloc),
              weights(size_t(destinationSize) * size_t(weightStride), 0.0f, kMemTempAlloc), stride(weightStride)
        {
        }

        dynamic_array<int> first;
        dynamic_array<int> count;
        dynamic_array<float> weights; // count[i] entries per output, at a fixed stride
        int stride;
    };

    Contributors ComputeContributors(int sourceSize, int destinationSize, ResampleFilter filter)
    {
        // Halving 8 pixels to 4 gives scale 0.5, radius 4 and stride 10. Output 0 has its centre
        // at 1, so it covers source indices -3 to 5, nine weights. Doubling 4 to 8 keeps the
        // radius at 2 with stride 6, and output 0 covers -2 to 3.
        const float scale = float(destinationSize) / float(sourceSize);
        // Downscaling widens the kernel by the inverse scale so every source pixel contributes.
        const float kernelScale = std::min(scale, 1.0f);
        const float radius = kKernelSupport / kernelScale;
        Contributors result(destinationSize, int(std::ceil(radius * 2.0f)) + 2);
        for (int out = 0; out < destinationSize; ++out)
        {
            // Pixel centres sit at half positions, so the output centre is mapped to source space
            // and compared with i + 0.5 below; dropping either half would shift the image.
            const float center = (float(out) + 0.5f) / scale;
            const int first = int(std::floor(center - radius));
            // The second bound keeps the count within the stride, so float rounding in the ceil
            // cannot push weights into the next output's slots.
            const int last = std::min(int(std::ceil(center + radius)), first + result.stride - 1);
            float total = 0.0f;
            float* weights = &result.weights[size_t(out) * size_t(result.stride)];
            for (int i = first; i <= last; ++i)
            {
                const float w = EvaluateResampleKernel(filter, (float(i) + 0.5f - center) * kernelScale);
                weights[i - first] = w;
                total += w;
            }
            // Dividing by the sum makes the weights add up to 1, so a flat area keeps its value
            // although the kernel is sampled at uneven offsets.
            if (total != 0.0f)
                for (int i = 0; i <= last - first; ++i)
                    weights[i] /= total;
            result.first[size_t(out)] = first;
            result.count[size_t(out)] = last - first + 1;
        }
        return result;
    }

    float LoadElement(const uint8_t* p, Element element)
    {
        switch (element)
        {
            case Element::kUInt8: return float(*p) * (1.0f / 255.0f);
            case Element::kUInt16:
            {
                uint16_t v;
                std::memcpy(&v, p, sizeof(v));
                return float(v) * (1.0f / 65535.0f);
            }
            default:
            {
                float v;
                std::memcpy(&v, p, sizeof(v));
                return v;
            }
        }
    }

    void StoreElement(uint8_t* p, Element element, float v)
    {
        switch (element)
        {
            // Mitchell weights can be negative, so sums may leave 0..1, and converting such a
            // float to an unsigned integer unclamped could be undefined. Adding 0.5 rounds to
            // nearest: 0.5 becomes 128 and 1.0 stays 255.
            case Element::kUInt8: *p = uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); return;
            case Element::kUInt16:
            {
                const uint16_t w = uint16_t(std::clamp(v, 0.0f, 1.0f) * 65535.0f + 0.5f);
                std::memcpy(p, &w, sizeof(w));
                return;
            }
            // Floats are stored unclamped, which keeps HDR values above 1.
            default: std::memcpy(p, &v, sizeof(v)); return;
        }
    }

    int ElementBytes(Element element) { return element == Element::kUInt8 ? 1 : element == Element::kUInt16 ? 2 : 4; }
}

float EvaluateResampleKernel(ResampleFilter filter, float x)
{
    const float ax = std::fabs(x);
    switch (filter)
    {
        // The value is 2/3 at 0 and 1/6 at 1, so this kernel smooths rather than interpolates:
        // even at scale 1 a pixel becomes 1/6, 2/3, 1/6 of itself and its neighbours.
        case kResampleFilterCubicBSpline:
            if (ax < 1.0f)
                return 2.0f / 3.0f - ax * ax + 0.5f * ax * ax * ax;
            if (ax < 2.0f)
                return (2.0f - ax) * (2.0f - ax) * (2.0f - ax) / 6.0f;
            return 0.0f;
        case kResampleFilterMitchell:
            return float(MitchellNetravali(ax));
        // The Mitchell kernel has area 1, and a lift of 2/27 over the width of 4 adds 8/27. The
        // total of 35/27 explains the factor 27/35.
        case kResampleFilterMitchellNonNegative:
            // Lifted by the Mitchell kernel's least value bound and rescaled to keep its weight.
            return ax < 2.0f ? float((MitchellNetravali(ax) + 2.0 / 27.0) * (27.0 / 35.0)) : 0.0f;
    }
    return 0.0f;
}

void ScaleImage(const ImageReference& source, const ImageReference& destination)
{
    Layout layout, destinationLayout;
    // Null data or a format without a layout ends the call silently, with the destination
    // untouched.
    if (source.GetImageData() == nullptr || destination.GetImageData() == nullptr || !GetLayout(source.GetFormat(), layout) ||
        !GetLayout(destination.GetFormat(), destinationLayout))
        return;
    // The destination is written in the source's layout, so it must have that layout's size.
    if (destinationLayout.element != layout.element || destinationLayout.channels != layout.channels)
        return;
    const int sw = source.GetWidth(), sh = source.GetHeight();
    const int dw = destination.GetWidth(), dh = destination.GetHeight();
    const bool hdr = IsHDRTextureFormat(source.GetFormat());
    const ResampleFilter down = hdr ? kResampleFilterMitchellNonNegative : kResampleFilterMitchell;
    // Each axis chooses its own filter, so 13 x 7 to 29 x 5 uses the B-spline across and a
    // downscaling filter vertically. An unchanged axis counts as upscaling.
    const Contributors columns = ComputeContributors(sw, dw, dw >= sw ? kResampleFilterCubicBSpline : down);
    const Contributors rows = ComputeContributors(sh, dh, dh >= sh ? kResampleFilterCubicBSpline : down);
    const int channels = layout.channels;
    const int elementBytes = ElementBytes(layout.element);
    const int pixelBytes = channels * elementBytes;

    // Horizontal pass into a float buffer of dw x sh, then vertical into the destination.
    const size_t bufferFloats = size_t(dw) * size_t(sh) * size_t(channels);
    // The buffer keeps every source row, since the vertical pass may need any of them. Keeping
    // floats between the passes means values are clamped and rounded only once, at the final
    // store.
    float* horizontal = static_cast<float*>(TRELM_MALLOC(kMemTempAlloc, bufferFloats * sizeof(float)));
    for (int y = 0; y < sh; ++y)
    {
        // Rows are reached through GetRowPtr, so padded and vertically flipped images work as
        // well.
        const uint8_t* row = source.GetRowPtr(y);
        for (int x = 0; x < dw; ++x)
        {
            const float* weights = &columns.weights[size_t(x) * size_t(columns.stride)];
            float* out = horizontal + (size_t(y) * size_t(dw) + size_t(x)) * size_t(channels);
            for (int c = 0; c < channels; ++c)
                out[c] = 0.0f;
            for (int k = 0; k < columns.count[size_t(x)]; ++k)
            {
                // Indices outside the row repeat the edge pixel: index -2 reads column 0, and its
                // weight still counts, which keeps the sum at 1.
                const int sx = std::clamp(columns.first[size_t(x)] + k, 0, sw - 1);
                const uint8_t* pixel = row + int64_t(sx) * pixelBytes;
                for (int c = 0; c < channels; ++c)
                    out[c] += weights[k] * LoadElement(pixel + c * elementBytes, layout.element);
            }
        }
    }
    for (int y = 0; y < dh; ++y)
    {
        const float* weights = &rows.weights[size_t(y) * size_t(rows.stride)];
        uint8_t* row = destination.GetRowPtr(y);
        for (int x = 0; x < dw; ++x)
            for (int c = 0; c < channels; ++c)
            {
                float sum = 0.0f;
                for (int k = 0; k < rows.count[size_t(y)]; ++k)
                {
                    const int sy = std::clamp(rows.first[size_t(y)] + k, 0, sh - 1);
                    // The buffer is packed as dw pixels per row whatever the row bytes of either
                    // image, so it is indexed directly.
                    sum += weights[k] * horizontal[(size_t(sy) * size_t(dw) + size_t(x)) * size_t(channels) + size_t(c)];
                }
                StoreElement(row + int64_t(x) * pixelBytes + c * elementBytes, layout.element, sum);
            }
    }
    TRELM_FREE(kMemTempAlloc, horizontal);
}

namespace
{
    // The working format of blit mode 3: one the resampler handles, avoiding a loss of alpha.
    int ChooseWorkingFormat(int source, int destination)
    {
        // The list order decides: the first entry equal to either end wins, so source 3 with
        // destination 4 works in 3. A destination without alpha is passed over when the source has
        // alpha.
        static const int kCandidates[] = {1, 3, 8, 4, 14, 5, 9, 23, 6, 20};
        for (int candidate : kCandidates)
        {
            if (candidate == source)
                return candidate;
            if (candidate == destination && (!HasAlphaTextureFormat(source) || HasAlphaTextureFormat(destination)))
                return candidate;
        }
        // The packed formats below have no layout in GetLayout, so they are widened to whole bytes
        // per channel before filtering.
        if (source == kTexFormatBGRA4 || destination == kTexFormatBGRA4)
            return kTexFormatARGB8;
        if (source == kTexFormatRGBA4 || destination == kTexFormatRGBA4)
            return kTexFormatRGBA8;
        if (source == kTexFormatB5G6R5 || destination == kTexFormatB5G6R5)
            return kTexFormatRGB8;
        return kTexFormatNone;
    }
}

void BlitImageResampled(const ImageReference& destination, const ImageReference& source)
{
    const int sourceFormat = source.GetFormat(), destinationFormat = destination.GetFormat();
    const int working = ChooseWorkingFormat(sourceFormat, destinationFormat);
    // Equal sizes need conversion only. Going through ScaleImage would blur the image, as the
    // B-spline smooths at scale 1 too.
    if (source.GetWidth() == destination.GetWidth() && source.GetHeight() == destination.GetHeight())
    {
        ImageBlitKit::ConvertScale(source, destination, 0);
        return;
    }
    // A working format 0 makes images without data, and nothing is written.
    if (working != sourceFormat && working != destinationFormat)
    {
        Image converted(source.GetWidth(), source.GetHeight(), working);
        ImageBlitKit::ConvertScale(source, converted, 0);
        Image scaled(destination.GetWidth(), destination.GetHeight(), working);
        ScaleImage(converted, scaled);
        ImageBlitKit::ConvertScale(scaled, destination, 0);
    }
    else if (working == sourceFormat && working != destinationFormat)
    {
        // The source can be filtered as it is, so a single temporary at the destination size is
        // enough, and conversion comes last.
        Image scaled(destination.GetWidth(), destination.GetHeight(), working);
        ScaleImage(source, scaled);
        ImageBlitKit::ConvertScale(scaled, destination, 0);
    }
    else if (working != sourceFormat)
    {
        // Here the destination already has the working format: convert at the source size, then
        // filter straight into the destination.
        Image converted(source.GetWidth(), source.GetHeight(), working);
        ImageBlitKit::ConvertScale(source, converted, 0);
        ScaleImage(converted, destination);
    }
    else
        ScaleImage(source, destination);
}
