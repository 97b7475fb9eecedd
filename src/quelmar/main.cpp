// quelmar: compares an altimetry product's positions with a precise orbit.
//
// The run (or the batch of runs) that the command line asks for, its outcome
// turned into the exit status.
#include <malloc.h>

#include "io/process_exit.hpp"
#include "quelmar/run_quelmar.hpp"

int main(int argc, char* argv[]) {
  // One heap for all threads: the comparison's threads allocate a few blocks
  // per slice of thousands of epochs, too few to contend, while a heap per
  // thread would keep its own freed blocks (decompressed chunks freed by
  // whichever thread read the next) and add megabytes to the peak memory.
  mallopt(M_ARENA_MAX, 1);
  exit_process(run_quelmar(argc, argv));
}
