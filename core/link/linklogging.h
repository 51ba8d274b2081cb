#pragma once

#include <QLoggingCategory>

namespace Kelvane::Link {

/// "kelvane.link.client": what a start that looks for a running instance does on the way.
/// Warnings show by default; the progress lines only when asked for
/// (QT_LOGGING_RULES="kelvane.link.client.info=true").
Q_DECLARE_LOGGING_CATEGORY(lcClient)

} // namespace Kelvane::Link
