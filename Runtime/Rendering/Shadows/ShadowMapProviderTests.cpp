// The shadow-map services: what the default provider answers (no shadows, no job, nothing
// rendered, only the clearing of the shadow keywords), an installed provider taking every
// call, and the counted job destroyed once by its last release.
#include "Runtime/Rendering/Shadows/ShadowMapProvider.h"

#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Shadows/ShadowCasterCulling.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Destroy only counts, so a test can keep the job as a local: nothing is freed when the count
    // reaches zero, and the object ends with its scope. The counter is held by reference and must
    // outlive the job.
    class CountedJob final : public ShadowMapJob
    {
    public:
        explicit CountedJob(int& destroyed) : m_Destroyed(destroyed) {}

    protected:
        void Destroy() const override { ++m_Destroyed; }

    private:
        int& m_Destroyed;
    };

    // Writes one string per service call into calls, in call order, so a test can compare the
    // whole sequence at once. Set job before scheduling: it is what ScheduleShadowMapJob returns,
    // and it starts as null.
    class RecordingProvider final : public ShadowMapProvider
    {
    public:
        bool AreShadowsEnabled(bool requireDistance) override
        {
            calls.push_back(requireDistance ? "enabled+distance" : "enabled");
            return true;
        }
        ShadowMapJob* ScheduleShadowMapJob(CullResults&, const ActiveLight&, const MinMaxAABB&, const ShadowCullData&) override
        {
            calls.push_back("schedule");
            return job;
        }
        RenderTexture* RenderShadowMap(ShadowMapJob& rendered, ShaderPassContext&, uint32_t flags) override
        {
            // Compares addresses, so a wrapper that passed on some other job would show up as a
            // different string. The flags are part of the text for the same reason: 12 gives
            // "render 12".
            calls.push_back(&rendered == job ? "render " + std::to_string(flags) : "render another job");
            return nullptr;
        }
        RenderTexture* RenderScreenSpaceShadowMap(Camera&, const SharedLightData&, RenderTexture*, int32_t, int32_t, ShaderPassContext&, uint32_t) override
        {
            calls.push_back("screen");
            return nullptr;
        }
        void SetShadowKeywords(ShaderKeywordSet& keywords, int32_t, int32_t, int32_t, bool, bool) override
        {
            // Enabling one bit lets the test see that the caller's own keyword set arrived here,
            // not just that the call did.
            keywords.Enable(kFirstShadowKeyword);
            calls.push_back("keywords");
        }
        void ClearShadowKeywords(ShaderKeywordSet&) override { calls.push_back("clear"); }
        void SetCascadeShadowConstants(const Matrix4x4f*, int32_t cascadeCount, const float*, const Vector4f*, const Vector4f&, ShaderPassContext&) override
        {
            calls.push_back("cascades " + std::to_string(cascadeCount));
        }

        ShadowMapJob* job = nullptr;
        std::vector<std::string> calls;
    };
}

TEST(ShadowMapProviderTests, WithoutAProviderNoLightGetsAShadowMap)
{
    // Start-up installed the real-time maps: the default comes back without a provider.
    ShadowMapProvider& installed = GetShadowMapProvider();
    SetShadowMapProvider(nullptr);
    CullResults results;
    ActiveLight light;
    ShadowCullData cullData;
    const MinMaxAABB receivers(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    EXPECT_FALSE(AreShadowsEnabled(false));
    EXPECT_FALSE(AreShadowsEnabled(true));
    EXPECT_EQ(nullptr, ScheduleShadowMapJob(results, light, receivers, cullData));
    int destroyed = 0;
    CountedJob job(destroyed);
    ShaderPassContext context;
    EXPECT_EQ(nullptr, RenderShadowMap(job, context, 0));
    EXPECT_EQ(0, destroyed);

    // Of the keywords only the shadow bits go; setting sets nothing.
    ShaderKeywordSet keywords;
    // Bits on both sides of the shadow range are switched on too, so that clearing too much is
    // noticed as well as clearing too little.
    for (int bit = 0; bit < 16; ++bit)
        keywords.Enable(bit);
    ClearShadowKeywords(keywords);
    // Bits 4 and 11 must still be on, while 5 and 10, the two ends of the range, must be off.
    for (int bit = 0; bit < 16; ++bit)
        EXPECT_EQ(bit < kFirstShadowKeyword || bit > kLastShadowKeyword, keywords.IsEnabled(bit)) << bit;
    // The arguments ask for shadows in screen space with soft ones allowed. The range was cleared
    // just before, so a bit set by the default provider would be seen.
    SetShadowKeywords(keywords, 1, 2, 1, true, true);
    for (int bit = kFirstShadowKeyword; bit <= kLastShadowKeyword; ++bit)
        EXPECT_FALSE(keywords.IsEnabled(bit)) << bit;
    // Later tests get the provider that was there before. The checks above are EXPECTs, which do
    // not end the test when they fail, so this line is still reached.
    SetShadowMapProvider(&installed);
}

TEST(ShadowMapProviderTests, AnInstalledProviderTakesEveryCallUntilItIsRemoved)
{
    ShadowMapProvider& installed = GetShadowMapProvider();
    RecordingProvider provider;
    int destroyed = 0;
    CountedJob job(destroyed);
    provider.job = &job;
    SetShadowMapProvider(&provider);
    EXPECT_EQ(&provider, &GetShadowMapProvider());

    CullResults results;
    ActiveLight light;
    ShadowCullData cullData;
    ShaderPassContext context;
    ShaderKeywordSet keywords;
    Matrix4x4f matrices[4];
    // Four cascades have five split boundaries, hence one more distance than there are matrices or
    // spheres.
    const float splits[5] = {};
    const Vector4f spheres[4] = {};
    EXPECT_TRUE(AreShadowsEnabled(true));
    ShadowMapJob* scheduled = ScheduleShadowMapJob(results, light, MinMaxAABB(Vector3f::zero, Vector3f::zero), cullData);
    ASSERT_EQ(&job, scheduled);
    RenderShadowMap(*scheduled, context, 12);
    SetShadowKeywords(keywords, 1, 1, 0, true, false);
    EXPECT_TRUE(keywords.IsEnabled(kFirstShadowKeyword));
    ClearShadowKeywords(keywords);
    SetCascadeShadowConstants(matrices, 4, splits, spheres, Vector4f(1024, 1024, 1.0f / 1024, 1.0f / 1024), context);
    EXPECT_EQ((std::vector<std::string>{ "enabled+distance", "schedule", "render 12", "keywords", "clear", "cascades 4" }), provider.calls);

    // The job's count: one more holder, then both released; destroyed once, at the last.
    scheduled->AddRef();
    // A job starts with one reference, the one scheduling hands over, so one AddRef makes two.
    EXPECT_EQ(2, scheduled->GetRefCount());
    scheduled->Release();
    EXPECT_EQ(0, destroyed);
    scheduled->Release();
    EXPECT_EQ(1, destroyed);

    SetShadowMapProvider(nullptr);
    EXPECT_NE(&provider, &GetShadowMapProvider());
    EXPECT_FALSE(AreShadowsEnabled(false));
    // The question just asked went to the default provider: had it still reached this one, the log
    // would hold a seventh entry.
    EXPECT_EQ(6u, provider.calls.size());
    // The recording provider is a local, so it must no longer be installed when the test returns.
    SetShadowMapProvider(&installed);
}
