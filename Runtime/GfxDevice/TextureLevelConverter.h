#pragma once
// Converting a texture level a device cannot sample into a format it can (decompressing a block
// format, changing a layout) belongs to the texture layer above the devices: it installs its
// converter here at start-up, and a device converts through it. Without one, a device uploads
// only data already in its upload format. Set on the main thread before a device uploads.

#include <cstdint>

// Converts one level (width x height x depth pixels) from sourceFormat to destinationFormat;
// false when it cannot (nothing is uploaded then).
typedef bool (*TextureLevelConverter)(const void* source, uint32_t sourceFormat, void* destination, uint32_t destinationFormat, int width, int height, int depth);
void SetTextureLevelConverter(TextureLevelConverter converter);
TextureLevelConverter GetTextureLevelConverter();
