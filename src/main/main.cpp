// ravitol: memory-tuning recommendations for a file server, from its segment
// statistics report or from figures typed at the console.
#include "run.hpp"
#include "textio/textio.hpp"

int main(int argc, char** argv) {
    int status = ravitol::runProgram(ravitol::commandLineArguments(argc, argv));
    ravitol::holdOwnWindowOpen();
    return status;
}
