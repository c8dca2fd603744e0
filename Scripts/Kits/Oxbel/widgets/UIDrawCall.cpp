/*
 * Holds one batch of user interface quads and draws it with a mesh, a renderer and a material of
 * its own. Create() takes a pooled or new object, the vertex lists are filled from outside, and
 * UpdateGeometry() moves them into the mesh and empties them. UpdateMaterials() rebuilds the
 * private material when the shader, base material or the panel's clipping has changed, and
 * OnWillRenderObject() hands over the texture block and clip values before drawing. Destroy()
 * returns objects to the pool during play. The active and inactive lists and the index cache are
 * shared by all draw calls.
 */
#include "Scripts/Kits/Oxbel/widgets/UIDrawCall.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/QualitySettings.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SystemInfo.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"

#include <cmath>
#include <string>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// Hide flags of what draw calls make: the mesh (not saved) and the material (not saved, not
// editable, kept when unused assets are unloaded).
constexpr int32_t kMeshHideFlags = 52;
constexpr int32_t kMaterialHideFlags = 60;

// Goes through c_str(), so the string ends at the first zero byte.
Tarnix::String* Text(const std::string& text)
{
    return Tarnix::String::New(text.c_str());
}

std::string Utf8(Tarnix::String* text)
{
    if (text == nullptr)
        return {};
    // Three bytes per unit cover the longest case for UTF-16 text, a surrogate pair needing four
    // for its two units. The string is then cut to the length ToUtf8() reports.
    std::string out(size_t(text->GetLength()) * 3 + 1, '\0');
    out.resize(text->ToUtf8(out.data(), out.size()));
    return out;
}

// Null and destroyed objects give an empty name, so callers can build texts without testing first.
std::string NameOf(TE::Object* object)
{
    return IsLive(object) ? Utf8(object->GetName()) : std::string();
}

// Turns a dead result into a plain null, which lets CreateMaterial() chain its fallbacks with
// simple null tests.
TE::Shader* FindShader(const std::string& name)
{
    TE::Shader* found = TE::Shader::Find(Text(name));
    return IsLive(found) ? found : nullptr;
}

// Searches from the start again after each cut, so a match formed by the two joined ends goes too.
// The part must not be empty: an empty one is found at 0 every time and the loop would not end.
void RemoveAll(std::string& text, const std::string& part)
{
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part))
        text.erase(at, part.size());
}
} // namespace

void UIDrawCallOnRender::Invoke(TE::Material* material)
{
    // Arguments travel as untyped pointers, so their order and number must match the delegate's
    // signature; the compiler cannot check it.
    void* arguments[] = {material};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void UIDrawCallOnCreate::Invoke(UIDrawCall* drawCall, TE::MeshFilter* filter, TE::MeshRenderer* renderer)
{
    void* arguments[] = {drawCall, filter, renderer};
    MulticastDelegate::Invoke(arguments, nullptr);
}

// Strips a shader name down to the one its clipping variants are built from. CreateMaterial()
// stores the variant it picked as the shader, so the next rebuild starts from a decorated name,
// and without this step prefixes and suffixes would pile up.
std::string BaseShaderName(const std::string& name)
{
    std::string base = name == Texts::kLegacyShader ? std::string(Texts::kLegacyShaderReplacement) : name;
    const size_t length = base.size();
    // Only a space and one digit from 1 to 9 at the very end count as a clip number: "Glow 2"
    // becomes "Glow", while "Glow 12" and "Glow2" stay whole.
    if (length > 2 && base[length - 2] == ' ' && base[length - 1] >= '1' && base[length - 1] <= '9')
        base.resize(length - 2);
    // The number of characters removed is a literal, so a change to the prefix text has to change
    // it as well.
    if (base.rfind(Texts::kHiddenPrefix, 0) == 0)
        base.erase(0, 7);
    RemoveAll(base, Texts::kSoftClipSuffix);
    RemoveAll(base, Texts::kTextureClipSuffix);
    return base;
}

void UIDrawCall::Ctor()
{
    // The type initializer makes the shared lists, so it runs before the object can be used.
    StaticClass()->EnsureInitialized();
    // Start above end is an empty depth range: the first depth merged in by minimum and maximum
    // sets both ends.
    depthStart = INT32_MAX;
    depthEnd = INT32_MIN;
    Collector::StoreReference(&verts, Tarnix::List<TE::Vector3>::New());
    Collector::StoreReference(&norms, Tarnix::List<TE::Vector3>::New());
    Collector::StoreReference(&tans, Tarnix::List<TE::Vector4>::New());
    Collector::StoreReference(&uvs, Tarnix::List<TE::Vector2>::New());
    Collector::StoreReference(&uv2, Tarnix::List<TE::Vector4>::New());
    Collector::StoreReference(&cols, Tarnix::List<TE::Color>::New());
    // There is no material yet, so the first UpdateMaterials() with a panel has to build one. In
    // the same way isNew makes the first successful UpdateGeometry() report the draw call.
    rebuildMaterial = true;
    renderQueue = 3000;
    isNew = true;
}

void UIDrawCall::Cctor()
{
    Collector::StoreReference(&activeList, NewObjectList<UIDrawCall>());
    Collector::StoreReference(&inactiveList, NewObjectList<UIDrawCall>());
    // The 10 is the list's starting capacity; the limit on entries is kept in
    // GenerateCachedIndexBuffer().
    Collector::StoreReference(&cache, Tarnix::List<Tarnix::ArrayOf<int32_t>*>::New(10));
}

void UIDrawCall::SetRenderQueue(int32_t value)
{
    if (renderQueue == value)
        return;
    // Kept in the field even without a material, because RebuildMaterial() applies it to the next
    // one.
    renderQueue = value;
    if (IsLive(dynamicMaterial))
        dynamicMaterial->SetRenderQueue(value);
}

// The material's queue wins while there is one, since other code may have changed it there; the
// stored value is the fallback.
int32_t UIDrawCall::GetFinalRenderQueue()
{
    return IsLive(dynamicMaterial) ? dynamicMaterial->GetRenderQueue() : renderQueue;
}

void UIDrawCall::SetSortingOrder(int32_t value)
{
    if (sortingOrder == value)
        return;
    // Kept for RebuildMaterial(), which passes it to a renderer that does not exist yet.
    sortingOrder = value;
    if (IsLive(renderer))
        renderer->SetSortingOrder(value);
}

Tarnix::String* UIDrawCall::GetSortingLayerName()
{
    // A stored name that is not empty is returned without asking the renderer. Otherwise the
    // renderer's name is read and kept for later calls.
    if (sortingLayerName != nullptr && sortingLayerName->GetLength() > 0)
        return sortingLayerName;
    if (!IsLive(renderer))
        return nullptr;
    Collector::StoreReference(&sortingLayerName, renderer->GetSortingLayerName());
    return sortingLayerName;
}

void UIDrawCall::SetSortingLayerName(Tarnix::String* value)
{
    // Needs a live renderer. Without one the call returns and the stored name stays as it was.
    if (!IsLive(renderer))
        return;
    // Compares by content, not by reference. Utf8() gives an empty text for null, so the second
    // test is what tells null from an empty string.
    if (Utf8(value) == Utf8(sortingLayerName) && (value == nullptr) == (sortingLayerName == nullptr))
        return;
    Collector::StoreReference(&sortingLayerName, value);
    renderer->SetSortingLayerName(value);
}

TE::Transform* UIDrawCall::GetCachedTransform()
{
    if (!IsLive(cachedTransform))
        Collector::StoreReference(&cachedTransform, GetTransform());
    return cachedTransform;
}

void UIDrawCall::SetBaseMaterial(TE::Material* value)
{
    if (baseMaterial == value)
        return;
    Collector::StoreReference(&baseMaterial, value);
    // Only marks the material. The work waits for UpdateMaterials(), so several changes in a row
    // cost one rebuild.
    rebuildMaterial = true;
}

// CreateMaterial() calls this too, to store the variant it found, and so raises the rebuild flag
// in the middle of a rebuild. UpdateMaterials() lowers it afterwards.
void UIDrawCall::SetShader(TE::Shader* value)
{
    if (shader == value)
        return;
    Collector::StoreReference(&shader, value);
    rebuildMaterial = true;
}

// The texture goes into a property block rather than the material, so a change needs no rebuild.
// OnWillRenderObject() passes the block to the renderer at the next draw.
void UIDrawCall::SetMainTexture(TE::Texture* value)
{
    Collector::StoreReference(&mainTexture, value);
    if (IsLive(value))
    {
        if (block == nullptr)
            Collector::StoreReference(&block, TE::MaterialPropertyBlock::New());
        block->SetTexture(Text(Texts::kMainTexture), value);
        return;
    }
    // Without a texture the block carries none, so the shader's default texture (white) is
    // sampled: the engine's own white texture is not reachable from scripts here.
    if (block != nullptr)
        block->Dispose();
    // A fresh empty block, not null: OnWillRenderObject() skips a null block, and the renderer
    // would keep showing the previous texture.
    Collector::StoreReference(&block, TE::MaterialPropertyBlock::New());
}

// None neither casts nor receives, Receive only receives, and other modes do both.
void UIDrawCall::ApplyShadowMode(TE::MeshRenderer* target)
{
    target->SetShadowCastingMode(shadowMode == int32_t(ShadowMode::None) || shadowMode == int32_t(ShadowMode::Receive) ? 0 : 1);
    target->SetReceiveShadows(shadowMode != int32_t(ShadowMode::None));
}

void UIDrawCall::SetShadowMode(int32_t value)
{
    if (shadowMode == value)
        return;
    shadowMode = value;
    if (IsLive(renderer))
        ApplyShadowMode(renderer);
}

// The count is stored by UpdateGeometry() and means nothing once the mesh is gone, so it then
// reads as 0.
int32_t UIDrawCall::GetTriangles()
{
    return IsLive(mesh) ? triangles : 0;
}

UIDrawCall* UIDrawCall::Create(UIPanel* panel, TE::Material* material, TE::Texture* texture, TE::Shader* shader)
{
    return Create(nullptr, panel, material, texture, shader);
}

// Sets up a pooled or new draw call for a panel, which must not be null. Only manager is set here;
// the panel field is left to the caller, and UpdateMaterials() does nothing until it holds a live
// panel.
UIDrawCall* UIDrawCall::Create(Tarnix::String* name, UIPanel* panel, TE::Material* material, TE::Texture* texture, TE::Shader* shader)
{
    UIDrawCall* drawCall = Create(name);
    drawCall->GetGameObject()->SetLayer(panel->GetCachedGameObject()->GetLayer());
    // These run for reused objects too and must include null values: OnDisable() leaves the
    // shader, queue and sorting order of the last use in place.
    drawCall->SetBaseMaterial(material);
    drawCall->SetMainTexture(texture);
    drawCall->SetShader(shader);
    drawCall->SetRenderQueue(panel->baseRenderQueue);
    drawCall->SetSortingOrder(panel->sortingOrder);
    Collector::StoreReference(&drawCall->manager, panel);
    return drawCall;
}

UIDrawCall* UIDrawCall::Create(Tarnix::String* name)
{
    StaticClass()->EnsureInitialized();
    // Pooled objects can have been destroyed while they waited, so entries are popped until a live
    // one turns up. An empty pool falls through to a new object.
    while (inactiveList->size > 0)
    {
        auto* drawCall = static_cast<UIDrawCall*>(Tarnix::ToObject(inactiveList->Pop()));
        if (!IsLive(drawCall))
            continue;
        // Listed as active before it is woken, so code called from waking already finds it in the
        // active list.
        activeList->Add(AsItem(drawCall));
        // A null name keeps the name from the last use.
        if (name != nullptr)
            drawCall->SetName(name);
        OxbelTools::SetActiveSelf(drawCall->GetGameObject(), true);
        // Waking calls out (OnEnable of whatever the object carries).
        if (IsLive(drawCall))
            return drawCall;
    }
    TE::GameObject* gameObject = TE::GameObject::New(name);
    // Keeps the object across scene loads, since the static lists that refer to it outlive a
    // scene.
    TE::Object::DontDestroyOnLoad(gameObject);
    auto* drawCall = gameObject->AddComponent<UIDrawCall>();
    activeList->Add(AsItem(drawCall));
    return drawCall;
}

// Retires a draw call: pooled during play, destroyed at once outside it. Null and already
// destroyed draw calls are ignored.
void UIDrawCall::Destroy(UIDrawCall* drawCall)
{
    if (!IsLive(drawCall))
        return;
    // With a creation callback set, the object is destroyed and not pooled, so what the callback
    // attached to it does not turn up in a later use.
    if (drawCall->onCreateDrawCall != nullptr)
    {
        OxbelTools::Destroy(drawCall->GetGameObject());
        return;
    }
    // Cleared before pooling, as the next user would otherwise get this one's render callback.
    // OnDisable() does not clear it.
    Collector::StoreReference(&drawCall->onRender, static_cast<OnRenderCallback*>(nullptr));
    const bool wasActive = activeList->Remove(AsItem(drawCall));
    if (TE::Application::GetIsPlaying())
    {
        // Not in the active list means it was retired before. Returning here keeps it from
        // entering the pool twice and being handed to two users.
        if (!wasActive)
            return;
        // Deactivated before it joins the pool, so code run by OnDisable() cannot get this same
        // object back from Create() halfway through.
        OxbelTools::SetActiveSelf(drawCall->GetGameObject(), false);
        inactiveList->Add(AsItem(drawCall));
        // The next use counts as a new draw call, so a creation callback set by then is invoked
        // again.
        drawCall->isNew = true;
        return;
    }
    TE::Object::DestroyImmediate(drawCall->GetGameObject());
}

// Deactivates every live active draw call during play or destroys it otherwise, then empties the
// active list.
void UIDrawCall::ClearAll()
{
    StaticClass()->EnsureInitialized();
    const bool playing = TE::Application::GetIsPlaying();
    for (int32_t i = activeList->size; i-- > 0;)
    {
        // Deactivating or destroying calls out to other code, which may shorten the list. The
        // index is checked again on each pass, and walking backwards means removals behind it skip
        // nothing.
        if (i >= activeList->size)
            continue;
        UIDrawCall* drawCall = ItemOf<UIDrawCall>(activeList, i);
        if (!IsLive(drawCall))
            continue;
        if (playing)
            OxbelTools::SetActiveSelf(drawCall->GetGameObject(), false);
        else
            TE::Object::DestroyImmediate(drawCall->GetGameObject());
    }
    activeList->Clear();
}

// Destroys the pooled objects for good, even during play, when Destroy() only parks them. The list
// is emptied at the end so Create() finds no dead entries.
void UIDrawCall::ReleaseInactive()
{
    StaticClass()->EnsureInitialized();
    for (int32_t i = inactiveList->size; i-- > 0;)
    {
        if (i >= inactiveList->size)
            continue;
        UIDrawCall* drawCall = ItemOf<UIDrawCall>(inactiveList, i);
        if (IsLive(drawCall))
            TE::Object::DestroyImmediate(drawCall->GetGameObject());
    }
    inactiveList->Clear();
}

void UIDrawCall::ReleaseAll()
{
    ClearAll();
    ReleaseInactive();
}

// Counts by manager, the panel given at creation, not by the panel field. It walks the whole
// active list, so the cost grows with all panels' draw calls.
int32_t UIDrawCall::Count(UIPanel* panel)
{
    StaticClass()->EnsureInitialized();
    int32_t count = 0;
    for (int32_t i = 0; i < activeList->size; ++i)
        if (UIDrawCall* drawCall = ItemOf<UIDrawCall>(activeList, i); IsLive(drawCall) && drawCall->manager == panel)
            ++count;
    return count;
}

// Gives the indices for a run of quads. The pattern depends only on the number of quads, so draw
// calls of equal size can share one array; callers must not write to it.
Tarnix::ArrayOf<int32_t>* UIDrawCall::GenerateCachedIndexBuffer(int32_t vertexCount, int32_t indexCount)
{
    StaticClass()->EnsureInitialized();
    // Length alone identifies an entry, which holds as long as callers pass six indices for every
    // four vertices.
    for (int32_t i = 0; i < cache->Count(); ++i)
        if ((*cache)[i]->GetLength() == indexCount)
            return (*cache)[i];
    auto* indexArray = Tarnix::ArrayOf<int32_t>::New(indexCount);
    int32_t* out = indexArray->Data();
    int32_t at = 0;
    // Each quad becomes two triangles sharing its diagonal. Eight vertices and twelve indices give
    // 0 1 2, 2 3 0, 4 5 6, 6 7 4. Both limits are tested, so neither a partial quad nor a short
    // array is overrun.
    for (int32_t v = 0; v + 3 < vertexCount && at + 6 <= indexCount; v += 4)
    {
        out[at++] = v;
        out[at++] = v + 1;
        out[at++] = v + 2;
        out[at++] = v + 2;
        out[at++] = v + 3;
        out[at++] = v;
    }
    // Drops the oldest entry once more than 10 are held, so the cache levels off at 11. Draw calls
    // that still use a dropped array keep it through their own reference.
    if (cache->Count() > 10)
        cache->RemoveAt(0);
    cache->Add(indexArray);
    return indexArray;
}

// Empties the lists but keeps the list objects, ready for the next fill.
void UIDrawCall::ClearLists()
{
    verts->Clear();
    uvs->Clear();
    uv2->Clear();
    cols->Clear();
    norms->Clear();
    tans->Clear();
}

// Moves the filled lists into the mesh, creating mesh, filter and renderer on first need, then
// refreshes the material. The lists are used up: they are cleared afterwards, so each call needs a
// new fill.
void UIDrawCall::UpdateGeometry(int32_t count, bool needsBounds)
{
    widgetCount = count;
    const int32_t n = verts->Count();
    // Positions, texture points and colours must match one to one and form whole quads. An empty
    // list fails too and takes the error branch.
    if (n > 0 && n == uvs->Count() && n == cols->Count() && n % 4 == 0)
    {
        // The value -1 means not read yet. The setting is asked for once and shared by all draw
        // calls.
        if (colorSpace == -1)
            colorSpace = int32_t(TE::QualitySettings::GetActiveColorSpace());
        if (colorSpace == 1)
            for (int32_t i = 0; i < n; ++i)
            {
                TE::Color& c = (*cols)[i];
                // Converted in place, so running twice over the same colours would darken them.
                // Clearing the lists at the end of the method prevents that.
                c = TE::Color{TE::Mathf::GammaToLinearSpace(c.r), TE::Mathf::GammaToLinearSpace(c.g), TE::Mathf::GammaToLinearSpace(c.b),
                              TE::Mathf::GammaToLinearSpace(c.a)};
            }
        if (!IsLive(filter))
            Collector::StoreReference(&filter, GetGameObject()->GetComponent<TE::MeshFilter>());
        if (!IsLive(filter))
            Collector::StoreReference(&filter, GetGameObject()->AddComponent<TE::MeshFilter>());
        if (n <= kMaxVertices)
        {
            // Six indices for every four vertices: 8 vertices give (8 >> 1) * 3 = 12.
            const int32_t indexCount = (n >> 1) * 3;
            bool newIndices = indices == nullptr || indices->GetLength() != indexCount;
            if (!IsLive(mesh))
            {
                Collector::StoreReference(&mesh, TE::Mesh::New());
                mesh->SetHideFlags(TE::HideFlags(kMeshHideFlags));
                mesh->SetName(Text(IsLive(baseMaterial) ? Texts::kMadeNamePrefix + NameOf(baseMaterial) : std::string(Texts::kDefaultMeshName)));
                if (dontPushToGPU != 1)
                    mesh->MarkDynamic();
                // A new mesh has no triangles, even if indices still holds an array of the right
                // length from an earlier mesh.
                newIndices = true;
            }
            bool recalculateBounds = uvs->Count() != n || cols->Count() != n || uv2->Count() != n || norms->Count() != n || tans->Count() != n;
            // In the other queue modes a changed vertex count also calls for new bounds. This has
            // to be compared before Clear() and SetVertices() below change the mesh's count.
            if (!recalculateBounds && IsLive(panel) && panel->renderQueueMode != int32_t(UIPanel::RenderQueueMode::Auto))
                recalculateBounds = mesh->GetVertexCount() != n;
            // Two triangles for every four vertices, so half the vertex count.
            triangles = n >> 1;
            // Old triangles must not refer to vertices that no longer exist, so a different count
            // clears the mesh and sends the indices again. This also covers a mesh emptied by the
            // error branch, where the index array itself still has the right length.
            if (mesh->GetVertexCount() != n)
            {
                mesh->Clear();
                newIndices = true;
            }
            mesh->SetVertices(verts);
            mesh->SetUVs(0, uvs);
            mesh->SetColors(cols);
            // The second texture set, normals and tangents are optional. A list that does not
            // match the vertex count is passed as null, so data from an earlier fill is not kept.
            mesh->SetUVs(1, uv2->Count() == n ? uv2 : static_cast<Tarnix::List<TE::Vector4>*>(nullptr));
            mesh->SetNormals(norms->Count() == n ? norms : static_cast<Tarnix::List<TE::Vector3>*>(nullptr));
            mesh->SetTangents(tans->Count() == n ? tans : static_cast<Tarnix::List<TE::Vector4>*>(nullptr));
            // With the count unchanged the quad pattern is unchanged as well, and the index upload
            // is skipped.
            if (newIndices)
            {
                Collector::StoreReference(&indices, GenerateCachedIndexBuffer(n, indexCount));
                mesh->SetTriangles(indices, 0, needsBounds);
            }
            if (recalculateBounds || !alwaysOnScreen)
                mesh->RecalculateBounds();
            filter->SetMesh(mesh);
        }
        else
        {
            // Over the limit nothing is drawn: the mesh is emptied so the previous geometry does
            // not stay on screen, and the error reports the count.
            triangles = 0;
            if (IsLive(mesh))
                mesh->Clear();
            TE::Debug::LogError(Text(Texts::kTooManyVertices + std::to_string(n)));
        }
        if (!IsLive(renderer))
            Collector::StoreReference(&renderer, GetGameObject()->GetComponent<TE::MeshRenderer>());
        if (!IsLive(renderer))
        {
            Collector::StoreReference(&renderer, GetGameObject()->AddComponent<TE::MeshRenderer>());
            // Only a renderer made here gets the stored shadow mode; SetShadowMode() could not
            // apply it while there was none.
            ApplyShadowMode(renderer);
        }
        if (isNew)
        {
            // Lowered before the callback, so an UpdateGeometry() called from inside it does not
            // report the draw call again. Filter and renderer both exist by now, as the callback
            // receives them.
            isNew = false;
            if (onCreateDrawCall != nullptr)
            {
                onCreateDrawCall->Invoke(this, filter, renderer);
                // The callback may destroy the draw call.
                if (!IsLive(this))
                    return;
            }
        }
        UpdateMaterials();
    }
    else
    {
        // Mismatched lists must not leave the old picture standing, so a mesh already in use is
        // emptied.
        if (IsLive(filter) && IsLive(filter->GetSharedMesh()))
            filter->GetSharedMesh()->Clear();
        TE::Debug::LogError(Text(Texts::kBadVertexLists + std::to_string(n)));
    }
    // Reached from both branches, so rejected data does not mix with the next fill.
    ClearLists();
}

// Rebuilds the material only when it is marked, gone, or made for a different number of clips or
// another clipping kind than the panel has now. It is cheap when nothing changed, which matters
// because every OnWillRenderObject() calls it.
void UIDrawCall::UpdateMaterials()
{
    if (!IsLive(panel))
        return;
    const bool panelTextureClip = panel->clipping == int32_t(UIPanel::ClipMode::TextureMask);
    if (rebuildMaterial || !IsLive(dynamicMaterial) || clipCount != panel->GetClipCount() || textureClip != panelTextureClip)
    {
        RebuildMaterial();
        // Must come after the rebuild: CreateMaterial() may call SetShader(), which raises the
        // flag again. Lowered earlier, it would cause a rebuild on each call.
        rebuildMaterial = false;
    }
}

// Replaces the private material and hands the new one to the renderer. The old one is destroyed
// explicitly, as nothing else owns it.
TE::Material* UIDrawCall::RebuildMaterial()
{
    if (IsLive(dynamicMaterial))
        TE::Object::DestroyImmediate(dynamicMaterial);
    Collector::StoreReference(&dynamicMaterial, static_cast<TE::Material*>(nullptr));
    CreateMaterial();
    if (IsLive(dynamicMaterial))
        dynamicMaterial->SetRenderQueue(renderQueue);
    if (IsLive(renderer))
    {
        // The renderer gets a one-entry list even when no material could be made, in which case
        // the entry is null and the old material is no longer referred to.
        auto* materials = Tarnix::ArrayOf<TE::Material*>::New(1);
        Collector::StoreReference(&materials->Data()[0], dynamicMaterial);
        renderer->SetSharedMaterials(materials);
        renderer->SetSortingLayerName(sortingLayerName);
        renderer->SetSortingOrder(sortingOrder);
    }
    return dynamicMaterial;
}

// Builds the private material for the panel's clipping as it stands now. It records clipCount and
// textureClip, which UpdateMaterials() compares later, and legacyShader, which selects how
// OnWillRenderObject() passes the clip values.
void UIDrawCall::CreateMaterial()
{
    textureClip = false;
    legacyShader = false;
    clipCount = IsLive(panel) ? panel->GetClipCount() : 0;
    std::string name;
    // An explicitly set shader comes first, then the base material's, then the default.
    if (IsLive(shader))
        name = NameOf(shader);
    else if (IsLive(baseMaterial) && IsLive(baseMaterial->GetShader()))
        name = NameOf(baseMaterial->GetShader());
    else
        name = Texts::kDefaultShader;
    const std::string base = BaseShaderName(name);
    TE::Shader* found = nullptr;
    // A texture mask takes precedence over the clip count and uses its own shader variant.
    if (IsLive(panel) && panel->clipping == int32_t(UIPanel::ClipMode::TextureMask))
    {
        textureClip = true;
        found = FindShader(Texts::kHiddenPrefix + base + Texts::kTextureClipSuffix);
    }
    else if (clipCount != 0)
    {
        // Tries the hidden numbered variant first, then the same name without the prefix.
        const std::string numbered = base + Texts::kClipCountSeparator + std::to_string(clipCount);
        found = FindShader(Texts::kHiddenPrefix + numbered);
        if (found == nullptr)
            found = FindShader(numbered);
        // The soft clip variant serves as a last resort for exactly one clip, since its values go
        // through the single texture offset and scale.
        if (found == nullptr && clipCount == 1)
        {
            legacyShader = true;
            found = FindShader(base + Texts::kSoftClipSuffix);
        }
    }
    else
        found = FindShader(base);
    if (found == nullptr)
        found = FindShader(Texts::kDefaultShader);
    if (found != nullptr)
        SetShader(found);
    // Without a base material the shader alone is enough to make one. With no shader either,
    // dynamicMaterial stays null.
    if (!IsLive(baseMaterial))
    {
        if (found == nullptr)
            return;
        Collector::StoreReference(&dynamicMaterial, TE::Material::New(found));
        dynamicMaterial->SetName(Text(Texts::kMadeNamePrefix + NameOf(found)));
        dynamicMaterial->SetHideFlags(TE::HideFlags(kMaterialHideFlags));
        return;
    }
    // Clip values and shader are written to this copy, so the base material, which other draw
    // calls may use, stays untouched.
    Collector::StoreReference(&dynamicMaterial, TE::Material::New(baseMaterial));
    dynamicMaterial->SetName(Text(Texts::kMadeNamePrefix + NameOf(baseMaterial)));
    dynamicMaterial->SetHideFlags(TE::HideFlags(kMaterialHideFlags));
    dynamicMaterial->CopyPropertiesFromMaterial(baseMaterial);
    if (Tarnix::ArrayOf<Tarnix::String*>* keywords = baseMaterial->GetShaderKeywords())
        for (int32_t i = 0; i < keywords->GetLength(); ++i)
            dynamicMaterial->EnableKeyword(keywords->Data()[i]);
    // Replaces the shader after the properties and keywords are in place, so the variant draws
    // with the base material's values.
    if (found != nullptr)
        dynamicMaterial->SetShader(found);
    else if (clipCount != 0)
        TE::Debug::LogError(Text(base + Texts::kNoClipShaderStart + std::to_string(clipCount) + Texts::kNoClipShaderEnd));
}

// Writes one clip rectangle to the material. In cr, x and y are the centre and z and w the half
// sizes, which must not be 0 because they divide. The caller must have made sure that
// dynamicMaterial is live.
void UIDrawCall::SetClipping(int32_t index, TE::Vector4 cr, TE::Vector2 soft, float angle)
{
    // Degrees to radians with the sign turned: 90 degrees give a sine of -1 and a cosine of 0.
    const float a = angle * -0.017453292f;
    // Sharpness is the half size divided by the soft margin: half size 100 with margin 10 gives
    // 10. A margin of 0 cannot divide and keeps 1000, a nearly hard edge.
    TE::Vector2 sharpness{1000.0f, 1000.0f};
    if (soft.x > 0.0f)
        sharpness.x = cr.z / soft.x;
    if (soft.y > 0.0f)
        sharpness.y = cr.w / soft.y;
    // There are four slots of shader names. Clips beyond the fourth are dropped, which also keeps
    // the name tables from being read past their end.
    if (index < 0 || index >= 4)
        return;
    // Stored as offset and scale that map the rectangle to -1..1. With centre 50 and half size 100
    // they are -0.5 and 0.01, so x = 150 gives 1.5 - 0.5 = 1, the right edge, and x = -50 gives
    // -1.
    dynamicMaterial->SetVector(Text(Texts::kClipRanges[index]), TE::Vector4{-cr.x / cr.z, -cr.y / cr.w, 1.0f / cr.z, 1.0f / cr.w});
    dynamicMaterial->SetVector(Text(Texts::kClipArgs[index]), TE::Vector4{sharpness.x, sharpness.y, std::sin(a), std::cos(a)});
}

void UIDrawCall::Awake()
{
    // Decided once for the class, -1 meaning undecided. A result of 1 makes UpdateGeometry() skip
    // MarkDynamic() on new meshes.
    if (dontPushToGPU == -1)
    {
        const bool oldDriver = TE::Application::GetPlatform() == 2 && TE::SystemInfo::GetGraphicsShaderLevel() < 40 &&
                               Utf8(TE::SystemInfo::GetGraphicsDeviceVersion()).find(Texts::kOldDriverMarker) != std::string::npos;
        dontPushToGPU = oldDriver ? 1 : 0;
    }
    if (clipRangeIds == nullptr)
    {
        auto* ranges = Tarnix::ArrayOf<int32_t>::New(4);
        auto* args = Tarnix::ArrayOf<int32_t>::New(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            ranges->Data()[i] = TE::Shader::PropertyToID(Text(Texts::kClipRanges[i]));
            args->Data()[i] = TE::Shader::PropertyToID(Text(Texts::kClipArgs[i]));
        }
        // Published only after both arrays are filled, so a clipRangeIds that is not null stands
        // for a finished pair.
        Collector::StoreReference(&clipRangeIds, ranges);
        Collector::StoreReference(&clipArgsIds, args);
    }
}

// OnDisable() destroyed the material, so a reused draw call has to build a new one.
void UIDrawCall::OnEnable()
{
    rebuildMaterial = true;
}

// Lets go of the panel, textures and materials, so that a pooled draw call does not keep them in
// memory. Mesh, filter, renderer and vertex lists stay for the next use.
void UIDrawCall::OnDisable()
{
    depthStart = INT32_MAX;
    depthEnd = INT32_MIN;
    Collector::StoreReference(&panel, static_cast<UIPanel*>(nullptr));
    Collector::StoreReference(&manager, static_cast<UIPanel*>(nullptr));
    Collector::StoreReference(&clipTexture, static_cast<TE::Texture2D*>(nullptr));
    Collector::StoreReference(&baseMaterial, static_cast<TE::Material*>(nullptr));
    Collector::StoreReference(&mainTexture, static_cast<TE::Texture*>(nullptr));
    // The renderer's list is emptied before the material is destroyed, so it does not refer to a
    // dead one.
    if (IsLive(renderer))
        renderer->SetSharedMaterials(Tarnix::ArrayOf<TE::Material*>::New(0));
    if (IsLive(dynamicMaterial))
        TE::Object::DestroyImmediate(dynamicMaterial);
    Collector::StoreReference(&dynamicMaterial, static_cast<TE::Material*>(nullptr));
}

void UIDrawCall::OnDestroy()
{
    // The block's native sheet goes with the draw call, not with a later collection.
    if (block != nullptr)
        block->Dispose();
    Collector::StoreReference(&block, static_cast<TE::MaterialPropertyBlock*>(nullptr));
    // The mesh was made by script and does not go away with the game object, so it is destroyed
    // here.
    if (IsLive(mesh))
        TE::Object::DestroyImmediate(mesh);
    Collector::StoreReference(&mesh, static_cast<TE::Mesh*>(nullptr));
}

// Runs before the object is drawn: material first, then the texture block, the render callback,
// and last the clip values. The clip values are written each time because panels can move without
// any geometry changing.
void UIDrawCall::OnWillRenderObject()
{
    UpdateMaterials();
    if (block != nullptr && IsLive(renderer))
        renderer->SetPropertyBlock(block);
    if (onRender != nullptr)
    {
        // Gets the private material, or the base material when there is none. The callback may
        // destroy this draw call, hence the test that follows.
        onRender->Invoke(IsLive(dynamicMaterial) ? dynamicMaterial : baseMaterial);
        if (!IsLive(this))
            return;
    }
    // With no clips there is nothing to pass on, and the values below need both a material and a
    // panel.
    if (!IsLive(dynamicMaterial) || clipCount == 0 || !IsLive(panel))
        return;
    if (textureClip)
    {
        // A texture mask needs only the panel's own range, as offset and scale, plus the mask
        // texture.
        const TE::Vector4 cr = panel->drawCallClipRange;
        dynamicMaterial->SetVector(Text(Texts::kClipRanges[0]), TE::Vector4{-cr.x / cr.z, -cr.y / cr.w, 1.0f / cr.z, 1.0f / cr.w});
        dynamicMaterial->SetTexture(Text(Texts::kClipTexture), clipTexture);
        return;
    }
    if (!legacyShader)
    {
        TE::Transform* own = panel->GetCachedTransform();
        int32_t i = 0;
        // Walks from the panel up through its parents. Panels without clipping use no slot, so
        // slot 0 is the innermost clipping panel and the next ones follow outwards.
        for (UIPanel* p = panel; IsLive(p); p = p->GetParentPanel())
        {
            if (!p->GetHasClipping())
                continue;
            TE::Vector4 cr = p->drawCallClipRange;
            float angle = 0.0f;
            if (p != panel)
            {
                // Vertices are relative to the drawing panel, while a parent's range is in the
                // parent's space. The panel's position there is subtracted: a range centred at 50
                // with the panel at 30 ends up centred at 20.
                const TE::Vector3 position = p->GetCachedTransform()->InverseTransformPoint(own->GetPosition());
                cr.x -= position.x;
                cr.y -= position.y;
                const TE::Vector3 v0 = p->GetCachedTransform()->GetRotation().GetEulerAngles();
                const TE::Vector3 v1 = own->GetRotation().GetEulerAngles();
                const TE::Vector3 diff{OxbelMath::WrapAngle(v0.x - v1.x), OxbelMath::WrapAngle(v0.y - v1.y), OxbelMath::WrapAngle(v0.z - v1.z)};
                // A flat rectangle can only be turned about z. A tilt about x or y is reported,
                // and clipping carries on with the z angle alone.
                if (std::fabs(diff.x) > 0.001f || std::fabs(diff.y) > 0.001f)
                    TE::Debug::LogWarning(Text(Texts::kRotatedClip), panel);
                angle = diff.z;
            }
            // The slot number goes up even past the fourth, where SetClipping() ignores the call.
            SetClipping(i++, cr, p->clipSoftness, angle);
        }
        return;
    }
    const TE::Vector4 cr = panel->drawCallClipRange;
    const TE::Vector2 soft = panel->clipSoftness;
    TE::Vector2 sharpness{1000.0f, 1000.0f};
    if (soft.x > 0.0f)
        sharpness.x = cr.z / soft.x;
    if (soft.y > 0.0f)
        sharpness.y = cr.w / soft.y;
    // The single-clip shader takes the same offset and scale as SetClipping() computes, but
    // through the main texture's offset and scale. It has no angle and no room for parent clips.
    dynamicMaterial->SetMainTextureOffset(TE::Vector2{-cr.x / cr.z, -cr.y / cr.w});
    dynamicMaterial->SetMainTextureScale(TE::Vector2{1.0f / cr.z, 1.0f / cr.w});
    dynamicMaterial->SetVector(Text(Texts::kClipSharpness), TE::Vector4{sharpness.x, sharpness.y, 0.0f, 0.0f});
}

// Creates the class and its two nested delegate types without members. It has to run before
// RegisterUIDrawCall(), which extends the class made here.
void DeclareUIDrawCall(Tarnix::Image* game)
{
    using namespace Tarnix;
    using Self = UIDrawCall;
    Class* drawCall = ClassBuilder<Self>(game, "", "UIDrawCall");
    ClassBuilder<UIDrawCallOnRender>(drawCall, "OnRenderCallback", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &UIDrawCallOnRender::Invoke);
    ClassBuilder<UIDrawCallOnCreate>(drawCall, "OnCreateDrawCall", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &UIDrawCallOnCreate::Invoke);
}

void RegisterUIDrawCall(Tarnix::Image*)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UIDrawCall;
    Class* drawCall = Self::StaticClass();
    // Both sets are left out of stored data: a draw call's state is rebuilt at run time, and the
    // two differ only in visibility.
    constexpr uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    constexpr uint16_t kOwn = FieldAttributes::Private | FieldAttributes::NotSerialized;

    // Registered names need not match the C++ members: dontPushToGPU is registered as skipDynamic.
    // Keep the strings when renaming a member.
    ClassBuilder<Self>::Extend(drawCall)
        .StaticField("activeList", &Self::activeList, RH::kPrivateStatic)
        .StaticField("inactiveList", &Self::inactiveList, RH::kPrivateStatic)
        .StaticField("colorSpace", &Self::colorSpace, RH::kPrivateStatic)
        .StaticField("cache", &Self::cache, RH::kPrivateStatic)
        .StaticField("clipRangeIds", &Self::clipRangeIds, RH::kPrivateStatic)
        .StaticField("clipArgsIds", &Self::clipArgsIds, RH::kPrivateStatic)
        .StaticField("skipDynamic", &Self::dontPushToGPU, RH::kPrivateStatic)
        .Field("widgetCount", &Self::widgetCount, kRunTime)
        .Field("depthStart", &Self::depthStart, kRunTime)
        .Field("depthEnd", &Self::depthEnd, kRunTime)
        .Field("manager", &Self::manager, kRunTime)
        .Field("panel", &Self::panel, kRunTime)
        .Field("clipTexture", &Self::clipTexture, kRunTime)
        .Field("alwaysOnScreen", &Self::alwaysOnScreen, kRunTime)
        .Field("verts", &Self::verts, kRunTime)
        .Field("norms", &Self::norms, kRunTime)
        .Field("tans", &Self::tans, kRunTime)
        .Field("uvs", &Self::uvs, kRunTime)
        .Field("uv2", &Self::uv2, kRunTime)
        .Field("cols", &Self::cols, kRunTime)
        .Field("baseMaterial", &Self::baseMaterial, kOwn)
        .Field("mainTexture", &Self::mainTexture, kOwn)
        .Field("shader", &Self::shader, kOwn)
        .Field("clipCount", &Self::clipCount, kOwn)
        .Field("cachedTransform", &Self::cachedTransform, kOwn)
        .Field("mesh", &Self::mesh, kOwn)
        .Field("filter", &Self::filter, kOwn)
        .Field("renderer", &Self::renderer, kOwn)
        .Field("dynamicMaterial", &Self::dynamicMaterial, kOwn)
        .Field("indices", &Self::indices, kOwn)
        .Field("shadowMode", &Self::shadowMode, kOwn)
        .Field("rebuildMaterial", &Self::rebuildMaterial, kOwn)
        .Field("legacyShader", &Self::legacyShader, kOwn)
        .Field("renderQueue", &Self::renderQueue, kOwn)
        .Field("triangles", &Self::triangles, kOwn)
        .Field("isDirty", &Self::isDirty, kRunTime)
        .Field("textureClip", &Self::textureClip, kOwn)
        .Field("isNew", &Self::isNew, kOwn)
        .Field("onRender", &Self::onRender, kRunTime)
        .Field("onCreateDrawCall", &Self::onCreateDrawCall, kRunTime)
        .Field("sortingLayerName", &Self::sortingLayerName, kOwn)
        .Field("sortingOrder", &Self::sortingOrder, kOwn)
        .Field("block", &Self::block, kOwn)
        .TypeInitializer<&Self::Cctor>()
        .Constructor<&Self::Ctor>()
        .Method("get_renderQueue", &Self::GetRenderQueue, RH::kAccessor)
        .Method("set_renderQueue", &Self::SetRenderQueue, RH::kAccessor)
        .Method("get_finalRenderQueue", &Self::GetFinalRenderQueue, RH::kAccessor)
        .Method("get_sortingOrder", &Self::GetSortingOrder, RH::kAccessor)
        .Method("set_sortingOrder", &Self::SetSortingOrder, RH::kAccessor)
        .Method("get_sortingLayerName", &Self::GetSortingLayerName, RH::kAccessor)
        .Method("set_sortingLayerName", &Self::SetSortingLayerName, RH::kAccessor)
        .Method("get_cachedTransform", &Self::GetCachedTransform, RH::kAccessor)
        .Method("get_baseMaterial", &Self::GetBaseMaterial, RH::kAccessor)
        .Method("set_baseMaterial", &Self::SetBaseMaterial, RH::kAccessor)
        .Method("get_mainTexture", &Self::GetMainTexture, RH::kAccessor)
        .Method("set_mainTexture", &Self::SetMainTexture, RH::kAccessor)
        .Method("get_shader", &Self::GetShader, RH::kAccessor)
        .Method("set_shader", &Self::SetShader, RH::kAccessor)
        .Method("get_dynamicMaterial", &Self::GetDynamicMaterial, RH::kAccessor)
        .Method("get_shadowMode", &Self::GetShadowMode, RH::kAccessor)
        .Method("set_shadowMode", &Self::SetShadowMode, RH::kAccessor)
        .Method("get_triangles", &Self::GetTriangles, RH::kAccessor)
        .Method("get_isClipped", &Self::GetIsClipped, RH::kAccessor)
        .Method("get_activeList", &Self::GetActiveList, RH::kAccessor)
        .Method("get_inactiveList", &Self::GetInactiveList, RH::kAccessor)
        .Method("Create", RH::Static<Self*(UIPanel*, TE::Material*, TE::Texture*, TE::Shader*)>(&Self::Create))
        .Method("Create", RH::Static<Self*(Tarnix::String*, UIPanel*, TE::Material*, TE::Texture*, TE::Shader*)>(&Self::Create))
        .Method("Create", RH::Static<Self*(Tarnix::String*)>(&Self::Create), MethodAttributes::Private | MethodAttributes::Static)
        .Method("Destroy", &Self::Destroy)
        .Method("ClearAll", &Self::ClearAll)
        .Method("ReleaseInactive", &Self::ReleaseInactive)
        .Method("ReleaseAll", &Self::ReleaseAll)
        .Method("Count", &Self::Count)
        .Method("UpdateGeometry", &Self::UpdateGeometry)
        .Method("UpdateMaterials", &Self::UpdateMaterials)
        .Method("RebuildMaterial", &Self::RebuildMaterial)
        .Method("SetClipping", &Self::SetClipping)
        .Method("Awake", &Self::Awake, MethodAttributes::Private)
        .Method("OnEnable", &Self::OnEnable, MethodAttributes::Private)
        .Method("OnDisable", &Self::OnDisable, MethodAttributes::Private)
        .Method("OnDestroy", &Self::OnDestroy, MethodAttributes::Private)
        .Method("OnWillRenderObject", &Self::OnWillRenderObject, MethodAttributes::Private);
}
} // namespace Oxbel
