/*
 * Runs real image bytes through LoadedImage and checks the outcome, the picture and the messages.
 * The fixture encodes pictures as PNG in memory and writes them to a temporary folder, from which
 * the loader reads them as file items; the size limit test hands over a memory stream instead.
 * Covered are the two paint formats, the choice of the first frame, damaged and absent files, and
 * sizes on both sides of the pixel limit.
 */
#include <differs/image/loadedimage.h>

#include <tests/support/localfilesystem.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

namespace Kelvane::Image {
namespace {

// Two 4 × 4 frames, red then blue.
const char s_twoFrameGif[]
    = "\x47\x49\x46\x38\x39\x61\x04\x00\x04\x00\xf0\x00\x00\xff\x00\x00\x00\x00\x00\x21\xf9\x04"
      "\x00\x00\x00\x00\x00\x21\xff\x0b\x4e\x45\x54\x53\x43\x41\x50\x45\x32\x2e\x30\x03\x01\x00"
      "\x00\x00\x2c\x00\x00\x00\x00\x04\x00\x04\x00\x00\x02\x04\x84\x8f\x09\x05\x00\x21\xf9\x04"
      "\x00\x00\x00\x00\x00\x2c\x00\x00\x00\x00\x04\x00\x04\x00\x80\x00\x00\xff\x00\x00\x00\x02"
      "\x04\x84\x8f\x09\x05\x00\x3b";

class LoadedImageTest : public ::testing::Test
{
protected:
    // Returns the full path, which the item is made from and messages must contain. The file is
    // closed when `file` goes out of scope, so its bytes are on disk before the loader opens it.
    // EXPECT is used because ASSERT can't return from a function with a result.
    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static QByteArray png(const QImage& image)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        EXPECT_TRUE(writer.write(image));
        return bytes;
    }

    // Members are destroyed in reverse order, so the file system scope ends before the folder is
    // deleted.
    QTemporaryDir dir;
    Testing::LocalFileSystemScope local;
};

TEST_F(LoadedImageTest, decodesIntoAPaintReadyImage)
{
    QImage opaque(3, 2, QImage::Format_Indexed8);
    // One opaque palette entry, so the picture has no transparency and must become RGB32. The
    // other picture's alpha of 128 calls for the premultiplied format.
    opaque.setColorTable({qRgb(10, 20, 30)});
    opaque.fill(0);
    QImage translucent(3, 2, QImage::Format_ARGB32);
    translucent.fill(qRgba(255, 0, 0, 128));
    struct Case
    {
        const char* name;
        QImage image;
        QImage::Format format;
    };
    for (const Case& c :
         {Case {"opaque.png", opaque, QImage::Format_RGB32},
          Case {"translucent.png", translucent, QImage::Format_ARGB32_Premultiplied}}) {
        SCOPED_TRACE(c.name);
        const LoadedImage loaded(Testing::LocalFileSystemScope::item(write(c.name, png(c.image))));
        EXPECT_EQ(LoadedImage::Outcome::DECODED, loaded.outcome());
        EXPECT_EQ(c.format, loaded.image().format());
        EXPECT_EQ(QSize(3, 2), loaded.image().size());
    }
}

TEST_F(LoadedImageTest, aMultiFrameFileShowsItsFirstFrame)
{
    // The bytes contain zeros, so the length is given explicitly; the 1 taken off is the literal's
    // closing zero.
    const LoadedImage loaded(Testing::LocalFileSystemScope::item(
        write("two.gif", QByteArray(s_twoFrameGif, sizeof s_twoFrameGif - 1))));
    ASSERT_EQ(LoadedImage::Outcome::DECODED, loaded.outcome());
    // The frames differ in colour alone, so one pixel tells them apart: red is the first, blue the
    // second.
    EXPECT_EQ(qRgb(255, 0, 0), loaded.image().pixel(1, 1));
}

TEST_F(LoadedImageTest, aDamagedFileGivesTheSubstituteAndAMessageNamingIt)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QByteArray whole = png(image);
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    // Three ways to fail: a PNG that ends too early, bytes that are no image format, and no bytes.
    for (const Case& c : {Case {"truncated.png", whole.left(whole.size() / 2)},
                          Case {"garbage.png", QByteArray("not an image at all")},
                          Case {"empty.png", QByteArray()}}) {
        SCOPED_TRACE(c.name);
        const LoadedImage loaded(Testing::LocalFileSystemScope::item(write(c.name, c.bytes)));
        EXPECT_EQ(LoadedImage::Outcome::DECODE_FAILED, loaded.outcome());
        EXPECT_EQ(LoadedImage::substitutePicture(), loaded.image());
        EXPECT_TRUE(loaded.decodeErrorText().contains(dir.filePath(QString::fromUtf8(c.name))));
        // The bytes were read without trouble, so no read failure may be set: the two kinds of
        // failure exclude each other here.
        EXPECT_FALSE(loaded.readFailure());
    }
}

TEST_F(LoadedImageTest, aMissingFileGivesTheSubstituteAndAReadFailure)
{
    // This file is never written, so the failure comes from reading and not from the decoder.
    const LoadedImage loaded(Testing::LocalFileSystemScope::item(dir.filePath(u"gone.png"_qs)));
    EXPECT_EQ(LoadedImage::Outcome::READ_FAILED, loaded.outcome());
    EXPECT_EQ(LoadedImage::substitutePicture(), loaded.image());
    EXPECT_TRUE(loaded.readFailure());
    // Two null images compare equal, so without this check the comparisons with the substitute
    // could pass with no picture.
    EXPECT_FALSE(LoadedImage::substitutePicture().isNull());
}

// Patches the size inside a tiny PNG, so that huge dimensions cost no memory in the test. 100000 ×
// 1001 is 100.1 million pixels, just over the limit, and shows that the product counts and not one
// side.
TEST_F(LoadedImageTest, anImageAboveTheLimitIsRefusedBeforeDecodingWithItsSize)
{
    struct Case
    {
        quint32 width;
        quint32 height;
        const char* shown;
    };
    // 16000 × 16000 is a 31 KB one-bit PNG that would take 1 GB as a 32-bit picture.
    for (const Case& c :
         {Case {20000, 20000, "20000 × 20000"}, Case {16000, 16000, "16000 × 16000"},
          Case {100000, 1001, "100000 × 1001"}}) {
        SCOPED_TRACE(c.shown);
        // A PNG that announces the size and holds no pixel data.
        QImage header(1, 1, QImage::Format_Mono);
        header.fill(0);
        QByteArray bytes = png(header);
        // The IHDR chunk's width and height follow the signature, length and type: bytes 16-23.
        for (int i = 0; i < 4; ++i) {
            // PNG stores numbers with the highest byte first: 20000 is 0x4E20, written as 00 00 4E
            // 20.
            bytes[16 + i] = char(c.width >> (24 - 8 * i));
            bytes[20 + i] = char(c.height >> (24 - 8 * i));
        }
        // The chunk's CRC-32 covers its type and data (bytes 12-28) and follows them.
        quint32 crc = 0xffffffffu;
        // The 17 bytes are 4 of chunk type and 13 of data. The checksum has to be made anew, or
        // the decoder could refuse the file as damaged and the message would not be the one about
        // size.
        for (int i = 12; i < 29; ++i) {
            crc ^= quint8(bytes[i]);
            // The lowest bit is handled first. When it is set, 0u - 1u is a mask of ones and the
            // polynomial is mixed in; otherwise the mask is zero.
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        crc = ~crc;
        for (int i = 0; i < 4; ++i)
            bytes[29 + i] = char(crc >> (24 - 8 * i));
        // The buffer works on `bytes` itself, which therefore has to outlive it and stay unchanged
        // while it is read.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const LoadedImage loaded(buffer, u"huge.png"_qs);
        EXPECT_EQ(LoadedImage::Outcome::DECODE_FAILED, loaded.outcome());
        const QString text = loaded.decodeErrorText();
        EXPECT_TRUE(text.contains(u"huge.png"_qs));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.shown))) << text.toStdString();
        // Ties the refusal to the pixel limit; any other decoding failure would give the same
        // outcome.
        EXPECT_TRUE(text.contains(u"more than the 100 megapixels that can be shown"_qs))
            << text.toStdString();
    }
}

TEST_F(LoadedImageTest, a64MegapixelImageOpensAsItself)
{
    // 8192 × 8192 is 67,108,864 pixels, under the limit of 100 million, yet 256 MiB once converted
    // to 4 bytes each. It needs the raised allocation limit.
    QImage big(8192, 8192, QImage::Format_Grayscale8);
    big.fill(77);
    // The very last pixel differs from the rest, so a picture decoded only in part would be
    // noticed.
    big.setPixel(8191, 8191, qRgb(200, 200, 200));
    const LoadedImage loaded(Testing::LocalFileSystemScope::item(write("big.png", png(big))));
    ASSERT_EQ(LoadedImage::Outcome::DECODED, loaded.outcome())
        << loaded.decodeMessage().toStdString();
    EXPECT_EQ(QSize(8192, 8192), loaded.image().size());
    EXPECT_EQ(qRgb(200, 200, 200), loaded.image().pixel(8191, 8191));
}

} // namespace
} // namespace Kelvane::Image
