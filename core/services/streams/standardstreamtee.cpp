/*
 * Replaces the buffers of std::cout, std::cerr and std::cin so that whatever passes through them
 * is also written, line by line and with a prefix, to one target device. Printed text runs from
 * the installed buffer to a tee, which writes the prefixed copy first and then forwards the bytes
 * to the saved buffer. Input runs the other way: the tee reads from the saved buffer, copies what
 * it got and hands it on. Each stream has one slot, filled by a redirect and emptied by a restore,
 * so a second redirect needs a restore in between.
 */
#include "standardstreamtee.h"

#include "forwardingoutput.h"
#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>

#include <QByteArrayView>
#include <QIODevice>
#include <QStringConverter>
#include <QStringList>

#include <iostream>
#include <mutex>
#include <streambuf>

namespace Kelvane::Core {

namespace {

const QLatin1String s_null("null");
const QLatin1Char s_colon(':');
const QLatin1String s_alreadyRedirected("The standard stream is already redirected under '");
const QLatin1String s_close("'");
const QLatin1String s_targetRefused("The tee's target refused the write: ");

using Traits = std::streambuf::traits_type;

// Splits after each line feed, keeping the line ends; a chunk that gives a single piece is
// split again after each carriage return that no line feed follows. No empty piece.
QStringList splitLines(const QString& text)
{
    // A piece runs from `start` through the character that isEnd accepts, so the line end stays
    // with its line.
    const auto splitAfter = [](const QString& whole, auto isEnd) {
        QStringList pieces;
        qsizetype start = 0;
        for (qsizetype i = 0; i < whole.size(); ++i) {
            if (isEnd(whole, i)) {
                pieces.append(whole.mid(start, i + 1 - start));
                start = i + 1;
            }
        }
        // Text after the last line end becomes a piece of its own; text that ends in a line end
        // adds nothing here.
        if (start < whole.size())
            pieces.append(whole.mid(start));
        return pieces;
    };
    QStringList pieces
        = splitAfter(text, [](const QString& whole, qsizetype i) { return whole.at(i) == u'\n'; });
    // "a\nb" gives two pieces and is returned as it is. "a\rb\r\n" gives one, which the second
    // split turns into "a\r" and "b\r\n". Empty text has no pieces and returns here too, which
    // keeps front() from being called on an empty list.
    if (pieces.size() != 1)
        return pieces;
    return splitAfter(pieces.front(), [](const QString& whole, qsizetype i) {
        return whole.at(i) == u'\r' && (i + 1 == whole.size() || whole.at(i + 1) != u'\n');
    });
}

// A device over a standard stream's buffer: the form in which a replaced standard stream
// is passed on. Every write is synchronised at once; a read gives at most one line.
class StreamBufferDevice : public QIODevice
{
public:
    StreamBufferDevice(std::streambuf* buffer, OpenMode mode)
        : m_buffer(buffer)
    {
        // Unbuffered keeps QIODevice from holding bytes back or reading ahead of what the caller
        // asked for.
        open(mode | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }

protected:
    // Stops after a line feed, since asking the buffer for more could block an interactive reader
    // whose line is already complete.
    qint64 readData(char* data, qint64 maxSize) override
    {
        qint64 count = 0;
        while (count < maxSize) {
            const Traits::int_type next = m_buffer->sbumpc();
            if (Traits::eq_int_type(next, Traits::eof()))
                break;
            data[count++] = Traits::to_char_type(next);
            if (data[count - 1] == '\n')
                break;
        }
        // -1 means the input ended before the first byte. If "ab" is followed by the end, this
        // call gives 2 and the end shows up on a later one.
        return count > 0 || maxSize == 0 ? count : -1;
    }

    qint64 writeData(const char* data, qint64 size) override
    {
        const std::streamsize written = m_buffer->sputn(data, static_cast<std::streamsize>(size));
        m_buffer->pubsync();
        // A short write counts as a failure as a whole; the number of bytes that did get through
        // is not passed back.
        return written == size ? size : -1;
    }

private:
    std::streambuf* m_buffer;
};

// The output side of the tee: every chunk goes to the owner's target with the prefix and then,
// unchanged, to the stream it wraps. It owns neither the wrapped stream nor the tee, so both must
// outlive it.
class PrefixedTeeOutput : public QIODevice
{
public:
    PrefixedTeeOutput(const QString& prefix, QIODevice* target, const StandardStreamTee* owner)
        : m_prefix(prefix)
        , m_target(target)
        , m_owner(owner)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }

    void close() override
    {
        // In the chain built by redirectPrinted this is a ForwardingOutput, whose close() does
        // nothing, so closing the tee leaves the saved stream open.
        m_target->close();
        QIODevice::close();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 size) override
    {
        // No failure may leave through QIODevice: it is reported as a failed write.
        try {
            // The prefixed copy comes first: when it fails, the chunk is not forwarded either, and
            // the caller sees one failed write.
            StandardStreamTee::writeLines(m_owner, m_prefix, QByteArrayView(data, size), 0, size);
        } catch (const std::exception& failure) {
            setErrorString(failureMessage(failure));
            return -1;
        }
        return m_target->write(data, size);
    }

private:
    QString m_prefix;
    QIODevice* m_target;
    const StandardStreamTee* m_owner;
};

// The input side of the tee: bytes are read from the source first, then copied to the owner's
// target with the prefix, and handed to the reader unchanged. Source and tee are not owned.
class PrefixedTeeInput : public QIODevice
{
public:
    PrefixedTeeInput(const QString& prefix, QIODevice* source, const StandardStreamTee* owner)
        : m_prefix(prefix)
        , m_source(source)
        , m_owner(owner)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        return m_source->bytesAvailable() + QIODevice::bytesAvailable();
    }
    bool waitForReadyRead(int msecs) override { return m_source->waitForReadyRead(msecs); }

    void close() override
    {
        m_source->close();
        QIODevice::close();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = m_source->read(data, maxSize);
        // The end of input and a failed read are passed on as they are and leave no trace in the
        // target.
        if (count <= 0)
            return count;
        try {
            // Only the `count` bytes really read are copied; the rest of `data` up to maxSize is
            // not filled.
            StandardStreamTee::writeLines(m_owner, m_prefix, QByteArrayView(data, count), 0, count);
        } catch (const std::exception& failure) {
            setErrorString(failureMessage(failure));
            return -1;
        }
        return count;
    }

    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QString m_prefix;
    QIODevice* m_source;
    const StandardStreamTee* m_owner;
};

// The print stream installed in place of std::cout or std::cerr: it passes what is printed
// on at every line end and every flush, re-encoded from the system's encoding into the
// tee's. It serialises its own writes.
class PrintBuffer : public std::streambuf
{
public:
    PrintBuffer(QIODevice* device, const QByteArray& encoding)
        : m_device(device)
        , m_decoder(QStringConverter::System)
        , m_encoder(encoding.constData())
    { }

protected:
    // This buffer sets up no put area, so each single character put into the stream arrives here.
    int_type overflow(int_type next) override
    {
        // An end-of-file argument carries no character; not_eof reports success without adding
        // anything to m_pending.
        if (Traits::eq_int_type(next, Traits::eof()))
            return Traits::not_eof(next);
        const std::lock_guard lock(m_mutex);
        const char character = Traits::to_char_type(next);
        m_pending.append(character);
        if (character == '\n' && !passOn(m_pending.size()))
            return Traits::eof();
        return next;
    }

    std::streamsize xsputn(const char* data, std::streamsize size) override
    {
        const std::lock_guard lock(m_mutex);
        m_pending.append(data, static_cast<qsizetype>(size));
        // Only complete lines are passed on. With "a\nb" pending the last line feed is at index 1,
        // so two bytes go out and "b" waits for its line end or a flush.
        const qsizetype lineEnd = m_pending.lastIndexOf('\n');
        if (lineEnd >= 0 && !passOn(lineEnd + 1))
            return 0;
        return size;
    }

    // A flush passes on an unfinished line as well, and what follows gets a prefix of its own:
    // "ab", a flush and "c\n" reach the target as "out:ab" and "out:c\n" under the prefix "out".
    int sync() override
    {
        const std::lock_guard lock(m_mutex);
        return passOn(m_pending.size()) ? 0 : -1;
    }

private:
    bool passOn(qsizetype count) // called with m_mutex held
    {
        const QByteArray chunk = m_pending.left(count);
        // The chunk leaves m_pending before it is written, so a failed one is not sent again.
        m_pending.remove(0, count);
        // The decoder lives as long as the buffer and keeps its state, so a character whose bytes
        // are split by a flush is completed by the next chunk.
        const QString text = m_decoder.decode(chunk);
        const QByteArray bytes = m_encoder.encode(text);
        // A chunk that holds only part of a character may encode to nothing; that counts as
        // success and no empty write is made.
        return bytes.isEmpty() || m_device->write(bytes) == bytes.size();
    }

    std::mutex m_mutex;
    QIODevice* m_device;
    QByteArray m_pending; // guarded by m_mutex
    QStringDecoder m_decoder; // guarded by m_mutex
    QStringEncoder m_encoder; // guarded by m_mutex
};

// The buffer installed in place of std::cin: it reads through the tee input.
class DeviceInputBuffer : public std::streambuf
{
public:
    explicit DeviceInputBuffer(QIODevice* device)
        : m_device(device)
    { }

protected:
    int_type underflow() override
    {
        // Characters that are still unread are served first; refilling now would overwrite them.
        if (gptr() < egptr())
            return Traits::to_int_type(*gptr());
        const qint64 count = m_device->read(m_buffer, sizeof m_buffer);
        if (count <= 0)
            return Traits::eof();
        // Makes exactly the `count` bytes read available; returning the first one without
        // advancing is what underflow has to do.
        setg(m_buffer, m_buffer, m_buffer + count);
        return Traits::to_int_type(*gptr());
    }

private:
    QIODevice* m_device;
    char m_buffer[1024];
};

} // namespace

// One replaced standard stream and the chain that stands in for it. The members are
// destroyed in reverse order: the installed buffer first, the saved stream's device last.
struct StandardStreamTee::Redirection
{
    std::ios* stream = nullptr;
    // The buffer the stream had before, not owned; retire() puts it back.
    std::streambuf* saved = nullptr;
    std::unique_ptr<QIODevice> savedDevice;
    // Stays null for std::cin, where the tee reads from savedDevice directly.
    std::unique_ptr<QIODevice> forward;
    std::unique_ptr<QIODevice> tee;
    std::unique_ptr<std::streambuf> installed;
};

StandardStreamTee::StandardStreamTee(QIODevice& target, const QString& encoding)
    : m_target(target)
    , m_encoding(encoding.toLatin1())
{
    // An unknown charset is refused here, before any standard stream depends on it.
    if (encoding.isNull() || !QStringDecoder(m_encoding.constData()).isValid()
        || !QStringEncoder(m_encoding.constData()).isValid())
        throw Checks::badText(encoding);
}

// The streams get their own buffers back while the chains still exist; otherwise they would be
// left pointing at destroyed ones.
StandardStreamTee::~StandardStreamTee()
{
    StandardStreamTee::restoreOut();
    StandardStreamTee::restoreErr();
    StandardStreamTee::restoreIn();
}

// Does nothing for an empty slot, so restoring a stream that is not redirected, or restoring
// twice, is harmless.
void StandardStreamTee::retire(std::unique_ptr<Redirection>& redirection)
{
    if (!redirection)
        return;
    // The sync has to precede the swap: it sends a pending unfinished line through the tee.
    redirection->installed->pubsync();
    redirection->stream->rdbuf(redirection->saved);
    // The chain is kept instead of being destroyed here, so a buffer pointer that someone took
    // earlier stays valid. The move also empties the slot, which allows a new redirect.
    m_retired.push_back(std::move(redirection));
}

void StandardStreamTee::restoreErr()
{
    retire(m_err);
}

void StandardStreamTee::restoreIn()
{
    retire(m_in);
}

void StandardStreamTee::restoreOut()
{
    retire(m_out);
}

std::unique_ptr<QIODevice> StandardStreamTee::newTeeInput(const QString& prefix, QIODevice* stream)
{
    return std::make_unique<PrefixedTeeInput>(prefix, stream, this);
}

std::unique_ptr<QIODevice> StandardStreamTee::newTeeOutput(const QString& prefix, QIODevice* stream)
{
    return std::make_unique<PrefixedTeeOutput>(prefix, stream, this);
}

namespace {

void refuseSecondRedirect(bool redirected, const QString& prefix)
{
    if (redirected)
        throw IllegalArgument(s_alreadyRedirected + prefix + s_close);
}

} // namespace

// Builds the chain from the saved buffer outwards, each part holding a plain pointer to the one
// before. The stream is switched only when all parts exist, so a failure on the way leaves it and
// the slot as they were.
void StandardStreamTee::redirectPrinted(std::ostream& stream, const QString& prefix,
                                        std::unique_ptr<Redirection>& slot)
{
    refuseSecondRedirect(slot != nullptr, prefix);
    auto redirection = std::make_unique<Redirection>();
    redirection->stream = &stream;
    redirection->saved = stream.rdbuf();
    redirection->savedDevice
        = std::make_unique<StreamBufferDevice>(redirection->saved, QIODevice::WriteOnly);
    redirection->forward = std::make_unique<ForwardingOutput>(redirection->savedDevice.get());
    redirection->tee = newTeeOutput(prefix, redirection->forward.get());
    redirection->installed = std::make_unique<PrintBuffer>(redirection->tee.get(), m_encoding);
    stream.rdbuf(redirection->installed.get());
    slot = std::move(redirection);
}

void StandardStreamTee::redirectErr(const QString& prefix)
{
    redirectPrinted(std::cerr, prefix, m_err);
}

void StandardStreamTee::redirectIn(const QString& prefix)
{
    // Refusing matters because a second redirect would overwrite the slot and destroy the chain
    // the stream is still using.
    refuseSecondRedirect(m_in != nullptr, prefix);
    auto redirection = std::make_unique<Redirection>();
    redirection->stream = &std::cin;
    redirection->saved = std::cin.rdbuf();
    redirection->savedDevice
        = std::make_unique<StreamBufferDevice>(redirection->saved, QIODevice::ReadOnly);
    redirection->tee = newTeeInput(prefix, redirection->savedDevice.get());
    redirection->installed = std::make_unique<DeviceInputBuffer>(redirection->tee.get());
    std::cin.rdbuf(redirection->installed.get());
    m_in = std::move(redirection);
}

void StandardStreamTee::redirectOut(const QString& prefix)
{
    redirectPrinted(std::cout, prefix, m_out);
}

void StandardStreamTee::writeLines(const StandardStreamTee* owner, const QString& prefix,
                                   QByteArrayView bytes, qsizetype offset, qsizetype length)
{
    Preconditions::checkNotNull(owner, QStringLiteral("the tee that owns the stream"));
    if (offset < 0 || offset > bytes.size())
        throw Checks::badIndex(static_cast<int>(offset));
    // Comparing with the room left avoids overflow in offset + length. For 5 bytes, offset 3 and
    // length 3, the room is 2, so index 6 is refused; offset 5 with length 0 passes.
    if (length < 0 || length > bytes.size() - offset)
        throw Checks::badIndex(static_cast<int>(offset + length));
    QStringDecoder decoder(owner->m_encoding.constData());
    const QString text = decoder.decode(bytes.sliced(offset, length));
    // A null prefix is written as "null:", while an empty one gives just ":".
    const QString lead = (prefix.isNull() ? QString(s_null) : prefix) + s_colon;
    for (const QString& piece : splitLines(text)) {
        // Each piece gets a fresh encoder, so no encoding state carries over from the line before.
        QStringEncoder encoder(owner->m_encoding.constData());
        const QByteArray encoded = encoder.encode(lead + piece);
        if (owner->m_target.write(encoded) != encoded.size())
            throw CoreFailure(s_targetRefused + owner->m_target.errorString());
    }
}

} // namespace Kelvane::Core
