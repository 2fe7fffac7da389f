/*
 * Reads TGA pictures through stb_image, but checks by itself what that library takes on trust.
 * parseHeader() turns the first 18 bytes into a TgaHeader and keeps it only when decodable()
 * accepts the combination of kinds and depths. decodeTga() then goes from the cheapest check to
 * the dearest: header, declared size, memory budget, presence of all pixel data, and only then the
 * decoding and the copy into a QImage. A refusal at any step gives a null image, with no reason
 * reported.
 */
#include "catalogue/TgaDecoder.h"

#include "catalogue/PictureCodec.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <memory>
#include <optional>

namespace PictureCodec {
namespace {

constexpr qsizetype kHeaderSize = 18;

struct TgaHeader {
    int idLength = 0;
    int colourMapType = 0;
    int imageType = 0;
    int mapFirst = 0;
    int mapLength = 0;
    int mapEntryBits = 0;
    int width = 0;
    int height = 0;
    int pixelBits = 0;
    int descriptor = 0;

    bool colourMapped() const { return colourMapType == 1; }
    // Holds only for accepted headers: decodable() lets through 9, 10 and 11 as the types from 9
    // up.
    bool runLength() const { return imageType >= 9; }
    bool rightToLeft() const { return descriptor & 0x10; }
};

int byteAt(const QByteArray& bytes, qsizetype i)
{
    // Plain char may be signed: without the cast, byte 0xFF would read as -1 and spoil the sizes
    // built from it.
    return static_cast<unsigned char>(bytes[i]);
}

int word(const QByteArray& bytes, qsizetype i)
{
    // Low byte first: 0x40 then 0x01 gives 0x0140, 320. The caller must make sure that i + 1 is
    // inside the bytes.
    return byteAt(bytes, i) | (byteAt(bytes, i + 1) << 8);
}

int bytesFor(int bits)
{
    // Rounds up to whole bytes: 15 bits take (15 + 7) / 8 = 2, 24 bits take 3.
    return (bits + 7) / 8;
}

struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

bool oneOf(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// True for the headers stb_image decodes as intended.
bool decodable(const TgaHeader& h)
{
    if (h.width == 0 || h.height == 0)
        return false;
    // Bits 6-7 (interleaving) are reserved and zero; at most 8 attribute (alpha) bits.
    if ((h.descriptor & 0xC0) != 0 || (h.descriptor & 0x0F) > 8)
        return false;
    switch (h.colourMapType) {
    case 0:
        if (h.imageType == 2 || h.imageType == 10)
            return oneOf(h.pixelBits, {15, 16, 24, 32});
        if (h.imageType == 3 || h.imageType == 11)
            return oneOf(h.pixelBits, {8, 16});
        return false;
    case 1:
        // stb_image reads the first map entry index as a byte offset, so only maps starting at 0 decode right.
        return (h.imageType == 1 || h.imageType == 9) && oneOf(h.pixelBits, {8, 16}) &&
               oneOf(h.mapEntryBits, {15, 16, 24, 32}) && h.mapFirst == 0 && h.mapLength > 0;
    default:
        return false;
    }
}

std::optional<TgaHeader> parseHeader(const QByteArray& bytes)
{
    // Must come before the reads below, which index up to byte 17 without checking.
    if (bytes.size() < kHeaderSize)
        return std::nullopt;
    TgaHeader h;
    h.idLength = byteAt(bytes, 0);
    h.colourMapType = byteAt(bytes, 1);
    h.imageType = byteAt(bytes, 2);
    h.mapFirst = word(bytes, 3);
    h.mapLength = word(bytes, 5);
    h.mapEntryBits = byteAt(bytes, 7);
    h.width = word(bytes, 12);
    h.height = word(bytes, 14);
    h.pixelBits = byteAt(bytes, 16);
    h.descriptor = byteAt(bytes, 17);
    return decodable(h) ? std::optional(h) : std::nullopt;
}

// True when the bytes hold every pixel the header announces (stb_image would fill missing ones with zeros).
bool pixelDataComplete(const QByteArray& bytes, const TgaHeader& h)
{
    // Offset of the first pixel: after the header, the id field and the colour map. With no id and
    // a map of 256 entries of 24 bits, 18 + 256 * 3 = 786. 64-bit sums, because 65535 x 65535
    // pixels overflow an int.
    qint64 pos = kHeaderSize + h.idLength;
    if (h.colourMapped())
        pos += qint64(h.mapLength) * bytesFor(h.mapEntryBits);
    const qint64 pixelBytes = bytesFor(h.pixelBits);
    const qint64 pixels = qint64(h.width) * h.height;
    const qint64 size = bytes.size();
    if (!h.runLength())
        return pos + pixels * pixelBytes <= size;

    qint64 done = 0;
    while (done < pixels) {
        if (pos >= size)
            return false;
        const int packet = byteAt(bytes, pos++);
        // The low 7 bits hold the pixel count minus one, so a packet covers 1 to 128 pixels and
        // the loop always advances. The count is cut to what the picture still needs, so a last
        // raw packet running past the end is not asked for surplus bytes.
        const qint64 count = qMin<qint64>(1 + (packet & 0x7F), pixels - done);
        // With the high bit set, one pixel value is repeated: 0x83 at 3 bytes a pixel covers 4
        // pixels with 3 bytes, while 0x03 covers 4 with 12.
        pos += (packet & 0x80) ? pixelBytes : count * pixelBytes;
        if (pos > size)
            return false;
        done += count;
    }
    return true;
}

} // namespace

bool looksLikeTga(const QByteArray& bytes)
{
    // Looks at the header alone, so decodeTga() can still return a null image for bytes accepted
    // here.
    return parseHeader(bytes).has_value();
}

QImage decodeTga(const QByteArray& bytes)
{
    const std::optional<TgaHeader> header = parseHeader(bytes);
    // stb_image takes the length as an int, hence the upper bound before the cast below.
    if (!header || bytes.size() > INT_MAX)
        return {};
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.constData());
    const int length = static_cast<int>(bytes.size());

    int width = 0;
    int height = 0;
    int channels = 0;
    // Reads the dimensions without decoding, so that an oversized picture is refused before its
    // pixels are allocated.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels) || !declaredSizeAllowed(width, height))
        return {};
    // stb_image's pixels at the file's depth and widened to 4 bytes, our copy, and a mirrored one.
    if (qint64(width) * height * (3 + 4 + 4 + (header->rightToLeft() ? 4 : 0)) > kMaxDecodeBytes)
        return {};
    if (!pixelDataComplete(bytes, *header))
        return {};

    // Asks for 4 bytes per pixel whatever the file holds; channels still receives the file's own
    // count, which tells below whether it had alpha.
    const std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load_from_memory(data, length, &width, &height, &channels, 4));
    if (!pixels || width != header->width || height != header->height)
        return {};

    const qsizetype count = qsizetype(width) * height;
    bool hasAlpha = channels == 2 || channels == 4;
    if (hasAlpha) {
        // Many writers leave a zero, unused alpha byte: a fully transparent picture is read as opaque.
        bool anyAlpha = false;
        for (qsizetype i = 0; i < count && !anyAlpha; ++i)
            anyAlpha = pixels.get()[i * 4 + 3] != 0;
        hasAlpha = anyAlpha;
    }

    // RGB32 when there is no useful alpha, so that qRgb() makes each pixel opaque.
    QImage image(width, height, hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const stbi_uc* p = pixels.get();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x, p += 4)
            line[x] = hasAlpha ? qRgba(p[0], p[1], p[2], p[3]) : qRgb(p[0], p[1], p[2]);
    }

    // Mirrors left to right only; stb_image already handles the vertical direction.
    if (header->rightToLeft())
        image = image.mirrored(true, false);
    return image;
}

} // namespace PictureCodec
