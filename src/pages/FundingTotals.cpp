/*
 * Keeps the two received-fund figures and signals only when a set call changes one.
 */
#include "FundingTotals.h"

namespace pages {

void FundingTotals::set(const QString& received, const QString& cityReceived) {
    if (received == received_ && cityReceived == cityReceived_)
        return;
    received_ = received;
    cityReceived_ = cityReceived;
    emit changed();
}

} // namespace pages
