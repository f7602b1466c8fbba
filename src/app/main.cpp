// advplay: plays an adventure game from the game folder.
#include "app/Entry.h"

int main(int argc, char** argv) {
    return RunEngine(argc, argv);
}
