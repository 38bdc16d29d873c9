/*
 * Passes the command line on unchanged; the result becomes the exit code.
 */
#include "engine/core/shell.h"

int main(int argc, char** argv) { return WinMain(argc, argv); }
