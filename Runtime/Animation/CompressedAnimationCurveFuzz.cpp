// libFuzzer target: a compressed rotation curve whose packed vectors (counts, bit sizes, range,
// bytes) and wrap modes come from the input, decompressed and evaluated. The counts read are
// bounded by the bytes before anything is allocated; a curve that decompresses holds one key
// per stored time; a refusal leaves the curve and path as they were.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Animation/CompressedAnimationCurve.h"

#include <cstdint>
#include <cstring>

namespace
{
    struct Input
    {
        const uint8_t* data;
        size_t size;

        template<class T>
        T Take()
        {
            T value {};
            const size_t n = size < sizeof(T) ? size : sizeof(T);
            std::memcpy(&value, data, n);
            data += n;
            size -= n;
            return value;
        }

        void Bytes(dynamic_array<uint8_t>& into, size_t wanted)
        {
            const size_t n = wanted < size ? wanted : size;
            into.clear();
            into.insert(into.end(), data, data + n);
            data += n;
            size -= n;
        }
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A header of counts, bit sizes, the slope range and byte lengths; then the three vectors'
    // bytes in turn.
    Input in {data, size};
    CompressedAnimationCurve curve;
    curve.m_Times.m_NumItems = in.Take<uint32_t>();
    curve.m_Times.m_BitSize = in.Take<uint8_t>();
    curve.m_Values.m_NumItems = in.Take<uint32_t>();
    curve.m_Slopes.m_NumItems = in.Take<uint32_t>();
    curve.m_Slopes.m_BitSize = in.Take<uint8_t>();
    curve.m_Slopes.m_Range = in.Take<float>();
    curve.m_Slopes.m_Start = in.Take<float>();
    curve.m_PreInfinity = in.Take<int32_t>();
    curve.m_PostInfinity = in.Take<int32_t>();
    const uint16_t timeBytes = in.Take<uint16_t>();
    const uint16_t valueBytes = in.Take<uint16_t>();
    in.Bytes(curve.m_Times.m_Data, timeBytes);
    in.Bytes(curve.m_Values.m_Data, valueBytes);
    in.Bytes(curve.m_Slopes.m_Data, in.size);

    AnimationCurveQuat out;
    core::string path = "before";
    if (!curve.DecompressQuatCurve(path, out))
    {
        if (out.GetKeyCount() != 0 || path != "before")
            __builtin_trap();
        return 0;
    }
    if (uint32_t(out.GetKeyCount()) != curve.m_Times.m_NumItems)
        __builtin_trap();
    if (out.GetKeyCount() == 0)
        return 0;
    const float last = out.GetKey(out.GetKeyCount() - 1).time;
    for (const float t : {-1.0f, 0.0f, last * 0.5f, last, last + 1.0f})
    {
        out.Evaluate(t);
        out.EvaluateClamp(t);
    }
    return 0;
}
