#include "charsetsniffer.h"

#include <core/services/failures/checks.h>

#include <QIODevice>

#include <array>

namespace Kelvane::Text {

namespace {

struct Mark
{
    const char* charset;
    QByteArrayView bytes;
};

// The order matters: the UTF-32 little-endian mark begins with the UTF-16 one.
const std::array<Mark, 5> s_byteOrderMarks {{
    {"UTF-32BE", QByteArrayView("\x00\x00\xFE\xFF", 4)},
    {"UTF-32LE", QByteArrayView("\xFF\xFE\x00\x00", 4)},
    {"UTF-16BE", QByteArrayView("\xFE\xFF", 2)},
    {"UTF-16LE", QByteArrayView("\xFF\xFE", 2)},
    {"UTF-8", QByteArrayView("\xEF\xBB\xBF", 3)},
}};

} // namespace

std::optional<QString> CharsetSniffer::detect(QIODevice& input)
{
    char buffer[4];
    qint64 count = 0;
    while (count < qint64(sizeof buffer)) {
        const qint64 read = input.read(buffer + count, qint64(sizeof buffer) - count);
        if (read < 0) {
            const QString reason = input.errorString();
            input.close();
            throw Core::CoreFailure(QStringLiteral("Could not read the start of the text: ")
                                    + reason);
        }
        if (read == 0)
            break;
        count += read;
    }
    input.close();
    return detect(QByteArrayView(buffer, count));
}

std::optional<QString> CharsetSniffer::detect(QByteArrayView bytes)
{
    for (const Mark& mark : s_byteOrderMarks) {
        if (bytes.startsWith(mark.bytes))
            return QString::fromLatin1(mark.charset);
    }
    return std::nullopt;
}

QString CharsetSniffer::defaultCharset()
{
    return QStringLiteral("UTF-8");
}

QString CharsetSniffer::fallbackCharset()
{
    return QStringLiteral("ISO-8859-1");
}

QByteArray CharsetSniffer::byteOrderMark(const QString& charset)
{
    for (const Mark& mark : s_byteOrderMarks) {
        if (charset == QLatin1String(mark.charset))
            return mark.bytes.toByteArray();
    }
    throw Core::Checks::badText(charset);
}

} // namespace Kelvane::Text
