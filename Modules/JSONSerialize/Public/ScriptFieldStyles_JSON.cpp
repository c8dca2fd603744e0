// The JSON kinds' rows of the GUI's script style class (found through the GUI module; without
// the module styles are ordinary nested classes). Reading starts from a default style, so
// members the text leaves out take the defaults; after the store each style is told through
// its "InternalOnAfterDeserialize" method, when it has one.
#include "Runtime/IMGUI/GUIStyle.h"
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONScriptFieldTransfers.h"
#include "Modules/JSONSerialize/Public/JSONValueForms.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Interfaces/IIMGUI.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedArrayAccessor.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldWrappedValueForms.h"

namespace WrappedScriptValues
{
namespace
{
    // The style through its JSON form (whose reference forms live there).
    struct JSONStyleValue
    {
        typedef GUIStyle Native;
        Native value;
        static const char* GetTypeString() { return "GUIStyle"; }
        template<class T>
        void Transfer(T& transfer) { JSONSerializeTraits<GUIStyle>::Transfer(value, transfer); }
    };

    void KeepIfLive(int32_t& instanceID, const TypeRecord* type)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (type == nullptr || object == nullptr || !object->IsDerivedFrom(type))
            instanceID = 0;
    }

    struct JSONReadStyle
    {
        static void Single(const SerializationCommand& command, TransferTarget& target)
        {
            JSONRead& reader = *static_cast<JSONRead*>(target.transfer);
            JSONStyleValue value;
            reader.Transfer(value, command.name, command.metaFlags);
            if (!reader.DidReadLastField())
                return;
            KeepLiveStyleReferences(value.value);
            NativeToManaged(command.valueClass, value, FieldSlot(command, target), nullptr, 0);
            // The wrapper's constructor ran script code: read the field again.
            NotifyStyle(command.valueClass, *FieldSlot(command, target));
        }
        static void Array(const SerializationCommand& command, TransferTarget& target)
        {
            JSONRead& reader = *static_cast<JSONRead*>(target.transfer);
            dynamic_array<JSONStyleValue> values(kMemTempAlloc);
            reader.Transfer(values, command.name, command.metaFlags);
            if (!reader.DidReadLastField())
                return;
            for (JSONStyleValue& value : values)
                KeepLiveStyleReferences(value.value);
            NativesToArray(command, *target.arraySlot, values);
            NotifyStyles(command.valueClass, *target.arraySlot);
        }
    };

    struct JSONWriteStyle
    {
        static void Single(const SerializationCommand& command, TransferTarget& target)
        {
            JSONStyleValue value;
            ManagedToNative(command.valueClass, *FieldSlot(command, target), value);
            static_cast<JSONWrite*>(target.transfer)->Transfer(value, command.name, command.metaFlags);
        }
        static void Array(const SerializationCommand& command, TransferTarget& target)
        {
            dynamic_array<JSONStyleValue> values(kMemTempAlloc);
            ArrayToNatives(command, *target.arraySlot, values);
            static_cast<JSONWrite*>(target.transfer)->Transfer(values, command.name, command.metaFlags);
        }
    };
}
} // namespace WrappedScriptValues

void KeepLiveStyleReferences(GUIStyle& style)
{
    // Found by name: this module does not link the texture and font classes.
    const TypeManager& types = GetTypeManager();
    const TypeRecord* texture = types.FindTypeByName("Texture");
    const TypeRecord* font = types.FindTypeByName("Font");
    GUIStyleState* const states[] = { &style.m_Normal, &style.m_Hover, &style.m_Active, &style.m_Focused,
                                      &style.m_OnNormal, &style.m_OnHover, &style.m_OnActive, &style.m_OnFocused };
    for (GUIStyleState* state : states)
        WrappedScriptValues::KeepIfLive(state->m_Background, texture);
    WrappedScriptValues::KeepIfLive(style.m_Font, font);
}

void AppendJSONStyleRow(uint16_t kind, TransferScriptingTraits& traits)
{
    using namespace WrappedScriptValues;
    IIMGUI* gui = GetIIMGUI();
    ScriptingClassPtr styleClass = gui != nullptr ? gui->GetGUIStyleClass() : nullptr;
    if (kind == kScriptTransferJSONRead)
        AppendRow(traits, styleClass, &JSONReadStyle::Single, &JSONReadStyle::Array);
    else if (kind == kScriptTransferJSONWrite)
        AppendRow(traits, styleClass, &JSONWriteStyle::Single, &JSONWriteStyle::Array);
}
