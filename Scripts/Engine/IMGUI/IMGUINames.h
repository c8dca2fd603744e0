#pragma once
// The immediate-mode GUI's fixed names, shared by the key parser, the skins and the text editor's
// key bindings: one table, so a binding and the parser can never disagree on a name.
#include <cstdint>

namespace TrelmEngine
{
namespace IMGUINames
{
// The key parser's names, lower-case, by row (0-48). A row's character 0 sets no character;
// kSetFunctionKey ORs the function-key modifier in after the key code, kClearFunctionKey
// removes it.
enum class FunctionKeyChange : uint8_t
{
    Keep,
    Set,
    Clear,
};
struct KeyName
{
    const char* name;
    char16_t character;
    int32_t keyCode;
    FunctionKeyChange functionKey;
};
constexpr int kKeyNameCount = 49;
extern const KeyName kKeyNames[kKeyNameCount];

// The rows the text editor's bindings use.
constexpr const char* kKeyUp = "up";
constexpr const char* kKeyDown = "down";
constexpr const char* kKeyLeft = "left";
constexpr const char* kKeyRight = "right";
constexpr const char* kKeyBackspace = "backspace";
constexpr const char* kKeyDelete = "delete";

// The skins' built-in style slots 1-20 by slot, the names the style cache registers them under.
constexpr int kBuiltInStyleCount = 20;
extern const char* const kBuiltInStyleNames[kBuiltInStyleCount];

// The stored fields of a skin asset, in field order: the font, one style per slot (the prefix
// and the slot's name), the custom styles and the text-editing settings, whose own fields follow.
constexpr const char* kSkinFontField = "font";
constexpr const char* kSkinSlotFieldPrefix = "m_";
constexpr const char* kSkinCustomStylesField = "customStyles";
constexpr const char* kSkinSettingsField = "settings";
constexpr const char* kSettingsWordOnDoubleClickField = "wordOnDoubleClick";
constexpr const char* kSettingsLineOnTripleClickField = "lineOnTripleClick";
constexpr const char* kSettingsCursorColorField = "cursorColor";
constexpr const char* kSettingsCursorFlashSpeedField = "cursorFlashSpeed";
constexpr const char* kSettingsSelectionColorField = "selectionColor";
} // namespace IMGUINames
} // namespace TrelmEngine
