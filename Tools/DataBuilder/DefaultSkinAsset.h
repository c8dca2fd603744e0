#pragma once
// The built-in skin asset of the built-in resources: "GameSkin/GameSkin.guiskin" (11000), a
// script data asset of TrelmEngine.GUISkin, and that class's script asset "GUISkin" (12001).
// The tool runs no script code, so the skin's fields are written natively in the layout the
// class stores them in (the styles in the style's own layout): every slot a default style
// dressed: a text colour legible on what it draws over, and the box (fields, toggles, tracks),
// button (thumbs, arrows) or window texture (DefaultSkinTextures.h) sliced by its frame, a label
// and a scroll view none; the button's text centred, no custom styles, the default text-editing
// settings. Main thread.

#include <cstdint>

class SerializedFileWriter;

namespace DefaultSkinAsset
{
    constexpr const char* kSkinName = "GameSkin/GameSkin.guiskin";
    constexpr int64_t kSkinLocalIdentifier = 11000;
    constexpr int64_t kScriptLocalIdentifier = 12001;
    // The class the script asset names, asked of the engine assembly.
    constexpr const char* kScriptAssembly = "TrelmEngine.dll";
    constexpr const char* kScriptNamespace = "TrelmEngine";
    constexpr const char* kScriptClass = "GUISkin";
    // Text anchors of the styles (0 upper left, 4 middle centre): a button centres its text,
    // every other style keeps the default.
    constexpr int32_t kDefaultAlignment = 0;
    constexpr int32_t kButtonAlignment = 4;

    // Adds the skin, the skin textures and the script asset, in identifier order; false (logged)
    // when one cannot be built.
    bool AddSkinWithTextures(SerializedFileWriter& writer, const char* referencePath);
}
