#pragma once

#include <core/services/services_export.h>

#include <QByteArray>
#include <QString>

#include <iosfwd>
#include <memory>
#include <vector>

class QByteArrayView;
class QIODevice;

namespace Kelvane::Core {

/// Tees the process's standard streams (std::cout, std::cerr, std::cin): each replaced
/// stream keeps passing its data on, and every chunk is also sent, split into lines and each
/// line prefixed with a name and a colon, to one target. The replacements are process-wide
/// until restored; the caller restores each after its redirect, and the destructor restores
/// whatever is still redirected. Output printed to a replaced std::cout or std::cerr is
/// passed on at each line end and at each flush, re-encoded from the system's encoding into
/// the tee's. Standard input is passed on a line at a time.
class KELVANE_CORE_SERVICES_EXPORT StandardStreamTee
{
public:
    /// `target` receives the prefixed lines and must outlive the tee. `encoding` names the
    /// charset in which bytes are turned into text and back ("UTF-8", "UTF-16", ...): an
    /// unknown or null name is an IllegalArgument.
    StandardStreamTee(QIODevice& target, const QString& encoding);
    virtual ~StandardStreamTee();

    StandardStreamTee(const StandardStreamTee&) = delete;
    StandardStreamTee& operator=(const StandardStreamTee&) = delete;

    /// Puts back the standard error saved by redirectErr; nothing when it is not redirected.
    virtual void restoreErr();
    /// Puts back the standard input saved by redirectIn; nothing when it is not redirected.
    virtual void restoreIn();
    /// Puts back the standard output saved by redirectOut; nothing when it is not
    /// redirected. Text printed without a line end is passed on first.
    virtual void restoreOut();
    /// A stream that reads from `stream` (not owned; it must outlive the tee stream) and
    /// sends every chunk read, as prefixed lines, to the target. Closing it closes `stream`.
    virtual std::unique_ptr<QIODevice> newTeeInput(const QString& prefix, QIODevice* stream);
    /// A stream that sends every chunk written, as prefixed lines, to the target and then
    /// writes it to `stream` (not owned; it must outlive the tee stream). Closing it closes
    /// `stream`.
    virtual std::unique_ptr<QIODevice> newTeeOutput(const QString& prefix, QIODevice* stream);
    /// Replaces std::cerr by a tee under `prefix`. A second redirect before the restore is an
    /// IllegalArgument and changes nothing.
    virtual void redirectErr(const QString& prefix);
    /// Replaces std::cin by a tee under `prefix`; same rule.
    virtual void redirectIn(const QString& prefix);
    /// Replaces std::cout by a tee under `prefix`; same rule.
    virtual void redirectOut(const QString& prefix);

    QIODevice& target() const { return m_target; }
    QByteArray encoding() const { return m_encoding; }

    /// Decodes bytes[offset, offset + length) in the owner's encoding, splits the text after
    /// each line feed (or, when there is none inside, after each lone carriage return),
    /// keeping the line ends, and writes each piece as prefix + ":" + piece, encoded, in one
    /// write to the owner's target. A null prefix is written as "null". A null owner is an
    /// UncheckedFailure, a range outside the bytes a bad index naming the offending offset,
    /// a target that refuses the write a CoreFailure.
    static void writeLines(const StandardStreamTee* owner, const QString& prefix,
                           QByteArrayView bytes, qsizetype offset, qsizetype length);

private:
    struct Redirection;

    void redirectPrinted(std::ostream& stream, const QString& prefix,
                         std::unique_ptr<Redirection>& slot);
    void retire(std::unique_ptr<Redirection>& redirection);

    QIODevice& m_target;
    QByteArray m_encoding;
    std::unique_ptr<Redirection> m_out;
    std::unique_ptr<Redirection> m_err;
    std::unique_ptr<Redirection> m_in;
    // Chains that were restored stay alive with the tee: a thread that was printing while
    // the stream was put back may still hold the old buffer.
    std::vector<std::unique_ptr<Redirection>> m_retired;
};

} // namespace Kelvane::Core
