#include "Player/Export/TouchScreenKeyboard/TouchScreenKeyboardExport.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/EndOfFrameCallback.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Player/Export/Marshalling/StringArgument.h"
#include "Runtime/Input/KeyboardRecord.h"
#include "Runtime/Interfaces/PlatformCalls.h"

#include <atomic>
#include <new>
#include <string>

using Marshalling::ScriptingBool;

namespace
{
    constexpr MemLabelId kKeyboardRecordLabel = kMemDefault;
    std::atomic<int> s_LiveRecords{0};

    // The script's TouchScreenKeyboard_InternalConstructorHelperArguments.
    struct ConstructorArguments
    {
        uint32_t keyboardType;
        uint32_t autocorrection;
        uint32_t multiline;
        uint32_t secure;
        uint32_t alert;
        int32_t characterLimit;
    };
    static_assert(sizeof(ConstructorArguments) == 24, "six 32-bit fields");

    // A finaliser may release a record while the main thread is inside a call on it: the
    // release waits for the end of the frame and runs there, once.
    class KeyboardRecordRelease : public EndOfFrameCallback
    {
    public:
        explicit KeyboardRecordRelease(KeyboardRecord* record) : m_Record(record) {}
        void Invoke() override
        {
            PlatformKeyboardDestroyParams(m_Record);
            m_Record->~KeyboardRecord();
            TRELM_FREE(kKeyboardRecordLabel, m_Record);
            s_LiveRecords.fetch_sub(1, std::memory_order_relaxed);
            TRELM_DELETE(this, kKeyboardRecordLabel);
        }

    private:
        KeyboardRecord* m_Record;
    };

    // Instance calls check their handle, then act on the platform's one keyboard.
    void RequireHandle(ScriptingObjectPtr self) { Marshalling::GetHandleBackedPtrOrRaise(self); }

    void* Bind_TouchScreenKeyboard_InternalConstructorHelper(const void* argumentsAddress, ScriptingStringPtr scriptText, ScriptingStringPtr scriptPlaceholder)
    {
        const ConstructorArguments arguments = Marshalling::ReadInjectedArgument<ConstructorArguments>(argumentsAddress);
        Marshalling::StringArgument text(scriptText);
        Marshalling::StringArgument placeholder(scriptPlaceholder);
        void* memory = TRELM_MALLOC_ALIGNED(kKeyboardRecordLabel, kKeyboardRecordSize, 8);
        KeyboardRecord* record = new (memory) KeyboardRecord();
        s_LiveRecords.fetch_add(1, std::memory_order_relaxed);
        PlatformKeyboardCreate(record, text.ToCoreString().c_str(), int32_t(arguments.keyboardType), arguments.autocorrection != 0, arguments.multiline != 0,
                               arguments.secure != 0, arguments.alert != 0, placeholder.ToCoreString().c_str(), arguments.characterLimit);
        return record;
    }

    void Bind_TouchScreenKeyboard_Internal_Destroy(void* handle)
    {
        if (handle == nullptr)
            return;
        EndOfFrameCallback::Register(TRELM_NEW(KeyboardRecordRelease, kKeyboardRecordLabel)(static_cast<KeyboardRecord*>(handle)), false);
    }

    ScriptingStringPtr Bind_TouchScreenKeyboard_get_text(ScriptingObjectPtr self)
    {
        RequireHandle(self);
        std::string text;
        PlatformKeyboardText([](void* context, PlatformText got) { static_cast<std::string*>(context)->assign(got.data, got.size); }, &text);
        return Marshalling::StringResult(core::string(text.data(), text.size()));
    }

    void Bind_TouchScreenKeyboard_set_text(ScriptingObjectPtr self, ScriptingStringPtr value)
    {
        RequireHandle(self);
        Marshalling::StringArgument text(value);
        PlatformKeyboardSetText(text.ToCoreString().c_str());
    }

    void Bind_TouchScreenKeyboard_set_hideInput(ScriptingBool value) { PlatformKeyboardSetInputHidden(Marshalling::BoolArgument(value)); }

    ScriptingBool Bind_TouchScreenKeyboard_get_active(ScriptingObjectPtr self)
    {
        RequireHandle(self);
        return PlatformKeyboardIsVisible();
    }

    void Bind_TouchScreenKeyboard_set_active(ScriptingObjectPtr self, ScriptingBool value)
    {
        RequireHandle(self);
        PlatformKeyboardSetActive(Marshalling::BoolArgument(value));
    }

    int32_t Bind_TouchScreenKeyboard_get_status(ScriptingObjectPtr self)
    {
        RequireHandle(self);
        return static_cast<int32_t>(PlatformKeyboardStatus());
    }

    ScriptingBool Bind_TouchScreenKeyboard_GetDone(void* handle)
    {
        return handle != nullptr && PlatformKeyboardStatus() != KeyboardStatus::Visible;
    }

    ScriptingBool Bind_TouchScreenKeyboard_GetWasCanceled(void* handle)
    {
        return handle != nullptr && PlatformKeyboardStatus() == KeyboardStatus::Canceled;
    }

    void Bind_TouchScreenKeyboard_set_characterLimit(ScriptingObjectPtr self, int32_t value)
    {
        void* handle = Marshalling::GetHandleBackedPtrOrRaise(self);
        PlatformKeyboardSetCharacterLimit(static_cast<KeyboardRecord*>(handle), value);
    }

    void Bind_TouchScreenKeyboard_GetSelection(int32_t* start, int32_t* length) { PlatformKeyboardSelection(start, length); }
    void Bind_TouchScreenKeyboard_SetSelection(int32_t start, int32_t length) { PlatformKeyboardSetSelection(start, length); }

    const InternalCallBinding kTouchScreenKeyboardBindings[] = {
        {"TrelmEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(TrelmEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,System.String)",
         BindingFunction(&Bind_TouchScreenKeyboard_InternalConstructorHelper)},
        {"TrelmEngine.TouchScreenKeyboard::Internal_Destroy(System.IntPtr)", BindingFunction(&Bind_TouchScreenKeyboard_Internal_Destroy)},
        {"TrelmEngine.TouchScreenKeyboard::get_text()", BindingFunction(&Bind_TouchScreenKeyboard_get_text)},
        {"TrelmEngine.TouchScreenKeyboard::set_text(System.String)", BindingFunction(&Bind_TouchScreenKeyboard_set_text)},
        {"TrelmEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)", BindingFunction(&Bind_TouchScreenKeyboard_set_hideInput)},
        {"TrelmEngine.TouchScreenKeyboard::get_active()", BindingFunction(&Bind_TouchScreenKeyboard_get_active)},
        {"TrelmEngine.TouchScreenKeyboard::set_active(System.Boolean)", BindingFunction(&Bind_TouchScreenKeyboard_set_active)},
        {"TrelmEngine.TouchScreenKeyboard::get_status()", BindingFunction(&Bind_TouchScreenKeyboard_get_status)},
        {"TrelmEngine.TouchScreenKeyboard::GetDone(System.IntPtr)", BindingFunction(&Bind_TouchScreenKeyboard_GetDone)},
        {"TrelmEngine.TouchScreenKeyboard::GetWasCanceled(System.IntPtr)", BindingFunction(&Bind_TouchScreenKeyboard_GetWasCanceled)},
        {"TrelmEngine.TouchScreenKeyboard::set_characterLimit(System.Int32)", BindingFunction(&Bind_TouchScreenKeyboard_set_characterLimit)},
        {"TrelmEngine.TouchScreenKeyboard::GetSelection(System.Int32&,System.Int32&)", BindingFunction(&Bind_TouchScreenKeyboard_GetSelection)},
        {"TrelmEngine.TouchScreenKeyboard::SetSelection(System.Int32,System.Int32)", BindingFunction(&Bind_TouchScreenKeyboard_SetSelection)},
    };

    const InternalCallBindingTable kTouchScreenKeyboardBindingTable = {"Runtime/Export/TouchScreenKeyboard/TouchScreenKeyboardExport", kTouchScreenKeyboardBindings,
                                                                        sizeof(kTouchScreenKeyboardBindings) / sizeof(kTouchScreenKeyboardBindings[0])};
}

const InternalCallBindingTable& GetTouchScreenKeyboardBindings()
{
    return kTouchScreenKeyboardBindingTable;
}

int GetLiveKeyboardRecordCount()
{
    return s_LiveRecords.load(std::memory_order_relaxed);
}
