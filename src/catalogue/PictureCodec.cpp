#include "catalogue/PictureCodec.h"

#include "catalogue/Jpeg2000Decoder.h"
#include "catalogue/TgaDecoder.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSize>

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

QImage decodeWithQt(const QByteArray& bytes, const QByteArray& format, const QSize& scaledSize = {})
{
    QBuffer buffer; // shares the bytes; reading never detaches them
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    reader.setAllocationLimit(int(kMaxPixelBytes / (1024 * 1024)));
    reader.setAutoTransform(true);
    // The header alone gives the size: refuse before the reader allocates anything.
    const QSize declared = reader.size();
    if (!declared.isValid() || !declaredSizeAllowed(declared.width(), declared.height()))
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
        return decodeJpeg2000(bytes);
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
    // Only regular files: a pipe or device could be endless.
    if (!file.open(QIODevice::ReadOnly) || file.isSequential() || file.size() > kMaxEncodedBytes)
        return {};
    return file.readAll();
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
