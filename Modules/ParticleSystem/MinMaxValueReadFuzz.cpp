// libFuzzer target: MinMaxCurve and MinMaxGradient read from stored bytes by the stream reader
// and by the checked reader. Byte 0 picks the checked reader's stored layout (bit 0: version 1,
// as older data has it) and its byte order (bit 1); the rest is the value's data. Whatever the
// bytes, the values evaluate, answer their ranges and bake. Built with TRELM_FUZZ; run by
// tools/fuzz.
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"
#include "Runtime/Serialize/TypeTree.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

#include <cstdint>

namespace
{
    // The version-1 layouts: constants of mode 3 in the curves' first keys, 32-bit colours.
    struct OldCurve
    {
        uint16_t state = 0;
        float scalar = 0;
        AnimationCurve maxCurve;
        AnimationCurve minCurve;
        static const char* GetTypeString() { return "MinMaxCurve"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(1);
            transfer.Transfer(state, "minMaxState");
            // The 16-bit state ends off the float's boundary, so the stored layout pads here
            // before scalar. Without the call the tree would place every later field two bytes too
            // early.
            transfer.Align();
            transfer.Transfer(scalar, "scalar");
            transfer.Transfer(maxCurve, "maxCurve");
            transfer.Transfer(minCurve, "minCurve");
        }
    };
    struct OldGradientKeys
    {
        ColorRGBA32 keys[8] = {};
        // Entries 0-7 are the colour keys' times and 8-15 the alpha keys', so the time of alpha
        // key 2 is times[10]. All eight of each are stored, whatever the two counts say.
        uint16_t times[16] = {};
        int32_t mode = 0;
        uint8_t colorCount = 0;
        uint8_t alphaCount = 0;
        static const char* GetTypeString() { return "Gradient"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(1);
            // The field names come from Gradient's own tables, so this old layout and the current
            // class agree on them without a second list to keep in step.
            for (int i = 0; i < 8; ++i)
                transfer.Transfer(keys[i], Gradient::kKeyNames[i]);
            for (int i = 0; i < 8; ++i)
                transfer.Transfer(times[i], Gradient::kColorTimeNames[i]);
            for (int i = 0; i < 8; ++i)
                transfer.Transfer(times[8 + i], Gradient::kAlphaTimeNames[i]);
            transfer.Transfer(mode, "m_Mode");
            transfer.Transfer(colorCount, "m_NumColorKeys");
            transfer.Transfer(alphaCount, "m_NumAlphaKeys");
            transfer.Align();
        }
    };
    struct OldGradient
    {
        uint16_t state = 0;
        ColorRGBA32 minColor {0, 0, 0, 0};
        ColorRGBA32 maxColor {0, 0, 0, 0};
        OldGradientKeys maxGradient;
        OldGradientKeys minGradient;
        static const char* GetTypeString() { return "MinMaxGradient"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(1);
            transfer.Transfer(state, "minMaxState");
            transfer.Align();
            transfer.Transfer(minColor, "minColor");
            transfer.Transfer(maxColor, "maxColor");
            transfer.Transfer(maxGradient, "maxGradient");
            transfer.Transfer(minGradient, "minGradient");
        }
    };

    template<class T>
    TypeTree* TreeOf()
    {
        // The tree is filled by running Transfer on a default value with a builder in place of a
        // reader, so it lists the same fields in the same order as a read visits them. Nothing
        // here frees it: the four trees last as long as the process.
        TypeTree* tree = TRELM_NEW(TypeTree, kMemTypeTree)();
        T value;
        TypeTreeBuilder builder(0, *tree, &value, sizeof(T));
        builder.OpenField("Base", T::GetTypeString(), &value, 0);
        value.Transfer(builder);
        builder.CloseField();
        return tree;
    }

    // Filled once in LLVMFuzzerInitialize and only read after that. The second index is bit 0 of
    // an input's first byte.
    TypeTree* s_Trees[2][2] = {};  // [curve, gradient][current, version 1]

    template<class T>
    void ReadChecked(T& value, const TypeTree& tree, dynamic_array<uint8_t>& bytes, uint32_t flags)
    {
        // The tree describes how the bytes are laid out and Transfer which fields the value wants.
        // The Base field is opened by hand, as TreeOf does when it builds the tree, because
        // Transfer is called on the value directly.
        MemoryCacheReader source(bytes);
        SafeBinaryRead reader;
        reader.Start(tree.Root(), 0, bytes.size(), flags, kMemDefault).InitRead(source, 0, bytes.size());
        reader.OpenField("Base", T::GetTypeString(), nullptr, true);
        value.Transfer(reader);
        reader.CloseField();
        reader.End();
    }

    template<class T>
    void ReadStream(T& value, dynamic_array<uint8_t>& bytes)
    {
        // No tree and no flags here: the bytes are taken in the order of the current Transfer, so
        // the input's first byte has no effect on this read.
        MemoryCacheReader source(bytes);
        BinaryStreamRead reader(0, kMemDefault);
        reader.InitRead(source, 0, bytes.size());
        value.Transfer(reader);
        reader.GetCachedReader().End();
    }

    void Use(const MinMaxCurve& curve)
    {
        // The last time lies just past 1, so evaluation beyond the curve's normal range is covered
        // too.
        const float t[4] = {0.0f, 0.5f, 1.0f, 1.01f};
        const float r[4] = {0.0f, 0.3f, 1.0f, 0.7f};
        CurveEvaluationCaches caches;
        // The results are thrown away, since the bytes can describe any curve at all. What counts
        // is that the four-lane kernel for this kind and the scalar path below both finish.
        DispatchCurveKind(curve, [&]<CurveEvaluationKind Kind>() {
            (void)EvaluateCurve4<Kind>(curve, math4::LoadUnaligned(t), math4::LoadUnaligned(r), caches);
        });
        for (int k = 0; k < 4; ++k)
            (void)curve.Evaluate(t[k], r[k]);
        (void)curve.FindMinMaxIntegrated();
        (void)curve.FindMinMaxDoubleIntegrated();
        // A mode that reads the maximum curve must have a record behind it after any read. The
        // trap ends the process in every build flavour, and the fuzzer keeps the input as a crash.
        if (MinMaxCurve::UsesMaxCurve(curve.minMaxState) && curve.GetMaxRecord() == nullptr)
            __builtin_trap();
    }

    void Use(const MinMaxGradient& gradient)
    {
        SampledGradient baked[2];
        gradient.BakeGradients(baked);
        for (float t : {0.0f, 0.5f, 1.0f, -1.0f, 2.0f})
            (void)gradient.Evaluate(t, 0.5f);
        if (MinMaxGradient::UsesMinGradient(gradient.minMaxState) && gradient.GetMinGradient() == nullptr)
            __builtin_trap();
        // The counts are stored as single bytes and can arrive as anything from 0 to 255, so a
        // read has to bring them into 2 to 8, the size of the key arrays. A gradient that the mode
        // does without is null and is skipped.
        for (const Gradient* g : {gradient.GetMaxGradient(), gradient.GetMinGradient()})
            if (g != nullptr && (g->m_NumColorKeys < 2 || g->m_NumColorKeys > 8 || g->m_NumAlphaKeys < 2 || g->m_NumAlphaKeys > 8))
                __builtin_trap();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // libFuzzer calls this once before the first input, so the object model and the trees are set
    // up a single time.
    StartObjectModel([] {});
    s_Trees[0][0] = TreeOf<MinMaxCurve>();
    s_Trees[0][1] = TreeOf<OldCurve>();
    s_Trees[1][0] = TreeOf<MinMaxGradient>();
    s_Trees[1][1] = TreeOf<OldGradient>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no byte to choose the layout from. One byte alone goes on and reads
    // values from no data.
    if (size < 1)
        return 0;
    TestLogCapture quiet;
    const int old = data[0] & 1;
    const uint32_t flags = (data[0] & 2) != 0 ? kSwapEndianess : 0;
    // All four reads below start at the front of this one copy, so the same bytes are tried as a
    // curve and as a gradient, by both readers.
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data + 1, size - 1);
    {
        MinMaxCurve curve(kMemParticles);
        ReadStream(curve, bytes);
        Use(curve);
        // A new value for the second read, so that nothing the stream read left behind can hide a
        // field the checked reader did not fill.
        MinMaxCurve checked(kMemParticles);
        ReadChecked(checked, *s_Trees[0][old], bytes, flags);
        Use(checked);
    }
    {
        MinMaxGradient gradient(kMemParticles);
        ReadStream(gradient, bytes);
        Use(gradient);
        MinMaxGradient checked(kMemParticles);
        ReadChecked(checked, *s_Trees[1][old], bytes, flags);
        Use(checked);
    }
    return 0;
}
