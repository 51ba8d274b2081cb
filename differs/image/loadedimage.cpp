/*
 * Turns a file item or a stream into one image ready for painting. A CoreFailure while opening and
 * any error the image reader reports become an outcome with a stored exception or a message, and
 * the substitute picture takes the image's place. decode() checks the pixel count before and after
 * reading the frame and converts only a frame that passed.
 */
#include "loadedimage.h"

#include <core/services/failures/failures.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/itempath.h>
#include <core/services/vfs/streamentry.h>

#include <QIODevice>
#include <QImageReader>

#include <mutex>

namespace Kelvane::Image {

using namespace Qt::StringLiterals;

const QString LoadedImage::DECODE_ERROR_TITLE = u"Image Not Shown"_s;

namespace {

const QString s_decodePrefix = u"The image "_s;
const QString s_decodeSeparator = u" can't be shown: "_s;
const QString s_localPrefix = u"local|"_s;

QString itemName(const Core::FileItem& item)
{
    // Only local paths lose their prefix: "local|/a.png" becomes "/a.png".
    const QString text = item.path().text();
    return text.startsWith(s_localPrefix) ? text.mid(s_localPrefix.size()) : text;
}

QString tooLargeMessage(qint64 width, qint64 height)
{
    return u"it has %1 × %2 pixels (%3 megapixels), more than the %4 megapixels that can be "
           u"shown"_s.arg(width)
               .arg(height)
               .arg(QString::number(double(width) * double(height) / 1e6, 'f', 1))
               .arg(LoadedImage::MAX_PIXELS / 1'000'000);
}

} // namespace

LoadedImage::LoadedImage(const Core::FileItem& item)
    : m_name(itemName(item))
{
    std::unique_ptr<QIODevice> stream;
    try {
        const auto content = item.content();
        // Thrown into the catch below, so that absent content takes the same path as a failed
        // opening.
        if (!content)
            throw Core::CoreFailure(m_name + u": the file can't be read"_s);
        stream = content->openInput();
    } catch (const Core::CoreFailure&) {
        m_readFailure = std::current_exception();
        fail(Outcome::READ_FAILED);
        return;
    }
    decode(*stream);
    stream->close();
}

LoadedImage::LoadedImage(QIODevice& stream, const QString& name)
    : m_name(name)
{
    decode(stream);
}

void LoadedImage::decode(QIODevice& stream)
{
    // The limit is shared by all image readers, so it is raised before this one decodes.
    raiseAllocationLimit();
    QImageReader reader(&stream);
    const QSize announced = reader.size();
    // Refuses by the announced size, before the frame is decoded. The product needs 64 bits: 50000
    // × 50000 is 2,500,000,000, beyond an int.
    if (announced.isValid() && qint64(announced.width()) * announced.height() > MAX_PIXELS) {
        m_decodeMessage = tooLargeMessage(announced.width(), announced.height());
        fail(Outcome::DECODE_FAILED);
        return;
    }
    QImage frame;
    if (!reader.read(&frame)) {
        // A device error counts as a failed read and keeps an exception; other errors concern the
        // content and keep only their text.
        if (reader.error() == QImageReader::DeviceError) {
            m_readFailure = std::make_exception_ptr(
                Core::CoreFailure(m_name + u": "_s + reader.errorString()));
            fail(Outcome::READ_FAILED);
        } else {
            m_decodeMessage = reader.errorString();
            fail(Outcome::DECODE_FAILED);
        }
        return;
    }
    // A format that does not announce its size is checked once decoded: the conversion to
    // 32 bits would quadruple an 8-bit image.
    if (qint64(frame.width()) * frame.height() > MAX_PIXELS) {
        m_decodeMessage = tooLargeMessage(frame.width(), frame.height());
        fail(Outcome::DECODE_FAILED);
        return;
    }
    frame.convertTo(paintFormat(frame));
    m_image = std::move(frame);
}

void LoadedImage::fail(Outcome outcome)
{
    // Reached for failures only; a decoded image leaves m_outcome at its initial value.
    m_outcome = outcome;
    m_image = substitutePicture();
}

QString LoadedImage::decodeErrorText() const
{
    // Complete only after DECODE_FAILED: a failed read sets no m_decodeMessage.
    return s_decodePrefix + m_name + s_decodeSeparator + m_decodeMessage;
}

QImage LoadedImage::substitutePicture()
{
    // Built once, at the first call; the returned copies share its pixels until one is modified.
    // Without the resource, a grey square of 64 × 64 stands in.
    static const QImage picture = [] {
        QImage image(u":/kelvane/image/unreadable.png"_s);
        if (image.isNull()) {
            image = QImage(64, 64, QImage::Format_RGB32);
            image.fill(Qt::lightGray);
        }
        image.convertTo(QImage::Format_RGB32);
        return image;
    }();
    return picture;
}

void LoadedImage::raiseAllocationLimit()
{
    static std::once_flag raised;
    std::call_once(raised, [] {
        if (QImageReader::allocationLimit() < ALLOCATION_LIMIT_MB)
            QImageReader::setAllocationLimit(ALLOCATION_LIMIT_MB);
    });
}

QImage::Format LoadedImage::paintFormat(const QImage& image)
{
    // Premultiplied alpha spares QPainter that multiplication at each drawing.
    return image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

} // namespace Kelvane::Image
