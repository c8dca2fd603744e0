/*
 * Stores a gradient's colour and alpha keys, evaluates them at four times per call, and bakes them
 * into a table of sampled stops. Colour and alpha have separate counts and 16-bit times but share
 * the key slots: slot i holds the rgb of colour key i and the alpha of alpha key i, which need not
 * lie at the same time. The setters quantise, sort and pad the keys, and evaluation relies on that
 * ascending order. Evaluation scales the caller's 0 to 1 times to key units, then blends or steps
 * each channel set on its own.
 */
#include "Runtime/Math/Gradient.h"

#include <algorithm>
#include <cstring>

const char* const Gradient::kKeyNames[kMaxKeys] = { "key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7" };
const char* const Gradient::kColorTimeNames[kMaxKeys] = { "ctime0", "ctime1", "ctime2", "ctime3", "ctime4", "ctime5", "ctime6", "ctime7" };
const char* const Gradient::kAlphaTimeNames[kMaxKeys] = { "atime0", "atime1", "atime2", "atime3", "atime4", "atime5", "atime6", "atime7" };

namespace
{
    // Key times in 1/65535 units of the gradient.
    constexpr float kKeyTimeScale = 65535.0f;
    // 65537 / 2^32: a key time times this is (almost exactly) the key time over 65535.
    constexpr float kKeyTimeToUnit = 65537.0f / 4294967296.0f;

    // Rounds to the nearest step: 0.5 becomes 32767.5 + 0.5 = 32768. The comparisons are arranged
    // so that a NaN fails the first one and becomes 0, which keeps the cast in range.
    uint16_t ToKeyTime(float time)
    {
        const float clamped = time >= 0.0f ? (time <= 1.0f ? time : 1.0f) : 0.0f;
        return static_cast<uint16_t>(clamped * 65535.0f + 0.5f);
    }

    // Gnome sort by time, swapping whatever the swap callback moves with it: stable, and fast
    // for the few, mostly sorted keys a gradient has.
    template<class Swap>
    void GnomeSort(uint16_t* times, int count, Swap swapSlots)
    {
        int j = 0;
        while (j + 1 < count)
        {
            // The strict comparison leaves equal times in their given order. After a swap the walk
            // steps back to see whether the smaller time must move further: 3, 1, 2 becomes 1, 3,
            // 2 and then 1, 2, 3.
            if (times[j + 1] < times[j])
            {
                std::swap(times[j], times[j + 1]);
                swapSlots(j, j + 1);
                if (j > 0)
                    --j;
            }
            else
            {
                ++j;
            }
        }
    }

    // One channel set (colour or alpha) at key time t: blend or step through count keys.
    // channelOf(i, c) reads channel c of key i; channels is 3 (r, g, b) or 1 (a).
    template<class Channel>
    void EvaluateKeys(const uint16_t* times, int count, int mode, float t, int channels, Channel channelOf, float* out)
    {
        // The setters leave at least two keys, but a count from loaded data may be lower; the
        // channels then read as 1.
        if (count < 2)
        {
            for (int c = 0; c < channels; ++c)
                out[c] = 1.0f;
            return;
        }
        const float first = static_cast<float>(times[0]);
        const float last = static_cast<float>(times[count - 1]);
        // Times outside the keys hold the nearest end key's value, and both searches below can
        // rely on t lying within the range.
        t = std::min(std::max(t, first), last);
        if (mode == kGradientModeFixed)
        {
            int i = 0;
            // Picks the first key at or after t, so a key's value covers the stretch that ends at
            // its time. With keys at 0, 32768 and 65535, t = 20000 and t = 32768 both give the
            // middle key.
            while (i < count - 1 && static_cast<float>(times[i]) < t)
                ++i;
            for (int c = 0; c < channels; ++c)
                out[c] = channelOf(i, c);
            return;
        }
        int i = 0;
        // Stopping at count - 2 keeps key i + 1 valid.
        while (i < count - 2 && t > static_cast<float>(times[i + 1]))
            ++i;
        const float t0 = static_cast<float>(times[i]);
        const float t1 = static_cast<float>(times[i + 1]);
        // The floor prevents division by zero when two keys share a time. With sorted keys such a
        // segment is only entered at exactly that time, so f is 0 and the earlier key wins.
        const float f = std::min((t - t0) / std::max(t1 - t0, 0.000001f), 1.0f);
        for (int c = 0; c < channels; ++c)
        {
            const float a = channelOf(i, c);
            const float b = channelOf(i + 1, c);
            out[c] = a + (b - a) * f;
        }
    }

    // The same walk as GnomeSort, for float times that have no slots to move with them.
    void SortTimes(float* times, int count)
    {
        int j = 0;
        while (j + 1 < count)
        {
            if (times[j + 1] < times[j])
            {
                std::swap(times[j], times[j + 1]);
                if (j > 0)
                    --j;
            }
            else
            {
                ++j;
            }
        }
    }
}

// The default is opaque white over the whole range. The first times stay 0 from the clearing,
// which also gives the remaining slots defined contents.
Gradient::Gradient()
{
    std::memset(keys, 0, sizeof(keys));
    std::memset(ctime, 0, sizeof(ctime));
    std::memset(atime, 0, sizeof(atime));
    keys[0] = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    keys[1] = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    ctime[1] = 65535;
    atime[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
    m_Mode = kGradientModeBlend;
}

// Writes and swaps only r, g and b, because the alpha in the same slots belongs to the alpha keys
// and their own order. Counts are clamped to 0 through kMaxKeys.
void Gradient::SetColorKeys(const GradientColorKey* colorKeys, int count)
{
    const int n = std::min(std::max(count, 0), static_cast<int>(kMaxKeys));
    for (int i = 0; i < n; ++i)
    {
        keys[i].r = colorKeys[i].color.r;
        keys[i].g = colorKeys[i].color.g;
        keys[i].b = colorKeys[i].color.b;
        ctime[i] = ToKeyTime(colorKeys[i].time);
    }
    m_NumColorKeys = static_cast<uint8_t>(n);
    // The count has to be stored before validation, which reads it.
    GnomeSort(ctime, n, [this](int a, int b) {
        std::swap(keys[a].r, keys[b].r);
        std::swap(keys[a].g, keys[b].g);
        std::swap(keys[a].b, keys[b].b);
    });
    ValidateColorKeys();
}

// Counterpart of SetColorKeys: only the a members move, so the colours keep their slots.
void Gradient::SetAlphaKeys(const GradientAlphaKey* alphaKeys, int count)
{
    const int n = std::min(std::max(count, 0), static_cast<int>(kMaxKeys));
    for (int i = 0; i < n; ++i)
    {
        keys[i].a = alphaKeys[i].alpha;
        atime[i] = ToKeyTime(alphaKeys[i].time);
    }
    m_NumAlphaKeys = static_cast<uint8_t>(n);
    GnomeSort(atime, n, [this](int a, int b) { std::swap(keys[a].a, keys[b].a); });
    ValidateAlphaKeys();
}

// Turns a single key into a constant gradient by copying it to both ends; a lone key at 0.3 ends
// up at 0 and 65535. With no keys, the colour already in slot 0 is used.
void Gradient::ValidateColorKeys()
{
    if (m_NumColorKeys >= 2)
        return;
    m_NumColorKeys = 2;
    keys[1].r = keys[0].r;
    keys[1].g = keys[0].g;
    keys[1].b = keys[0].b;
    ctime[0] = 0;
    ctime[1] = 65535;
}

void Gradient::ValidateAlphaKeys()
{
    if (m_NumAlphaKeys >= 2)
        return;
    m_NumAlphaKeys = 2;
    keys[1].a = keys[0].a;
    atime[0] = 0;
    atime[1] = 65535;
}

void Gradient::EvaluateWithMode(const float times[4], int mode, ColorRGBAf out[4]) const
{
    // Counts read from loaded data may exceed the slots: never index past them.
    const int colorCount = std::min<int>(m_NumColorKeys, kMaxKeys);
    const int alphaCount = std::min<int>(m_NumAlphaKeys, kMaxKeys);
    for (int k = 0; k < 4; ++k)
    {
        const float t = times[k] * kKeyTimeScale;
        float rgb[3];
        float alpha;
        // Reads r, g and b by index, so they must be the first three floats of ColorRGBAf in that
        // order.
        EvaluateKeys(ctime, colorCount, mode, t, 3, [this](int i, int c) { return keys[i].GetPtr()[c]; }, rgb);
        EvaluateKeys(atime, alphaCount, mode, t, 1, [this](int i, int) { return keys[i].a; }, &alpha);
        out[k] = ColorRGBAf(rgb[0], rgb[1], rgb[2], alpha);
    }
}

void Gradient::EvaluateBlend4(const float times[4], ColorRGBAf out[4]) const
{
    EvaluateWithMode(times, kGradientModeBlend, out);
}

void Gradient::EvaluateFixed4(const float times[4], ColorRGBAf out[4]) const
{
    EvaluateWithMode(times, kGradientModeFixed, out);
}

void Gradient::Evaluate4(const float times[4], ColorRGBAf out[4]) const
{
    // Any stored mode other than blend is evaluated as fixed.
    EvaluateWithMode(times, m_Mode != kGradientModeBlend ? kGradientModeFixed : kGradientModeBlend, out);
}

namespace
{
    void Pack4(const ColorRGBAf colors[4], ColorRGBA32 out[4])
    {
        for (int k = 0; k < 4; ++k)
            out[k] = ToColorRGBA32(colors[k]);
    }
}

void Gradient::EvaluateBlend4Packed(const float times[4], ColorRGBA32 out[4]) const
{
    ColorRGBAf colors[4];
    EvaluateBlend4(times, colors);
    Pack4(colors, out);
}

void Gradient::EvaluateFixed4Packed(const float times[4], ColorRGBA32 out[4]) const
{
    ColorRGBAf colors[4];
    EvaluateFixed4(times, colors);
    Pack4(colors, out);
}

void Gradient::Evaluate4Packed(const float times[4], ColorRGBA32 out[4]) const
{
    ColorRGBAf colors[4];
    Evaluate4(times, colors);
    Pack4(colors, out);
}

bool Gradient::operator==(const Gradient& other) const
{
    // Equal counts are established first, so the byte lengths used below fit both gradients. The
    // comparisons are bitwise, so 0.0 and -0.0 count as different.
    if (m_Mode != other.m_Mode || m_NumColorKeys != other.m_NumColorKeys || m_NumAlphaKeys != other.m_NumAlphaKeys)
        return false;
    const int colorCount = std::min<int>(m_NumColorKeys, kMaxKeys);
    const int alphaCount = std::min<int>(m_NumAlphaKeys, kMaxKeys);
    if (std::memcmp(ctime, other.ctime, colorCount * sizeof(uint16_t)) != 0 || std::memcmp(atime, other.atime, alphaCount * sizeof(uint16_t)) != 0)
        return false;
    return std::memcmp(keys, other.keys, std::max(colorCount, alphaCount) * sizeof(ColorRGBAf)) == 0;
}

// Merges colour and alpha times into one ascending list of at most 16 stops, then samples the
// gradient at each, so a reader needs only one search for all four channels.
void BuildSampledGradient(const Gradient& gradient, SampledGradient& out)
{
    std::memset(&out, 0, sizeof(out));
    const int colorCount = std::min<int>(gradient.m_NumColorKeys, Gradient::kMaxKeys);
    const int alphaCount = std::min<int>(gradient.m_NumAlphaKeys, Gradient::kMaxKeys);

    int count = 0;
    for (int i = 0; i < colorCount; ++i)
        out.times[count++] = static_cast<float>(gradient.ctime[i]) * kKeyTimeToUnit;
    for (int i = 0; i < alphaCount; ++i)
        out.times[count++] = static_cast<float>(gradient.atime[i]) * kKeyTimeToUnit;

    // Removes duplicates by moving the last time into the gap. The index stays put because the
    // moved time has not been checked yet, and the lost order is restored by the later sort.
    for (int i = 1; i < count;)
    {
        bool duplicate = false;
        for (int j = 0; j < i && !duplicate; ++j)
            duplicate = out.times[i] == out.times[j];
        if (duplicate)
            out.times[i] = out.times[--count];
        else
            ++i;
    }

    // Fixed mode: a stop just before each key, so the step happens at the key.
    if (gradient.m_Mode != kGradientModeBlend)
    {
        // A key at time 0 gives a slightly negative stop, which evaluation clamps to the first
        // key.
        for (int i = 0; i < count; ++i)
            out.times[i] -= kKeyTimeToUnit;
    }
    SortTimes(out.times, count);

    // The list must end at 1. A stop is added if there is room; with 16 times already present, the
    // largest is overwritten.
    if (count < 16)
        ++count;
    out.times[count - 1] = 1.0f;
    // Rounds up to a multiple of four because evaluation writes four colours at a time: 3 stops
    // become 4, and 16 stay 16.
    const int padded = (count + 3) & ~3;
    for (int i = count; i < padded; ++i)
        out.times[i] = 1.0f;

    for (int i = 0; i < padded; i += 4)
        gradient.Evaluate4Packed(out.times + i, out.colors + i);

    // Readers get the count without the padding.
    out.count = count;
    out.invDeltas[0] = 0.0f;
    // Stores reciprocals so that interpolation can multiply: stops at 0.25 and 0.5 give 4.
    // Repeated stops at 1 have no width, and the floor turns them into about 1000000 instead of
    // infinity.
    for (int i = 1; i < padded; ++i)
        out.invDeltas[i] = 1.0f / std::max(out.times[i] - out.times[i - 1], 0.000001f);
}
