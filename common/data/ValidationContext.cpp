/*
 * Keeps the one validation context that its callers share, and adds up the run time of a sword
 * type.
 */
#include "data/ValidationContext.h"

ValidationContext& CurrentValidationContext()
{
    static ValidationContext context;
    return context;
}

int16_t ValidationContext::SwordTypeLength(int32_t swordType) const
{
    if (!IndexBelow(swordType, SwordTypeCount()))
        return 0;
    int16_t length = 0;
    for (int32_t time : swordPositionTimes[static_cast<size_t>(swordType)]) {
        length = static_cast<int16_t>(length + time);
        // Applied after each addition: 6000 + 5000 becomes 9999 before the next time is added.
        if (length > 9999)
            length = 9999;
    }
    return length;
}
