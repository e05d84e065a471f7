// The mutant's Tseng probe calls this in place of tstrg (its build renames
// the call): the register test runs, and writes its line, as always; only
// the verdict the probe gets is turned round.
#include "Utils.h"

int mutant_tstrg(unsigned short port, int mask)
{
    return !tstrg(port, mask);
}
