// The renderer family's animation bindings, through a test animation module: registration when
// the module comes, the material slots, material property paths and values (the property block,
// then the materials in slot order; the emission told to global illumination), the generic
// receive-shadows and sorting-order properties, and the trail renderer's width multiplier.

#include "Runtime/Graphics/Renderer/RendererAnimationBinding.h"

#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Graphics/Renderer/RendererTestTypes.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Graphics/Renderer/LineRenderer.h"
#include "Runtime/Graphics/Renderer/TrailRenderer.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace
{
    // Records the bindings registered by kind.
    class RecordingAnimation final : public IAnimation
    {
    public:
        // Registration is the one call that records anything; the others give inert answers to
        // complete the interface.
        bool BonesToSkeletonIndices(Animator&, const uint32_t*, int32_t, int16_t*) override { return false; }
        // Keyed by kind, so a second registration under the same kind replaces the first and the
        // map's size counts distinct kinds.
        void RegisterAnimationBinding(const TypeRecord* type, int32_t kind, IAnimationBinding* binding) override { bindings[kind] = { type, binding }; }
        JobFence* GetAnimatorJobFence(Animator&) override { return nullptr; }
        AnimatedPropertyEvaluator* CreateAnimatedPropertyEvaluator(Object&, Object&) override { return nullptr; }
        void DestroyAnimatedPropertyEvaluator(AnimatedPropertyEvaluator**) override {}

        std::map<int32_t, std::pair<const TypeRecord*, IAnimationBinding*>> bindings;
    };

    class CountingGI final : public IEnlighten
    {
    public:
        bool SetRendererEmissiveColor(Renderer&, const ColorRGBAf& emission) override
        {
            // The count shows how often a colour was sent and last shows its contents, so a test
            // can tell a missing report from a wrong one.
            ++emissionChanges;
            last = emission;
            return true;
        }
        bool QueueRendererAlbedoUpdate(int32_t) override { return false; }
        bool LoadSceneData(int32_t, Object&, core::string&) override { return false; }
        void OnSceneLoaded(int32_t) override {}
        void SyncScene(int32_t, const core::string&, const EnlightenSceneMapping&) override {}
        void RegisterSceneData(int32_t, const core::string&, Object&) override {}
        void QueueAllAlbedoUpdates() override {}
        void InvalidateEnvironment() override {}
        void SceneLoadStarted() override {}
        bool AreAllSystemsReady() override { return true; }
        bool GetSolveToCompletion() override { return false; }
        void SetSolveToCompletion(bool) override {}
        int32_t GetEnvironmentResolution() override { return 8; }
        bool SetEnvironmentData(const float*, size_t) override { return false; }
        size_t GetPendingAlbedoUpdateCount() override { return 0; }
        bool GetGPUAlbedoAllowed() override { return false; }
        void SetGPUAlbedoAllowed(bool) override {}
        void AddFrameLights(const SharedLightData* const*, size_t) override {}

        int emissionChanges = 0;
        ColorRGBAf last;
    };

    class RendererAnimationBindingTests : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // The classes came up without the module; its arrival registers them.
            ASSERT_EQ(nullptr, GetIAnimation());
            // Has to precede the callback: the registration functions ask for the current module
            // and return without registering when there is none.
            SetIAnimation(&m_Animation);
            GlobalCallbacks::Get().AnimationModuleLoaded().Invoke();
        }
        void TearDown() override
        {
            // Both interfaces are detached before objects are destroyed. A CountingGI is a local
            // of its test's body, so it is already gone when TearDown runs and must not be reached
            // through the global pointer.
            SetIAnimation(nullptr);
            SetIEnlighten(nullptr);
            for (Object* object : m_Objects)
                Object::DestroyObject(object);
        }
        IAnimationBinding& Binding(int32_t kind)
        {
            // EXPECT, because the ASSERT macros need a function that returns void and this one
            // returns a reference.
            EXPECT_EQ(1u, m_Animation.bindings.count(kind));
            return *m_Animation.bindings[kind].second;
        }
        // The curve of attribute as the binding cache binds it to target; false when refused.
        bool Bind(int32_t kind, const char* attribute, bool isPPtrCurve, Object& target, BoundCurve& bound, GenericBinding* out = nullptr)
        {
            GenericBinding binding;
            binding.isPPtrCurve = isPPtrCurve ? 1 : 0;
            // A path refused here leaves bound and out as they were, so a caller may read them
            // only after a successful bind.
            if (!Binding(kind).GenerateBinding(attribute, isPPtrCurve, binding))
                return false;
            bound = BoundCurve();
            bound.targetObject = &target;
            // Copied before BindValue, so out shows the word as generated, with the name hash for
            // a material property. The bound form, with the property ID, is in bound.
            if (out != nullptr)
                *out = binding;
            return Binding(kind).BindValue(target, binding, bound) != nullptr;
        }
        Material& MakeMaterial()
        {
            Material* material = CreateObjectFromCode<Material>();
            // The fixture takes ownership at creation, so the material is freed even when an
            // assertion ends the test early.
            m_Objects.push_back(material);
            return *material;
        }

        RecordingAnimation m_Animation;
        // Destroyed in TearDown. Test renderers are not listed here: each test that makes one
        // hands it to DestroyTestRenderer itself.
        std::vector<Object*> m_Objects;
    };
}

TEST_F(RendererAnimationBindingTests, TheModulesArrivalRegistersEachBindingForItsClass)
{
    const std::pair<int32_t, const TypeRecord*> expected[] = { { 21, Renderer::GetTypeStatic() }, { 22, Renderer::GetTypeStatic() },
                                                               { 23, SpriteRenderer::GetTypeStatic() }, { 26, Renderer::GetTypeStatic() },
                                                               { 29, LineRenderer::GetTypeStatic() }, { 30, TrailRenderer::GetTypeStatic() } };
    // With exactly six kinds present and each expected one found below, no unexpected kind can
    // have been registered.
    EXPECT_EQ(6u, m_Animation.bindings.size());
    for (const auto& [kind, type] : expected)
    {
        ASSERT_EQ(1u, m_Animation.bindings.count(kind)) << kind;
        EXPECT_EQ(type, m_Animation.bindings[kind].first) << kind;
    }
}

TEST_F(RendererAnimationBindingTests, MaterialSlotPathsAndValues)
{
    TestRenderer& renderer = MakeTestRenderer();
    Material& first = MakeMaterial();
    Material& second = MakeMaterial();
    // The slots have to exist first, since SetMaterial writes into a slot and does not add one.
    renderer.SetMaterialCount(2);
    renderer.SetMaterial(PPtr<Material>(first.GetInstanceID()), 0);
    renderer.SetMaterial(PPtr<Material>(second.GetInstanceID()), 1);

    // Accepted are a plain number and a non-digit, which reads as slot 0. Refused are a negative
    // slot, a float curve, a missing closing bracket and a prefix that differs by one letter. The
    // slot column counts only in rows that bind.
    const struct
    {
        const char* path;
        bool isPPtrCurve;
        bool binds;
        uint32_t slot;
    } paths[] = {
        { "m_Materials.Array.data[1]", true, true, 1 },
        { "m_Materials.Array.data[x]", true, true, 0 },
        { "m_Materials.Array.data[-1]", true, false, 0 },
        { "m_Materials.Array.data[1]", false, false, 0 },
        { "m_Materials.Array.data[1", true, false, 0 },
        { "m_Material.Array.data[1]", true, false, 0 },
    };
    for (const auto& c : paths)
    {
        SCOPED_TRACE(c.path);
        BoundCurve bound;
        GenericBinding binding;
        EXPECT_EQ(c.binds, Bind(21, c.path, c.isPPtrCurve, renderer, bound, &binding));
        if (c.binds)
            EXPECT_EQ(c.slot, binding.attribute);
    }

    BoundCurve slot1, slot3;
    ASSERT_TRUE(Bind(21, "m_Materials.Array.data[1]", true, renderer, slot1));
    // Binds although the renderer has two slots, because the count is not checked until a value is
    // read or written.
    ASSERT_TRUE(Bind(21, "m_Materials.Array.data[3]", true, renderer, slot3));
    // One binding object serves both curves; the slot that tells them apart is in each BoundCurve.
    IAnimationBinding& binding = Binding(21);
    EXPECT_EQ(second.GetInstanceID(), binding.GetPPtrValue(slot1));
    binding.SetPPtrValue(slot1, first.GetInstanceID());
    EXPECT_EQ(first.GetInstanceID(), renderer.GetMaterialID(1));
    // Past the renderer's slots: reads 0, writes nothing.
    EXPECT_EQ(0, binding.GetPPtrValue(slot3));
    binding.SetPPtrValue(slot3, second.GetInstanceID());
    // The write past the end must not grow the slot array either.
    EXPECT_EQ(2, renderer.GetMaterialCount());
    DestroyTestRenderer(renderer);
}

TEST_F(RendererAnimationBindingTests, MaterialPropertyPathsAndTheirValues)
{
    using namespace RendererMaterialAttribute;
    TestRenderer& renderer = MakeTestRenderer();
    // The refused rows have two letters after the dot, none, a letter in neither set, and no
    // "material." prefix. Component and kind count only in rows that bind.
    const struct
    {
        const char* path;
        bool binds;
        uint32_t component, kind;
    } paths[] = {
        { "material._Glossiness", true, 0, kFloat },
        { "material._Color.g", true, 1, kColor },
        { "material._Offset.z", true, 2, kVector },
        { "material._Color.rg", false, 0, 0 },
        { "material._Color.", false, 0, 0 },
        { "material._Color.q", false, 0, 0 },
        { "_Color.g", false, 0, 0 },
    };
    for (const auto& c : paths)
    {
        SCOPED_TRACE(c.path);
        BoundCurve bound;
        GenericBinding binding;
        EXPECT_EQ(c.binds, Bind(22, c.path, false, renderer, bound, &binding));
        if (!c.binds)
            continue;
        // Both come from the word's top four bits. "_Color.g" is component 1 and kind 1, so they
        // read 0101; "_Offset.z" is component 2 and kind 0, 0010; "_Glossiness" is component 0 and
        // kind 2, 1000.
        EXPECT_EQ(c.component, ComponentOfWord(binding.attribute));
        EXPECT_EQ(c.kind, KindOf(binding.attribute));
    }
    BoundCurve refused;
    // The same path bound as a float curve in the table above, so the curve type alone causes the
    // refusal.
    EXPECT_FALSE(Bind(22, "material._Glossiness", true, renderer, refused)) << "object-reference curves";

    // Missing from the block and the first material, present in the second: the second answers.
    FastPropertyName glossiness;
    glossiness.Init("_Glossiness");
    Material& first = MakeMaterial();
    Material& second = MakeMaterial();
    // Only the second material is given the property. The read has to pass over slot 0 instead of
    // taking a 0 from it.
    second.SetFloat(glossiness.index, 0.75f);
    renderer.SetMaterialCount(2);
    renderer.SetMaterial(PPtr<Material>(first.GetInstanceID()), 0);
    renderer.SetMaterial(PPtr<Material>(second.GetInstanceID()), 1);
    BoundCurve bound;
    ASSERT_TRUE(Bind(22, "material._Glossiness", false, renderer, bound));
    IAnimationBinding& binding = Binding(22);
    EXPECT_FLOAT_EQ(0.75f, binding.GetFloatValue(bound));
    // A write goes to the renderer's block, which then answers first.
    binding.SetFloatValue(bound, 0.25f);
    EXPECT_FLOAT_EQ(0.25f, binding.GetFloatValue(bound));
    // The material keeps its value, so animating one renderer does not show on others that use the
    // same material.
    EXPECT_FLOAT_EQ(0.75f, second.GetFloat(glossiness.index));
    DestroyTestRenderer(renderer);
}

TEST_F(RendererAnimationBindingTests, TheEmissionsBlueComponentOfALightmappedRendererTellsGlobalIllumination)
{
    CountingGI gi;
    // Set before the first write, so that a count of 0 below means the binding held the report
    // back and not that nobody was listening.
    SetIEnlighten(&gi);
    TestRenderer& renderer = MakeTestRenderer();
    BoundCurve r, g, b, a;
    ASSERT_TRUE(Bind(22, "material._EmissionColor.r", false, renderer, r));
    ASSERT_TRUE(Bind(22, "material._EmissionColor.g", false, renderer, g));
    ASSERT_TRUE(Bind(22, "material._EmissionColor.b", false, renderer, b));
    ASSERT_TRUE(Bind(22, "material._EmissionColor.a", false, renderer, a));
    IAnimationBinding& binding = Binding(22);
    // The blue component alone is not enough: a new renderer's lightmap index lies above 65533,
    // the last one that names a lightmap, so the value goes to the block and no report follows.
    binding.SetFloatValue(b, 0.5f);
    EXPECT_EQ(0, gi.emissionChanges) << "not lightmapped";
    // Index 3 names a lightmap, which meets the remaining condition for a report.
    renderer.SetLightmapIndex(3);
    binding.SetFloatValue(r, 0.25f);
    binding.SetFloatValue(g, 0.5f);
    binding.SetFloatValue(a, 1.0f);
    // Red, green and alpha have all been written by now, which shows that no component but blue
    // triggers the report, alpha included.
    EXPECT_EQ(0, gi.emissionChanges);
    binding.SetFloatValue(b, 0.75f);
    // One report for the whole colour, not one for each component.
    EXPECT_EQ(1, gi.emissionChanges);
    EXPECT_FLOAT_EQ(0.75f, gi.last.b);
    // The blue write left the green in place: the components share one vector entry and each write
    // changes its own part.
    EXPECT_FLOAT_EQ(0.5f, binding.GetFloatValue(g));
    DestroyTestRenderer(renderer);
}

TEST_F(RendererAnimationBindingTests, GenericRendererPropertiesAndTheTrailsWidth)
{
    TestRenderer& renderer = MakeTestRenderer();
    BoundCurve order, shadows;
    GenericBinding orderBinding;
    ASSERT_TRUE(Bind(26, "m_SortingOrder", false, renderer, order, &orderBinding));
    // The mark is set as the binding is generated, so it can be checked before any value is
    // written.
    EXPECT_EQ(1, orderBinding.isDiscreteCurve) << "an integer curve";
    ASSERT_TRUE(Bind(26, "m_ReceiveShadows", false, renderer, shadows));
    BoundCurve none;
    // The generic binding accepts only names added to its table, and the next line shows that it
    // refuses a known name for an object-reference curve.
    EXPECT_FALSE(Bind(26, "m_CastShadows", false, renderer, none));
    EXPECT_FALSE(Bind(26, "m_SortingOrder", true, renderer, none));

    IAnimationBinding& binding = Binding(26);
    // Halves go up and not away from zero: floor(3.0) = 3, floor(-2.0) = -2, and 7.49 gives
    // floor(7.99) = 7.
    const std::pair<float, int16_t> orders[] = { { 2.5f, 3 }, { -2.5f, -2 }, { 7.49f, 7 } };
    for (const auto& [written, stored] : orders)
    {
        binding.SetFloatValue(order, written);
        EXPECT_EQ(stored, renderer.GetSortingOrder()) << written;
        // A read returns the stored integer, not the fraction that was written.
        EXPECT_EQ(float(stored), binding.GetFloatValue(order));
    }
    // Starts from true so that the next write is seen to turn it off; 0.0005 is within the 0.001
    // that counts as zero.
    renderer.SetReceiveShadows(true);
    binding.SetFloatValue(shadows, 0.0005f);
    EXPECT_FALSE(renderer.GetReceiveShadows());
    binding.SetFloatValue(shadows, -0.5f);
    EXPECT_TRUE(renderer.GetReceiveShadows());
    // Reads give 1 or 0, so the -0.5 that was written comes back as 1.
    EXPECT_EQ(1.0f, binding.GetFloatValue(shadows));
    DestroyTestRenderer(renderer);

    TrailRenderer* trail = CreateObjectFromCode<TrailRenderer>();
    m_Objects.push_back(trail);
    BoundCurve width;
    ASSERT_TRUE(Bind(30, "m_Parameters.widthMultiplier", false, *trail, width));
    // The value 2.5 has an exact float form, so the checks below can compare with EXPECT_EQ and
    // need no tolerance.
    Binding(30).SetFloatValue(width, 2.5f);
    EXPECT_EQ(2.5f, trail->GetParameters().widthMultiplier);
    EXPECT_EQ(2.5f, Binding(30).GetFloatValue(width));

    // The line's binding writes into its own record, leaving the one a geometry job holds.
    LineRenderer* line = CreateObjectFromCode<LineRenderer>();
    m_Objects.push_back(line);
    // Const is cast away because taking a reference changes the record's count.
    LineParameters* held = const_cast<LineParameters*>(&line->GetParameters());
    // The extra reference plays the part of a geometry job in flight. While it is held the record
    // is shared, so the width write has to go to a separate one.
    held->AddRef();
    BoundCurve lineWidth;
    ASSERT_TRUE(Bind(29, "m_Parameters.widthMultiplier", false, *line, lineWidth));
    Binding(29).SetFloatValue(lineWidth, 0.25f);
    // GetParameters is asked again because the write has replaced the line's record; held still
    // points at the old one.
    EXPECT_EQ(0.25f, line->GetParameters().widthMultiplier);
    EXPECT_EQ(0.25f, Binding(29).GetFloatValue(lineWidth));
    // The old record keeps its width of 1, so a job reading it would not see the value change
    // midway.
    EXPECT_EQ(1.0f, held->widthMultiplier);
    // Gives back the reference taken by AddRef above. The line holds its new record by then, so
    // this does not affect it.
    SharedObject::Release(held);
}
