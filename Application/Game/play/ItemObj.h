#pragma once
#include "data/Item.h"
#include "play/FieldObj.h"

#include <cstdint>

// An item on the stage during play, or the item a character carries.
class cItemObj : public cFieldObj {
public:
    cEdItem m_Def;
    int32_t m_bCarried = 0;

    cItemObj() = default;
    cItemObj(const cItemObj&) = default;
    cItemObj& operator=(const cItemObj&) = default;
    ~cItemObj() override = default;
};
