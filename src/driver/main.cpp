/*
 * Hands the command line to program_entry; if that returns, the exit status is 0.
 */
#include "driver/entry.hpp"

int main(int argc, char** argv) {
    tarvek::program_entry(argc, argv);
}
