#pragma once
// The frames a headless capture wrote and the reviewed reference images, as the checks read
// them (the board's here, the milestone scene's tests, the kit scenes' in Tools/SpriteKitScene).

#include <cstdint>
#include <vector>

// RGBA rows, bottom first, of a PNG file; empty when it cannot be read.
std::vector<uint8_t> ReadPNGRows(const char* path, int& width, int& height);
