#include "program/entry.hpp"
#include "report/process.hpp"

#include <new>

int main(int argc, char** argv) {
    // Every allocation of the program is checked where it is made; this is the backstop, so
    // that no allocation anywhere can end the program by an escaped exception.
    try {
        tarvek::program_entry(argc, argv);
    } catch (const std::bad_alloc&) {
        tarvek::out_of_memory();
    }
}
