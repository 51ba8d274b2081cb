#pragma once

#include <core/link/link_export.h>

#include <QString>

namespace Kelvane::Link {

/// Hears the traffic of the server's conversations: every whole line a client sent and
/// every line the server answered, its control characters escaped (PrintableText). Called on the
/// conversations' threads, one line at a time per conversation; it must not throw and should not
/// block.
class KELVANE_LINK_EXPORT StreamTap
{
public:
    virtual ~StreamTap();
    virtual void traffic(bool fromClient, const QString& line) = 0;
};

} // namespace Kelvane::Link
