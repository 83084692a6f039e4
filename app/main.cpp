/*
 * Hands the process's arguments to RunKulmo and returns its exit code.
 */
#include "app/km_startup.h"

int main(int argc, char** argv) { return RunKulmo(argc, argv); }
