// The built-in low- and high-pass against scipy's response of the first-order Butterworth
// (AudioKitFilterReference.h, written by AudioKitFilterReference.py): the gain of a sine through
// the unit, over the same sine with the unit bypassed, at each cutoff and a decade into the pass
// band, at three output rates.
#include "Platform/AudioKit/AudioKitDspTypes.h"
#include "Platform/AudioKit/AudioKitFilterReference.h"
#include "Platform/AudioKit/AudioKitTestSupport.h"

#include <cmath>
#include <vector>

using namespace AudioKit;
using namespace AudioKitTest;

namespace
{
class FilterTests : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (m_System != nullptr)
        {
            EXPECT_EQ(m_System->Release(), ResultOk);
        }
    }
    void Start(int rate)
    {
        if (m_System != nullptr)
        {
            ASSERT_EQ(m_System->Release(), ResultOk);
        }
        m_Rate = rate;
        ASSERT_EQ(CreateSystem(&m_System), ResultOk);
        ASSERT_EQ(m_System->SetOutput(OutputMemory), ResultOk);
        ASSERT_EQ(m_System->SetDSPBufferSize(kBlock, 4), ResultOk);
        ASSERT_EQ(m_System->SetSoftwareFormat(rate, FormatPcmFloat, 0, 0, ResamplerDefault), ResultOk);
        ASSERT_EQ(m_System->Init(16, 0, nullptr), ResultOk);
        ASSERT_EQ(m_System->GetMasterChannelGroup(&m_Master), ResultOk);
        ASSERT_EQ(m_System->CreateDSPByType(DspTypeOscillator, &m_Oscillator), ResultOk);
        ASSERT_EQ(m_System->PlayDSP(-1, m_Oscillator, false, &m_Channel), ResultOk);
    }
    // The amplitude of the left output at hz: a least-squares fit of a sine and a cosine over a
    // window after the filter has settled.
    double Amplitude(double hz)
    {
        EXPECT_EQ(m_Oscillator.SetParameter(0, float(hz)), ResultOk);
        EXPECT_EQ(m_System->MixFrames(uint32_t(m_Rate / 10)), ResultOk);
        const uint32_t frames = uint32_t(std::max(double(m_Rate) / 4.0, 4.0 * m_Rate / hz));
        EXPECT_EQ(m_System->MixFrames(frames), ResultOk);
        const float* samples = nullptr;
        uint32_t mixed = 0;
        int channels = 0;
        EXPECT_EQ(m_System->GetMixedFrames(&samples, &mixed, &channels), ResultOk);
        double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
        for (uint32_t i = 0; i < mixed; ++i)
        {
            const double w = 2.0 * M_PI * hz * double(i) / m_Rate;
            const double sn = std::sin(w), cs = std::cos(w), y = samples[size_t(i) * size_t(channels)];
            ss += sn * sn;
            cc += cs * cs;
            sc += sn * cs;
            ys += y * sn;
            yc += y * cs;
        }
        const double det = ss * cc - sc * sc;
        const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
        return std::hypot(a, b);
    }
    double GainDb(Dsp filter, double hz)
    {
        EXPECT_EQ(filter.SetBypass(true), ResultOk);
        const double dry = Amplitude(hz);
        EXPECT_EQ(filter.SetBypass(false), ResultOk);
        return 20.0 * std::log10(Amplitude(hz) / dry);
    }

    System* m_System = nullptr;
    ChannelGroup m_Master;
    Dsp m_Oscillator;
    Channel m_Channel;
    int m_Rate = 0;
};

TEST_F(FilterTests, CutoffAndPassBandGainsMatchTheBilinearButterworth)
{
    int rate = 0;
    for (const FilterReference& r : kFilterReference)
    {
        SCOPED_TRACE(testing::Message() << (r.high ? "high" : "low") << "-pass at " << r.cutoff << " Hz, rate " << r.rate);
        if (r.rate != rate)
            Start(rate = r.rate);
        Dsp filter;
        ASSERT_EQ(m_System->CreateDSPByType(r.high ? DspTypeHighPass : DspTypeLowPass, &filter), ResultOk);
        ASSERT_EQ(filter.SetParameter(0, float(r.cutoff)), ResultOk);
        ASSERT_EQ(m_Master.AddDSP(filter, nullptr), ResultOk);
        const double atCutoff = GainDb(filter, r.cutoff);
        const double inPassBand = GainDb(filter, r.passFrequency);
        EXPECT_NEAR(atCutoff, r.cutoffGain, 0.05);
        EXPECT_NEAR(inPassBand, r.passGain, 0.05);
        EXPECT_NEAR(atCutoff, -3.01, 0.5);
        // A full decade, or the top of a high-pass's band below Nyquist (20 kHz at 96 kHz is less
        // than a decade above the highest cutoffs: there the reference alone holds).
        if (r.passFrequency >= 10.0 * r.cutoff || r.passFrequency >= 0.45 * r.rate - 1.0)
            EXPECT_NEAR(inPassBand, 0.0, 0.5);
        RecordProperty(std::string(r.high ? "high_" : "low_") + std::to_string(r.rate) + "_" + std::to_string(int(r.cutoff)),
                       std::to_string(atCutoff) + " / " + std::to_string(inPassBand));
        ASSERT_EQ(filter.Remove(), ResultOk);
        ASSERT_EQ(filter.Release(), ResultOk);
    }
}

// A cutoff at or past Nyquist is held below it: the output stays finite and the low-pass
// passes a tone well inside the band.
TEST_F(FilterTests, CutoffsAtNyquistStayFinite)
{
    Start(22050);
    for (int32_t type : {int32_t(DspTypeLowPass), int32_t(DspTypeHighPass)})
    {
        Dsp filter;
        ASSERT_EQ(m_System->CreateDSPByType(type, &filter), ResultOk);
        ASSERT_EQ(filter.SetParameter(0, 22000.0f), ResultOk);
        ASSERT_EQ(m_Master.AddDSP(filter, nullptr), ResultOk);
        const double gain = GainDb(filter, 1000.0);
        ASSERT_TRUE(std::isfinite(gain)) << type;
        if (type == DspTypeLowPass)
            EXPECT_NEAR(gain, 0.0, 0.05);
        ASSERT_EQ(filter.Remove(), ResultOk);
        ASSERT_EQ(filter.Release(), ResultOk);
    }
}
} // namespace
