#pragma once
// The installed fonts the platform lists (PlatformHooks' font group), by family and style:
// built on the first lookup, each font file opened once to list its faces, a missing font
// remembered so the platform is asked once per key. Main thread only.

#include <cstdint>

struct FT_FaceRec_;

namespace TextRendering
{
class FontFaceMap;
struct FontFaceKey;

// Opens the installed face for key into faces (null when there is none or it fails to open).
FT_FaceRec_* LoadSystemFontFace(FontFaceMap& faces, const FontFaceKey& key);
// The installed face that the platform's own fallback order for the family and style gives the
// character, opened into faces under its own family's key; null when no installed font has it.
// Each question is asked of the platform once.
FT_FaceRec_* LoadSystemFontFaceForCharacter(FontFaceMap& faces, const FontFaceKey& family, int32_t character);
// Forgets the table and the scanned files (the font class's clean-up).
void FreeSystemFontTable();
}
