#pragma once

#include <core/net/net_export.h>

#include <QString>

class QUrl;

namespace Kelvane::Net {

/// How addresses appear where people read them. All static; any thread.
class KELVANE_CORE_NET_EXPORT UrlText
{
public:
    UrlText() = delete;

    /// The address without its user-info, query and fragment: what a message may show,
    /// since those parts often carry passwords and tokens.
    static QString forMessage(const QUrl& url);
    /// The same for an address text; a text that does not parse shows as its part before
    /// any "?" or "#", with anything up to an "@" after the scheme dropped.
    static QString forMessage(const QString& text);
    /// Whether the host is this machine's loopback interface (127.0.0.0/8, ::1, localhost).
    static bool isLoopback(const QString& host);
};

} // namespace Kelvane::Net
