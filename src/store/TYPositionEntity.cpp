#include "TYPositionEntity.h"

#include <algorithm>

float TYPositionEntity::maxPrice() const
{
    return float(std::max({m_price, m_cutpoint, m_earnpoint}));
}

void TYPositionEntity::setMaxPrice(float)
{
    // Derived from the three prices; kept settable because the record exposes it.
}
