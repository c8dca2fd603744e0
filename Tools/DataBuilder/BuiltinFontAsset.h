#pragma once
// The built-in "Arial.ttf" of the default resources: a dynamic font embedding Liberation Sans
// Regular (metric-compatible, SIL Open Font Licence: LiberationSans-LICENSE.txt beside this
// file), named "Arial" (its face adds "Liberation Sans" in front when loaded), with its material
// over "Font.shader" and its 256 x 256 one-byte texture, each at the built-in resource table's
// identifier. Main thread.

#include <cstdint>

class SerializedFileWriter;

namespace BuiltinFontAsset
{
constexpr int64_t kMaterialLocalIdentifier = 10100;
constexpr int64_t kShaderLocalIdentifier = 10101;
constexpr int64_t kFontLocalIdentifier = 10102;
constexpr int64_t kTextureLocalIdentifier = 10103;

// The font file embedded (installed by fonts-liberation2).
const char* FontFilePath();

// Adds the four objects; false (logged) when the font file cannot be read or an object
// cannot be written. referencePath: the file as references name it.
bool AddBuiltinFont(SerializedFileWriter& writer, const char* referencePath);
}
