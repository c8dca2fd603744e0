// FreeType over the engine's memory: a library made and released through the hooks (the font
// class's initialise hook has already started one), and the messages of a failed start.
#include "Modules/TextRendering/Public/DynamicFontFreeType.h"
#include "Modules/TextRendering/Public/FreeTypeMemory.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
int s_Allocations = 0;
int s_Frees = 0;

void* CountingAllocate(FT_Memory memory, long size)
{
    ++s_Allocations;
    return FreeTypeAllocate(memory, size);
}

void CountingFree(FT_Memory memory, void* block)
{
    ++s_Frees;
    FreeTypeFree(memory, block);
}
}

TEST(FreeTypeMemoryTests, LibraryLivesOnTheEngineHooks)
{
    EXPECT_NE(GetFreeTypeLibrary(), nullptr);
    FT_MemoryRec_ hooks;
    hooks.user = nullptr;
    hooks.alloc = &CountingAllocate;
    hooks.free = &CountingFree;
    hooks.realloc = &FreeTypeReallocate;
    FT_Library library = nullptr;
    ASSERT_EQ(InitFreeTypeWithEngineMemory(&library, hooks), 0);
    ASSERT_NE(library, nullptr);
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(library, &major, &minor, &patch);
    EXPECT_EQ(major, 2);
    EXPECT_GT(s_Allocations, 0);
    EXPECT_EQ(DoneFreeTypeWithEngineMemory(library), 0);
    EXPECT_EQ(s_Frees, s_Allocations);
    EXPECT_EQ(DoneFreeTypeWithEngineMemory(nullptr), 0);
}
