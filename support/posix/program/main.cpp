/*
 * Program entry point that hands its arguments straight to ProgramMain.
 */
#include "support/program_entry.h"

int main(int argc, char** argv) {
    return bmpfx::ProgramMain(argc, argv);
}
