#pragma once
// Dynamic fonts without bytes, asked for by family name at 16 pixels (faces only, no texture),
// destroyed when the holder goes.
#include <vector>

namespace TextRendering
{
class Font;
}

class NamedTestFonts
{
public:
    NamedTestFonts() = default;
    NamedTestFonts(const NamedTestFonts&) = delete;
    NamedTestFonts& operator=(const NamedTestFonts&) = delete;
    ~NamedTestFonts();

    TextRendering::Font& Named(const char* family);

private:
    std::vector<TextRendering::Font*> m_Fonts;
};
