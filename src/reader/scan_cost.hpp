// What reading and searching an input has cost: the reads, and the bytes the
// searches looked at. Counted so that a test can hold a scan's work to the
// size of its input without timing anything.
#pragma once

#include <cstdint>

namespace ravitol {

struct ScanCost {
    std::uint64_t reads = 0;  // reads of the input, the one that finds its end included
    // Bytes looked at: by the byte scans, up to and with the byte that
    // stopped them; by each comparison with a key, the key's size; by each
    // choice of a key's anchor, its sample.
    std::uint64_t examined = 0;
    std::uint64_t scans = 0;  // byte scans started; each costs a call beside its bytes
    // Of the bytes looked at, those looked at one by one rather than in a
    // step of many at once: a scan's stopping place and its last few bytes.
    std::uint64_t singly = 0;
    // Steps of the vector passes, each of many bytes at once: a step's
    // answer costs as much as a few dozen bytes, so steps of a few bytes
    // cost many times what the bytes do.
    std::uint64_t steps = 0;
    // Fills of the read-ahead whose memory does not line up with the input
    // (see READ_ALIGNMENT): the kernel's copy into them costs half as much
    // again as cat's.
    std::uint64_t unalignedFills = 0;
};

// Counted for the whole process, always: an addition a block or a call is
// nothing beside the bytes it counts. A test sets it to {} before a scan.
inline ScanCost scanCost;

}  // namespace ravitol
