// trelm_player: the player program (Classes/TrelmPlayerMain.h).
#include "Classes/TrelmPlayerMain.h"

int main(int argc, char** argv)
{
    return TrelmPlayerMain(argc, argv);
}
