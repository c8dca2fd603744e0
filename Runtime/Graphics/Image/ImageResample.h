#pragma once
// The image resampler: separable filtered scaling of 8-bit, 16-bit and float images, with
// clamped edges, linear colour and alpha treated as premultiplied (filtered like the colour
// channels). Upscaling directions use the cubic B-spline; downscaling directions the Mitchell
// filter, or for HDR sources its non-negative form, which cannot ring below zero. Temporary
// memory only (label 1): any thread.

class ImageReference;

enum ResampleFilter
{
    kResampleFilterCubicBSpline = 3,
    kResampleFilterMitchell = 5,
    kResampleFilterMitchellNonNegative = 6,
};

// The filter's kernel at x (in source pixels of an unscaled filter); support 2 for all three.
float EvaluateResampleKernel(ResampleFilter filter, float x);

// Resamples source into destination (their sizes); the source code picks element type, channel
// count and alpha: 1, 3, 4, 5, 6, 8, 9, 14, 20 and 23 (what blit mode 3 passes). Other codes
// are left untouched.
void ScaleImage(const ImageReference& source, const ImageReference& destination);

// Blit mode 3: scaling through a working format the resampler handles, converting on the way in
// and out with the blitting kit.
void BlitImageResampled(const ImageReference& destination, const ImageReference& source);
