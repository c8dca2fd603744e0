/*
 * Hands out shared copies of base materials with a stencil setting written into them and counts
 * how many holders each copy has. Acquire either returns the base untouched or looks through one
 * shared list for an entry with the same base and settings, adding a new entry when none matches.
 * Release finds the entry by the copy it handed out, and the copy is destroyed when its count
 * reaches zero. Each Acquire that gave out a copy therefore needs one matching Release.
 */
#include "Scripts/Engine/UI/StencilMaterialCache.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/UI/CanvasBehaviour.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/ObjectDisposal.h"

#include <string>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;
using Tarnix::String;

namespace
{
Tarnix::String* ScriptText(const char* text)
{
    return String::New(text);
}

// The first stencil property the material's shader lacks, else null.
const char* MissingStencilProperty(TE::Material* material)
{
    // These are the six properties Acquire writes a setting to. The array order decides which name
    // the warning reports when several are missing.
    for (const char* name : {kStencilRefProperty, kStencilOpProperty, kStencilCompProperty, kStencilReadMaskProperty, kStencilWriteMaskProperty,
                             kColorMaskProperty})
        if (!material->HasProperty(ScriptText(name)))
            return name;
    return nullptr;
}

// Destroys the derived material but only lets go of the base, which belongs to the caller. The
// entry stays in the list, so whoever calls this must also take it out.
void Forget(StencilMaterialEntry* entry)
{
    ObjectDisposal::DestroyObjectNow(entry->customMaterial);
    Collector::StoreReference(&entry->baseMaterial, static_cast<TE::Material*>(nullptr));
}
} // namespace

Tarnix::List<StencilMaterialEntry*>* StencilMaterialCache::Entries()
{
    // The list is made on first use, so callers never get null.
    if (s_Entries == nullptr)
        Collector::StoreReference(&s_Entries, Tarnix::List<StencilMaterialEntry*>::New());
    return s_Entries;
}

TE::Material* StencilMaterialCache::Acquire(TE::Material* baseMaterial, int32_t stencilRef, int32_t operation, int32_t comparison,
                                             int32_t colorMask, int32_t readMask, int32_t writeMask)
{
    // Reference 0 with colour mask 15 returns the base. Reference 0 with colour mask 0 goes on,
    // because hiding colour still needs a changed material, and so does reference 1 with mask 15.
    if ((stencilRef <= 0 && colorMask == StencilCode::kColorAll) || !IsAlive(baseMaterial))
        return baseMaterial;
    if (const char* missing = MissingStencilProperty(baseMaterial))
    {
        const std::string text = std::string(kStencilMaterialWarning) + Tarnix::Utf8Of(baseMaterial->GetName()) + kStencilMaterialLacks + missing;
        TE::Debug::LogWarning(ScriptText(text.c_str()), baseMaterial);
        return baseMaterial;
    }
    Tarnix::List<StencilMaterialEntry*>* entries = Entries();
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        StencilMaterialEntry* entry = (*entries)[i];
        // alphaClip is not compared because it follows from operation and writeMask, which are.
        if (TE::Object::op_Equality(entry->baseMaterial, baseMaterial) && entry->stencilRef == stencilRef && entry->operation == operation &&
            entry->comparison == comparison && entry->readMask == readMask && entry->writeMask == writeMask && entry->colorMask == colorMask)
        {
            ++entry->count;
            return entry->customMaterial;
        }
    }

    auto* entry = static_cast<StencilMaterialEntry*>(StencilMaterialEntry::StaticClass()->NewObject());
    entry->count = 1;
    entry->stencilRef = stencilRef;
    entry->operation = operation;
    entry->comparison = comparison;
    entry->readMask = readMask;
    entry->writeMask = writeMask;
    entry->colorMask = colorMask;
    // The stencil is written only when the operation is not keep and the write mask has bits.
    // Replace (2) with mask 255 gives true; keep (0) with 255, or replace with 0, gives false.
    entry->alphaClip = operation != StencilCode::kKeep && writeMask > 0;
    Collector::StoreReference(&entry->baseMaterial, baseMaterial);
    TE::Material* custom = TE::Material::New(baseMaterial);
    Collector::StoreReference(&entry->customMaterial, custom);
    custom->SetHideFlags(TE::HideFlags::HideAndDontSave);
    // The name is for people reading it; lookups compare the entry's fields. Reference 1, replace,
    // always, all colours and full masks end in "Id:1, Op:2, Comp:8, WriteMask:255, ReadMask:255,
    // ColorMask:15, AlphaClip:1" and the base's name in brackets.
    const std::string name = std::string(kStencilMaterialName) + "Id:" + std::to_string(stencilRef) + ", Op:" + std::to_string(operation) +
                             ", Comp:" + std::to_string(comparison) + ", WriteMask:" + std::to_string(writeMask) + ", ReadMask:" +
                             std::to_string(readMask) + ", ColorMask:" + std::to_string(colorMask) + ", AlphaClip:" + (entry->alphaClip ? "1" : "0") +
                             " (" + Tarnix::Utf8Of(baseMaterial->GetName()) + ")";
    custom->SetName(ScriptText(name.c_str()));
    custom->SetFloat(ScriptText(kStencilRefProperty), float(stencilRef));
    custom->SetFloat(ScriptText(kStencilOpProperty), float(operation));
    custom->SetFloat(ScriptText(kStencilCompProperty), float(comparison));
    custom->SetFloat(ScriptText(kStencilReadMaskProperty), float(readMask));
    custom->SetFloat(ScriptText(kStencilWriteMaskProperty), float(writeMask));
    custom->SetFloat(ScriptText(kColorMaskProperty), float(colorMask));
    custom->SetFloat(ScriptText(kAlphaClipProperty), entry->alphaClip ? 1.0f : 0.0f);
    // The keyword is set either way, since the copy starts out from the base's own state.
    if (entry->alphaClip)
        custom->EnableKeyword(ScriptText(kAlphaClipKeyword));
    else
        custom->DisableKeyword(ScriptText(kAlphaClipKeyword));
    entries->Add(entry);
    return custom;
}

void StencilMaterialCache::Release(TE::Material* customMaterial)
{
    if (!IsAlive(customMaterial))
        return;
    Tarnix::List<StencilMaterialEntry*>* entries = Entries();
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        StencilMaterialEntry* entry = (*entries)[i];
        if (!TE::Object::op_Equality(entry->customMaterial, customMaterial))
            continue;
        // With two holders the first Release takes the count from 2 to 1 and keeps the material;
        // the second reaches 0 and destroys it.
        if (--entry->count == 0)
        {
            Forget(entry);
            entries->RemoveAt(i);
        }
        // Each copy has a single entry, so the search ends here. Returning also means the loop
        // never goes on over a list that RemoveAt has just shifted.
        return;
    }
}

// Ignores the counts, so copies still held are destroyed too. A later Release of one of them stops
// at the alive check.
void StencilMaterialCache::ClearAll()
{
    Tarnix::List<StencilMaterialEntry*>* entries = Entries();
    for (int32_t i = 0; i < entries->Count(); ++i)
        Forget((*entries)[i]);
    entries->Clear();
}

void RegisterStencilMaterialCache(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using E = StencilMaterialEntry;
    ClassBuilder<E>(image, kNamespace, "StencilMaterialEntry")
        .Field("baseMaterial", &E::baseMaterial)
        .Field("customMaterial", &E::customMaterial)
        .Field("count", &E::count)
        .Field("stencilRef", &E::stencilRef)
        .Field("operation", &E::operation)
        .Field("comparison", &E::comparison)
        .Field("readMask", &E::readMask)
        .Field("writeMask", &E::writeMask)
        .Field("alphaClip", &E::alphaClip)
        .Field("colorMask", &E::colorMask);
    using C = StencilMaterialCache;
    using RH::Static;
    // Acquire is overloaded, so each registration spells out its signature to pick the seven- or
    // five-argument form.
    ClassBuilder<C>(image, kNamespace, "StencilMaterialCache", RH::kStaticClass)
        .Method("Acquire", Static<TE::Material*(TE::Material*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)>(&C::Acquire))
        .Method("Acquire", Static<TE::Material*(TE::Material*, int32_t, int32_t, int32_t, int32_t)>(&C::Acquire))
        .Method("Release", &C::Release)
        .Method("ClearAll", &C::ClearAll);
}
} // namespace CanvasUI
