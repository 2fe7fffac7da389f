#include "catalogue/PictureCodec.h"

#include "catalogue/Jpeg2000Decoder.h"
#include "catalogue/PngViewDecoder.h"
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

int byteAt(const QByteArray& bytes, qsizetype i)
{
    return i < bytes.size() ? int(static_cast<unsigned char>(bytes[i])) : 0;
}

// Coefficients a progressive JPEG keeps for the whole picture (2 bytes each, every component at its own sampling)
// before the first line comes out; 0 for a sequential one, which libjpeg decodes line by line at the view's scale.
qint64 jpegCoefficientBytes(const QByteArray& bytes, const QSize& declared)
{
    qsizetype pos = 2;
    while (pos + 4 <= bytes.size()) {
        const auto at = [&](qsizetype i) { return byteAt(bytes, i); };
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
            if (!progressive)
                return 0;
            const int components = at(pos + 9);
            int hMax = 1;
            int vMax = 1;
            for (int c = 0; c < components; ++c) {
                hMax = std::max(hMax, at(pos + 11 + 3 * c) >> 4);
                vMax = std::max(vMax, at(pos + 11 + 3 * c) & 0x0F);
            }
            // Blocks of 8 x 8, each component's rounded up to whole units of the largest sampling.
            const qint64 unitsWide = (declared.width() + 8 * hMax - 1) / (8 * hMax);
            const qint64 unitsHigh = (declared.height() + 8 * vMax - 1) / (8 * vMax);
            qint64 coefficients = 0;
            for (int c = 0; c < components; ++c) {
                const int h = std::max(1, at(pos + 11 + 3 * c) >> 4);
                const int v = std::max(1, at(pos + 11 + 3 * c) & 0x0F);
                coefficients += unitsWide * h * unitsHigh * v * 64;
            }
            return coefficients * 2;
        }
        pos += 2 + length;
    }
    return 0;
}

// What a PNG header says about how Qt reads it.
struct PngHeader {
    int bitDepth = 0;
    int colourType = 0;
    bool interlaced = false;
};

PngHeader pngHeader(const QByteArray& bytes)
{
    // Signature (8), IHDR length and type (8), width and height (8), then depth, colour type, compression,
    // filter and interlace.
    return {byteAt(bytes, 24), byteAt(bytes, 25), byteAt(bytes, 28) != 0};
}

// The PNG with only the chunks that make its pixels (header, palette, transparency, data, end): a copy when it has
// others, else the same bytes. Qt's reader inflates every compressed text chunk while it reads the header (up to
// 8 MB each, a thousand of them), and keeps them; the colour space and the other chunks do not change the pixels
// shown. A broken chunk list is copied as it is from there: the decoder refuses it.
QByteArray pngPixelChunks(const QByteArray& bytes)
{
    QByteArray kept;
    qsizetype at = 8;
    while (at + 12 <= bytes.size()) {
        const qint64 length = qint64(byteAt(bytes, at)) << 24 | byteAt(bytes, at + 1) << 16 |
                              byteAt(bytes, at + 2) << 8 | byteAt(bytes, at + 3);
        if (length > bytes.size() - at - 12)
            break;
        const QByteArrayView type(bytes.constData() + at + 4, 4);
        const bool ancillary = (byteAt(bytes, at + 4) & 0x20) != 0;
        const bool needed = !ancillary || type == "tRNS";
        if (!needed && kept.isEmpty())
            kept = bytes.left(at); // the first chunk dropped: from here on, a copy
        else if (needed && !kept.isEmpty())
            kept.append(bytes.constData() + at, qsizetype(12 + length));
        at += 12 + qsizetype(length);
    }
    if (kept.isEmpty())
        return bytes;
    kept.append(bytes.constData() + at, bytes.size() - at);
    return kept;
}

// Qt's PNG reader decodes straight to the view's size, a line at a time, only 8-bit colour pictures that are not
// interlaced; it reads every other one whole at its own depth, then scales it (decodePngToView reads those).
bool pngStreamsToView(const PngHeader& header, QImage::Format format)
{
    const bool colour = header.colourType == 2 || header.colourType == 4 || header.colourType == 6;
    const bool wide = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                      format == QImage::Format_ARGB32_Premultiplied;
    return header.bitDepth == 8 && !header.interlaced && colour && wide;
}

// Bytes per pixel of a picture read whole at the reader's format and then scaled: the picture, the copy that
// smooth scaling converts it to (premultiplied, or 32 or 64 bits a pixel), and the reader's own buffers. Measured
// on Qt 6.4, rounded up.
qint64 wholeReadThenScaledBytes(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 5;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        return 7;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return 5;
    case QImage::Format_ARGB32:
    case QImage::Format_RGBA8888:
        return 9;
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64_Premultiplied:
        return 9;
    case QImage::Format_RGBA64:
        return 17;
    case QImage::Format_Grayscale16:
        return 13;
    default: {
        const qint64 depth = format == QImage::Format_Invalid
                                 ? 8
                                 : std::max(1, QImage::toPixelFormat(format).bitsPerPixel() / 8);
        return depth + 8 + 1;
    }
    }
}

// Bytes a Qt decode needs: at full size, the picture at the reader's depth and a second copy when a rotation is
// applied; for a view, what the reader really does (see above); for TIFF, libtiff's strip buffer.
qint64 qtDecodeCost(const QByteArray& bytes, const QSize& declared, QImage::Format format, const QByteArray& codec,
                    bool toView)
{
    const qint64 pixels = qint64(declared.width()) * declared.height();
    if (toView && codec == "jpeg")
        return jpegCoefficientBytes(bytes, declared);
    if (toView && codec == "png" && pngStreamsToView(pngHeader(bytes), format))
        return pixels * 4;
    const qint64 depth =
        format == QImage::Format_Invalid ? 8 : std::max(1, QImage::toPixelFormat(format).bitsPerPixel() / 8);
    qint64 perPixel = toView ? wholeReadThenScaledBytes(format) : 2 * depth;
    if (codec == "tiff")
        perPixel += 8;
    return pixels * perPixel;
}

QImage decodeWithQt(const QByteArray& stored, const QByteArray& format, const QSize& scaledSize = {})
{
    const QByteArray bytes = format == "png" ? pngPixelChunks(stored) : stored;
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
    // A PNG that Qt would read whole is read here to the view's size instead, a row at a time.
    if (scaledSize.isValid() && format == "png" && !pngStreamsToView(pngHeader(bytes), reader.imageFormat()))
        return decodePngToView(bytes, scaledSize);
    const qint64 cost = qtDecodeCost(bytes, declared, reader.imageFormat(), format, scaledSize.isValid());
    // For a JPEG shown in a view the cost is its coefficients alone, which have a bound of their own.
    const bool coefficients = scaledSize.isValid() && format == "jpeg";
    if (cost > (coefficients ? kMaxJpegCoefficientBytes : kMaxDecodeBytes))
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
