#pragma once

#include <core/services/services_export.h>

#include <QString>

namespace Kelvane::Core {

/// Turns a number into text with a fixed number of decimals, with the digits, decimal
/// separator and minus sign of the default locale as it was at construction. No grouping.
/// Formatting changes no state, so one instance may serve several threads.
class KELVANE_CORE_SERVICES_EXPORT TextBuffer
{
public:
    /// The largest number of decimals: enough for every digit of the smallest double.
    static constexpr int MaxDecimals = 340;

    /// `decimals` from 0 to MaxDecimals; anything else is an IllegalArgument.
    explicit TextBuffer(int decimals);

    /// The number with exactly `decimals` digits after the separator (none and no separator
    /// for 0), rounded half to even on the number's exact binary value. A result that shows
    /// only zeros has no minus sign.
    QString format(double number) const;

private:
    int m_decimals;
    QString m_decimalPoint;
    QString m_minusSign;
    char32_t m_zeroDigit;
};

} // namespace Kelvane::Core
