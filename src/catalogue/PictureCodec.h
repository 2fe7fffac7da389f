#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>

// Decoding of the picture bytes kept in a catalogue (covers, portraits): PNG, JPEG, TIFF, TGA and JPEG 2000.
// The bytes are only read, never changed or re-encoded.
namespace PictureCodec {

// A picture whose declared width * height * 4 exceeds this is refused before any pixel is allocated.
inline constexpr qint64 kMaxPixelBytes = 256LL * 1024 * 1024;
// What one decode may need at most, by the estimate its header gives (picture, decoder's buffers and tables).
inline constexpr qint64 kMaxDecodeBytes = 192LL * 1024 * 1024;
// A progressive JPEG shown in a view keeps its coefficients for the whole picture (2 bytes each) and little else:
// measured, a 40-megapixel 4:4:4 photo (229 MB of coefficients) peaked 239 MB above its start and took 1.0 s of
// processor time; this bound lets a 45-megapixel one through.
inline constexpr qint64 kMaxJpegCoefficientBytes = 260LL * 1024 * 1024;
// Longer byte arrays are refused without being looked at.
inline constexpr qint64 kMaxEncodedBytes = 1024LL * 1024 * 1024;
// A chosen picture file larger than this is refused.
inline constexpr qint64 kMaxFileBytes = 32LL * 1024 * 1024;

// True when a picture of the declared size may be decoded (both sides > 0, 4 bytes a pixel within kMaxPixelBytes).
inline bool declaredSizeAllowed(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= kMaxPixelBytes && height <= kMaxPixelBytes &&
           width * height * 4 <= kMaxPixelBytes;
}

// The picture the bytes hold; a null QImage when they are empty, do not decode, or are refused (too large).
QImage decode(const QByteArray& bytes);

// The picture stretched to size (the aspect ratio is not kept). Formats that can decode at a smaller size do so,
// which is much faster for a large picture shown in a small view and bounds its memory: JPEG and JPEG 2000 in
// their decoders, PNG a row at a time into averages of the view's size.
QImage decode(const QByteArray& bytes, const QSize& size);

// The whole file at path; empty when it cannot be read, is not a regular file or is larger than kMaxFileBytes.
QByteArray readFile(const QString& path);

// Reads the file at path and decodes it; a null QImage on any failure.
QImage decodeFile(const QString& path);

// The file dialog filter, "label|mask|label|mask": every decodable format, then all files.
QString fileDialogFilter();

} // namespace PictureCodec
