/*
 * Lets script code create and drive native materials, look up shaders and fill property blocks. A
 * create call makes the native material and binds it to the script object passed in; later calls
 * find it again through Self. Property names become ids once, through PropertyToID, and the value
 * calls then work on ids. Arguments follow one of two rules: RequiredArgument raises on a missing
 * object, while LiveOrNull passes null on to the code that follows. Property blocks are no engine
 * objects, so they hold a raw sheet pointer and have their own create and destroy calls.
 */
#include "Player/Export/Graphics/MaterialExport.h"

#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/ArrayArguments.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Player/Export/Marshalling/StringArgument.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/dynamic_array.h"

// kMaterialTable below takes the same string as its name.
#define TRELM_LOG_SOURCE "Runtime/Export/Graphics/MaterialExport"

using Marshalling::CopyInjectedResult;
using Marshalling::ReadInjectedArgument;
using Marshalling::ScriptingBool;
using Marshalling::StringArgument;

namespace MaterialCalls
{
    // Dereferences without a test, because the lookup raises for a destroyed material and does not
    // return here.
    Material& Self(ScriptingObjectPtr self) { return *ScriptingObjectOfType<Material>(self).GetPtr(); }

    // A live engine object of class T behind an argument that may be null or destroyed.
    template<class T>
    T* LiveOrNull(ScriptingObjectPtr reference)
    {
        ::Object* native = Scripting::GetNativePtrFromScriptWrapper(reference);
        // The dynamic_cast also turns a live object of another class into null, so callers see one
        // kind of missing argument.
        return native != nullptr ? dynamic_cast<T*>(native) : nullptr;
    }

    // For arguments the call cannot do without. Null, destroyed and wrongly typed objects all end
    // in the same ArgumentNullException, which carries the given parameter name.
    template<class T>
    T& RequiredArgument(ScriptingObjectPtr reference, const char* parameter)
    {
        T* native = LiveOrNull<T>(reference);
        // The raise must not return, as the next statement dereferences the pointer.
        if (native == nullptr)
            Scripting::RaiseManagedException(Scripting::CreateArgumentNullException(parameter));
        return *native;
    }

    // --- MaterialPropertyBlock --------------------------------------------------------------------

    void* Bind_MaterialPropertyBlock_CreateImpl()
    {
        // kMemRenderer appears twice: once for the allocation of the sheet itself and once as its
        // constructor argument. The raw pointer goes to script code, which has to hand it back to
        // DestroyImpl.
        return TRELM_NEW(ShaderPropertySheet, kMemRenderer)(kMemRenderer);
    }

    void Bind_MaterialPropertyBlock_DestroyImpl(void* block)
    {
        // The pointer comes back untyped and is cast without a check, so it must be one that
        // CreateImpl returned.
        ShaderPropertySheet* sheet = static_cast<ShaderPropertySheet*>(block);
        // Gives up the block's reference instead of deleting the sheet directly; one call here
        // answers one CreateImpl.
        SharedObject::Release(sheet);
    }

    void Bind_MaterialPropertyBlock_SetTextureImpl(ScriptingObjectPtr self, int32_t id, ScriptingObjectPtr value)
    {
        // Checked before the texture, so a disposed block is reported as such whatever value is
        // passed.
        ShaderPropertySheet* sheet = static_cast<ShaderPropertySheet*>(Marshalling::GetHandleBackedPtrOrRaise(self));
        // Unlike a material's texture setter, a block does not accept null as a way to clear the
        // slot; script code gets an ArgumentNullException for "value".
        Texture& texture = RequiredArgument<Texture>(value, "value");
        ShaderTexturePropertyName name;
        name.name = id;
        sheet->SetTextureWithDimension(name, &texture);
    }

    // --- Shader -----------------------------------------------------------------------------------

    ScriptingObjectPtr Bind_Shader_Find(ScriptingStringPtr name)
    {
        StringArgument text(name);
        // The mapper is a manager that may not exist yet. Find then returns null, just as it does
        // for an unknown name, and logs nothing here.
        ScriptMapper* mapper = GetScriptMapperPtr();
        return Marshalling::ObjectResult(mapper != nullptr ? mapper->FindShader(text.ToCoreString()) : nullptr);
    }

    // Turns a name into the id that the value calls take. The same name gives the same id again,
    // so script code may keep it.
    int32_t Bind_Shader_PropertyToID(ScriptingStringPtr name)
    {
        StringArgument text(name);
        // -1 marks the absence of a name; a null string is answered here and registers nothing.
        if (text.IsNull())
            return -1;
        FastPropertyName property;
        property.Init(text.ToCoreString().c_str());
        return property.index;
    }

    // --- Material creation ------------------------------------------------------------------------

    void Bind_Material_CreateWithShader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
    {
        // The argument check runs before CreateMaterial is entered, so a missing shader leaves no
        // half-made material behind.
        Material* material = Material::CreateMaterial(RequiredArgument<Shader>(shader, "shader"), 0);
        // From here on Self can resolve the script object; before this it has no native material.
        Scripting::CreateAndBindScriptWrapper(self, material);
    }

    void Bind_Material_CreateWithMaterial(ScriptingObjectPtr self, ScriptingObjectPtr source)
    {
        // The copy is a separate native object, so later changes to one material do not reach the
        // other.
        Material* material = Material::CreateMaterialCopy(RequiredArgument<Material>(source, "source"), 0);
        Scripting::CreateAndBindScriptWrapper(self, material);
    }

    // The string itself is not even passed in. The call logs an error but still binds a material,
    // so the script object does not stay empty and fail on its next use.
    void Bind_Material_CreateWithString(ScriptingObjectPtr self)
    {
        TRELM_ERROR("Trying to create a material from string - this is no longer supported.");
        Shader* errorShader = Shader::GetErrorShader();
        Material* material = nullptr;
        // The error shader may be missing as well. Then a bare material is created without going
        // through CreateMaterial, which needs a shader reference.
        if (errorShader != nullptr)
            material = Material::CreateMaterial(*errorShader, 0);
        else
            material = CreateObjectFromCode<Material>();
        Scripting::CreateAndBindScriptWrapper(self, material);
    }

    // --- Shader, queue, keywords, passes ----------------------------------------------------------

    ScriptingObjectPtr Bind_Material_get_shader(ScriptingObjectPtr self) { return Marshalling::ObjectResult(Self(self).GetShader()); }

    void Bind_Material_set_shader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
    {
        Material& material = Self(self);
        // Null is allowed here, in contrast to creation: a null, destroyed or wrongly typed shader
        // reaches SetShader as null.
        material.SetShader(LiveOrNull<Shader>(shader));
    }

    ScriptingBool Bind_Material_HasProperty(ScriptingObjectPtr self, int32_t id) { return Self(self).HasProperty(id) ? 1 : 0; }
    // Reads the queue in effect, not the custom value. After setting -1 this returns the shader's
    // queue, not -1.
    int32_t Bind_Material_get_renderQueue(ScriptingObjectPtr self) { return Self(self).GetActualRenderQueue(); }
    void Bind_Material_set_renderQueue(ScriptingObjectPtr self, int32_t queue) { Self(self).SetCustomRenderQueue(queue); }

    void Bind_Material_EnableKeyword(ScriptingObjectPtr self, ScriptingStringPtr keyword)
    {
        // The material is resolved before the string is converted, so a dead material raises
        // before any work on the keyword.
        Material& material = Self(self);
        StringArgument text(keyword);
        material.EnableKeyword(text.ToCoreString().c_str());
    }

    void Bind_Material_DisableKeyword(ScriptingObjectPtr self, ScriptingStringPtr keyword)
    {
        Material& material = Self(self);
        StringArgument text(keyword);
        material.DisableKeyword(text.ToCoreString().c_str());
    }

    // Answers 1 only when the pass was really set. An index out of range logs an error; a pass
    // ruled out by the quality settings, or a missing pass context, gives a silent 0.
    ScriptingBool Bind_Material_SetPass(ScriptingObjectPtr self, int32_t pass)
    {
        Material& material = Self(self);
        const int32_t passCount = material.GetPassCount();
        // Valid numbers run from 0 to passCount - 1, so a material without passes refuses them
        // all. The check also protects the indexing below, where a negative number would turn into
        // a huge size_t.
        if (pass < 0 || pass >= passCount)
        {
            TRELM_ERROR_OBJECT(material.GetInstanceID(),
                                    "Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.", pass, material.GetName(), passCount);
            return 0;
        }
        Shader* shader = material.GetShader();
        // Looks in subshader 0, the one named in the error text above.
        ShaderPass& shaderPass = *shader->GetShaderImpl()->subShaders[0]->passes[size_t(pass)];
        QualitySettings* quality = GetQualitySettingsPtr();
        // Without quality settings, soft vegetation counts as switched off.
        const bool softVegetation = quality != nullptr && quality->GetCurrent().softVegetation;
        // A pass carrying the soft-vegetation option is skipped unless the current quality level
        // allows it. That is a normal outcome, hence no message.
        if ((shaderPass.options & kPassOptionSoftVegetation) != 0 && !softVegetation)
            return 0;
        // The pass is applied through the default context; when there is none, nothing can be set.
        ShaderPassContext* context = GetDefaultPassContextIfAny();
        if (context == nullptr)
            return 0;
        // A negative result means failure. Zero counts as success, so the comparison must not
        // become a plain truth test.
        return material.SetPassWithShader(pass, *context, 0) >= 0 ? 1 : 0;
    }

    void Bind_Material_CopyPropertiesFromMaterial(ScriptingObjectPtr self, ScriptingObjectPtr source)
    {
        Material& material = Self(self);
        Material* from = LiveOrNull<Material>(source);
        // A missing source is logged, not raised: script code carries on and the target keeps its
        // values. A dead target still raises, since Self ran first.
        if (from == nullptr)
        {
            TRELM_ERROR_OBJECT(material.GetInstanceID(), "Trying to copy properties from null material.");
            return;
        }
        material.CopyPropertiesFrom(*from);
    }

    // Splits the material's space-separated keyword string into a script array. No keywords, or no
    // live shader, gives an empty array instead of null.
    ScriptingArrayPtr Bind_Material_GetShaderKeywords(ScriptingObjectPtr self)
    {
        Material& material = Self(self);
        dynamic_array<core::string> keywords(kMemTempAlloc);
        if (material.GetShaderPPtr().Get() != nullptr)
        {
            // A reference into the material, so nothing in the loop may change its keywords.
            const core::string& text = material.GetShaderKeywordString();
            size_t start = 0;
            while (start < text.size())
            {
                size_t end = start;
                while (end < text.size() && text[end] != ' ')
                    ++end;
                // Leading or doubled spaces produce no empty entries. For "A  B", the first round
                // adds "A" and sets start to 2; the next finds a space at once and adds nothing;
                // the third adds "B".
                if (end > start)
                    keywords.push_back(core::string(text.c_str() + start, end - start));
                // Steps over the space. After the last word this is one past the size, which ends
                // the loop.
                start = end + 1;
            }
        }
        // The conversion reports a failure through this variable instead of raising, so the
        // cleanup below still gets its turn.
        ScriptingExceptionPtr exception = nullptr;
        ScriptingArrayPtr result = Marshalling::StringArrayResult(keywords, &exception);
        // Must come before the raise: the temporary memory is then returned even if raising leaves
        // the function without running destructors.
        keywords.clear_dealloc();
        Marshalling::RaiseIfSet(exception);
        return result;
    }

    // --- Property values by id --------------------------------------------------------------------

    void Bind_Material_SetFloatImpl(ScriptingObjectPtr self, int32_t id, float value) { Self(self).SetFloat(id, value); }

    void Bind_Material_SetColorImpl_Injected(ScriptingObjectPtr self, int32_t id, const ColorRGBAf* color)
    {
        Material& material = Self(self);
        material.SetColor(id, ReadInjectedArgument<ColorRGBAf>(color));
    }

    void Bind_Material_SetTextureImpl(ScriptingObjectPtr self, int32_t id, ScriptingObjectPtr texture)
    {
        Material& material = Self(self);
        // Null is a valid value and clears the slot; a destroyed texture is treated the same way.
        material.SetTexture(id, LiveOrNull<Texture>(texture));
    }

    float Bind_Material_GetFloatImpl(ScriptingObjectPtr self, int32_t id) { return Self(self).GetFloat(id); }

    void Bind_Material_GetColorImpl_Injected(ScriptingObjectPtr self, int32_t id, ColorRGBAf* result)
    {
        // A colour is read as a plain four-component vector and mapped x, y, z, w to r, g, b, a,
        // with no colour-space conversion here.
        const Vector4f value = Self(self).GetVectorProperty(id);
        CopyInjectedResult(ColorRGBAf(value.x, value.y, value.z, value.w), result);
    }

    ScriptingObjectPtr Bind_Material_GetTextureImpl(ScriptingObjectPtr self, int32_t id)
    {
        // Get turns the stored reference into a live pointer, and an empty slot comes back to
        // script code as null.
        return Marshalling::ObjectResult(Self(self).GetTexture(id).Get());
    }

    void Bind_Material_GetTextureScaleAndOffsetImpl_Injected(ScriptingObjectPtr self, int32_t id, Vector4f* result)
    {
        // Both values come back in one Vector4, whereas the two setters below write scale and
        // offset separately.
        CopyInjectedResult(Self(self).GetTextureScaleAndOffset(id), result);
    }

    void Bind_Material_SetTextureOffsetImpl_Injected(ScriptingObjectPtr self, int32_t id, const Vector2f* offset)
    {
        Material& material = Self(self);
        material.SetTextureOffset(id, ReadInjectedArgument<Vector2f>(offset));
    }

    void Bind_Material_SetTextureScaleImpl_Injected(ScriptingObjectPtr self, int32_t id, const Vector2f* scale)
    {
        Material& material = Self(self);
        material.SetTextureScale(id, ReadInjectedArgument<Vector2f>(scale));
    }

    // Strings with & belong to functions that take a pointer, and the managed type order must
    // match the native parameters after self. CreateWith signatures name the Material explicitly
    // because it is an ordinary argument there, while instance calls leave self out of the string.
    const InternalCallBinding kMaterialBindings[] = {
        {"TrelmEngine.MaterialPropertyBlock::CreateImpl()", BindingFunction(&Bind_MaterialPropertyBlock_CreateImpl)},
        {"TrelmEngine.MaterialPropertyBlock::DestroyImpl(System.IntPtr)", BindingFunction(&Bind_MaterialPropertyBlock_DestroyImpl)},
        {"TrelmEngine.MaterialPropertyBlock::SetTextureImpl(System.Int32,TrelmEngine.Texture)", BindingFunction(&Bind_MaterialPropertyBlock_SetTextureImpl)},
        {"TrelmEngine.Shader::Find(System.String)", BindingFunction(&Bind_Shader_Find)},
        {"TrelmEngine.Shader::PropertyToID(System.String)", BindingFunction(&Bind_Shader_PropertyToID)},
        {"TrelmEngine.Material::CreateWithShader(TrelmEngine.Material,TrelmEngine.Shader)", BindingFunction(&Bind_Material_CreateWithShader)},
        {"TrelmEngine.Material::CreateWithMaterial(TrelmEngine.Material,TrelmEngine.Material)", BindingFunction(&Bind_Material_CreateWithMaterial)},
        {"TrelmEngine.Material::CreateWithString(TrelmEngine.Material)", BindingFunction(&Bind_Material_CreateWithString)},
        {"TrelmEngine.Material::get_shader()", BindingFunction(&Bind_Material_get_shader)},
        {"TrelmEngine.Material::set_shader(TrelmEngine.Shader)", BindingFunction(&Bind_Material_set_shader)},
        {"TrelmEngine.Material::HasProperty(System.Int32)", BindingFunction(&Bind_Material_HasProperty)},
        {"TrelmEngine.Material::get_renderQueue()", BindingFunction(&Bind_Material_get_renderQueue)},
        {"TrelmEngine.Material::set_renderQueue(System.Int32)", BindingFunction(&Bind_Material_set_renderQueue)},
        {"TrelmEngine.Material::EnableKeyword(System.String)", BindingFunction(&Bind_Material_EnableKeyword)},
        {"TrelmEngine.Material::DisableKeyword(System.String)", BindingFunction(&Bind_Material_DisableKeyword)},
        {"TrelmEngine.Material::SetPass(System.Int32)", BindingFunction(&Bind_Material_SetPass)},
        {"TrelmEngine.Material::CopyPropertiesFromMaterial(TrelmEngine.Material)", BindingFunction(&Bind_Material_CopyPropertiesFromMaterial)},
        {"TrelmEngine.Material::GetShaderKeywords()", BindingFunction(&Bind_Material_GetShaderKeywords)},
        {"TrelmEngine.Material::SetFloatImpl(System.Int32,System.Single)", BindingFunction(&Bind_Material_SetFloatImpl)},
        {"TrelmEngine.Material::SetColorImpl_Injected(System.Int32,TrelmEngine.Color&)", BindingFunction(&Bind_Material_SetColorImpl_Injected)},
        {"TrelmEngine.Material::SetTextureImpl(System.Int32,TrelmEngine.Texture)", BindingFunction(&Bind_Material_SetTextureImpl)},
        {"TrelmEngine.Material::GetFloatImpl(System.Int32)", BindingFunction(&Bind_Material_GetFloatImpl)},
        {"TrelmEngine.Material::GetColorImpl_Injected(System.Int32,TrelmEngine.Color&)", BindingFunction(&Bind_Material_GetColorImpl_Injected)},
        {"TrelmEngine.Material::GetTextureImpl(System.Int32)", BindingFunction(&Bind_Material_GetTextureImpl)},
        {"TrelmEngine.Material::GetTextureScaleAndOffsetImpl_Injected(System.Int32,TrelmEngine.Vector4&)",
         BindingFunction(&Bind_Material_GetTextureScaleAndOffsetImpl_Injected)},
        {"TrelmEngine.Material::SetTextureOffsetImpl_Injected(System.Int32,TrelmEngine.Vector2&)", BindingFunction(&Bind_Material_SetTextureOffsetImpl_Injected)},
        {"TrelmEngine.Material::SetTextureScaleImpl_Injected(System.Int32,TrelmEngine.Vector2&)", BindingFunction(&Bind_Material_SetTextureScaleImpl_Injected)},
    };

    // Has to follow the array, whose size is needed for the count.
    const InternalCallBindingTable kMaterialTable = {TRELM_LOG_SOURCE, kMaterialBindings, sizeof(kMaterialBindings) / sizeof(kMaterialBindings[0])};
}

const InternalCallBindingTable& GetMaterialBindings()
{
    return MaterialCalls::kMaterialTable;
}
