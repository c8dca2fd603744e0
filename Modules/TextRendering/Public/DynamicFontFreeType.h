#pragma once
// The FreeType side of dynamic fonts: the library's life with the font class. Main thread only.

struct FT_LibraryRec_;

// The font class's hooks: start FreeType through the engine's memory (logs "Could not
// initialize FreeType" on failure) and let "advance" of "CharacterInfo" read data stored as
// "width"; and stop it again.
void InitializeDynamicFonts();
void CleanupDynamicFonts();

// Null while FreeType is not running.
FT_LibraryRec_* GetFreeTypeLibrary();

// Dynamic fonts render every code from 32 up.
inline bool IsDynamicCharacterAvailable(int character) { return character >= 32; }
