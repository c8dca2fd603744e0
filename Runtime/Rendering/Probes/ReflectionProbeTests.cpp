// The reflection probe component: its stored form (field order, meta flags, both readers, the
// version-1 intensity), the consistency clamps, which texture it provides, and the render
// texture of a realtime probe.
#include "Runtime/Rendering/Probes/ReflectionProbe.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/CameraTestFixture.h"
#include "Runtime/Rendering/Probes/ReflectionProbes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
    // Every test runs with a known HDR format and gives the old one back at the end. Loose objects
    // are tracked in m_ObjectIDs, while probes on a game object go into the inherited m_MadeIDs
    // through that game object.
    class ReflectionProbeTests : public CameraTestFixture
    {
    protected:
        ReflectionProbeTests()
        {
            m_SavedHDRFormat = GetGraphicsCaps().defaultHDRFormat;
            // Pinned so that the color format expected of realtime textures does not depend on the
            // machine running the tests.
            GetGraphicsCaps().defaultHDRFormat = kFormatRGBA16_SFloat;
        }
        ~ReflectionProbeTests() override
        {
            // Kept as IDs and looked up only now, so the fixture holds no pointers to objects that
            // a test may have destroyed meanwhile.
            for (int id : m_ObjectIDs)
                Object::DestroyObject(Object::IDToPointer(id));
            GetGraphicsCaps().defaultHDRFormat = m_SavedHDRFormat;
        }
        ReflectionProbe& MakeProbe(const char* name = "Probe")
        {
            // The null ends the list of component names.
            GameObject& gameObject = GameObjectUtility::CreateGameObject(name, true, "Transform", "ReflectionProbe", nullptr);
            m_MadeIDs.push_back(gameObject.GetInstanceID());
            return *static_cast<ReflectionProbe*>(gameObject.FindComponentByExactType(ReflectionProbe::GetTypeStatic()));
        }
        // A probe without a game object, and so without a transform: enough for tests of fields,
        // storage and texture choice.
        ReflectionProbe& MakeLooseProbe() { return Make<ReflectionProbe>(); }
        template<class T>
        T& Make()
        {
            T* object = CreateObjectFromCode<T>();
            m_ObjectIDs.push_back(object->GetInstanceID());
            return *object;
        }
        std::vector<int> m_ObjectIDs;
        uint32_t m_SavedHDRFormat = 0;
    };

    // Builds a reference from the ID alone; nothing is looked up here.
    PPtr<Texture> Ref(int32_t id)
    {
        PPtr<Texture> reference;
        reference.SetInstanceID(id);
        return reference;
    }

    // The values lie inside the ranges that CheckConsistency keeps (near 0.5 before far 50,
    // nothing negative where that is clamped), so a clamp during loading would hand them back
    // unchanged. ExpectEveryField must be changed together with this.
    void SetEveryField(ReflectionProbe& probe, int32_t custom, int32_t baked)
    {
        probe.SetProbeType(1);
        probe.SetMode(2);
        probe.SetRefreshMode(1);
        probe.SetTimeSlicingMode(2);
        probe.SetResolution(256);
        probe.SetImportance(7);
        probe.SetBoxSize(Vector3f(1.0f, 2.0f, 3.0f));
        probe.SetBoxOffset(Vector3f(-1.0f, 0.5f, 4.0f));
        probe.SetNearClip(0.5f);
        probe.SetFarClip(50.0f);
        probe.SetShadowDistance(20.0f);
        // Mixes set and clear bits across the mask, so a truncated or shifted value shows up.
        probe.SetCullingMask(0x00F0F00Fu);
        probe.SetClearFlags(2);
        probe.SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
        probe.SetIntensityMultiplier(1.5f);
        probe.SetBlendDistance(2.5f);
        probe.SetHDR(false);
        probe.SetBoxProjection(true);
        probe.SetUseOcclusionCulling(false);
        probe.SetCustomBakedTexture(Ref(custom));
        probe.SetBakedTexture(Ref(baked));
    }

    // Compares floats exactly, because storing and reading the current version involves no
    // arithmetic on them.
    void ExpectEveryField(const ReflectionProbe& probe, int32_t custom, int32_t baked, const char* reader)
    {
        // Puts the reader's name into each failure, as both readers share these checks.
        SCOPED_TRACE(reader);
        EXPECT_EQ(1, probe.GetProbeType());
        EXPECT_EQ(2, probe.GetMode());
        EXPECT_EQ(1, probe.GetRefreshMode());
        EXPECT_EQ(2, probe.GetTimeSlicingMode());
        EXPECT_EQ(256, probe.GetResolution());
        EXPECT_EQ(7, probe.GetImportance());
        EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), probe.GetBoxSize());
        EXPECT_EQ(Vector3f(-1.0f, 0.5f, 4.0f), probe.GetBoxOffset());
        EXPECT_EQ(0.5f, probe.GetNearClip());
        EXPECT_EQ(50.0f, probe.GetFarClip());
        EXPECT_EQ(20.0f, probe.GetShadowDistance());
        EXPECT_EQ(0x00F0F00Fu, probe.GetCullingMask());
        EXPECT_EQ(2u, probe.GetClearFlags());
        EXPECT_EQ(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), probe.GetBackgroundColor());
        EXPECT_EQ(1.5f, probe.GetIntensityMultiplier());
        EXPECT_EQ(2.5f, probe.GetBlendDistance());
        EXPECT_FALSE(probe.GetHDR());
        EXPECT_TRUE(probe.GetBoxProjection());
        EXPECT_FALSE(probe.GetUseOcclusionCulling());
        EXPECT_EQ(custom, probe.GetCustomBakedTexture().GetInstanceID());
        EXPECT_EQ(baked, probe.GetBakedTexture().GetInstanceID());
    }

    // What a version-1 writer stored: the fields up to the blend distance, the multiplier in
    // linear space.
    struct OldProbe
    {
        int32_t m_Type = 0, m_Mode = 0, m_RefreshMode = 0, m_TimeSlicingMode = 0, m_Resolution = 128, m_UpdateFrequency = 0;
        Vector3f m_BoxSize { 10.0f, 10.0f, 10.0f };
        Vector3f m_BoxOffset { 0.0f, 0.0f, 0.0f };
        float m_NearClip = 0.3f, m_FarClip = 1000.0f, m_ShadowDistance = 100.0f;
        uint32_t m_ClearFlags = 1;
        ColorRGBAf m_BackGroundColor { 0.0f, 0.0f, 0.0f, 0.0f };
        float m_IntensityMultiplier = 1.0f, m_BlendDistance = 1.0f;

        // Gives the stored tree the root type of the real class, so the bytes pass for an older
        // ReflectionProbe.
        static const char* GetTypeString() { return "ReflectionProbe"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Marks the data as version 1, which is what triggers the intensity conversion on
            // reading. m_GameObject, m_Enabled and m_CullingMask are absent too, so the fields
            // cannot be matched to the current class by position.
            transfer.SetVersion(1);
            transfer.Transfer(m_Type, "m_Type");
            transfer.Transfer(m_Mode, "m_Mode");
            transfer.Transfer(m_RefreshMode, "m_RefreshMode");
            transfer.Transfer(m_TimeSlicingMode, "m_TimeSlicingMode");
            transfer.Transfer(m_Resolution, "m_Resolution");
            transfer.Transfer(m_UpdateFrequency, "m_UpdateFrequency");
            transfer.Transfer(m_BoxSize, "m_BoxSize");
            transfer.Transfer(m_BoxOffset, "m_BoxOffset");
            transfer.Transfer(m_NearClip, "m_NearClip");
            transfer.Transfer(m_FarClip, "m_FarClip");
            transfer.Transfer(m_ShadowDistance, "m_ShadowDistance");
            transfer.Transfer(m_ClearFlags, "m_ClearFlags");
            transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
            transfer.Transfer(m_IntensityMultiplier, "m_IntensityMultiplier");
            transfer.Transfer(m_BlendDistance, "m_BlendDistance");
        }
    };
}

TEST_F(ReflectionProbeTests, TheStoredFormHoldsItsFieldsInFileOrderWithTheirFlags)
{
    Stored stored = StoreObject(MakeLooseProbe());
    TypeTreeIterator root = stored.tree.Root();
    EXPECT_STREQ("ReflectionProbe", root.Type());
    // Only the direct children of the root are listed; the parts inside a vector or a reference do
    // not appear.
    std::vector<std::string> fields;
    for (TypeTreeIterator field = root.Children(); !field.IsNull(); field = field.Next())
        fields.push_back(std::string(field.Name()) + ":" + field.Type());
    // The order is part of the format: moving, renaming or retyping a field changes what existing
    // data means to a reader, and this list is where that becomes visible.
    const std::vector<std::string> expected = {
        "m_GameObject:PPtr<GameObject>", "m_Enabled:UInt8", "m_Type:int", "m_Mode:int", "m_RefreshMode:int", "m_TimeSlicingMode:int",
        "m_Resolution:int", "m_UpdateFrequency:int", "m_BoxSize:Vector3f", "m_BoxOffset:Vector3f", "m_NearClip:float", "m_FarClip:float",
        "m_ShadowDistance:float", "m_ClearFlags:unsigned int", "m_BackGroundColor:ColorRGBA", "m_CullingMask:BitField",
        "m_IntensityMultiplier:float", "m_BlendDistance:float", "m_HDR:bool", "m_BoxProjection:bool", "m_RenderDynamicObjects:bool",
        "m_UseOcclusionCulling:bool", "m_Importance:SInt16", "m_CustomBakedTexture:PPtr<Texture>", "m_BakedTexture:PPtr<Texture>",
    };
    EXPECT_EQ(expected, fields);
    const struct { const char* path; uint32_t flag; } flags[] = {
        { "m_Type", 0x800000 }, { "m_Mode", 0x800000 }, { "m_RefreshMode", 0x800000 }, { "m_TimeSlicingMode", 0x800000 },
        { "m_Resolution", 0 }, { "m_UpdateFrequency", 0x800000 }, { "m_BoxSize", 0x200000 }, { "m_BoxOffset", 0x200000 },
        { "m_NearClip", 0 }, { "m_HDR", 0 }, { "m_Importance", 0 },
    };
    // The mask 0xA00000 is 0x800000 and 0x200000 together. Other meta flag bits are ignored, so a
    // 0 in the table means neither of these two is set, not that the field has no flags.
    for (const auto& f : flags)
        EXPECT_EQ(f.flag, FindNodeByPath(root, f.path).GetNode().m_MetaFlag & 0xA00000u) << f.path;
}

TEST_F(ReflectionProbeTests, EveryFieldRoundTripsThroughBothReaders)
{
    // Live cubemaps, so the stored references name objects that exist.
    const int32_t custom = Make<Cubemap>().GetInstanceID();
    const int32_t baked = Make<Cubemap>().GetInstanceID();
    ReflectionProbe& source = MakeLooseProbe();
    SetEveryField(source, custom, baked);
    Stored stored = StoreObject(source);

    ReflectionProbe& streamed = MakeLooseProbe();
    // This reader gets only the bytes and depends on the field order; the checked one below is
    // given the stored tree as well.
    DeserializeObjectFromBytes(streamed, stored.bytes, 0);
    ExpectEveryField(streamed, custom, baked, "stream");
    ReflectionProbe& checked = MakeLooseProbe();
    // The checked reader returns how far it read, which must not pass the end of the stored bytes.
    EXPECT_LE(CheckedReadInto(checked, stored), stored.bytes.size());
    ExpectEveryField(checked, custom, baked, "checked");
}

TEST_F(ReflectionProbeTests, VersionOneIntensityIsConvertedToGammaSpace)
{
    // Up to 1 the sRGB curve applies: 0.5 gives 1.055 * 0.5^(1/2.4) - 0.055 = 0.73536, and 0.001
    // lies on the linear part, 12.92 * 0.001. Above 1 it is a plain power, 2^(1/2.2) = 1.3703,
    // where the sRGB formula would give about 1.353. Negative input ends at 0.
    const struct { float stored; float expected; } cases[] = {
        { 0.5f, 0.7353569f }, { 2.0f, 1.3703f }, { 1.0f, 1.0f }, { 0.0f, 0.0f }, { -1.0f, 0.0f }, { 0.001f, 0.01292f },
    };
    for (const auto& c : cases)
    {
        OldProbe old;
        old.m_IntensityMultiplier = c.stored;
        Stored stored = Store(old);
        ReflectionProbe& probe = MakeLooseProbe();
        EXPECT_LE(CheckedReadInto(probe, stored), stored.bytes.size());
        // The tolerance covers the rounded table values and is still far smaller than the gap
        // between the two curves at 2.
        EXPECT_NEAR(c.expected, probe.GetIntensityMultiplier(), 1e-4f) << c.stored;
        // Fields the old form lacks keep their values.
        EXPECT_EQ(1, probe.GetImportance());
    }
    // Version 2 stores gamma already.
    ReflectionProbe& current = MakeLooseProbe();
    // A conversion applied by mistake would turn this into about 0.735.
    current.SetIntensityMultiplier(0.5f);
    Stored stored = StoreObject(current);
    ReflectionProbe& read = MakeLooseProbe();
    CheckedReadInto(read, stored);
    EXPECT_EQ(0.5f, read.GetIntensityMultiplier());
}

TEST_F(ReflectionProbeTests, CheckConsistencyClampsOutOfRangeValues)
{
    ReflectionProbe& probe = MakeLooseProbe();
    // Near and far are both out of range: near rises to 0.01 first, and far is then held against
    // the raised value, ending at 0.01001 rather than staying at 0.005.
    probe.SetNearClip(0.0f);
    probe.SetFarClip(0.005f);
    probe.SetResolution(1);
    probe.SetImportance(-3);
    probe.SetShadowDistance(-1.0f);
    probe.SetIntensityMultiplier(-2.0f);
    // NaN fails every comparison, so a clamp written the wrong way round would let it through; 0
    // is expected.
    probe.SetBlendDistance(std::nanf(""));
    probe.CheckConsistency();
    EXPECT_FLOAT_EQ(0.01f, probe.GetNearClip());
    EXPECT_FLOAT_EQ(0.01001f, probe.GetFarClip());
    EXPECT_EQ(2, probe.GetResolution());
    EXPECT_EQ(0, probe.GetImportance());
    EXPECT_EQ(0.0f, probe.GetShadowDistance());
    EXPECT_EQ(0.0f, probe.GetIntensityMultiplier());
    EXPECT_EQ(0.0f, probe.GetBlendDistance());

    // Far from the origin the far plane still lies behind the near one.
    probe.SetNearClip(1.0e30f);
    // A float at 1e30 cannot represent a step as small as 0.00001, so adding a fixed distance to
    // the near plane would leave both planes equal.
    probe.SetFarClip(0.0f);
    probe.CheckConsistency();
    EXPECT_GT(probe.GetFarClip(), probe.GetNearClip());
    // No far plane can lie beyond infinity, so the near plane falls back to its minimum instead of
    // being kept.
    probe.SetNearClip(std::numeric_limits<float>::infinity());
    probe.CheckConsistency();
    EXPECT_EQ(0.01f, probe.GetNearClip());

    // Values in range stay.
    probe.SetNearClip(2.0f);
    probe.SetFarClip(3.0f);
    probe.CheckConsistency();
    EXPECT_EQ(2.0f, probe.GetNearClip());
    EXPECT_EQ(3.0f, probe.GetFarClip());
}

TEST_F(ReflectionProbeTests, TheProvidedTextureFollowsTheModeAndTheRefreshState)
{
    // Four separate textures, so the returned ID alone tells which source was chosen.
    const int32_t baked = Make<Cubemap>().GetInstanceID();
    const int32_t custom = Make<Cubemap>().GetInstanceID();
    const int32_t target = Make<RenderTexture>().GetInstanceID();
    RenderTexture& realtime = Make<RenderTexture>();
    ReflectionProbe& probe = MakeLooseProbe();
    probe.SetBakedTexture(Ref(baked));
    probe.SetCustomBakedTexture(Ref(custom));

    probe.SetMode(ReflectionProbe::kModeBaked);
    EXPECT_EQ(baked, probe.GetTexture());
    probe.SetMode(ReflectionProbe::kModeCustom);
    EXPECT_EQ(custom, probe.GetTexture());

    // Realtime: the baked texture until a refresh finished into the realtime texture.
    probe.SetMode(ReflectionProbe::kModeRealtime);
    EXPECT_EQ(baked, probe.GetTexture());
    // Assigning the texture is not enough: it has no finished contents until the valid flag is
    // set.
    probe.SetRealtimeTexture(&realtime);
    EXPECT_EQ(baked, probe.GetTexture());
    probe.SetRealtimeTextureValid(true);
    EXPECT_EQ(realtime.GetInstanceID(), probe.GetTexture());
    // A resolving target wins even before anything was rendered into it.
    probe.SetTargetTexture(target);
    EXPECT_EQ(target, probe.GetTexture());
    // ID 0 removes the target. The realtime texture is detached as well, since the fixture created
    // it and destroys it.
    probe.SetTargetTexture(0);
    probe.SetRealtimeTexture(nullptr);

    TestLogCapture log;
    // An unknown mode yields ID 0 and exactly one error naming the value, even though a baked and
    // a custom texture are both set.
    probe.SetMode(5);
    EXPECT_EQ(0, probe.GetTexture());
    ASSERT_EQ(1u, log.Errors().size());
    EXPECT_EQ("Unknown probe mode: 5", log.Errors()[0]);
}

TEST_F(ReflectionProbeTests, ADisabledProbeLosesItsRealtimeTexture)
{
    const int32_t baked = Make<Cubemap>().GetInstanceID();
    ReflectionProbe& probe = MakeProbe();
    probe.SetBakedTexture(Ref(baked));
    probe.SetMode(ReflectionProbe::kModeRealtime);
    probe.SetRefreshMode(ReflectionProbe::kRefreshViaScripting);
    // Created without the fixture's list, because the probe takes the texture over and destroys it
    // when it is disabled.
    RenderTexture* realtime = CreateObjectFromCode<RenderTexture>();
    const int32_t realtimeID = realtime->GetInstanceID();
    probe.SetRealtimeTexture(realtime);
    probe.SetRealtimeTextureValid(true);
    probe.SetEnabled(false);
    // Looked up by ID, since the pointer may no longer be used once the object is destroyed.
    EXPECT_EQ(nullptr, Object::IDToPointer(realtimeID));
    EXPECT_FALSE(GetReflectionProbes()->IsRegistered(&probe));
    probe.SetEnabled(true);
    EXPECT_TRUE(GetReflectionProbes()->IsRegistered(&probe));
    // Enabling brings back neither the texture nor the valid flag, so the realtime probe shows its
    // baked texture until the next refresh finishes.
    EXPECT_EQ(baked, probe.GetTexture());
    EXPECT_FALSE(probe.IsRealtimeTextureValid());
}

TEST_F(ReflectionProbeTests, TheRealtimeTextureIsClampedInSizeAndShapedByTheType)
{
    // 8 is raised to 16 and 4096 lowered to 2048, each with one warning that names the probe; 64
    // passes silently. Type 1 gives a 2D texture instead of a cube.
    const struct { int32_t type; int32_t resolution; int expectedSize; const char* warning; int dimension; } cases[] = {
        { 0, 8, 16, "The minimum cubemap resolution is 16. The reflection probe 'Probe' will use this resolution instead when baking the cubemap.", kRTDimensionCube },
        { 0, 4096, 2048, "The maximum cubemap resolution is 2048. The reflection probe 'Probe' will use this resolution instead when baking the cubemap.", kRTDimensionCube },
        { 0, 64, 64, nullptr, kRTDimensionCube },
        { 1, 32, 32, nullptr, kRTDimension2D },
    };
    for (const auto& c : cases)
    {
        ReflectionProbe& probe = MakeProbe("Probe");
        probe.SetProbeType(c.type);
        probe.SetResolution(c.resolution);
        // Capturing starts after the setup, so the counts below cover the creation alone.
        TestLogCapture log;
        RenderTexture* texture = probe.CreateRealtimeRenderTexture(true);
        // The texture is not assigned to the probe, so the test has to hand it to the fixture for
        // destruction.
        m_ObjectIDs.push_back(texture->GetInstanceID());
        EXPECT_EQ(c.expectedSize, texture->GetDataWidth()) << c.resolution;
        EXPECT_EQ(c.dimension, texture->GetDimension());
        EXPECT_EQ(61u, texture->GetHideFlags());
        EXPECT_STREQ("Probe", texture->GetName());
        // The true argument asks for the mip chain, but automatic generation must stay off:
        // ReflectionProbes runs its own convolution on captures that have more than one level.
        EXPECT_TRUE(texture->GetDesc().Has(kRTFlagMipMap));
        EXPECT_FALSE(texture->GetDesc().Has(kRTFlagAutoGenerateMips));
        EXPECT_EQ(kRTDepthNone, texture->GetDepthFormat());
        // The format that the fixture pinned as the default HDR format.
        EXPECT_EQ(int(kFormatRGBA16_SFloat), texture->GetColorFormat());
        if (c.warning != nullptr)
        {
            ASSERT_EQ(1u, log.Count());
            EXPECT_EQ(c.warning, log.Messages()[0]);
        }
        else
            EXPECT_EQ(0u, log.Count()) << (log.Count() != 0 ? log.Messages()[0] : "");
        // The stored resolution is left as it was.
        EXPECT_EQ(c.resolution, probe.GetResolution());
    }
}

TEST_F(ReflectionProbeTests, WithoutAnHDRFormatAwakeTurnsHDROffWithAWarning)
{
    // An 8-bit format as the HDR default stands for a device without HDR targets. The fixture's
    // destructor restores the real setting.
    GetGraphicsCaps().defaultHDRFormat = kFormatRGBA8_UNorm;
    ReflectionProbe& probe = MakeLooseProbe();
    probe.SetMode(ReflectionProbe::kModeRealtime);
    probe.SetHDR(true);
    // UsesHDR already answers for the device while the stored flag is still on; only AwakeFromLoad
    // below changes the flag itself.
    EXPECT_FALSE(probe.UsesHDR());
    TestLogCapture log;
    probe.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(probe.GetHDR());
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("HDR Render Texture not supported, disabling HDR on reflection probe.", log.Messages()[0]);
    // A baked probe is left alone.
    ReflectionProbe& baked = MakeLooseProbe();
    baked.SetHDR(true);
    baked.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(baked.GetHDR());
}

TEST_F(ReflectionProbeTests, TheBoxFollowsThePositionOnly)
{
    ReflectionProbe& probe = MakeProbe();
    Transform& transform = *probe.GetGameObject().GetTransformPtr();
    transform.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // The scale must not reach the box: with it, the extents below would be 10, 5 and 15.
    transform.SetLocalScale(Vector3f(5.0f, 5.0f, 5.0f));
    probe.SetBoxOffset(Vector3f(0.0f, 1.0f, 0.0f));
    // A negative size counts by its absolute value, so -4 gives extent 2. The center is position
    // plus offset, with y = 2 + 1 = 3.
    probe.SetBoxSize(Vector3f(-4.0f, 2.0f, 6.0f));
    const AABB box = probe.GetWorldAABB();
    EXPECT_EQ(Vector3f(1.0f, 3.0f, 3.0f), box.GetCenter());
    EXPECT_EQ(Vector3f(2.0f, 1.0f, 3.0f), box.GetExtent());
}
