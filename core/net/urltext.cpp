#include "urltext.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <arpa/inet.h>
#include <iterator>

namespace Kelvane::Net {

QString UrlText::forMessage(const QUrl& url)
{
    if (!url.isValid())
        return forMessage(url.toString(QUrl::FullyEncoded));
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString(QUrl::FullyEncoded);
}

QString UrlText::forMessage(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        return forMessage(url);
    QString shown = text;
    const qsizetype cut = shown.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        shown.truncate(cut);
    const qsizetype schemeEnd = shown.indexOf(QLatin1String("://"));
    const qsizetype at = shown.lastIndexOf(u'@');
    if (at >= 0) {
        const qsizetype start = schemeEnd >= 0 ? schemeEnd + 3 : 0;
        const qsizetype slash = shown.indexOf(u'/', start);
        if (at >= start && (slash < 0 || at < slash))
            shown.remove(start, at + 1 - start);
    }
    return shown;
}

bool UrlText::isLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QString bare = host;
    if (bare.startsWith(u'[') && bare.endsWith(u']'))
        bare = bare.mid(1, bare.size() - 2);
    const QByteArray text = bare.toLatin1();
    unsigned char bytes[16] = {};
    if (::inet_pton(AF_INET, text.constData(), bytes) == 1)
        return bytes[0] == 127;
    if (::inet_pton(AF_INET6, text.constData(), bytes) == 1) {
        static const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        return std::equal(std::begin(bytes), std::end(bytes), std::begin(loopback));
    }
    return false;
}

} // namespace Kelvane::Net
