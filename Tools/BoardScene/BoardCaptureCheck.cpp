// BoardCaptureCheck: checks a captured frame of the board scene against its reviewed reference
// image. Both must be the picture BoardPicture.h computes (so a wrong reference cannot pass),
// and the capture must equal the reference pixel for pixel (llvmpipe renders deterministically).
//
//     BoardCaptureCheck <capture.png> <reference.png> [--window [--name <text>]]
//
// --window: the picture with Game.BoardWindow's GUI over the board; --name: with the ASCII text
// in its name field.
// Exit 0 when both hold; 1 with the wrong pixels on standard error; 2 on bad arguments.

#include "Tools/BoardScene/BoardPicture.h"
#include "Tools/BoardScene/BoardScene.h"
#include "Tools/BoardScene/CapturedPNG.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
bool CheckFile(const char* what, const char* path, bool withWindow, const std::u16string& name, std::vector<uint8_t>& pixels)
{
    int width = 0, height = 0;
    pixels = ReadPNGRows(path, width, height);
    if (pixels.empty() || width != BoardScene::kWidth || height != BoardScene::kHeight)
    {
        std::fprintf(stderr, "BoardCaptureCheck: the %s %s is not a readable %d x %d PNG\n", what, path, BoardScene::kWidth, BoardScene::kHeight);
        return false;
    }
    const BoardScene::PictureCheck check = BoardScene::CheckBoardPicture(pixels, withWindow, name);
    if (check.wrongPixels != 0)
        std::fprintf(stderr, "BoardCaptureCheck: the %s %s has %d pixels unlike the board's picture:\n%s", what, path, check.wrongPixels, check.report.c_str());
    return check.wrongPixels == 0;
}
}

int main(int argc, char** argv)
{
    const bool withWindow = (argc == 4 || argc == 6) && std::strcmp(argv[3], "--window") == 0;
    const bool withName = argc == 6 && std::strcmp(argv[4], "--name") == 0 && argv[5][0] != 0;
    std::u16string name;
    bool ascii = true;
    for (const char* c = withName ? argv[5] : ""; *c != 0; ++c)
    {
        ascii = ascii && static_cast<unsigned char>(*c) < 0x80;
        name += char16_t(static_cast<unsigned char>(*c));
    }
    if ((argc != 3 && !withWindow) || (argc == 6 && !withName) || !ascii)
    {
        std::fprintf(stderr, "usage: BoardCaptureCheck <capture.png> <reference.png> [--window [--name <text>]]\n");
        return 2;
    }
    std::vector<uint8_t> capture, reference;
    const bool captureRight = CheckFile("capture", argv[1], withWindow, name, capture);
    const bool referenceRight = CheckFile("reference", argv[2], withWindow, name, reference);
    int different = 0;
    if (capture.size() == reference.size())
        for (size_t i = 0; i < capture.size(); i += 4)
            if (std::memcmp(&capture[i], &reference[i], 4) != 0 && different++ < 8)
                std::fprintf(stderr, "BoardCaptureCheck: pixel %zu, %zu differs from the reference\n", (i / 4) % BoardScene::kWidth, (i / 4) / BoardScene::kWidth);
    if (different != 0)
        std::fprintf(stderr, "BoardCaptureCheck: %d pixels differ from the reference\n", different);
    if (!captureRight || !referenceRight || different != 0 || capture.size() != reference.size())
        return 1;
    std::printf("BoardCaptureCheck: %s is the board's picture and the reference's\n", argv[1]);
    return 0;
}
