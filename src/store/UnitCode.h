#pragma once

#include <QString>

namespace store {

// What an 18-character unified social credit code tells about the organisation code it
// contains (characters 9 to 17).
struct CreditCode {
    bool isCreditCode = false; // 18 characters: judged as a credit code
    QString problem;           // why it is no valid credit code; empty when valid
    QString organisationCode;  // "XXXXXXXX-X" when valid
};

CreditCode readCreditCode(const QString& code);

// "" when code is a valid organisation code ("XXXXXXXX-X", GB 11714 check character) or a
// valid unified social credit code holding one, else the message.
QString unitCodeProblem(const QString& code);

// The organisation code to store for what the box holds: the one a valid credit code
// contains, otherwise the text as typed.
QString storedUnitCode(const QString& code);

} // namespace store
