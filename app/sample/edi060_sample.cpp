// edi060-sample: writes a sample clinic for trying the claim module and for benchmarks.
#include "sample/SampleClinic.h"

int main(int argc, char** argv) {
    return SampleClinic::run(argc, argv);
}
