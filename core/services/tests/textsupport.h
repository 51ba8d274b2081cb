#pragma once

// Helpers shared by the tests of the tagged text format.

#include <core/services/text/structuredwriter.h>
#include <core/services/text/tagrecord.h>

#include <tests/support/qtprinters.h>

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

namespace Kelvane::Core {

inline void PrintTo(const TagRecord& record, std::ostream* out)
{
    *out << record.toText().toStdString();
    if (!record.attributes())
        *out << " (no attribute map)";
}

inline TagAttributes attributesOf(std::initializer_list<TagAttributes::Entry> entries)
{
    TagAttributes attributes;
    for (const auto& [name, value] : entries)
        attributes.insert(name, value);
    return attributes;
}

/// The text a writer makes of what `write` does, closed.
inline QString writtenText(const std::function<void(StructuredWriter&)>& write)
{
    QByteArray bytes;
    QBuffer output(&bytes);
    StructuredWriter writer(output, QStringLiteral("test"));
    write(writer);
    writer.close();
    return QString::fromUtf8(bytes);
}

/// The lines of a written text after the header, without the final line end.
inline QStringList bodyLines(const QString& text)
{
    QStringList lines = text.split(u'\n');
    lines.removeFirst();
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace Kelvane::Core
