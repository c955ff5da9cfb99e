// ravitol: memory-tuning recommendations for a file server, from its segment
// statistics report or from figures typed at the console.
#include "run/run.hpp"
#include "textio/textio.hpp"

int main(int argc, char** argv) {
    const ravitol::Outcome outcome =
        ravitol::runCommandLine(ravitol::commandLineArguments(argc, argv));
    ravitol::holdOwnWindowOpen();
    return ravitol::exitStatus(outcome);
}
