/*
 * Runs the program with RegisterSubsystemPages as its page registration and returns RunProgram's
 * result.
 */
#include "program_pages.h"
#include "startup.h"

int main(int argc, char** argv) { return RunProgram(argc, argv, &RegisterSubsystemPages); }
