/*
 * Supplies the script classes that stand in for real graphics, modifiers, filters and texts, and
 * registers them with the script runtime. Most of them write a short text to the shared record
 * when they are called, and a test takes that record to check which calls came and in what order.
 * The fields a test sets beforehand decide the answer, or a side effect such as destroying an
 * object or raising in the middle of a call. RegisterGraphicTestScripts has to run before a test
 * creates any of them.
 */
#include "Scripts/Engine/UI/GraphicTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/TextRendering/Font.h"
#include "Scripts/Engine/UI/FontTextureTracker.h"
#include "Scripts/Engine/UI/GraphicInterfaces.h"
#include "Scripts/Engine/UI/MaskTargets.h"
#include "Scripts/Engine/UI/VertexHelper.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <string>

namespace CanvasUITest
{
namespace TE = TrelmEngine;
using ScriptKitTest::Recorded;

void TestGraphic::Ctor()
{
    Graphic::Ctor();
    // Cleared after the base constructor, so it holds whatever the base sets. A test that wants
    // the legacy path switches it on afterwards.
    useLegacyMeshGeneration = false;
}

void TestMaskedGraphic::Ctor()
{
    MaskedGraphic::Ctor();
    useLegacyMeshGeneration = false;
}

void TestMaskedGraphic::RecordCull(bool cull)
{
    Recorded().push_back(cull ? "culled" : "shown");
    std::vector<TE::GameObject*> doomed;
    // The list is emptied before anything is destroyed. If destroying an object changes culling
    // and calls this again, that inner call finds nothing to destroy, and the loop runs over a
    // list nobody else changes.
    doomed.swap(s_Destroy);
    for (TE::GameObject* object : doomed)
        TE::Object::DestroyImmediate(object);
}

TE::RectTransform* ClipTargetRecorder::GetRectTransform()
{
    // Holds only on an object created with a rect transform, as the fixture's RectObject makes
    // them.
    return static_cast<TE::RectTransform*>(GetTransform());
}

void ClipTargetRecorder::Cull(TE::Rect, bool)
{
    Recorded().push_back("cull");
}

void ClipTargetRecorder::SetClipRect(TE::Rect clipRect, bool validRect)
{
    // The numbers are cut to whole ones, so a valid rect with x 5.7 and width 10 is recorded as
    // "clip valid 5 10". The height and y are left out.
    Recorded().push_back(std::string("clip ") + (validRect ? "valid " : "invalid ") + std::to_string(int(clipRect.x)) + " " +
                         std::to_string(int(clipRect.width)));
}

// The two overloads record different words, so a test can tell whether a graphic used the mesh
// form or the vertex helper.
void VertexCounter::ModifyMesh(TE::Mesh* mesh)
{
    Recorded().push_back("mesh " + std::to_string(mesh->GetVertexCount()));
}

void VertexCounter::ModifyMesh(CanvasUI::VertexHelper* vertices)
{
    Recorded().push_back("helper " + std::to_string(vertices->GetVertexCount()));
}

TE::Material* MaterialSwap::ModifyRenderMaterial(TE::Material* baseMaterial)
{
    Tarnix::Collector::StoreReference(&received, baseMaterial);
    // Answers the replacement even when none was set, so a test has to set one before the graphic
    // asks for its material.
    return replacement;
}

bool HitFilter::AcceptsRaycastAt(TE::Vector2, TE::Camera*)
{
    Recorded().push_back("filter " + Tarnix::Utf8Of(label));
    if (destroy != nullptr)
    {
        TE::GameObject* victim = destroy;
        // Cleared before the destroying, with the object kept in a local, so a call that arrives
        // meanwhile or later does not destroy it a second time.
        Tarnix::Collector::StoreReference(&destroy, static_cast<TE::GameObject*>(nullptr));
        TE::Object::DestroyImmediate(victim);
    }
    return accept;
}

void ShiftEffect::ModifyMesh(CanvasUI::VertexHelper* vertices)
{
    Recorded().push_back("shift " + std::to_string(vertices->GetVertexCount()));
    // Comes after the record and before the first vertex is touched: a raising call still leaves
    // its "shift" entry, but no vertex is half moved.
    if (raise)
        Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "effect failed");
    for (int32_t i = 0; i < vertices->GetVertexCount(); ++i)
    {
        TE::UIVertex vertex{};
        // The vertex is read into a copy, so the new x counts only once it is written back.
        vertices->ReadVertex(vertex, i);
        vertex.position.x += 1.0f;
        vertices->WriteVertex(vertex, i);
    }
}

// A plain script object and no component, so it is made without a game object. References go in
// through the collector, and untrack stays null until a test sets it.
FontUser* FontUser::New(const char* label, TE::Font* font)
{
    auto* text = static_cast<FontUser*>(StaticClass()->NewObject());
    Tarnix::Collector::StoreReference(&text->label, Tarnix::String::New(label));
    Tarnix::Collector::StoreReference(&text->font, font);
    return text;
}

void FontUser::OnFontTextureRebuilt()
{
    // The field is not cleared afterwards, so each later rebuild untracks the same text again.
    if (untrack != nullptr)
        CanvasUI::FontTextureTracker::UnregisterText(untrack);
    Recorded().push_back("rebuilt " + Tarnix::Utf8Of(label));
}

// Each class gets its name, its interfaces, its fields and the methods that are called through the
// runtime. A new field or interface method on one of these classes needs its entry here too.
void RegisterGraphicTestScripts(Tarnix::Image* game)
{
    using namespace Tarnix;
    using namespace CanvasUI;
    namespace RH = TE::RegistrationHelpers;
    using RH::Member;
    ClassBuilder<TestGraphic>(game, "CanvasUITests", "TestGraphic").Constructor<&TestGraphic::Ctor>();
    ClassBuilder<TestMaskedGraphic>(game, "CanvasUITests", "TestMaskedGraphic")
        .Constructor<&TestMaskedGraphic::Ctor>()
        .Method("RecordCull", &TestMaskedGraphic::RecordCull);
    ClassBuilder<ClipTargetRecorder>(game, "CanvasUITests", "ClipTargetRecorder")
        .Interface<IClipTarget>()
        .Method("RecalculateClipping", &ClipTargetRecorder::RecalculateClipping, RH::kOverride)
        .Method("get_rectTransform", &ClipTargetRecorder::GetRectTransform, RH::kAccessor)
        .Method("Cull", &ClipTargetRecorder::Cull, RH::kOverride)
        .Method("SetClipRect", &ClipTargetRecorder::SetClipRect, RH::kOverride);
    // ModifyMesh has two overloads, so its bare address would be ambiguous; Member picks one by
    // its signature.
    ClassBuilder<VertexCounter>(game, "CanvasUITests", "VertexCounter")
        .Interface<IMeshModifier>()
        .Method("ModifyMesh", Member<VertexCounter, void(TE::Mesh*)>(&VertexCounter::ModifyMesh), RH::kOverride)
        .Method("ModifyMesh", Member<VertexCounter, void(VertexHelper*)>(&VertexCounter::ModifyMesh), RH::kOverride);
    ClassBuilder<MaterialSwap>(game, "CanvasUITests", "MaterialSwap")
        .Interface<IRenderMaterialModifier>()
        .Field("replacement", &MaterialSwap::replacement)
        .Field("received", &MaterialSwap::received)
        .Method("ModifyRenderMaterial", &MaterialSwap::ModifyRenderMaterial, RH::kOverride);
    ClassBuilder<HitFilter>(game, "CanvasUITests", "HitFilter")
        .Interface<IRaycastLocationFilter>()
        .Field("label", &HitFilter::label)
        .Field("accept", &HitFilter::accept)
        .Field("destroy", &HitFilter::destroy)
        .Method("AcceptsRaycastAt", &HitFilter::AcceptsRaycastAt, RH::kOverride);
    // Only the vertex helper form is registered, because the mesh form is inherited from the base
    // effect.
    ClassBuilder<ShiftEffect>(game, "CanvasUITests", "ShiftEffect")
        .Field("raise", &ShiftEffect::raise)
        .Method("ModifyMesh", Member<ShiftEffect, void(VertexHelper*)>(&ShiftEffect::ModifyMesh), RH::kOverride);
    ClassBuilder<FontUser>(game, "CanvasUITests", "FontUser")
        .Field("label", &FontUser::label)
        .Field("font", &FontUser::font)
        .Field("untrack", &FontUser::untrack)
        .Method("get_font", &FontUser::GetFont, RH::kAccessor)
        .Method("OnFontTextureRebuilt", &FontUser::OnFontTextureRebuilt);
}
} // namespace CanvasUITest
