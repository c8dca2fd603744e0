// The built-in effects on a generated stereo signal: echo, distortion and parametric EQ against
// outside implementations of the same signal (AudioKitEffectReference.h, written by
// AudioKitEffectReference.py: scipy's lfilter, numpy, sox's equalizer), the compressor against
// its static curve, normalise against its glide, chorus and flange against the swept delay's
// closed form; parameters refused as the kit refuses them.
#include "Platform/AudioKit/AudioKitDspTypes.h"
#include "Platform/AudioKit/AudioKitEffectReference.h"
#include "Platform/AudioKit/AudioKitTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

using namespace AudioKit;
using namespace AudioKitTest;

namespace
{
// The reference's test signal, frame n, scaled; or, from loudFrom on for loudFrames frames,
// a full-scale-defying 3e38 that makes a feedback unit overflow.
struct Generator
{
    uint32_t frame = 0;
    double scale = 1.0;
    double amplitude = -1.0; // >= 0: a sine of this amplitude instead
    double hz = 1000.0;
    bool impulse = false; // a single 1 at frame 0 instead
    uint32_t loudFrom = UINT32_MAX, loudFrames = 0;
};
Generator g_Generator;

void SignalAt(uint32_t n, float& left, float& right)
{
    const double w = 2.0 * M_PI / kRate, t = double(n);
    if (g_Generator.impulse)
    {
        left = right = n == 0 ? 1.0f : 0.0f;
        return;
    }
    if (g_Generator.amplitude >= 0.0)
    {
        left = right = float(g_Generator.amplitude * std::sin(w * g_Generator.hz * t));
        return;
    }
    left = float(g_Generator.scale * (0.3 * std::sin(w * 440 * t) + 0.2 * std::sin(w * 5000 * t + 0.5) + 0.1 * std::sin(w * 97 * t)));
    right = float(g_Generator.scale * (0.4 * std::sin(w * 1234 * t + 1.0) + 0.25 * std::sin(w * 60 * t)));
}

Result Generate(DspState*, const float*, float* out, uint32_t length, int, int outChannels)
{
    for (uint32_t f = 0; f < length; ++f, ++g_Generator.frame)
    {
        float left = 0.0f, right = 0.0f;
        SignalAt(g_Generator.frame, left, right);
        if (g_Generator.frame - g_Generator.loudFrom < g_Generator.loudFrames)
            left = right = 3e38f;
        for (int c = 0; c < outChannels; ++c)
            out[size_t(f) * size_t(outChannels) + size_t(c)] = c == 0 ? left : c == 1 ? right : 0.0f;
    }
    return ResultOk;
}

class EffectTests : public KitFixture
{
protected:
    // The generator, then a unit of type with these parameters, on the master group.
    Dsp Chain(int32_t type, const std::vector<float>& parameters)
    {
        g_Generator.frame = 0;
        DspDescription description;
        std::snprintf(description.name, sizeof(description.name), "generator");
        description.read = &Generate;
        EXPECT_EQ(m_System->CreateDSP(&description, &m_Generator), ResultOk);
        EXPECT_EQ(m_Master.AddDSP(m_Generator, nullptr), ResultOk);
        Dsp effect;
        EXPECT_EQ(m_System->CreateDSPByType(type, &effect), ResultOk);
        for (size_t i = 0; i < parameters.size(); ++i)
            EXPECT_EQ(effect.SetParameter(int(i), parameters[i]), ResultOk) << "parameter " << i;
        EXPECT_EQ(m_Master.AddDSP(effect, nullptr), ResultOk);
        return effect;
    }
    void Unchain(Dsp effect)
    {
        for (Dsp unit : {effect, m_Generator})
        {
            EXPECT_EQ(unit.Remove(), ResultOk);
            EXPECT_EQ(unit.Release(), ResultOk);
        }
        EXPECT_EQ(m_System->Update(), ResultOk);
        g_Generator = {};
    }
    Dsp m_Generator;
};

TEST_F(EffectTests, EchoDistortionAndEqualiserMatchOutsideImplementations)
{
    for (const EffectReference& r : kEffectReference)
    {
        const DspTypeInfo* info = DspTypeInfoOf(r.type);
        ASSERT_NE(info, nullptr);
        SCOPED_TRACE(testing::Message() << info->name << " (" << r.parameters[0] << ", " << r.parameters[1] << ", " << r.parameters[2]
                                        << ", " << r.parameters[3] << ") against " << r.reference);
        g_Generator.scale = r.scale;
        Dsp effect = Chain(r.type, std::vector<float>(r.parameters, r.parameters + info->numParameters));
        const std::vector<float> out = Mix(r.frames);
        ASSERT_EQ(out.size(), size_t(r.frames) * 2u);
        double worst = 0.0;
        for (int i = 0; i < kEffectReferencePoints; ++i)
        {
            const size_t frame = size_t(i) * (r.frames - 1) / (kEffectReferencePoints - 1);
            worst = std::max({worst, double(std::fabs(out[2 * frame] - r.left[i])), double(std::fabs(out[2 * frame + 1] - r.right[i]))});
            ASSERT_NEAR(out[2 * frame], r.left[i], 2e-6) << "left, frame " << frame;
            ASSERT_NEAR(out[2 * frame + 1], r.right[i], 2e-6) << "right, frame " << frame;
        }
        char figure[32];
        std::snprintf(figure, sizeof(figure), "%.2e", worst);
        RecordProperty(std::string(info->name) + "_" + std::to_string(int(r.parameters[0] * 100.0f)), figure);
        Unchain(effect);
    }
}

// A steady 1 kHz sine through the compressor (1 ms attack, 5 s release: the detector holds the
// peak) comes out at its static curve: level - (level - threshold)(1 - 1/ratio) above the
// threshold, unchanged below it, plus the make-up gain.
TEST_F(EffectTests, CompressorSettlesOnItsStaticCurve)
{
    struct Case
    {
        double amplitude, threshold, ratio, makeup;
    };
    const Case cases[] = {{0.5, -20.0, 4.0, 0.0}, {0.05, -20.0, 4.0, 0.0}, {1.0, -30.0, 50.0, 10.0}, {0.8, -40.0, 1.0, 6.0}, {0.3, 0.0, 10.0, 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "amplitude " << c.amplitude << ", threshold " << c.threshold << ", ratio " << c.ratio << ", make-up "
                                        << c.makeup);
        g_Generator.amplitude = c.amplitude;
        Dsp compressor = Chain(DspTypeCompressor, {float(c.threshold), float(c.ratio), 1.0f, 5000.0f, float(c.makeup)});
        const std::vector<float> out = Mix(kRate / 2);
        double inPeak = 0.0, outPeak = 0.0;
        for (uint32_t f = kRate / 4; f < kRate / 2; ++f)
        {
            float left = 0.0f, right = 0.0f;
            SignalAt(f, left, right);
            inPeak = std::max(inPeak, double(std::fabs(left)));
            outPeak = std::max(outPeak, double(std::fabs(out[2 * f])));
            ASSERT_EQ(out[2 * f], out[2 * f + 1]) << "frame " << f;
        }
        const double level = 20.0 * std::log10(inPeak);
        const double expected = level - std::max(0.0, level - c.threshold) * (1.0 - 1.0 / c.ratio) + c.makeup;
        EXPECT_NEAR(20.0 * std::log10(outPeak), expected, 0.05);
        Unchain(compressor);
    }
}

// Normalise raises a steady 0.25 sine towards full scale over its fade time (one pole), and a
// louder passage is turned down at once: the output never passes full scale.
TEST_F(EffectTests, NormaliseGlidesUpAndNeverOvershoots)
{
    const double fadeMs = 100.0;
    g_Generator.amplitude = 0.25;
    Dsp normalise = Chain(DspTypeNormalise, {float(fadeMs), 0.1f, 20.0f});
    std::vector<float> out = Mix(kRate / 2);
    double inPeak = 0.0;
    for (uint32_t f = 0; f < kRate / 1000; ++f)
    {
        float left = 0.0f, right = 0.0f;
        SignalAt(f, left, right);
        inPeak = std::max(inPeak, double(std::fabs(left)));
    }
    const double target = 1.0 / inPeak;
    for (uint32_t f = kRate / 100; f < kRate / 2; f += 7)
    {
        float left = 0.0f, right = 0.0f;
        SignalAt(f, left, right);
        if (std::fabs(left) < 0.1f)
            continue;
        const double expected = target - (target - 1.0) * std::exp(-double(f) * 1000.0 / (fadeMs * kRate));
        ASSERT_NEAR(out[2 * f] / left, expected, 0.01 * expected) << "frame " << f;
    }
    g_Generator.amplitude = 0.5;
    out = Mix(kRate / 10);
    float loudest = 0.0f;
    for (float sample : out)
        loudest = std::max(loudest, std::fabs(sample));
    EXPECT_LE(loudest, 1.0f + 1e-6f);
    EXPECT_GT(loudest, 0.99f);
    Unchain(normalise);
}

// A 200 Hz sine through the chorus and the flange is the sine read at t - d(t), d their sweep:
// A sin(w (t - d(t))), within linear interpolation's error ((w / rate)^2 / 8 of A).
TEST_F(EffectTests, ChorusAndFlangeReadTheSignalAtTheirSweptDelay)
{
    struct Case
    {
        int32_t type;
        std::vector<float> parameters;
        double centreMs, swingMs; // d(t) = centre + swing sin(2 pi rate t)
        double rate;
    };
    const Case cases[] = {
        {DspTypeChorus, {0.0f, 1.0f, 40.0f, 0.8f, 0.03f}, 40.0, 1.2, 0.8},
        {DspTypeChorus, {0.5f, 0.5f, 20.0f, 5.0f, 0.5f}, 20.0, 10.0, 5.0},
        {DspTypeChorus, {0.3f, 0.7f, 100.0f, 20.0f, 1.0f}, 100.0, 100.0, 20.0},
        {DspTypeFlange, {0.45f, 0.55f, 1.0f, 0.1f}, 5.0, 5.0, 0.1},
        {DspTypeFlange, {0.0f, 1.0f, 0.3f, 3.0f}, 1.5, 1.5, 3.0},
    };
    const double hz = 200.0, amplitude = 0.5, w = 2.0 * M_PI * hz;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << DspTypeInfoOf(c.type)->name << ", delay " << c.centreMs << " +- " << c.swingMs << " ms at " << c.rate << " Hz");
        g_Generator.amplitude = amplitude;
        g_Generator.hz = hz;
        Dsp effect = Chain(c.type, c.parameters);
        const std::vector<float> out = Mix(kRate / 2);
        const double dry = c.parameters[0], wet = c.parameters[1];
        const double tolerance = 1e-5 + amplitude * wet * std::pow(w / kRate, 2.0) / 8.0;
        for (uint32_t f = uint32_t(kRate * (c.centreMs + c.swingMs) / 1000.0) + 2; f < kRate / 2; ++f)
        {
            const double t = double(f) / kRate;
            const double d = (c.centreMs + c.swingMs * std::sin(2.0 * M_PI * c.rate * t)) / 1000.0;
            const double expected = dry * amplitude * std::sin(w * t) + wet * amplitude * std::sin(w * (t - d));
            ASSERT_NEAR(out[2 * f], expected, tolerance) << "frame " << f;
            ASSERT_EQ(out[2 * f], out[2 * f + 1]) << "frame " << f;
        }
        Unchain(effect);
    }
}

// A 440 Hz sine through the pitch shifter comes out around 440 x ratio: the taps' jumps across
// the window spread it by a few times |1 - ratio| / window, so the share of the output's
// energy (a Hann-windowed DFT over 0.4 s, 2.5 Hz bins) within 40 Hz of 440 x ratio is most
// of it, and next to nothing is left within 10 Hz of 440; ratio 1 is the input unchanged.
TEST_F(EffectTests, PitchShiftMovesASineToItsRatio)
{
    const double hz = 440.0, amplitude = 0.5;
    auto share = [](const std::vector<float>& out, uint32_t from, uint32_t frames, double low, double high) {
        std::vector<double> y(frames);
        double total = 0.0;
        for (uint32_t n = 0; n < frames; ++n)
        {
            y[n] = out[2 * (from + n)] * (0.5 - 0.5 * std::cos(2.0 * M_PI * n / frames));
            total += y[n] * y[n];
        }
        double band = 0.0;
        const double bin = double(kRate) / frames;
        for (int k = int(std::ceil(low / bin)); k <= int(std::floor(high / bin)); ++k)
        {
            double re = 0.0, im = 0.0;
            for (uint32_t n = 0; n < frames; ++n)
            {
                re += y[n] * std::cos(2.0 * M_PI * k * n / frames);
                im -= y[n] * std::sin(2.0 * M_PI * k * n / frames);
            }
            band += re * re + im * im;
        }
        return 2.0 * band / (double(frames) * total);
    };
    for (double ratio : {0.5, 0.75, 1.5, 2.0})
    {
        SCOPED_TRACE(testing::Message() << "ratio " << ratio);
        g_Generator.amplitude = amplitude;
        g_Generator.hz = hz;
        Dsp shifter = Chain(DspTypePitchShift, {float(ratio), 40.0f});
        const std::vector<float> out = Mix(kRate / 2);
        const uint32_t from = kRate / 10, frames = kRate * 2 / 5;
        const double shifted = share(out, from, frames, hz * ratio - 40.0, hz * ratio + 40.0);
        const double left = share(out, from, frames, hz - 10.0, hz + 10.0);
        EXPECT_GT(shifted, 0.8);
        EXPECT_LT(left, 0.01);
        char figure[64];
        std::snprintf(figure, sizeof(figure), "%.3f of the energy at the ratio, %.4f left", shifted, left);
        RecordProperty("pitch_" + std::to_string(int(ratio * 100.0)), figure);
        Unchain(shifter);
    }
    g_Generator.amplitude = amplitude;
    g_Generator.hz = hz;
    Dsp same = Chain(DspTypePitchShift, {1.0f, 40.0f});
    const std::vector<float> out = Mix(kBlock);
    for (uint32_t f = 0; f < kBlock; ++f)
    {
        float l = 0.0f, r = 0.0f;
        SignalAt(f, l, r);
        ASSERT_EQ(out[2 * f], l) << "frame " << f;
    }
    Unchain(same);
}

// The reverb's impulse response falls 60 dB in its decay time: the slope of its Schroeder
// energy decay curve (the backward integral of the squared response) from -5 to -25 dB,
// extrapolated to 60 dB, is the decay time within 5 %.
TEST_F(EffectTests, ReverbDecaysSixtyDecibelsInItsDecayTime)
{
    for (double decay : {0.3, 1.5, 4.0})
    {
        SCOPED_TRACE(testing::Message() << "decay " << decay << " s");
        g_Generator.impulse = true;
        Dsp reverb = Chain(DspTypeReverb, {float(decay), 0.0f, 1.0f});
        const uint32_t frames = uint32_t(decay * 1.5 * kRate);
        const std::vector<float> out = Mix(frames);
        std::vector<double> curve(frames + 1, 0.0);
        for (uint32_t n = frames; n-- > 0;)
        {
            curve[n] = curve[n + 1] + double(out[2 * n]) * double(out[2 * n]);
            ASSERT_EQ(out[2 * n], out[2 * n + 1]) << "frame " << n;
        }
        ASSERT_GT(curve[0], 0.0);
        // A least-squares line through the curve in dB between -5 and -25 dB.
        double sn = 0, st = 0, sl = 0, stt = 0, stl = 0;
        for (uint32_t n = 0; n < frames; ++n)
        {
            const double level = 10.0 * std::log10(curve[n] / curve[0]);
            if (level > -5.0 || level < -25.0)
                continue;
            const double t = double(n) / kRate;
            sn += 1;
            st += t;
            sl += level;
            stt += t * t;
            stl += t * level;
        }
        ASSERT_GT(sn, 100.0);
        const double slope = (sn * stl - st * sl) / (sn * stt - st * st);
        const double measured = -60.0 / slope;
        EXPECT_NEAR(measured, decay, 0.05 * decay);
        char figure[32];
        std::snprintf(figure, sizeof(figure), "%.3f s", measured);
        RecordProperty("reverb_" + std::to_string(int(decay * 10.0)), figure);
        Unchain(reverb);
    }
}

// Every parameter of every effect: its default reads back, a value outside its range or not
// finite is refused and leaves the value as it was.
TEST_F(EffectTests, ParametersRefuseNonFiniteAndOutOfRangeValues)
{
    for (int32_t type : {DspTypeEcho, DspTypeDistortion, DspTypeNormalise, DspTypeParametricEq, DspTypeCompressor, DspTypeChorus, DspTypeFlange, DspTypePitchShift,
                         DspTypeReverb})
    {
        const DspTypeInfo* info = DspTypeInfoOf(type);
        ASSERT_NE(info, nullptr);
        SCOPED_TRACE(info->name);
        Dsp effect;
        ASSERT_EQ(m_System->CreateDSPByType(type, &effect), ResultOk);
        int count = 0;
        ASSERT_EQ(effect.GetNumParameters(&count), ResultOk);
        ASSERT_EQ(count, info->numParameters);
        for (int i = 0; i < count; ++i)
        {
            const DspParameterInfo& p = info->parameters[i];
            const struct
            {
                float value;
                Result result;
            } refused[] = {{std::numeric_limits<float>::quiet_NaN(), ResultInvalidFloat}, {std::numeric_limits<float>::infinity(), ResultInvalidFloat},
                           {-std::numeric_limits<float>::infinity(), ResultInvalidFloat}, {std::nextafter(p.min, -1e9f), ResultInvalidParam},
                           {std::nextafter(p.max, 1e9f), ResultInvalidParam}};
            for (const auto& r : refused)
                EXPECT_EQ(effect.SetParameter(i, r.value), r.result) << p.name << " = " << r.value;
            float value = 0.0f;
            ASSERT_EQ(effect.GetParameter(i, &value, nullptr, 0), ResultOk);
            EXPECT_EQ(value, p.defaultValue) << p.name;
            EXPECT_LE(p.min, p.defaultValue) << p.name;
            EXPECT_LE(p.defaultValue, p.max) << p.name;
        }
        ASSERT_EQ(effect.Release(), ResultOk);
    }
}

// Every effect in one chain, its parameters moved between blocks as a mixer snapshot moves
// them: the mixer thread allocates nothing, and the output stays finite.
TEST_F(EffectTests, EffectsAllocateNothingOnTheMixerThread)
{
    const bool counting = CountMixerAllocations();
    ASSERT_EQ(m_System->SetCallback(&MarkMixing), ResultOk);
    Chain(DspTypeMixer, {});
    std::vector<Dsp> effects;
    for (int32_t type : {DspTypeEcho, DspTypeDistortion, DspTypeNormalise, DspTypeParametricEq, DspTypeCompressor, DspTypeChorus, DspTypeFlange, DspTypePitchShift,
                         DspTypeReverb})
    {
        Dsp effect;
        ASSERT_EQ(m_System->CreateDSPByType(type, &effect), ResultOk);
        ASSERT_EQ(m_Master.AddDSP(effect, nullptr), ResultOk);
        effects.push_back(effect);
    }
    Mix(kBlock);
    g_MixerAllocations = 0;
    for (int block = 0; block < 16; ++block)
    {
        for (Dsp effect : effects)
        {
            int count = 0;
            ASSERT_EQ(effect.GetNumParameters(&count), ResultOk);
            for (int i = 0; i < count; ++i)
            {
                DspParameterDescription p;
                ASSERT_EQ(effect.GetParameterInfo(i, &p), ResultOk);
                ASSERT_EQ(effect.SetParameter(i, p.min + (p.max - p.min) * float((block * 7 + i * 3) % 16) / 15.0f), ResultOk);
            }
        }
        for (float sample : Mix(kBlock))
            ASSERT_TRUE(std::isfinite(sample)) << "block " << block;
    }
    if (counting)
    {
        EXPECT_EQ(g_MixerAllocations.load(), 0) << "allocations on the mixer thread";
    }
    ASSERT_EQ(m_System->SetCallback(nullptr), ResultOk);
}

// An echo driven past the float range is silenced for the blocks that overflow and starts
// again clean: nothing of the overflow stays in its delay line, so what follows is the echo of
// the signal from then on, and the unit is named once.
std::vector<std::pair<std::string, int32_t>> g_SilencedEffects;
Result RecordSilencedEffect(System*, int32_t type, void* data1, void* data2)
{
    if (type == SystemUnitSilenced)
        g_SilencedEffects.emplace_back(static_cast<const char*>(data1), int32_t(reinterpret_cast<intptr_t>(data2)));
    return ResultOk;
}

TEST_F(EffectTests, AnOverflowingEchoIsSilencedAndForgetsTheOverflow)
{
    g_SilencedEffects.clear();
    ASSERT_EQ(m_System->SetCallback(&RecordSilencedEffect), ResultOk);
    const uint32_t delay = 480; // 10 ms
    g_Generator.loudFrom = 0;
    g_Generator.loudFrames = delay + 16; // frames 480..495 add 3e38 to its echo: infinite
    Dsp echo = Chain(DspTypeEcho, {10.0f, 1.0f, 1.0f, 1.0f});
    std::vector<float> out = Mix(kBlock);
    for (uint32_t f = 0; f < kBlock; ++f)
        ASSERT_EQ(out[2 * f], 0.0f) << "frame " << f;
    ASSERT_EQ(m_System->Update(), ResultOk);
    ASSERT_EQ(g_SilencedEffects.size(), 1u);
    EXPECT_EQ(g_SilencedEffects[0].first, "Echo");
    EXPECT_EQ(g_SilencedEffects[0].second, ResultInvalidFloat);
    // From the next block on: dry plus the echoes (decay 1) of the signal since that block.
    out = Mix(4 * kBlock);
    for (uint32_t f = 0; f < 4 * kBlock; ++f)
    {
        double expected = 0.0;
        for (uint32_t back = 0; back <= f; back += delay)
        {
            float left = 0.0f, right = 0.0f;
            SignalAt(kBlock + f - back, left, right);
            expected += left;
        }
        ASSERT_NEAR(out[2 * f], expected, 1e-5) << "frame " << kBlock + f;
    }
    ASSERT_EQ(m_System->Update(), ResultOk);
    EXPECT_EQ(g_SilencedEffects.size(), 1u);
    Unchain(echo);
}
} // namespace
