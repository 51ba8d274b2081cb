#include "packagetextreader.h"

#include "archivemodelreader.h"
#include "modelformat.h"

#include <core/services/failures/failures.h>

#include <QByteArrayView>
#include <QHash>
#include <QIODevice>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace Kelvane::BlockDiagram {

namespace {

const QLatin1String s_textTooLarge("The file is larger than %1 bytes");
const QLatin1String s_textUnreadable("The file cannot be read: %1");
const QLatin1String s_binaryPart("it holds binary data, not text");

constexpr qint64 s_textChunk = qint64(64) * 1024;

// One text part's bytes, a slice of the file.
class TextPart : public PackagePart
{
public:
    explicit TextPart(QByteArrayView bytes)
        : m_bytes(bytes)
    { }

    qint64 read(char* data, qint64 size) override
    {
        const qint64 count = std::min(size, qint64(m_bytes.size()) - m_position);
        if (count > 0)
            std::memcpy(data, m_bytes.data() + m_position, std::size_t(count));
        m_position += std::max<qint64>(count, 0);
        return std::max<qint64>(count, 0);
    }
    QString errorText() const override { return {}; }

private:
    QByteArrayView m_bytes;
    qint64 m_position = 0;
};

class TextParts : public PackageParts
{
public:
    struct Slice
    {
        qsizetype start;
        qsizetype length;
        bool binary;
    };

    explicit TextParts(QByteArray content)
        : m_content(std::move(content))
    {
        split();
    }

    QStringList names() const override { return m_names; }
    std::unique_ptr<PackagePart> open(const QString& name, QString& reason) override
    {
        const Slice slice = m_slices.value(name);
        const QByteArrayView bytes = QByteArrayView(m_content).sliced(slice.start, slice.length);
        // Binary parts (data, pictures) are never model XML.
        if (slice.binary) {
            reason = s_binaryPart;
            return nullptr;
        }
        return std::make_unique<TextPart>(bytes);
    }

private:
    // The lines that begin with a mark, each the start of its line and of the next one.
    void split()
    {
        const QByteArrayView content(m_content);
        const QByteArray prefix = QByteArray(ModelFormat::PACKAGE_TEXT_MARK_PREFIX.data(),
                                             ModelFormat::PACKAGE_TEXT_MARK_PREFIX.size());
        const QByteArray partMark = QByteArray(ModelFormat::PACKAGE_TEXT_PART_MARK.data(),
                                               ModelFormat::PACKAGE_TEXT_PART_MARK.size());
        QString open; // the part whose bytes run up to the next mark
        Slice openSlice {0, 0, false};
        qsizetype from = 0;
        while (from < content.size()) {
            // `from` starts a line: a mark there (the line after another mark) is found by the
            // line end before it.
            qsizetype mark = content.startsWith(prefix) && from == 0 ? 0 : -1;
            if (mark < 0) {
                const qsizetype found
                    = content.indexOf(QByteArray('\n' + prefix), std::max<qsizetype>(from - 1, 0));
                if (found < 0)
                    break;
                mark = found + 1;
            }
            qsizetype lineEnd = content.indexOf('\n', mark);
            if (lineEnd < 0)
                lineEnd = content.size();
            const qsizetype next = std::min(lineEnd + 1, content.size());
            if (!open.isNull())
                close(open, openSlice, mark);
            open = QString();
            const QByteArrayView line = content.sliced(mark, lineEnd - mark).trimmed();
            if (line.startsWith(partMark) && line.size() > partMark.size()
                && (line[partMark.size()] == ' ' || line[partMark.size()] == '\t')) {
                QByteArrayView rest = line.sliced(partMark.size()).trimmed();
                bool binary = false;
                const QByteArrayView binaryMark(ModelFormat::PACKAGE_TEXT_BINARY_MARK.data(),
                                                ModelFormat::PACKAGE_TEXT_BINARY_MARK.size());
                if (rest.endsWith(binaryMark) && rest.size() > binaryMark.size()
                    && (rest[rest.size() - binaryMark.size() - 1] == ' '
                        || rest[rest.size() - binaryMark.size() - 1] == '\t')) {
                    rest = rest.chopped(binaryMark.size()).trimmed();
                    binary = true;
                }
                while (rest.startsWith('/'))
                    rest = rest.sliced(1);
                open = QString::fromUtf8(rest);
                openSlice = {next, 0, binary};
            }
            from = next;
        }
        if (!open.isNull())
            close(open, openSlice, content.size());
    }

    void close(const QString& name, Slice slice, qsizetype end)
    {
        slice.length = std::max<qsizetype>(end - slice.start, 0);
        // The first part of a name is the one read, as for a zip archive's entries.
        if (name.isEmpty() || m_slices.contains(name))
            return;
        if (m_names.size() >= ReadLimits::MAX_PARTS)
            throw Core::CoreFailure(ReadLimits::tooManyPartsText());
        m_slices.insert(name, slice);
        m_names.append(name);
    }

    QByteArray m_content;
    QHash<QString, Slice> m_slices;
    QStringList m_names;
};

// Whether the package begin mark starts a line of the head after no more than the short
// model section: text files of some releases follow a whole nested model with a package of
// further parts, and those are read as nested text.
bool beginsPackageAfterStub(QByteArrayView head)
{
    const QByteArrayView mark(ModelFormat::PACKAGE_TEXT_BEGIN_MARK.data(),
                              ModelFormat::PACKAGE_TEXT_BEGIN_MARK.size());
    const QByteArrayView system(ModelFormat::SYSTEM_SECTION.data(),
                                ModelFormat::SYSTEM_SECTION.size());
    for (qsizetype start = 0; start < head.size();) {
        qsizetype end = head.indexOf('\n', start);
        if (end < 0)
            end = head.size();
        const QByteArrayView line = head.sliced(start, end - start).trimmed();
        if (line.startsWith(mark))
            return true;
        // A model's system: this is a whole nested model.
        if (line.startsWith(system) && line.sliced(system.size()).trimmed() == "{")
            return false;
        start = end + 1;
    }
    return false;
}

} // namespace

bool PackageTextReader::isPackageText(const QByteArray& head)
{
    QByteArrayView text(head);
    // A byte-order mark may come first.
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    const QByteArrayView comment(ModelFormat::PACKAGE_TEXT_COMMENT.data(),
                                 ModelFormat::PACKAGE_TEXT_COMMENT.size());
    const qsizetype firstLineEnd = text.indexOf('\n');
    const QByteArrayView firstLine = (firstLineEnd < 0 ? text : text.first(firstLineEnd)).trimmed();
    return firstLine == comment || beginsPackageAfterStub(text);
}

ModelRead PackageTextReader::read(QIODevice& device, const QString& pathText)
{
    QByteArray content;
    for (;;) {
        const QByteArray bytes = device.read(s_textChunk);
        if (bytes.isEmpty()) {
            if (device.bytesAvailable() > 0
                || (!device.atEnd() && device.isSequential() && device.waitForReadyRead(-1)))
                continue;
            if (!device.errorString().isEmpty() && !device.atEnd())
                throw Core::CoreFailure(QString(s_textUnreadable).arg(device.errorString()));
            break;
        }
        if (content.size() + bytes.size() > ReadLimits::MAX_CONTENT_BYTES)
            throw Core::CoreFailure(QString(s_textTooLarge).arg(ReadLimits::MAX_CONTENT_BYTES));
        content.append(bytes);
    }
    TextParts parts(std::move(content));
    return ArchiveModelReader::readParts(parts, pathText);
}

} // namespace Kelvane::BlockDiagram
