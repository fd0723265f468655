#pragma once

#include <QString>

namespace store {

// The plan category of the special innovation funds.
inline QString innovationFundCategory() {
    return QStringLiteral("科技创新专项资金");
}

// Exactly the innovation fund: it has its own expenditure subjects, and a previous report
// passes its closing section on only to a report on the same side of this line.
inline bool isInnovationFund(const QString& planCategory) {
    return planCategory == innovationFundCategory();
}

// The Word report comes from the innovation-fund template for any category that names the
// fund, a wider rule than the one for the expenditure page.
inline bool usesInnovationFundTemplate(const QString& planCategory) {
    return planCategory.contains(innovationFundCategory());
}

} // namespace store
