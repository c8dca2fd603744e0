/*
 * Connects script-side shaders, materials and property blocks to the engine. Material members that
 * take a property name first turn it into an integer id through Shader::PropertyToID, then join
 * the id-based Impl methods, which make the engine call; the main colour and texture take the same
 * path with fixed names. Materials and blocks are created in two steps, allocation and then Ctor,
 * and the Ctor makes the native side. A property block also owns a native handle, which Dispose or
 * the finalizer gives back. RegisterMaterial publishes the three classes to scripts.
 */
#include "Scripts/Engine/Core/Material.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Texture.h"

#include <new>

namespace TrelmEngine
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace MaterialCalls
{
using Tarnix::InternalCallSite;

// The Shader calls are static, so their types start with the script argument instead of an object
// pointer. In all of these sites the signature text and the C++ type describe the same call and
// have to change together.
InternalCallSite<Shader*(Tarnix::String*)> s_Find("TrelmEngine.Shader::Find(System.String)");
InternalCallSite<int32_t(Tarnix::String*)> s_PropertyToID("TrelmEngine.Shader::PropertyToID(System.String)");

// The three creation calls list the material in the signature text itself, because for the engine
// it is an ordinary first argument. In the member calls below, such as get_shader(), the object is
// passed in C++ but left out of the text.
InternalCallSite<void(Material*, Shader*)> s_CreateWithShader("TrelmEngine.Material::CreateWithShader(TrelmEngine.Material,TrelmEngine.Shader)");
InternalCallSite<void(Material*, Material*)> s_CreateWithMaterial("TrelmEngine.Material::CreateWithMaterial(TrelmEngine.Material,TrelmEngine.Material)");
InternalCallSite<void(Material*)> s_CreateWithString("TrelmEngine.Material::CreateWithString(TrelmEngine.Material)");
InternalCallSite<Shader*(Material*)> s_GetShader("TrelmEngine.Material::get_shader()");
InternalCallSite<void(Material*, Shader*)> s_SetShader("TrelmEngine.Material::set_shader(TrelmEngine.Shader)");
InternalCallSite<bool(Material*, int32_t)> s_HasProperty("TrelmEngine.Material::HasProperty(System.Int32)");
InternalCallSite<int32_t(Material*)> s_GetRenderQueue("TrelmEngine.Material::get_renderQueue()");
InternalCallSite<void(Material*, int32_t)> s_SetRenderQueue("TrelmEngine.Material::set_renderQueue(System.Int32)");
InternalCallSite<void(Material*, Tarnix::String*)> s_EnableKeyword("TrelmEngine.Material::EnableKeyword(System.String)");
InternalCallSite<void(Material*, Tarnix::String*)> s_DisableKeyword("TrelmEngine.Material::DisableKeyword(System.String)");
InternalCallSite<bool(Material*, int32_t)> s_SetPass("TrelmEngine.Material::SetPass(System.Int32)");
InternalCallSite<void(Material*, Material*)> s_CopyPropertiesFromMaterial("TrelmEngine.Material::CopyPropertiesFromMaterial(TrelmEngine.Material)");
InternalCallSite<Tarnix::ArrayOf<Tarnix::String*>*(Material*)> s_GetShaderKeywords("TrelmEngine.Material::GetShaderKeywords()");
InternalCallSite<void(Material*, int32_t, float)> s_SetFloatImpl("TrelmEngine.Material::SetFloatImpl(System.Int32,System.Single)");
// Structs cross by address: the & in the text matches a pointer in the type, const where the
// engine reads the value and plain where it fills it in.
InternalCallSite<void(Material*, int32_t, const Color*)> s_SetColorImpl("TrelmEngine.Material::SetColorImpl_Injected(System.Int32,TrelmEngine.Color&)");
InternalCallSite<void(Material*, int32_t, Texture*)> s_SetTextureImpl("TrelmEngine.Material::SetTextureImpl(System.Int32,TrelmEngine.Texture)");
InternalCallSite<float(Material*, int32_t)> s_GetFloatImpl("TrelmEngine.Material::GetFloatImpl(System.Int32)");
InternalCallSite<void(Material*, int32_t, Color*)> s_GetColorImpl("TrelmEngine.Material::GetColorImpl_Injected(System.Int32,TrelmEngine.Color&)");
InternalCallSite<Texture*(Material*, int32_t)> s_GetTextureImpl("TrelmEngine.Material::GetTextureImpl(System.Int32)");
// One call fetches scale and offset packed into a single Vector4, whereas setting them takes the
// two separate calls that follow.
InternalCallSite<void(Material*, int32_t, Vector4*)> s_GetTextureScaleAndOffsetImpl(
    "TrelmEngine.Material::GetTextureScaleAndOffsetImpl_Injected(System.Int32,TrelmEngine.Vector4&)");
InternalCallSite<void(Material*, int32_t, const Vector2*)> s_SetTextureOffsetImpl(
    "TrelmEngine.Material::SetTextureOffsetImpl_Injected(System.Int32,TrelmEngine.Vector2&)");
InternalCallSite<void(Material*, int32_t, const Vector2*)> s_SetTextureScaleImpl(
    "TrelmEngine.Material::SetTextureScaleImpl_Injected(System.Int32,TrelmEngine.Vector2&)");

// Creation returns a bare native pointer and destruction takes that same pointer, while setting a
// texture takes the script object instead.
InternalCallSite<void*()> s_CreateBlock("TrelmEngine.MaterialPropertyBlock::CreateImpl()");
InternalCallSite<void(void*)> s_DestroyBlock("TrelmEngine.MaterialPropertyBlock::DestroyImpl(System.IntPtr)");
InternalCallSite<void(MaterialPropertyBlock*, int32_t, Texture*)> s_SetBlockTexture(
    "TrelmEngine.MaterialPropertyBlock::SetTextureImpl(System.Int32,TrelmEngine.Texture)");

// Builds a new script string and asks the engine for its id on every use; nothing is cached here,
// so a loop over the main colour or texture pays for both each time.
int32_t MainColorID() { return Shader::PropertyToID(Tarnix::String::New(Material::kMainColorName)); }
int32_t MainTextureID() { return Shader::PropertyToID(Tarnix::String::New(Material::kMainTextureName)); }
} // namespace MaterialCalls

// --- Shader ----------------------------------------------------------------------------------------

Shader* Shader::Find(Tarnix::String* name) { return MaterialCalls::s_Find(name); }
// The id returned here is what the id overloads and the Impl methods expect. A caller that sets
// the same property often can keep it and skip the lookup by name, for example with
// SetColor(int32_t, Color).
int32_t Shader::PropertyToID(Tarnix::String* name) { return MaterialCalls::s_PropertyToID(name); }

// --- Material: construction ------------------------------------------------------------------------

void Material::Ctor(Shader* shader) { MaterialCalls::s_CreateWithShader(this, shader); }
// The source is handed to the engine as it is, so what is copied from it, and what happens for a
// null source, is decided there.
void Material::Ctor(Material* source) { MaterialCalls::s_CreateWithMaterial(this, source); }
// The string is ignored: it only selects this overload, and the engine call receives nothing but
// the material.
void Material::Ctor(Tarnix::String*) { MaterialCalls::s_CreateWithString(this); }

// Returns an object whose Ctor has not run, so it has no engine side yet. Callers must run one of
// the Ctor overloads before handing it out, as both New functions do.
Material* Material::Allocate()
{
    Material* material = static_cast<Material*>(StaticClass()->NewObject());
    // Failure becomes a C++ exception here, so the New functions can call Ctor on the result
    // without a null test of their own.
    if (material == nullptr)
        throw std::bad_alloc();
    return material;
}

Material* Material::New(Shader* shader)
{
    Material* material = Allocate();
    material->Ctor(shader);
    return material;
}

Material* Material::New(Material* source)
{
    Material* material = Allocate();
    material->Ctor(source);
    return material;
}

// --- Material: shader, queue, keywords, passes -----------------------------------------------------

Shader* Material::GetShader() { return MaterialCalls::s_GetShader(this); }
void Material::SetShader(Shader* shader) { MaterialCalls::s_SetShader(this, shader); }
bool Material::HasProperty(int32_t id) { return MaterialCalls::s_HasProperty(this, id); }
// Resolves the name and then uses the id overload, so both forms give the same answer for the same
// property.
bool Material::HasProperty(Tarnix::String* name) { return HasProperty(Shader::PropertyToID(name)); }
int32_t Material::GetRenderQueue() { return MaterialCalls::s_GetRenderQueue(this); }
void Material::SetRenderQueue(int32_t queue) { MaterialCalls::s_SetRenderQueue(this, queue); }
void Material::EnableKeyword(Tarnix::String* keyword) { MaterialCalls::s_EnableKeyword(this, keyword); }
void Material::DisableKeyword(Tarnix::String* keyword) { MaterialCalls::s_DisableKeyword(this, keyword); }
bool Material::SetPass(int32_t pass) { return MaterialCalls::s_SetPass(this, pass); }
void Material::CopyPropertiesFromMaterial(Material* material) { MaterialCalls::s_CopyPropertiesFromMaterial(this, material); }
Tarnix::ArrayOf<Tarnix::String*>* Material::GetShaderKeywords() { return MaterialCalls::s_GetShaderKeywords(this); }

// --- Material: the main colour and texture ---------------------------------------------------------

Color Material::GetColor() { return GetColorImpl(MaterialCalls::MainColorID()); }
// The overload without a key writes the main colour; those with a name or an id further down write
// whichever property they are given. All three meet in SetColorImpl.
void Material::SetColor(Color color) { SetColorImpl(MaterialCalls::MainColorID(), color); }
Texture* Material::GetMainTexture() { return GetTextureImpl(MaterialCalls::MainTextureID()); }
void Material::SetMainTexture(Texture* texture) { SetTextureImpl(MaterialCalls::MainTextureID(), texture); }
// The main offset and scale getters go through the id overloads, which unpack the combined vector,
// so the component order is known in one place.
Vector2 Material::GetMainTextureOffset() { return GetTextureOffset(MaterialCalls::MainTextureID()); }
void Material::SetMainTextureOffset(Vector2 offset) { SetTextureOffsetImpl(MaterialCalls::MainTextureID(), offset); }
Vector2 Material::GetMainTextureScale() { return GetTextureScale(MaterialCalls::MainTextureID()); }
void Material::SetMainTextureScale(Vector2 scale) { SetTextureScaleImpl(MaterialCalls::MainTextureID(), scale); }

// --- Material: values by name ----------------------------------------------------------------------

void Material::SetFloat(Tarnix::String* name, float value) { SetFloatImpl(Shader::PropertyToID(name), value); }
// The integer is stored as a float and shares its storage path with SetFloat. Magnitudes up to
// 16777216 survive exactly; 16777217 becomes 16777216.
void Material::SetInt(Tarnix::String* name, int32_t value) { SetFloatImpl(Shader::PropertyToID(name), float(value)); }
void Material::SetColor(Tarnix::String* name, Color color) { SetColorImpl(Shader::PropertyToID(name), color); }
void Material::SetColor(int32_t id, Color color) { SetColorImpl(id, color); }
// There is no separate vector call: the four components travel as a colour through SetColorImpl,
// and GetVector makes the reverse conversion. A change to one conversion has to be matched in the
// other.
void Material::SetVector(Tarnix::String* name, Vector4 value) { SetColorImpl(Shader::PropertyToID(name), ToColor(value)); }
void Material::SetTexture(Tarnix::String* name, Texture* texture) { SetTextureImpl(Shader::PropertyToID(name), texture); }
void Material::SetTextureOffset(Tarnix::String* name, Vector2 offset) { SetTextureOffsetImpl(Shader::PropertyToID(name), offset); }
void Material::SetTextureScale(Tarnix::String* name, Vector2 scale) { SetTextureScaleImpl(Shader::PropertyToID(name), scale); }
float Material::GetFloat(Tarnix::String* name) { return GetFloatImpl(Shader::PropertyToID(name)); }
Color Material::GetColor(Tarnix::String* name) { return GetColorImpl(Shader::PropertyToID(name)); }
// Reads through the named GetColor and converts back, the counterpart of SetVector.
Vector4 Material::GetVector(Tarnix::String* name) { return ToVector4(GetColor(name)); }
Texture* Material::GetTexture(Tarnix::String* name) { return GetTextureImpl(Shader::PropertyToID(name)); }
Vector2 Material::GetTextureOffset(Tarnix::String* name) { return GetTextureOffset(Shader::PropertyToID(name)); }
Vector2 Material::GetTextureScale(Tarnix::String* name) { return GetTextureScale(Shader::PropertyToID(name)); }

// The offset sits in the last two components. With a packed value of (2, 3, 0.5, 0.25) this
// returns (0.5, 0.25), and GetTextureScale returns (2, 3).
Vector2 Material::GetTextureOffset(int32_t id)
{
    const Vector4 scaleAndOffset = GetTextureScaleAndOffsetImpl(id);
    return Vector2{scaleAndOffset.z, scaleAndOffset.w};
}

// The scale sits in the first two components. Reading both scale and offset through these getters
// makes the same engine call twice, as each keeps only its half.
Vector2 Material::GetTextureScale(int32_t id)
{
    const Vector4 scaleAndOffset = GetTextureScaleAndOffsetImpl(id);
    return Vector2{scaleAndOffset.x, scaleAndOffset.y};
}

// --- Material: values by id ------------------------------------------------------------------------

void Material::SetFloatImpl(int32_t id, float value) { MaterialCalls::s_SetFloatImpl(this, id, value); }
// Colours, offsets and scales arrive by value, so the address passed on is that of a local copy.
// It is valid only during the call and the caller's own value is not exposed.
void Material::SetColorImpl(int32_t id, Color color) { MaterialCalls::s_SetColorImpl(this, id, &color); }
void Material::SetTextureImpl(int32_t id, Texture* texture) { MaterialCalls::s_SetTextureImpl(this, id, texture); }
void Material::SetTextureOffsetImpl(int32_t id, Vector2 offset) { MaterialCalls::s_SetTextureOffsetImpl(this, id, &offset); }
void Material::SetTextureScaleImpl(int32_t id, Vector2 scale) { MaterialCalls::s_SetTextureScaleImpl(this, id, &scale); }
float Material::GetFloatImpl(int32_t id) { return MaterialCalls::s_GetFloatImpl(this, id); }

Color Material::GetColorImpl(int32_t id)
{
    // Zero-filled so that the result is defined even where the engine call leaves it unwritten.
    Color color{};
    MaterialCalls::s_GetColorImpl(this, id, &color);
    return color;
}

Texture* Material::GetTextureImpl(int32_t id) { return MaterialCalls::s_GetTextureImpl(this, id); }

// Returns scale in x and y and offset in z and w; the two getters above depend on this order.
Vector4 Material::GetTextureScaleAndOffsetImpl(int32_t id)
{
    Vector4 scaleAndOffset{};
    MaterialCalls::s_GetTextureScaleAndOffsetImpl(this, id, &scaleAndOffset);
    return scaleAndOffset;
}

// --- MaterialPropertyBlock -------------------------------------------------------------------------

void MaterialPropertyBlock::Ctor() { nativeBlock = MaterialCalls::s_CreateBlock(); }

// Allocates and constructs in one step, so a block from here has already asked the engine for its
// native handle. Script code reaches the same Ctor through the registered .ctor.
MaterialPropertyBlock* MaterialPropertyBlock::New()
{
    auto* block = static_cast<MaterialPropertyBlock*>(StaticClass()->NewObject());
    if (block == nullptr)
        throw std::bad_alloc();
    block->Ctor();
    return block;
}

// The block object is passed rather than nativeBlock, so the engine finds the handle through the
// object. The name is resolved to an id first, as for materials.
void MaterialPropertyBlock::SetTexture(Tarnix::String* name, Texture* texture)
{
    MaterialCalls::s_SetBlockTexture(this, Shader::PropertyToID(name), texture);
}

// May be called repeatedly: the first call destroys the native block and later ones find the field
// null. The finalizer takes the same path, so the handle is given back once whichever comes first.
void MaterialPropertyBlock::Dispose()
{
    if (nativeBlock != nullptr)
    {
        void* block = nativeBlock;
        // The field is cleared before the engine call, so even if that call raises, a later
        // Dispose or the finalizer does not pass the same pointer again.
        nativeBlock = nullptr;
        MaterialCalls::s_DestroyBlock(block);
    }
    // Runs even when the handle was already null, since the finalizer has nothing left to do in
    // either case.
    Tarnix::Finalizers::Suppress(this);
}

// Covers blocks that were dropped without Dispose.
void MaterialPropertyBlock::Finalize() { Dispose(); }

// Names are registered as scripts see them, and overloads share one name. Member<Class, Signature>
// picks the C++ overload where a method has several, since a plain member address would be
// ambiguous; adding an overload to a method registered without it means adding Member there too.
void RegisterMaterial(Tarnix::Image* core)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    ClassBuilder<Shader>(core, "TrelmEngine", "Shader", TypeAttributes::Public | TypeAttributes::Sealed)
        .Method("Find", &Shader::Find)
        .Method("PropertyToID", &Shader::PropertyToID);
    // The Impl methods are registered with kInternal, apart from the named methods that scripts
    // are meant to call. GetShaderKeywords is published as the accessor get_shaderKeywords, so its
    // script name differs from the engine call behind it.
    ClassBuilder<Material>(core, "TrelmEngine", "Material")
        .Method(".ctor", Member<Material, void(Shader*)>(&Material::Ctor), kConstructor)
        .Method(".ctor", Member<Material, void(Material*)>(&Material::Ctor), kConstructor)
        .Method(".ctor", Member<Material, void(Tarnix::String*)>(&Material::Ctor), kConstructor)
        .Method("get_shader", &Material::GetShader, kAccessor)
        .Method("set_shader", &Material::SetShader, kAccessor)
        .Method("get_color", Member<Material, Color()>(&Material::GetColor), kAccessor)
        .Method("set_color", Member<Material, void(Color)>(&Material::SetColor), kAccessor)
        .Method("get_mainTexture", &Material::GetMainTexture, kAccessor)
        .Method("set_mainTexture", &Material::SetMainTexture, kAccessor)
        .Method("get_mainTextureOffset", &Material::GetMainTextureOffset, kAccessor)
        .Method("set_mainTextureOffset", &Material::SetMainTextureOffset, kAccessor)
        .Method("get_mainTextureScale", &Material::GetMainTextureScale, kAccessor)
        .Method("set_mainTextureScale", &Material::SetMainTextureScale, kAccessor)
        .Method("HasProperty", Member<Material, bool(int32_t)>(&Material::HasProperty))
        .Method("HasProperty", Member<Material, bool(Tarnix::String*)>(&Material::HasProperty))
        .Method("get_renderQueue", &Material::GetRenderQueue, kAccessor)
        .Method("set_renderQueue", &Material::SetRenderQueue, kAccessor)
        .Method("EnableKeyword", &Material::EnableKeyword)
        .Method("DisableKeyword", &Material::DisableKeyword)
        .Method("SetPass", &Material::SetPass)
        .Method("CopyPropertiesFromMaterial", &Material::CopyPropertiesFromMaterial)
        .Method("get_shaderKeywords", &Material::GetShaderKeywords, kAccessor)
        .Method("SetFloat", &Material::SetFloat)
        .Method("SetInt", &Material::SetInt)
        .Method("SetColor", Member<Material, void(Tarnix::String*, Color)>(&Material::SetColor))
        .Method("SetColor", Member<Material, void(int32_t, Color)>(&Material::SetColor))
        .Method("SetVector", &Material::SetVector)
        .Method("SetTexture", &Material::SetTexture)
        .Method("SetTextureOffset", &Material::SetTextureOffset)
        .Method("SetTextureScale", &Material::SetTextureScale)
        .Method("GetFloat", &Material::GetFloat)
        .Method("GetColor", Member<Material, Color(Tarnix::String*)>(&Material::GetColor))
        .Method("GetVector", &Material::GetVector)
        .Method("GetTexture", &Material::GetTexture)
        .Method("GetTextureOffset", Member<Material, Vector2(Tarnix::String*)>(&Material::GetTextureOffset))
        .Method("GetTextureOffset", Member<Material, Vector2(int32_t)>(&Material::GetTextureOffset))
        .Method("GetTextureScale", Member<Material, Vector2(Tarnix::String*)>(&Material::GetTextureScale))
        .Method("GetTextureScale", Member<Material, Vector2(int32_t)>(&Material::GetTextureScale))
        .Method("SetFloatImpl", &Material::SetFloatImpl, kInternal)
        .Method("SetColorImpl", &Material::SetColorImpl, kInternal)
        .Method("SetTextureImpl", &Material::SetTextureImpl, kInternal)
        .Method("SetTextureOffsetImpl", &Material::SetTextureOffsetImpl, kInternal)
        .Method("SetTextureScaleImpl", &Material::SetTextureScaleImpl, kInternal)
        .Method("GetFloatImpl", &Material::GetFloatImpl, kInternal)
        .Method("GetColorImpl", &Material::GetColorImpl, kInternal)
        .Method("GetTextureImpl", &Material::GetTextureImpl, kInternal)
        .Method("GetTextureScaleAndOffsetImpl", &Material::GetTextureScaleAndOffsetImpl, kInternal);
    // nativeBlock is a void* in C++ but is recorded as a private IntPtr field, matching the IntPtr
    // that DestroyImpl names in its signature. The Finalizer entry is what ties Finalize to the
    // class, so without it an undisposed block would keep its native memory.
    ClassBuilder<MaterialPropertyBlock>(core, "TrelmEngine", "MaterialPropertyBlock", TypeAttributes::Public | TypeAttributes::Sealed)
        .FieldAs("nativeBlock", &MaterialPropertyBlock::nativeBlock, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private)
        .Method(".ctor", &MaterialPropertyBlock::Ctor, kConstructor)
        .Method("SetTexture", &MaterialPropertyBlock::SetTexture)
        .Method("Dispose", &MaterialPropertyBlock::Dispose)
        .Finalizer<&MaterialPropertyBlock::Finalize>();
}
} // namespace TrelmEngine
