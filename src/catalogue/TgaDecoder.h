#pragma once

#include <QByteArray>
#include <QImage>

// TGA has no signature: these are tried only after the formats that have one.
namespace PictureCodec {

// True when the first 18 bytes are a TGA header of a kind decodeTga() reads.
bool looksLikeTga(const QByteArray& bytes);

// Decodes TGA bytes: raw or run-length encoded; true colour 15/16/24/32 bits, grey 8/16 bits (16 = grey + alpha),
// colour-mapped with 8 or 16 bit indexes; with or without the TGA 2.0 footer. Null when the header is not
// such a header, the picture is too large, or the pixel data is incomplete.
QImage decodeTga(const QByteArray& bytes);

} // namespace PictureCodec
