/*
 * Checks a unit's code as either an 18-character credit code or an organisation code of eight
 * characters, a hyphen and a check character, and returns the user's message for the first problem
 * found. readCreditCode checks every character and the check character of a credit code, then the
 * organisation code embedded in it. unitCodeProblem reports its problem, and storedUnitCode keeps
 * that embedded organisation code in place of a valid credit code.
 */
#include "UnitCode.h"

#include <QRegularExpression>

namespace store {
namespace {

// The credit code's alphabet leaves out I, O, Z, S and V, which are read as digits.
const QString kCreditAlphabet = QStringLiteral("0123456789ABCDEFGHJKLMNPQRTUWXY");

QString organisationCodeProblem(const QString& code) {
    if (code.size() < 9 || code.at(8) != u'-')
        return QStringLiteral("组织机构代码第9位请使用英文输入法的-");
    // The check character class also admits "|"; the check below rejects it anyway.
    static const QRegularExpression pattern(QStringLiteral("^([0-9A-Z]){8}-[0-9|X]$"));
    const QString wrong = QStringLiteral("组织机构代码不正确，请仔细检查！");
    if (!pattern.match(code).hasMatch())
        return wrong;
    static const int weights[8] = {3, 7, 9, 10, 5, 8, 4, 2};
    static const QString alphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += weights[i] * static_cast<int>(alphabet.indexOf(code.at(i)));
    // A remainder of 0 gives 11 and so "0"; a remainder of 1 gives 10 and so "X".
    const int check = 11 - sum % 11;
    const QString expected = check == 10   ? QStringLiteral("X")
                             : check == 11 ? QStringLiteral("0")
                                           : QString::number(check);
    return code.mid(9, 1) == expected ? QString() : wrong;
}

} // namespace

CreditCode readCreditCode(const QString& code) {
    CreditCode result;
    if (code.size() != 18)
        return result;
    // Any 18-character input counts as a credit code from here on, so unitCodeProblem never checks
    // it as an organisation code.
    result.isCreditCode = true;
    static const int weights[17] = {1, 3, 9, 27, 19, 26, 16, 17, 20, 29, 25, 13, 8, 24, 10, 30, 28};
    int sum = 0;
    for (int i = 0; i < 18; ++i) {
        const auto value = kCreditAlphabet.indexOf(code.at(i));
        if (value < 0) {
            result.problem = QStringLiteral("统一社会信用代码第%1位“%2”不是允许的字符（数字或除I、"
                                            "O、Z、S、V以外的大写英文字母），请仔细检查！")
                                 .arg(i + 1)
                                 .arg(code.at(i));
            return result;
        }
        if (i < 17)
            sum += weights[i] * static_cast<int>(value);
    }
    // The outer modulo turns a sum divisible by 31 into check 0 rather than 31.
    const int check = (31 - sum % 31) % 31;
    if (code.at(17) != kCreditAlphabet.at(check)) {
        result.problem = QStringLiteral("统一社会信用代码的校验码（第18位）不正确，请仔细检查！");
        return result;
    }
    // The 9th to 16th characters and the 17th make the organisation code, in the form
    // "XXXXXXXX-Y".
    const QString organisation = code.mid(8, 8) + u'-' + code.at(16);
    if (organisationCodeProblem(organisation).isEmpty())
        result.organisationCode = organisation;
    else
        result.problem = QStringLiteral("统一社会信用代码中的组织机构代码%1不正确，请仔细检查！")
                             .arg(organisation);
    return result;
}

QString unitCodeProblem(const QString& code) {
    const CreditCode credit = readCreditCode(code);
    if (credit.isCreditCode)
        return credit.problem;
    // Longer than an organisation code and without its hyphen: a credit code mistyped.
    if (code.size() > 10 && !code.contains(u'-'))
        return QStringLiteral("统一社会信用代码应为18位，现为%1位，请仔细检查！").arg(code.size());
    return organisationCodeProblem(code);
}

QString storedUnitCode(const QString& code) {
    const CreditCode credit = readCreditCode(code);
    // Anything other than a valid credit code is stored as typed.
    return credit.organisationCode.isEmpty() ? code : credit.organisationCode;
}

} // namespace store
