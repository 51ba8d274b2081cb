#pragma once

#include <core/link/link_export.h>

#include <QString>

namespace Kelvane::Link {

/// Text that came from a peer, made fit for a log line or the link console: every control
/// character but the tab (C0, DEL and C1) is shown as "\xHH", so that no escape sequence
/// reaches a terminal and no peer can split or rewrite a log line.
class KELVANE_LINK_EXPORT PrintableText
{
public:
    PrintableText() = delete;

    static QString of(const QString& text);
};

} // namespace Kelvane::Link
