#pragma once
// A recorded display list's refreshed values, read from the property sheet it is called with
// (the device's readDisplayListValues hook): the slots of one patch table in the layout of
// ThreadedDisplayList::FillValues, over the defaults the device wrote there.

#include <cstdint>

class ShaderPropertySheet;
struct GfxDisplayListPatches;

// A value slot takes min(elements the sheet holds, the slot's array size) of the sheet's
// property of its name and kind; a texture takes the sheet texture's id, a buffer its handle.
// What the sheet lacks keeps its default.
void ReadDisplayListValues(const ShaderPropertySheet& sheet, const GfxDisplayListPatches& patches, int table, uint8_t* block);
