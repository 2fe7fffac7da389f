#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// JPEG 2000 pictures, decoded with OpenJPEG (Qt has no reader for them).
namespace PictureCodec {

// True when the bytes start with the JP2 signature box or a raw codestream's SOC + SIZ markers.
bool looksLikeJpeg2000(const QByteArray& bytes);

// Decodes 1 (grey), 2 (grey + alpha), 3 (RGB or YCbCr) or 4 (RGBA) component pictures of any precision,
// signed or not, with subsampled components widened to full size. Null on any failure, on more components
// or another colour space; OpenJPEG prints nothing. The markers are read first: a picture whose size, tile grid
// or code-blocks could need more than kMaxDecodeBytes is refused before OpenJPEG allocates anything. With a valid
// view the picture is decoded at the smallest resolution level that still covers it.
QImage decodeJpeg2000(const QByteArray& bytes, const QSize& view = {});

} // namespace PictureCodec
