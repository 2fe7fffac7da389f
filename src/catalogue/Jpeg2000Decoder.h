#pragma once

#include <QByteArray>
#include <QImage>

// JPEG 2000 pictures, decoded with OpenJPEG (Qt has no reader for them).
namespace PictureCodec {

// True when the bytes start with the JP2 signature box or a raw codestream's SOC + SIZ markers.
bool looksLikeJpeg2000(const QByteArray& bytes);

// Decodes 1 (grey), 2 (grey + alpha), 3 (RGB or YCbCr) or 4 (RGBA) component pictures of any precision,
// signed or not, with subsampled components widened to full size. Null on any failure, on more components
// or another colour space, or when the declared size is too large; OpenJPEG prints nothing.
QImage decodeJpeg2000(const QByteArray& bytes);

} // namespace PictureCodec
