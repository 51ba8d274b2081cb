/*
 * Deletes trees on the local disk, opens regular files for reading, and converts names between the
 * system's bytes and program text. Paths given as text pass through encodeName before a system
 * call, while names read from a folder pass through decodeName only to be shown in failures. Both
 * deletes examine the item itself, unlink whatever is not a folder, and otherwise let
 * deleteEntries empty the folder before it is removed. An item found missing when it is examined
 * or removed counts as deleted; a refused delete ends in a CoreFailure.
 */
#include "localfiles.h"

#include <core/services/failures/failures.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kelvane::Core {

namespace {

const QLatin1String s_notDeleted(": the item could not be deleted (");
const QLatin1String s_notListed(": the folder could not be read (");
const QLatin1String s_close(")");
const QLatin1String s_notOpened(": the file could not be read (");
const QLatin1String s_notRegular(": not a regular file; only files can be read.");
const QLatin1String s_dot(".");
const QLatin1String s_dotDot("..");

[[noreturn]] void fail(const QString& path, QLatin1String what, int error)
{
    throw CoreFailure(path + what + QString::fromLocal8Bit(std::strerror(error)) + s_close);
}

// Deletes the entries of the open folder `folder` (named `path` for messages), depth first,
// working on descriptors relative to their folder so that a folder swapped for a link
// during the walk is never entered. Takes ownership of `folder`.
void deleteEntries(int folder, const QString& path)
{
    // On success the stream owns the descriptor, which stays usable for the relative calls below
    // until closedir; on failure it is still ours to close.
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
        // Saved first, since close may overwrite errno.
        const int error = errno;
        ::close(folder);
        fail(path, s_notListed, error);
    }
    // Closes the stream, and the descriptor with it, on the normal return and when fail throws
    // from any depth of the walk.
    struct Closer
    {
        DIR* dir;
        ~Closer() { ::closedir(dir); }
    } closer {listing};

    for (;;) {
        // readdir returns null both at the end and on an error; only errno tells them apart, so a
        // value left by an earlier call must be cleared before each read.
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (!entry) {
            if (errno != 0)
                fail(path, s_notListed, errno);
            return;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        // Used for messages only. The system calls take the raw bytes in `name`, relative to the
        // open folder.
        const QString childPath = path + u'/' + LocalFiles::decodeName(QByteArray(name));
        struct stat info
        {
        };
        // Without following links, a link to a folder is reported as a link and so reaches the
        // plain unlink below instead of being entered.
        if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;
            fail(childPath, s_notDeleted, errno);
        }
        if (S_ISDIR(info.st_mode)) {
            // O_NOFOLLOW covers the moment between the check above and this open: if the folder
            // has been swapped for a link, the open fails and the walk stops.
            const int child
                = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0)
                fail(childPath, s_notListed, errno);
            // The call takes over `child`, so it must not be closed here, even after a failure.
            deleteEntries(child, childPath);
            // Removes only an empty folder, hence the recursion first; an entry added meanwhile
            // makes this fail rather than be lost unseen.
            if (::unlinkat(folder, name, AT_REMOVEDIR) != 0 && errno != ENOENT)
                fail(childPath, s_notDeleted, errno);
        } else if (::unlinkat(folder, name, 0) != 0 && errno != ENOENT) {
            fail(childPath, s_notDeleted, errno);
        }
    }
}

} // namespace

void LocalFiles::deleteTree(const QString& path)
{
    const QByteArray encoded = encodeName(path);
    struct stat info
    {
    };
    if (::lstat(encoded.constData(), &info) != 0) {
        if (errno == ENOENT)
            return;
        fail(path, s_notDeleted, errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        if (::unlink(encoded.constData()) != 0 && errno != ENOENT)
            fail(path, s_notDeleted, errno);
        return;
    }
    // Refuses a link put in the folder's place since lstat, as the walk does for the folders
    // below.
    const int folder = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        fail(path, s_notListed, errno);
    deleteEntries(folder, path);
    if (::rmdir(encoded.constData()) != 0 && errno != ENOENT)
        fail(path, s_notDeleted, errno);
}

// Works like deleteTree, but relative to a descriptor that stays the caller's to close. The name
// is already in the system's bytes, so it is not encoded again.
void LocalFiles::deleteTreeAt(int folder, const QByteArray& name, const QString& shownPath)
{
    struct stat info
    {
    };
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return;
        fail(shownPath, s_notDeleted, errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        if (::unlinkat(folder, name.constData(), 0) != 0 && errno != ENOENT)
            fail(shownPath, s_notDeleted, errno);
        return;
    }
    const int child
        = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0)
        fail(shownPath, s_notListed, errno);
    deleteEntries(child, shownPath);
    if (::unlinkat(folder, name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        fail(shownPath, s_notDeleted, errno);
}

namespace {

constexpr char s_hexDigits[] = "0123456789ABCDEF";

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// The byte that two hex digits of the text at `at` give, or -1.
int hexByte(const QString& text, qsizetype at)
{
    // Callers pass positions past a "%" without checking them, so a text that ends too early has
    // to give -1 here.
    if (at + 1 >= text.size())
        return -1;
    const int high = hexValue(text[at]);
    const int low = hexValue(text[at + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// Whether a "%" before the text at `at` reads as an escape: a byte that is no UTF-8 of
// its own (80 to FF), or "25" itself.
bool isEscapeCode(int value)
{
    // decodeName and encodeName share this rule, which keeps them inverse to each other. The -1 of
    // hexByte matches neither case, so a "%" without two hex digits stays plain.
    return value >= 0x80 || value == 0x25;
}

// The length of the valid UTF-8 sequence at `at` (shortest form, no surrogates, at most
// U+10FFFF), or 0.
qsizetype utf8Length(const QByteArray& bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) {
        return static_cast<unsigned char>(bytes[i]);
    };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    // The range allowed for the second byte, narrowed below for four leads. E0 needs at least A0
    // and F0 at least 90, or a shorter form would exist; ED stops at 9F to keep out surrogates (ED
    // A0 80 would be U+D800); F4 stops at 8F, the end of Unicode.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        // A continuation byte without a lead (80 to BF), or a lead that valid UTF-8 never uses
        // (C0, C1, F5 to FF).
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    }
    return length;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

QString LocalFiles::decodeName(const QByteArray& bytes)
{
    // Nearly every name is valid UTF-8 with no "%": decoded in one piece, without the pieces
    // and the growing text below (a folder of a hundred thousand files decodes them all).
    if (!bytes.contains('%')) {
        qsizetype at = 0;
        for (qsizetype length = 0; at < bytes.size(); at += length) {
            length = utf8Length(bytes, at);
            if (length <= 0)
                break;
        }
        if (at == bytes.size() && !bytes.isEmpty())
            return QString::fromUtf8(bytes);
    }
    QString text;
    text.reserve(bytes.size());
    qsizetype run = 0; // start of the valid UTF-8 not yet appended
    qsizetype i = 0;
    const auto flush = [&](qsizetype end) {
        if (end > run)
            text += QString::fromUtf8(bytes.constData() + run, end - run);
    };
    while (i < bytes.size()) {
        const char c = bytes[i];
        // A "%" that encodeName would take for an escape is itself escaped. The name "a%FF"
        // becomes "a%25FF" and "a%25" becomes "a%2525", while "a%20" stays, because 20 is neither
        // 80 or above nor 25.
        if (c == '%' && i + 2 < bytes.size() && isHexDigit(bytes[i + 1]) && isHexDigit(bytes[i + 2])
            && isEscapeCode(hexByte(QString::fromLatin1(bytes.constData() + i + 1, 2), 0))) {
            flush(i);
            text += QLatin1String("%25");
            // Only the "%" is replaced; its two digits start the next run and are copied as
            // ordinary text.
            run = ++i;
            continue;
        }
        const qsizetype length = utf8Length(bytes, i);
        if (length > 0) {
            i += length;
            continue;
        }
        // Escapes this one byte and tries again at the next, so valid text after it survives. In
        // Latin-1 "café" the last byte E9 announces three bytes that are not there, giving
        // "caf%E9".
        flush(i);
        const auto byte = static_cast<unsigned char>(c);
        text += u'%';
        text += QLatin1Char(s_hexDigits[byte >> 4]);
        text += QLatin1Char(s_hexDigits[byte & 0xF]);
        run = ++i;
    }
    flush(i);
    return text;
}

QByteArray LocalFiles::encodeName(const QString& text)
{
    if (!text.contains(u'%'))
        return text.toUtf8();
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype run = 0;
    const auto flush = [&](qsizetype end) {
        if (end > run)
            bytes += QStringView(text).mid(run, end - run).toUtf8();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%')
            continue;
        const int value = hexByte(text, i + 1);
        // The byte goes out raw, not as UTF-8 of a character: "%E9" becomes the single byte E9.
        if (value >= 0x80) {
            flush(i);
            bytes += static_cast<char>(value);
            // Moves to the second digit; the loop's own increment then steps past the escape.
            i += 2;
            run = i + 1;
        } else if (value == 0x25 && isEscapeCode(hexByte(text, i + 3))) {
            // "%25" shrinks to "%" only when the text after it would complete an escape. In
            // "a%25FF" the FF follows, so the bytes are "a%FF"; in "a%25b" nothing is changed.
            flush(i);
            bytes += '%';
            i += 2;
            run = i + 1;
        }
    }
    flush(text.size());
    return bytes;
}

bool LocalFiles::isPlainName(const QString& name)
{
    if (name.isEmpty() || name == s_dot || name == s_dotDot)
        return false;
    for (const QChar c : name) {
        // The backslash is refused although POSIX allows it in names, because ItemPath also splits
        // names at it.
        if (c == u'/' || c == u'\\' || c == u'\0')
            return false;
    }
    return true;
}

std::unique_ptr<QFile> LocalFiles::openRegularFile(const QString& path)
{
    // Opening without blocking and checking the kind on the open descriptor: a FIFO put in
    // the file's place can't make the reader wait for a writer that never comes.
    const int fd = ::open(encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        fail(path, s_notOpened, errno);
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        fail(path, s_notOpened, error);
    }
    // Asks the open descriptor, not the path, so the file checked is the very one that will be
    // read.
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw CoreFailure(path + s_notRegular);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>(path);
    // After a successful open the QFile closes the descriptor; until then it belongs to this
    // function, which closes it on failure.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw CoreFailure(path + s_notOpened + file->errorString() + s_close);
    }
    return file;
}

} // namespace Kelvane::Core
