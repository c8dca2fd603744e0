#pragma once
// FreeType over the engine's labelled allocator: every block FreeType takes is under the font
// label (40), aligned to 16. Main thread only.

struct FT_LibraryRec_;
struct FT_MemoryRec_;

void* FreeTypeAllocate(FT_MemoryRec_* memory, long size);
void FreeTypeFree(FT_MemoryRec_* memory, void* block);
void* FreeTypeReallocate(FT_MemoryRec_* memory, long currentSize, long newSize, void* block);

// A library with the default modules whose memory record (a copy of hooks) lives under the
// font label. 0, 7 when the record cannot be allocated, else FreeType's error.
int InitFreeTypeWithEngineMemory(FT_LibraryRec_** library, const FT_MemoryRec_& hooks);
// Releases library and its record; null does nothing. Always 0.
int DoneFreeTypeWithEngineMemory(FT_LibraryRec_* library);
