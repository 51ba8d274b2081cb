/*
 * Reads a model's text form into a tree of sections and key-value leaves. The reader first settles
 * the charset from the head of the stream, then decodes it in chunks, cuts the text into lines and
 * hands each line to a parser that builds the tree; a head that shows the package form goes to
 * another reader instead. UTF-8 that was merely assumed and proves wrong leads to a second pass
 * over a newly opened stream. Failures while parsing are stored in the result beside the part of
 * the tree built so far.
 */
#include "textmodelreader.h"

#include "modelformat.h"
#include "packagetextreader.h"

#include <core/services/collections/keyvalueleaf.h>
#include <core/services/failures/failures.h>
#include <core/services/text/parseproblem.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/resultholder.h>
#include <core/services/vfs/streamentry.h>

#include <QIODevice>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>

#include <utility>

namespace Kelvane::BlockDiagram {

namespace {

using Core::KeyValueLeaf;
using Core::TreeNode;

const QLatin1String s_noLeaf("A continued value follows no parameter");
const QLatin1String s_noSection("A section closes where none is open");
const QLatin1String s_tooDeep("Sections are nested deeper than %1 levels");
const QLatin1String s_tooLong("A line or value is longer than %1 bytes");
const QLatin1String s_tooLarge("The file is larger than %1 bytes");
const QLatin1String s_unreadable("The file cannot be read: %1");
const QLatin1String s_fallbackCharset("windows-1252");

constexpr qint64 s_chunk = qint64(64) * 1024;
// The model records its charset near the top of the model section.
constexpr qint64 s_headLength = qint64(64) * 1024;

// Thrown when the file or an unfinished line passes its limit. It does not derive from
// std::exception, so read can tell it from a failing stream and keep its message as it is, even
// before the first line is counted.
struct Stop
{
    QString message;
};

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Cuts every character up to code 32 from both ends, control characters included, whereas isBlank
// knows just blank and tab.
QStringView trimmedLine(QStringView line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && line[start].unicode() <= 32)
        ++start;
    while (end > start && line[end - 1].unicode() <= 32)
        --end;
    return line.mid(start, end - start);
}

// The charset named by the model's own record of it, when Qt can decode it.
std::optional<QString> recordedCharset(const QByteArray& head)
{
    // Matches the key at the start of a line, then a name with or without quotes. Latin-1 maps
    // every byte to one character, so the head can be searched before its charset is known. The
    // compiled pattern is kept per thread.
    thread_local const QRegularExpression record(QLatin1String("^[ \\t]*")
                                                     + ModelFormat::SAVED_ENCODING_KEY
                                                     + QLatin1String("[ \\t]+\"?([^\"\\s]+)\"?"),
                                                 QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = record.match(QString::fromLatin1(head));
    if (!match.hasMatch())
        return std::nullopt;
    const QString name = match.captured(1);
    if (!QStringDecoder(name.toLatin1().constData()).isValid())
        return std::nullopt;
    return name;
}

// Utf8 is the one assumption that a pass can disprove; the other three are final, and their
// decoding errors do not start another pass.
enum class Charset { Bom, Recorded, Utf8, Fallback };

// True when the stream's last bytes begin a UTF-8 sequence that they do not finish. The
// decoder keeps such bytes for the next chunk and never reports them, so at the end of the
// stream they would be dropped without an error.
bool endsInsideUtf8Sequence(const QByteArray& tail)
{
    // Walks back over continuation bytes to the lead byte, with following counting the bytes from
    // there to the end. For E2 82 the lead announces 3 bytes and 2 are there, so the sequence is
    // unfinished; for C3 A9 it announces 2 and both are there. A tail of continuation bytes alone
    // gives false.
    for (qsizetype i = tail.size() - 1, following = 1; i >= 0; --i, ++following) {
        const auto byte = static_cast<unsigned char>(tail[i]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const qsizetype length = (byte & 0xE0) == 0xC0 ? 2
            : (byte & 0xF0) == 0xE0                    ? 3
            : (byte & 0xF8) == 0xF0                    ? 4
                                                       : 1;
        return following < length;
    }
    return false;
}

// One pass over the stream with one decoder. Returns false when the bytes turned out not to
// be UTF-8 while UTF-8 was only assumed, so that the caller reads again.
bool parsePass(QIODevice& device, QStringDecoder& decoder, bool strictUtf8, ModelTextParser& parser)
{
    QString pending;
    QByteArray tail; // the stream's last bytes, enough for one UTF-8 sequence
    qsizetype scanned = 0;
    qint64 total = 0;
    bool atEnd = false;
    while (!atEnd) {
        const QByteArray bytes = device.read(s_chunk);
        if (bytes.isEmpty()) {
            // An empty read is not yet the end: a sequential device may deliver later, so it is
            // waited for without a time limit.
            if (device.bytesAvailable() > 0
                || (!device.atEnd() && device.isSequential() && device.waitForReadyRead(-1)))
                continue;
            atEnd = true;
        }
        total += bytes.size();
        if (total > ReadLimits::MAX_CONTENT_BYTES)
            throw Stop {QString(s_tooLarge).arg(ReadLimits::MAX_CONTENT_BYTES)};
        pending += decoder(bytes);
        if (strictUtf8 && decoder.hasError())
            return false;
        if (strictUtf8) {
            // Three bytes are enough, because an unfinished sequence is at least one byte short of
            // the longest, which has four.
            tail = QByteArray(tail + bytes).right(3);
            if (atEnd && endsInsideUtf8Sequence(tail))
                return false;
        }
        // Lines end at LF, CR or CR LF; a CR at the end waits for the next chunk.
        qsizetype start = 0;
        // Starts at scanned, so a long line spread over many chunks is not searched from its
        // beginning each time.
        for (qsizetype i = scanned; i < pending.size(); ++i) {
            const QChar c = pending[i];
            if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
                continue;
            // If a chunk ends in a, CR and the next begins with LF, taking the CR now would make
            // the LF end a second, empty line and put later line numbers off by one. At the end of
            // the stream nothing can follow, so the CR ends its line.
            if (c == QLatin1Char('\r') && i + 1 == pending.size() && !atEnd)
                break;
            parser.nextLine();
            parser.handleLine(QStringView(pending).mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < pending.size()
                && pending[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
        pending.remove(0, start);
        // What remains holds no line break except perhaps a waiting CR, which has to be looked at
        // again together with the next chunk.
        scanned = pending.size();
        if (!pending.isEmpty() && pending.endsWith(QLatin1Char('\r')))
            scanned = pending.size() - 1;
        // Bounds the memory that a stream without line breaks can take up.
        if (pending.size() > ReadLimits::MAX_VALUE_BYTES)
            throw Stop {QString(s_tooLong).arg(ReadLimits::MAX_VALUE_BYTES)};
    }
    // The last line may end without a line break.
    if (!pending.isEmpty()) {
        parser.nextLine();
        parser.handleLine(pending);
    }
    return true;
}

} // namespace

// The lambda shares ownership of the content, so the stream can be opened a second time.
ModelRead TextModelReader::read(const Core::ResultHolder& input)
{
    const std::shared_ptr<Core::StreamEntry> content = input.content();
    return read([content] { return content->openInput(); }, input.item().path().text());
}

// Runs at most two passes. The first uses the byte order mark, else the recorded charset, else
// strict UTF-8; if strict UTF-8 fails, the second uses the fallback charset, which is not checked
// and so cannot ask for a third. A failure does not leave as an exception from the parsing loop
// but in result.failure, with the path and line number.
ModelRead TextModelReader::read(const std::function<std::unique_ptr<QIODevice>()>& open,
                                const QString& pathText)
{
    ModelRead result;
    std::unique_ptr<QIODevice> packageDevice;
    std::optional<QString> charsetName;
    Charset charset = Charset::Utf8;
    for (;;) {
        // Each pass starts with an empty root and a new parser, which discards the lines an
        // abandoned pass had already added.
        result.root = std::make_unique<TreeNode>(nullptr, ModelFormat::ROOT_NAME);
        ModelTextParser parser(*result.root);
        try {
            try {
                std::unique_ptr<QIODevice> device = open();
                // Peeking leaves the stream at its start, so the same device can serve the parse
                // or be handed to the package reader.
                if (!charsetName && charset == Charset::Utf8) {
                    const QByteArray head = device->peek(s_headLength);
                    // Files of recent releases hold the archive form's parts as text; their
                    // failures are the archive form's, not a line's.
                    if (PackageTextReader::isPackageText(head)) {
                        packageDevice = std::move(device);
                        break;
                    }
                    if (const auto bom = QStringConverter::encodingForData(head)) {
                        charset = Charset::Bom;
                        charsetName = QString::fromLatin1(QStringConverter::nameForEncoding(*bom));
                    } else if ((charsetName = recordedCharset(head))) {
                        charset = Charset::Recorded;
                    }
                }
                // Every charset other than Utf8 was set together with charsetName, so the name is
                // present here.
                QStringDecoder decoder = charset == Charset::Utf8
                    ? QStringDecoder(QStringConverter::Utf8)
                    : QStringDecoder(charsetName->toLatin1().constData());
                if (parsePass(*device, decoder, charset == Charset::Utf8, parser)) {
                    parser.finish();
                    return result;
                }
                charset = Charset::Fallback;
                charsetName = QString(s_fallbackCharset);
                continue;
            } catch (const Stop& stop) {
                throw Core::CoreFailure(stop.message);
            } catch (const std::bad_alloc&) {
                throw;
            } catch (const std::exception& failure) {
                // Unreadable streams and lines that cannot be taken end the read alike.
                if (parser.lineNumber() == 0)
                    throw Core::CoreFailure(
                        QString(s_unreadable).arg(Core::failureMessage(failure)));
                throw;
            }
        } catch (const std::exception& failure) {
            // Stores a value still being joined, so that the partial tree holds the pieces read
            // before the failure.
            parser.finish();
            result.failure = std::make_exception_ptr(Core::ParseProblem::atLine(
                pathText, parser.lineNumber(), Core::failureMessage(failure)));
            return result;
        }
    }
    return PackageTextReader::read(*packageDevice, pathText);
}

// --- ModelTextParser -------------------------------------------------------------------------

ModelTextParser::ModelTextParser(TreeNode& root)
    : m_root(root)
    , m_current(&root)
{ }

ModelTextParser::~ModelTextParser() = default;

// Gives null instead of the holder for outside nodes, so closing an outside section leads back to
// the state of being outside the tree.
TreeNode* ModelTextParser::parentOf(TreeNode* node) const
{
    TreeNode* parent = node->parent();
    return parent == m_outside.get() ? nullptr : parent;
}

// Blank lines and lines starting with # are skipped, a line starting with a quote continues the
// last leaf's value, and any other line is split into key and value.
void ModelTextParser::handleLine(QStringView rawLine)
{
    const QStringView line = trimmedLine(rawLine);
    if (line.isEmpty() || line.front() == QLatin1Char('#'))
        return;
    if (line.front() == QLatin1Char('"')) {
        if (!m_lastLeaf)
            throw Core::UncheckedFailure(s_noLeaf);
        // Pieces gather in m_joined and reach the leaf once, in finish, instead of copying the
        // growing value for each piece.
        if (!m_joining) {
            m_joined = m_lastLeaf->value();
            m_joining = true;
        }
        if (m_joined.size() + line.size() > ReadLimits::MAX_VALUE_BYTES)
            throw Core::UncheckedFailure(QString(s_tooLong).arg(ReadLimits::MAX_VALUE_BYTES));
        // The closing quote of the value so far and the opening one of the piece go.
        m_joined.chop(1);
        // A value "ab" followed by the line "cd" becomes "abcd": the first loses its last quote,
        // the second its first.
        m_joined.append(line.mid(1));
        return;
    }
    finish();
    ParserState state = ParserState::BEFORE_KEY;
    qsizetype keyStart = 0;
    qsizetype keyEnd = 0;
    qsizetype valueStart = 0;
    qsizetype valueEnd = 0;
    // keyEnd is one past the key, but valueEnd is the index of the value's last character. In Name
    // "a b" the key ends at 4 and the value runs from 5 to 9; the blank inside it does not move
    // valueEnd, and the b and quote after it do.
    for (qsizetype i = 0; i < line.size(); ++i) {
        const bool blank = isBlank(line[i]);
        switch (state) {
        case ParserState::BEFORE_KEY:
            if (!blank) {
                keyStart = i;
                state = ParserState::IN_KEY;
            }
            break;
        case ParserState::IN_KEY:
            if (blank) {
                keyEnd = i;
                state = ParserState::BEFORE_VALUE;
            }
            break;
        case ParserState::BEFORE_VALUE:
            if (!blank) {
                valueStart = i;
                state = ParserState::IN_VALUE;
            }
            break;
        case ParserState::IN_VALUE:
            if (!blank)
                valueEnd = i;
            break;
        }
    }
    // A value of one character never sets valueEnd: for k 5 it is still 0 and becomes 2, the index
    // of the 5.
    if (valueEnd == 0)
        valueEnd = valueStart;
    // A lone closing brace has no blank after it, so keyEnd is still 0; this makes the brace
    // itself the key.
    if (keyStart >= keyEnd)
        keyEnd = keyStart + 1;
    const QString key = line.mid(keyStart, keyEnd - keyStart).toString();
    // A line starting with a closing brace gets a fixed value, whatever text follows.
    const QString value = line.front() == QLatin1Char('}')
        ? QString(ModelFormat::CLOSE_LINE_VALUE)
        : line.mid(valueStart, valueEnd - valueStart + 1).toString();
    addEntry(key, value);
}

// Has to run before m_lastLeaf moves to another leaf, or the joined text would go to the wrong
// one. Does nothing when no value is being joined.
void ModelTextParser::finish()
{
    if (!m_joining)
        return;
    m_joining = false;
    m_lastLeaf->setValue(std::exchange(m_joined, QString()));
}

void ModelTextParser::addEntry(const QString& key, const QString& value)
{
    finish();
    // A node costs far more memory than the few bytes of its line.
    if (key != ModelFormat::SECTION_CLOSE && ++m_nodes > ReadLimits::MAX_TREE_NODES)
        throw Core::UncheckedFailure(ReadLimits::tooManyNodesText());
    if (value == ModelFormat::SECTION_OPEN) {
        if (m_depth >= ReadLimits::MAX_SECTION_DEPTH)
            throw Core::UncheckedFailure(QString(s_tooDeep).arg(ReadLimits::MAX_SECTION_DEPTH));
        // A null m_current means the root was closed. Later sections hang under a holder owned by
        // the parser, so they still nest and close in pairs but vanish with it.
        if (!m_current) {
            if (!m_outside)
                m_outside = std::make_unique<TreeNode>(nullptr, QString());
            m_current = m_outside.get();
        }
        m_current = new TreeNode(m_current, key); // owned by its parent
        ++m_depth;
    } else if (key == ModelFormat::SECTION_CLOSE) {
        // Closing is refused once the root has been closed and no outside section is open.
        if (!m_current || m_current == m_outside.get())
            throw Core::UncheckedFailure(s_noSection);
        m_current = parentOf(m_current);
        --m_depth;
    } else {
        TreeNode* parent = m_current;
        if (!parent || parent == m_outside.get()) {
            // After a close at the top level nothing reaches the tree.
            if (!m_outside)
                m_outside = std::make_unique<TreeNode>(nullptr, QString());
            parent = m_outside.get();
        }
        m_lastLeaf = new KeyValueLeaf(parent, key, value); // owned by its parent
    }
}

} // namespace Kelvane::BlockDiagram
