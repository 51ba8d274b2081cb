#include "textbuffer.h"

#include <core/services/failures/checks.h>

#include <QLocale>

#include <charconv>
#include <cmath>
#include <string>

namespace Kelvane::Core {

namespace {

const QLatin1String s_notANumber("NaN");
const QString s_infinity(QChar(0x221E));

// Integer digits of the largest double, a sign and a separator, with room to spare.
constexpr int s_fixedOverhead = 320;

char32_t firstCodePoint(const QString& text)
{
    const QList<uint> codePoints = text.toUcs4();
    return codePoints.isEmpty() ? U'0' : static_cast<char32_t>(codePoints.first());
}

} // namespace

TextBuffer::TextBuffer(int decimals)
    : m_decimals(decimals)
{
    if (decimals < 0 || decimals > MaxDecimals)
        throw Checks::badObject(QString::number(decimals));
    const QLocale locale;
    m_decimalPoint = locale.decimalPoint();
    m_minusSign = locale.negativeSign();
    m_zeroDigit = firstCodePoint(locale.zeroDigit());
}

QString TextBuffer::format(double number) const
{
    if (std::isnan(number))
        return s_notANumber;
    if (std::isinf(number))
        return number < 0 ? m_minusSign + s_infinity : s_infinity;

    // to_chars rounds correctly, ties to even on the exact binary value, and ignores the
    // C locale that the application object sets.
    std::string digits(static_cast<std::size_t>(m_decimals + s_fixedOverhead), '\0');
    const auto converted = std::to_chars(digits.data(), digits.data() + digits.size(), number,
                                         std::chars_format::fixed, m_decimals);
    digits.resize(static_cast<std::size_t>(converted.ptr - digits.data()));

    bool allZero = true;
    QString text;
    text.reserve(static_cast<qsizetype>(digits.size()) + 1);
    for (const char c : digits) {
        if (c >= '0' && c <= '9') {
            allZero = allZero && c == '0';
            const char32_t digit = m_zeroDigit + static_cast<char32_t>(c - '0');
            text.append(QString::fromUcs4(&digit, 1));
        } else if (c == '.') {
            text.append(m_decimalPoint);
        }
    }
    return digits.front() == '-' && !allZero ? m_minusSign + text : text;
}

} // namespace Kelvane::Core
