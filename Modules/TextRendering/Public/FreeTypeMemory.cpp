/*
 * Runs FreeType on the engine's allocator and keeps the bookkeeping that this needs. Starting a
 * library allocates a memory record, fills it from the caller's hooks and stores the pair in one
 * shared table. Stopping a library looks its pair up there, so that the record can be released
 * after it.
 */
#include "Modules/TextRendering/Public/FreeTypeMemory.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>

#define TRELM_LOG_SOURCE "Modules/TextRendering/Public/FreeTypeMemory.cpp"

namespace
{
// FreeType's public interface gives no way back from a library to its memory record.
struct LibraryMemory
{
    FT_Library library;
    FT_Memory memory;
};

dynamic_array<LibraryMemory>& LibraryRecords()
{
    static dynamic_array<LibraryMemory> records(kMemFont);
    return records;
}
}

void* FreeTypeAllocate(FT_MemoryRec_* memory, long size)
{
    (void)memory;
    return TRELM_MALLOC_ALIGNED(kMemFont, size_t(size), 16);
}

void FreeTypeFree(FT_MemoryRec_* memory, void* block)
{
    (void)memory;
    TRELM_FREE(kMemFont, block);
}

void* FreeTypeReallocate(FT_MemoryRec_* memory, long currentSize, long newSize, void* block)
{
    (void)memory;
    (void)currentSize;
    return TRELM_REALLOC_ALIGNED(kMemFont, block, size_t(newSize), 16);
}

int InitFreeTypeWithEngineMemory(FT_LibraryRec_** library, const FT_MemoryRec_& hooks)
{
    FT_Memory memory = static_cast<FT_Memory>(TRELM_MALLOC_ALIGNED(kMemFont, sizeof(FT_MemoryRec_), 8));
    TRELM_ERROR_FAIL_COND_V(memory == nullptr, 7, "FT_Init_FreeType: cannot allocate memory manager");
    *memory = hooks;
    const FT_Error error = FT_New_Library(memory, library);
    // On this path no library exists to use the record, so it is freed here and never enters the
    // table.
    if (error != 0)
    {
        TRELM_FREE(kMemFont, memory);
        return error;
    }
    // FT_New_Library yields a library without modules, so they are registered separately.
    FT_Add_Default_Modules(*library);
    LibraryRecords().push_back(LibraryMemory{*library, memory});
    return 0;
}

int DoneFreeTypeWithEngineMemory(FT_LibraryRec_* library)
{
    if (library == nullptr)
        return 0;
    dynamic_array<LibraryMemory>& records = LibraryRecords();
    LibraryMemory* record = std::find_if(records.begin(), records.end(), [library](const LibraryMemory& r) { return r.library == library; });
    // FreeType still frees through the record while it shuts down, so the record must outlive this
    // call.
    FT_Done_Library(library);
    if (record != records.end())
    {
        TRELM_FREE(kMemFont, record->memory);
        records.erase(record);
    }
    // With the last library gone, the static table gives up its own storage too.
    if (records.empty())
        records.set_capacity(0);
    return 0;
}
