/*
 * Builds the list on first call, so static registrars can fill it in any order.
 */
#include "roundtrip/Roundtrip.h"

std::vector<RoundtripKind>& RoundtripKinds()
{
    static std::vector<RoundtripKind> kinds;
    return kinds;
}
