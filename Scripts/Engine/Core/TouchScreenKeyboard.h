#pragma once
// TrelmEngine.TouchScreenKeyboard: a handle on the platform's on-screen keyboard. Opening makes
// a native keyboard record (its first field); the members read and write the typed text, the
// selection and the status through internal calls (main thread); Destroy or the finaliser
// releases the record once. The platform has one keyboard: every handle acts on it.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
// Keyboard layouts; the platform layer gives each its meaning.
enum class TouchScreenKeyboardType : int32_t
{
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
    AccountName = 8,
    Social = 9,
    Search = 10,
};
TARNIX_ENUM(TouchScreenKeyboardType)

struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
    TARNIX_VALUE_TYPE(TouchScreenKeyboard_InternalConstructorHelperArguments)
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alertAppearance;
    int32_t characterLimit;
};

// A text selection: start and length in UTF-16 units.
struct IntRange
{
    TARNIX_VALUE_TYPE(IntRange)
    int32_t start;
    int32_t length;
};

class TouchScreenKeyboard : public Tarnix::Object
{
    TARNIX_CLASS(TouchScreenKeyboard, Tarnix::Object)
public:
    void Ctor(Tarnix::String* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
              Tarnix::String* textPlaceholder, int32_t characterLimit);
    void Finalize();
    // Releases the record once; the handle then answers "not done" and refuses the rest.
    void Destroy();

    static bool GetSupportedOnPlatform();
    static bool GetInPlaceEditing() { return false; }
    static TouchScreenKeyboard* Open(Tarnix::String* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure,
                                     bool alert, Tarnix::String* textPlaceholder, int32_t characterLimit);
    static TouchScreenKeyboard* Open(Tarnix::String* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure,
                                     bool alert, Tarnix::String* textPlaceholder);
    static TouchScreenKeyboard* Open(Tarnix::String* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure,
                                     bool alert);
    static TouchScreenKeyboard* Open(Tarnix::String* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure);
    static void SetHideInput(bool hide);

    Tarnix::String* GetText();
    void SetText(Tarnix::String* value);
    bool GetActive();
    void SetActive(bool active);
    // Any status but 0 (still open); false once destroyed.
    bool GetDone();
    bool GetWasCanceled();
    // The platform's status value: 0 editing, 1 done, 2 cancelled, 3 focus lost.
    int32_t GetStatus();
    void SetCharacterLimit(int32_t limit);
    bool GetSelectionReadable() { return false; }
    bool GetSelectionWritable() { return false; }
    IntRange GetSelection();
    // Raises ArgumentOutOfRangeException for a range outside the text.
    void SetSelection(IntRange range);

    static void Internal_Destroy(void* handle);
    static void* TouchScreenKeyboard_InternalConstructorHelper(TouchScreenKeyboard_InternalConstructorHelperArguments& arguments, Tarnix::String* text,
                                                              Tarnix::String* textPlaceholder);
    static bool GetDone(void* handle);
    static bool GetWasCanceled(void* handle);
    static void GetSelection(int32_t& start, int32_t& length);
    static void SetSelection(int32_t start, int32_t length);

    void* m_Ptr;
};

void RegisterTouchScreenKeyboard(Tarnix::Image* coreModule);
} // namespace TrelmEngine
