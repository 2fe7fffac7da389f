#include "catalogue/PictureCodec.h"

#include "catalogue/Jpeg2000Decoder.h"
#include "catalogue/TgaDecoder.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSize>

#include <algorithm>

namespace PictureCodec {
namespace {

// The Qt reader for the formats recognised by their signature; empty for the others.
QByteArray qtFormatOf(const QByteArray& bytes)
{
    if (bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1A\n")))
        return QByteArrayLiteral("png");
    if (bytes.startsWith(QByteArrayLiteral("\xFF\xD8\xFF")))
        return QByteArrayLiteral("jpeg");
    if (bytes.startsWith(QByteArrayLiteral("II*\0")) || bytes.startsWith(QByteArrayLiteral("MM\0*")) ||
        bytes.startsWith(QByteArrayLiteral("II+\0")) || bytes.startsWith(QByteArrayLiteral("MM\0+")))
        return QByteArrayLiteral("tiff");
    return {};
}

// Samples a progressive JPEG keeps for the whole picture (2 bytes each) before the first line comes out; 0 for a
// sequential one, which libjpeg decodes line by line at the view's scale.
qint64 jpegCoefficientBytes(const QByteArray& bytes, const QSize& declared)
{
    qsizetype pos = 2;
    while (pos + 4 <= bytes.size()) {
        const auto at = [&](qsizetype i) { return int(static_cast<unsigned char>(bytes[i])); };
        if (at(pos) != 0xFF)
            return 0;
        const int marker = at(pos + 1);
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        const int length = (at(pos + 2) << 8) | at(pos + 3);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            const bool progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            const int components = pos + 9 < bytes.size() ? at(pos + 9) : 4;
            return progressive ? qint64(declared.width()) * declared.height() * components * 2 : 0;
        }
        pos += 2 + length;
    }
    return 0;
}

// Bytes a Qt decode needs: the picture at the reader's depth, a 32-bit copy when scaling a shallower one, a
// second copy when a rotation is applied at full size, and for TIFF libtiff's strip buffer.
qint64 qtDecodeCost(const QSize& declared, QImage::Format format, const QByteArray& codec, bool toView)
{
    const qint64 pixels = qint64(declared.width()) * declared.height();
    const qint64 depth =
        format == QImage::Format_Invalid ? 8 : std::max(1, QImage::toPixelFormat(format).bitsPerPixel() / 8);
    qint64 perPixel = depth;
    if (toView && depth < 4)
        perPixel += 4;
    if (!toView)
        perPixel += depth;
    if (codec == "tiff")
        perPixel += 8;
    return pixels * perPixel;
}

QImage decodeWithQt(const QByteArray& bytes, const QByteArray& format, const QSize& scaledSize = {})
{
    QBuffer buffer; // shares the bytes; reading never detaches them
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    reader.setAllocationLimit(int(kMaxDecodeBytes / (1024 * 1024)));
    reader.setAutoTransform(true);
    // The header alone gives the size: refuse before the reader allocates anything. JPEG is decoded at the
    // view's scale, so only its picture at that scale counts.
    const QSize declared = reader.size();
    if (!declared.isValid() || !declaredSizeAllowed(declared.width(), declared.height()))
        return {};
    const qint64 cost = format == "jpeg" && scaledSize.isValid()
                            ? jpegCoefficientBytes(bytes, declared)
                            : qtDecodeCost(declared, reader.imageFormat(), format, scaledSize.isValid());
    if (cost > kMaxDecodeBytes)
        return {};
    if (scaledSize.isValid())
        reader.setScaledSize(scaledSize);
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

QImage stretched(const QImage& image, const QSize& size)
{
    if (image.isNull() || image.size() == size)
        return image;
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// scaledSize, when valid, lets the Qt readers decode at a reduced scale (JPEG does it in the decoder).
QImage decodeBytes(const QByteArray& bytes, const QSize& scaledSize)
{
    if (bytes.isEmpty() || bytes.size() > kMaxEncodedBytes)
        return {};
    const QByteArray qtFormat = qtFormatOf(bytes);
    if (!qtFormat.isEmpty())
        return decodeWithQt(bytes, qtFormat, scaledSize);
    if (looksLikeJpeg2000(bytes))
        return decodeJpeg2000(bytes, scaledSize);
    // No signature matched: TGA is the last guess, and only for a plausible header.
    if (looksLikeTga(bytes))
        return decodeTga(bytes);
    return {};
}

} // namespace

QImage decode(const QByteArray& bytes)
{
    return decodeBytes(bytes, {});
}

QImage decode(const QByteArray& bytes, const QSize& size)
{
    if (!size.isValid() || size.isEmpty())
        return {};
    // The reader's scaled size comes before a rotation written in the file: stretched() mends that case.
    return stretched(decodeBytes(bytes, size), size);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // Only regular files: a pipe or device could be endless. The read is bounded too, should the file grow.
    if (!file.open(QIODevice::ReadOnly) || file.isSequential() || file.size() > kMaxFileBytes)
        return {};
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    return bytes.size() > kMaxFileBytes ? QByteArray() : bytes;
}

QImage decodeFile(const QString& path)
{
    return decode(readFile(path));
}

QString fileDialogFilter()
{
    return QStringLiteral("Images (*.png *.jpg *.jpeg *.jp2 *.j2k *.jpc *.tif *.tiff *.tga)|"
                          "*.png *.jpg *.jpeg *.jp2 *.j2k *.jpc *.tif *.tiff *.tga|"
                          "Tous les fichiers (*)|*");
}

} // namespace PictureCodec
