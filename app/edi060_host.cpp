/*
 * Program entry: the whole run, arguments and exit code, is HostRunner::run's.
 */
#include "HostRunner.h"

int main(int argc, char** argv) {
    return HostRunner::run(argc, argv);
}
