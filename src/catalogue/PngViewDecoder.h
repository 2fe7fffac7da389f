#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QtGlobal>

// PNG pictures decoded straight to a view's size, one row at a time, whatever their depth, colour type and
// interlacing: Qt's reader does that only for 8-bit colour pictures that are not interlaced, and reads every other
// one whole before scaling it.
namespace PictureCodec {

// Memory the decode of a width x height picture to view needs: the sums of the boxes, the picture they give and
// libpng's rows (at most 8 bytes a pixel each).
qint64 pngToViewCost(qint64 width, qint64 height, const QSize& view);

// The picture averaged over boxes of the view's size (the view's side where the picture is larger, the picture's
// own side where it is not: the caller stretches it then). 16-bit samples are rounded to 8 bits; palette, grey
// and a transparent colour become RGBA; a picture with transparency is averaged premultiplied and comes back as
// ARGB32_Premultiplied, an opaque one as RGB32. Interlaced pictures are read pass by pass, each pixel at its place.
// Ancillary chunks other than the transparency are skipped unread. Null on any error (truncated, bad checksum,
// corrupt data), on a size declaredSizeAllowed() refuses, or when the cost above exceeds kMaxDecodeBytes.
QImage decodePngToView(const QByteArray& bytes, const QSize& view);

} // namespace PictureCodec
