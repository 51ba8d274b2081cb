#pragma once

#include <differs/image/image_export.h>

#include <QImage>
#include <QString>

#include <exception>

class QIODevice;

namespace Kelvane::Core {
class FileItem;
}

namespace Kelvane::Image {

/// One comparison input decoded once, on the loading thread, into a 32-bit image ready for
/// painting (RGB32, or premultiplied ARGB32 when it has transparency) that the UI thread
/// paints without a further copy. Only the first frame of a file is used. A file that
/// can't be read or decoded holds the substitute picture and says why.
class KELVANE_DIFFERS_IMAGE_EXPORT LoadedImage
{
public:
    /// How the load went.
    enum class Outcome { DECODED, READ_FAILED, DECODE_FAILED };

    /// Images with more pixels than this are refused before decoding: 100 megapixels are
    /// 400 MB at 4 bytes, so two of them side by side stay within what a desktop affords.
    static constexpr qint64 MAX_PIXELS = 100'000'000;
    /// The decoder's allocation limit in megabytes: enough for the largest image shown at 8
    /// bytes a pixel (16-bit channels), which Qt decodes before the conversion to 32 bits.
    static constexpr int ALLOCATION_LIMIT_MB = 800;

    /// Reads the item's content. Any thread. A failure to read or decode is kept (see
    /// outcome); other failures propagate.
    explicit LoadedImage(const Core::FileItem& item);
    /// Decodes the stream; `name` names it in messages.
    LoadedImage(QIODevice& stream, const QString& name);

    const QImage& image() const { return m_image; }
    Outcome outcome() const { return m_outcome; }
    bool isSubstitute() const { return m_outcome != Outcome::DECODED; }
    /// The name of the input, as messages show it.
    const QString& name() const { return m_name; }
    /// Why the input could not be read (READ_FAILED): the failure for the problem dialog.
    std::exception_ptr readFailure() const { return m_readFailure; }
    /// Why the input could not be decoded (DECODE_FAILED): the decoder's message.
    const QString& decodeMessage() const { return m_decodeMessage; }
    /// The error box's text for a decoding failure.
    QString decodeErrorText() const;

    /// The picture shown in place of an image that can't be shown.
    static QImage substitutePicture();
    /// Raises the decoder's allocation limit to ALLOCATION_LIMIT_MB; idempotent.
    static void raiseAllocationLimit();
    /// The format the image is converted to for painting.
    static QImage::Format paintFormat(const QImage& image);

    /// The title of the decoding failure's error box.
    static const QString DECODE_ERROR_TITLE;

private:
    void decode(QIODevice& stream);
    void fail(Outcome outcome);

    QString m_name;
    QImage m_image;
    Outcome m_outcome = Outcome::DECODED;
    std::exception_ptr m_readFailure;
    QString m_decodeMessage;
};

} // namespace Kelvane::Image
