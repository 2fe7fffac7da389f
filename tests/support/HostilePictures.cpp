/*
 * Builds picture files in memory that are small for what they declare or unpack to, and decodes
 * them in a child process that measures memory and time. Most formats are written byte by byte
 * through the small put functions, big-endian for PNG, JPEG and JPEG 2000 and little-endian for
 * TIFF. Large runs of zeros go through zlib in pieces, so that building a picture does not need
 * its unpacked size in memory. cases() pairs each picture with a view size and an expected answer,
 * and decodeInChild() hands the bytes to PictureCodec.
 */
#include "HostilePictures.h"

#include "catalogue/PictureCodec.h"
#include "support/ChildMeasure.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace HostilePictures {
namespace {

// Keeps the low 8 bits only, so the wider functions can pass a shifted value without masking it.
void put8(QByteArray& bytes, quint32 value)
{
    bytes.append(char(value & 0xFF));
}

// Big-endian: 0x1234 is written as 12 34.
void put16(QByteArray& bytes, quint32 value)
{
    put8(bytes, value >> 8);
    put8(bytes, value);
}

void put32(QByteArray& bytes, quint32 value)
{
    put16(bytes, value >> 16);
    put16(bytes, value & 0xFFFF);
}

// Little-endian: 0x1234 is written as 34 12.
void putLittle16(QByteArray& bytes, quint32 value)
{
    put8(bytes, value);
    put8(bytes, value >> 8);
}

void putLittle32(QByteArray& bytes, quint32 value)
{
    putLittle16(bytes, value & 0xFFFF);
    putLittle16(bytes, value >> 16);
}

// A zlib stream fed a piece at a time.
struct Deflater {
    // Must be zeroed before deflateInit: null allocator fields make zlib use its own.
    z_stream stream{};
    std::vector<unsigned char> out = std::vector<unsigned char>(1 << 16);
    QByteArray compressed;

    // The highest compression level, to keep the files small.
    Deflater() { deflateInit(&stream, 9); }
    // size must fit zlib's 32-bit count, so callers cut their data into pieces. The data is only
    // read, despite the cast.
    void feed(const void* data, qint64 size, int flush = Z_NO_FLUSH)
    {
        stream.next_in = static_cast<Bytef*>(const_cast<void*>(data));
        stream.avail_in = uInt(size);
        // A full output buffer means that zlib may hold more, so it is called again; room left
        // over means that all the input has been taken.
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            compressed.append(reinterpret_cast<const char*>(out.data()), qsizetype(out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    // To be called once, as the last step: it writes the end of the stream and frees zlib's state,
    // after which feed() must not be used.
    QByteArray finish()
    {
        feed(nullptr, 0, Z_FINISH);
        deflateEnd(&stream);
        return compressed;
    }
};

// A zlib stream of count zero bytes, compressed a chunk at a time.
QByteArray zlibZeros(qint64 count)
{
    Deflater deflater;
    const std::vector<unsigned char> zeros(1 << 20, 0);
    // The last piece may be shorter: 2,500,000 zeros go as two pieces of 1,048,576 and one of
    // 402,848.
    for (; count > 0; count -= qint64(zeros.size()))
        deflater.feed(zeros.data(), std::min<qint64>(count, qint64(zeros.size())));
    return deflater.finish();
}

// The lines of a PNG picture: one pass, or the seven Adam7 passes when interlaced (an empty pass has no line).
struct Pass {
    qint64 width = 0;
    qint64 lines = 0;
};

// The line counts have to be exact, as they decide how many filter bytes the data holds.
std::vector<Pass> pngPasses(quint32 width, quint32 height, bool interlaced)
{
    if (!interlaced)
        return {{width, height}};
    // For each pass, the first column and line it takes and the distance to the next one.
    static const int startX[7] = {0, 4, 0, 2, 0, 1, 0};
    static const int startY[7] = {0, 0, 4, 0, 2, 0, 1};
    static const int stepX[7] = {8, 8, 4, 4, 2, 2, 1};
    static const int stepY[7] = {8, 8, 8, 4, 4, 2, 2};
    std::vector<Pass> passes;
    for (int pass = 0; pass < 7; ++pass) {
        // The number of columns from the start on, rounded up to whole steps. In the second pass
        // (start 4, step 8) a width of 5 gives (5 - 4 + 7) / 8 = 1, and a width of 4 gives 0, so
        // that pass is left out.
        const qint64 w = (qint64(width) - startX[pass] + stepX[pass] - 1) / stepX[pass];
        const qint64 lines = (qint64(height) - startY[pass] + stepY[pass] - 1) / stepY[pass];
        if (w > 0 && lines > 0)
            passes.push_back({w, lines});
    }
    return passes;
}

// A zlib stream of the filtered lines of a picture of zeros, each starting with the filter byte: pass after pass
// when interlaced.
QByteArray zlibFilteredZeros(quint32 width, quint32 height, int bitsPerPixel, bool interlaced, char filter)
{
    Deflater deflater;
    for (const Pass& pass : pngPasses(width, height, interlaced)) {
        // Samples are packed and each line is rounded up to whole bytes: 5 pixels of 1 bit take
        // one byte after the filter byte. Zero samples stay zero under each PNG filter, so only
        // the first byte changes with the filter.
        QByteArray line(1 + (pass.width * bitsPerPixel + 7) / 8, '\0');
        line[0] = filter;
        // Whole lines up to about 1 MB, and at least one when a line is longer. At 8000 pixels of
        // 64 bits a line has 64,001 bytes, so a chunk holds 16 lines and 8000 lines take 500
        // chunks.
        const qint64 perChunk = std::max<qint64>(1, (1 << 20) / line.size());
        const QByteArray chunk = line.repeated(perChunk);
        qint64 lines = pass.lines;
        for (; lines >= perChunk; lines -= perChunk)
            deflater.feed(chunk.constData(), chunk.size());
        const QByteArray rest = line.repeated(lines);
        deflater.feed(rest.constData(), rest.size());
    }
    return deflater.finish();
}

// The length of a JP2 box includes its own 8 bytes of length and type, unlike that of a PNG chunk.
void putBox(QByteArray& bytes, const char* type, const QByteArray& contents)
{
    put32(bytes, quint32(8 + contents.size()));
    bytes.append(type, 4);
    bytes.append(contents);
}

// The length counts the contents alone, while the checksum covers the type and the contents. That
// is why both are first joined in one array.
void putChunk(QByteArray& bytes, const char* type, const QByteArray& contents)
{
    put32(bytes, quint32(contents.size()));
    QByteArray typed(type, 4);
    typed.append(contents);
    bytes.append(typed);
    put32(bytes, quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
}

// Does not compare idat with the declared size: pngHeader() uses this to declare far more than it
// holds. The defaults are 8-bit RGBA.
QByteArray png(quint32 width, quint32 height, const QByteArray& idat, int bitDepth = 8, int colourType = 6,
               bool interlaced = false)
{
    QByteArray bytes("\x89PNG\r\n\x1A\n", 8);
    QByteArray header;
    put32(header, width);
    put32(header, height);
    put8(header, quint32(bitDepth));
    put8(header, quint32(colourType));
    // Compression and filter method, both 0. The length is given because a zero byte would
    // otherwise end the string.
    header.append("\x00\x00", 2);
    put8(header, interlaced ? 1 : 0);
    putChunk(bytes, "IHDR", header);
    putChunk(bytes, "IDAT", idat);
    putChunk(bytes, "IEND", {});
    return bytes;
}

// Filtered bytes of a picture: each line (of each Adam7 pass when interlaced) is a filter byte and its samples.
qint64 pngDataSize(quint32 width, quint32 height, int bitsPerPixel, bool interlaced)
{
    // Must follow the same line layout as zlibFilteredZeros(). For 5000 x 5000 pixels of 64 bits
    // it is 5000 x 40,001 = 200,005,000 bytes.
    qint64 size = 0;
    for (const Pass& pass : pngPasses(width, height, interlaced))
        size += pass.lines * (1 + (pass.width * bitsPerPixel + 7) / 8);
    return size;
}

} // namespace

// Writes a full header but data for the first tile only, a single empty packet, so the cost lies
// in what the header declares. Tiles of 16 x 17 on 4096 x 4096 make 256 x 241 = 61,696 of them. A
// code-block side is 2 to the power blockExponent, which must be at least 2. A precinctExponent of
// 0 leaves the precincts at the format's default.
QByteArray jpeg2000Codestream(quint32 width, quint32 height, quint32 tileWidth, quint32 tileHeight, int components,
                              int levels, int blockExponent, int precinctExponent)
{
    QByteArray bytes;
    put16(bytes, 0xFF4F);
    put16(bytes, 0xFF51); // SIZ
    // Segment lengths count their own two bytes but not the marker: 38 fixed bytes and 3 for each
    // component, so 47 for RGB.
    put16(bytes, quint32(38 + 3 * components));
    put16(bytes, 0);
    for (quint32 v : {width, height, 0u, 0u, tileWidth, tileHeight, 0u, 0u})
        put32(bytes, v);
    put16(bytes, quint32(components));
    for (int i = 0; i < components; ++i)
        bytes.append("\x07\x01\x01", 3); // 8-bit unsigned, not subsampled
    put16(bytes, 0xFF52);                // COD
    // The 12 fixed bytes, and one for each resolution when precinct sizes are listed; 5 levels
    // have 6 resolutions, which gives 18.
    put16(bytes, quint32(12 + (precinctExponent > 0 ? levels + 1 : 0)));
    put8(bytes, precinctExponent > 0 ? 1 : 0);
    put8(bytes, 0);  // progression order
    put16(bytes, 1); // one layer
    put8(bytes, 0);  // no colour transform
    put8(bytes, quint32(levels));
    // The format stores the exponent less 2: 6 is written as 4 and means 64 pixels, 2 is written
    // as 0 and means 4.
    put8(bytes, quint32(blockExponent - 2));
    put8(bytes, quint32(blockExponent - 2));
    put8(bytes, 0); // code-block style
    put8(bytes, 1); // reversible wavelet
    // One byte for each resolution, width in the low half and height in the high half: exponent 1
    // gives 0x11, precincts of 2 x 2.
    for (int r = 0; precinctExponent > 0 && r <= levels; ++r)
        put8(bytes, quint32(precinctExponent | (precinctExponent << 4)));
    put16(bytes, 0xFF5C); // QCD: no quantisation
    // One byte for each sub-band, three a level and one for the lowest resolution: 5 levels have
    // 16 bands and a length of 19.
    put16(bytes, quint32(3 + 3 * levels + 1));
    put8(bytes, 0x40);
    for (int band = 0; band < 3 * levels + 1; ++band)
        put8(bytes, 8 << 3);
    put16(bytes, 0xFF90); // SOT of tile 0, one empty packet
    put16(bytes, 10);
    put16(bytes, 0);
    // Length of the tile part from its SOT marker on: 12 bytes of SOT, 2 of the SOD marker and 1
    // of the packet. It must change with the data written below.
    put32(bytes, 12 + 2 + 1);
    put8(bytes, 0);
    put8(bytes, 1);
    put16(bytes, 0xFF93);
    put8(bytes, 0);
    put16(bytes, 0xFFD9);
    return bytes;
}

// The codestream must begin as jpeg2000Codestream() writes it, with SIZ right after the first
// marker, because the sizes are read at fixed offsets without a check. Channels go into one byte,
// so 255 is the most; 0 leaves the palette out.
QByteArray jp2File(const QByteArray& codestream, int paletteChannels)
{
    QByteArray bytes("\x00\x00\x00\x0C\x6A\x50\x20\x20\x0D\x0A\x87\x0A", 12);
    putBox(bytes, "ftyp", QByteArray("jp2 \0\0\0\0jp2 ", 12));
    // Size and component count as the codestream's SIZ gives them.
    const auto siz = [&](int at) {
        return quint32(quint8(codestream[at])) << 24 | quint32(quint8(codestream[at + 1])) << 16 |
               quint32(quint8(codestream[at + 2])) << 8 | quint32(quint8(codestream[at + 3]));
    };
    const quint32 components = (quint32(quint8(codestream[40])) << 8) | quint8(codestream[41]);
    QByteArray header;
    QByteArray ihdr;
    // The box wants the height first and SIZ has the width first, hence offset 12 before offset 8.
    put32(ihdr, siz(12));
    put32(ihdr, siz(8));
    put16(ihdr, components);
    ihdr.append("\x07\x07\x00\x00", 4);
    putBox(header, "ihdr", ihdr);
    QByteArray colr("\x01\x00\x00", 3);
    // The enumerated colour spaces: 16 is sRGB, 17 is greyscale.
    put32(colr, components >= 3 ? 16 : 17);
    putBox(header, "colr", colr);
    if (paletteChannels > 0) {
        QByteArray pclr;
        // Two palette entries with one 8-bit value for each channel. With 255 channels the box
        // holds 2 + 1 + 255 + 510 = 768 bytes.
        put16(pclr, 2);
        put8(pclr, quint32(paletteChannels));
        pclr.append(QByteArray(paletteChannels, '\x07'));
        pclr.append(QByteArray(2 * paletteChannels, '\x40'));
        putBox(header, "pclr", pclr);
        QByteArray cmap;
        // Sends component 0 through each palette column in turn, so one stored component becomes
        // paletteChannels decoded ones.
        for (int i = 0; i < paletteChannels; ++i) {
            put16(cmap, 0);
            put8(cmap, 1);
            put8(cmap, quint32(i));
        }
        putBox(header, "cmap", cmap);
    }
    putBox(bytes, "jp2h", header);
    putBox(bytes, "jp2c", codestream);
    return bytes;
}

QByteArray pngWithCompressedTexts(int count)
{
    const QByteArray zeros = zeroPng(8, 8);
    // Under libpng's 8 MB a chunk; letters, as a zero would end the text. qCompress puts the size before zlib's data.
    const QByteArray text = QByteArray("Comment\0\0", 9) + qCompress(QByteArray(7900000, 'A'), 9).mid(4);
    // 8 bytes of signature and 25 of the IHDR chunk: length, type, 13 bytes of contents and
    // checksum. The texts then stand before the image data, where a reader meets them while still
    // reading the header.
    QByteArray bytes = zeros.left(33); // signature and IHDR
    for (int i = 0; i < count; ++i)
        putChunk(bytes, "zTXt", text);
    bytes.append(zeros.mid(33));
    return bytes;
}

// 8-bit RGBA, 4 bytes a pixel and a filter byte of 0 for each line: 6000 x 6000 unpacks to 6000 x
// 24,001 = 144,006,000 bytes.
QByteArray zeroPng(quint32 width, quint32 height)
{
    return png(width, height, zlibZeros(qint64(height) * (1 + 4 * qint64(width))));
}

QByteArray zeroPng(quint32 width, quint32 height, int bitDepth, int colourType, bool interlaced, int filter)
{
    // Samples a pixel for the PNG colour type: grey and palette 1, grey with alpha 2, RGB 3,
    // anything else 4.
    const int channels = colourType == 0 || colourType == 3 ? 1 : colourType == 4 ? 2 : colourType == 2 ? 3 : 4;
    // With filter 0 the filter bytes are zeros like the samples, so a plain run of zeros of the
    // right length does. Another filter needs its byte at the start of each line.
    if (filter != 0)
        return png(width, height, zlibFilteredZeros(width, height, bitDepth * channels, interlaced, char(filter)),
                   bitDepth, colourType, interlaced);
    const qint64 data = pngDataSize(width, height, bitDepth * channels, interlaced);
    return png(width, height, zlibZeros(data), bitDepth, colourType, interlaced);
}

// Written by Qt's own JPEG plugin in one flat colour. Gives an empty array when the writer fails.
QByteArray progressiveJpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(90, 120, 150));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(60);
    return writer.write(image) ? bytes : QByteArray();
}

namespace {

// Bits of entropy-coded data, most significant first, with a zero byte stuffed after each 0xFF.
struct BitWriter {
    QByteArray bytes;
    quint32 pending = 0;
    int count = 0;
    // Takes the low length bits of bits, highest first. A length of 0 writes nothing, which the
    // shortest end-of-band run relies on.
    void put(quint32 bits, int length)
    {
        for (int i = length - 1; i >= 0; --i) {
            pending = (pending << 1) | ((bits >> i) & 1);
            if (++count == 8)
                flushByte();
        }
    }
    void flushByte()
    {
        bytes.append(char(pending));
        // In JPEG data 0xFF starts a marker; the zero after it tells the decoder that it is data.
        if ((pending & 0xFF) == 0xFF)
            bytes.append('\0');
        pending = 0;
        count = 0;
    }
    QByteArray finish()
    {
        // After the bits 101, five ones follow and the last byte is 10111111. A multiple of 8 bits
        // needs no padding.
        if (count > 0)
            put(0xFF, 8 - count); // padded with ones
        return bytes;
    }
};

// The length counts its own two bytes but not the marker, so the contents can have at most 65,533
// bytes.
void putSegment(QByteArray& bytes, int marker, const QByteArray& contents)
{
    put16(bytes, quint32(marker));
    put16(bytes, quint32(contents.size() + 2));
    bytes.append(contents);
}

} // namespace

// A decoder has to keep the coefficients of the whole picture until the last scan, while the file
// stays small. At 8000 x 8000 each component has 1,000,000 blocks: the DC scan takes 3,000,000
// bits, or 375,000 bytes, and each AC scan needs only 31 runs, against 384,000,000 bytes of
// coefficients.
QByteArray progressiveJpeg444(quint16 width, quint16 height)
{
    QByteArray bytes;
    put16(bytes, 0xFFD8);
    putSegment(bytes, 0xFFDB, QByteArray(1, '\0') + QByteArray(64, '\1')); // every quantiser 1
    QByteArray frame;
    put8(frame, 8);
    put16(frame, height);
    put16(frame, width);
    put8(frame, 3);
    for (quint32 id = 1; id <= 3; ++id)
        frame.append(char(id)).append('\x11').append('\0'); // 1 x 1 sampling: 4:4:4
    putSegment(bytes, 0xFFC2, frame);
    // DC table: category 0 is "0" (category 1, "10", is there to make a valid table). AC table: the 15 end-of-band
    // run symbols 0x00, 0x10 ... 0xE0, each a 4-bit code, the symbol's index.
    QByteArray dcTable("\x00\x01\x01", 3);
    // The first byte names the table, then come 16 counts, one for each code length from 1 to 16
    // bits, then the symbols. The zeros fill the counts up to 16.
    dcTable.append(QByteArray(14, '\0')).append("\x00\x01", 2);
    putSegment(bytes, 0xFFC4, dcTable);
    // 15 codes of 4 bits, so 1111 stays unused, as JPEG does not allow a code made only of ones.
    QByteArray acTable("\x10\x00\x00\x00\x0F", 5);
    acTable.append(QByteArray(12, '\0'));
    for (int r = 0; r <= 14; ++r)
        acTable.append(char(r << 4));
    putSegment(bytes, 0xFFC4, acTable);

    // Blocks at the edges count whole: 7300 x 5480 gives 913 x 685 = 625,405.
    const qint64 blocks = ((qint64(width) + 7) / 8) * ((qint64(height) + 7) / 8);
    // DC of every block of every component, interleaved: all zero (mid grey), each difference coded "0".
    putSegment(bytes, 0xFFDA, QByteArray("\x03\x01\x00\x02\x00\x03\x00\x00\x00\x00", 10));
    BitWriter dc;
    for (qint64 i = 0; i < 3 * blocks; ++i)
        dc.put(0, 1);
    // Padded to a whole byte, because the marker of the next scan must start on one.
    bytes.append(dc.finish());
    // AC of each component: no coefficient, the blocks covered by end-of-band runs of up to 32767.
    for (quint32 id = 1; id <= 3; ++id) {
        // Progressive AC scans hold one component each, hence three scans. This one covers
        // coefficients 1 to 63 at full precision.
        QByteArray scan("\x01", 1);
        scan.append(char(id)).append('\0').append('\x01').append('\x3F').append('\0');
        putSegment(bytes, 0xFFDA, scan);
        BitWriter ac;
        for (qint64 left = blocks; left > 0;) {
            const qint64 run = std::min<qint64>(left, 32767);
            // r becomes the largest power with 2^r not above the run, and the rest follows in r
            // bits. A run of 5 is r = 2 and a rest of 1 in two bits; the longest, 32767, is r = 14
            // and a rest of 16383, the last symbol of the table.
            int r = 0;
            while ((qint64(2) << r) <= run)
                ++r;
            ac.put(quint32(r), 4);
            ac.put(quint32(run - (qint64(1) << r)), r);
            left -= run;
        }
        bytes.append(ac.finish());
    }
    put16(bytes, 0xFFD9);
    return bytes;
}

// The data is a valid zlib stream of 16 zeros whatever the size, so the header alone makes the
// picture large.
QByteArray pngHeader(quint32 width, quint32 height)
{
    return png(width, height, zlibZeros(16));
}

// A tileSide above 0 makes one tile of that side, otherwise the picture is one strip. The file is
// laid out as header, directory, the three sample depths, then the data.
QByteArray zeroTiff(quint32 width, quint32 height, quint32 tileSide)
{
    // At most 48 MB of zeros: beyond that the header is what the case is about.
    const qint64 raw = tileSide > 0 ? qint64(tileSide) * tileSide * 3 : qint64(width) * height * 3;
    // 4000 x 3000 needs 36,000,000 bytes and gets them all; a tile of 65536 x 65536 declares
    // 12,884,901,888 and gets 50,331,648.
    const QByteArray data = zlibZeros(std::min<qint64>(raw, 48LL * 1024 * 1024));

    struct Entry {
        quint16 tag;
        quint16 type; // 3 SHORT, 4 LONG
        quint32 count;
        quint32 value;
    };
    std::vector<Entry> entries = {{256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 3, 0}, {259, 3, 1, 8},
                                  {262, 3, 1, 2},     {277, 3, 1, 3},      {284, 3, 1, 1}};
    if (tileSide > 0)
        entries.insert(
            entries.end(),
            {{322, 4, 1, tileSide}, {323, 4, 1, tileSide}, {324, 4, 1, 0}, {325, 4, 1, quint32(data.size())}});
    else
        entries.insert(entries.end(), {{273, 4, 1, 0}, {278, 4, 1, height}, {279, 4, 1, quint32(data.size())}});
    // TIFF wants its entries in rising tag order, and the strip tags fall between those already
    // listed.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });

    // An entry count of 2 bytes, 12 bytes an entry and 4 for the next directory. A strip has 10
    // entries, so 126 bytes: the depths start at 134 and the data at 140.
    const quint32 ifdSize = quint32(2 + 12 * entries.size() + 4);
    const quint32 bitsAt = 8 + ifdSize;
    const quint32 dataAt = bitsAt + 6;
    QByteArray bytes("II*\0", 4);
    putLittle32(bytes, 8);
    putLittle16(bytes, quint32(entries.size()));
    for (Entry e : entries) {
        // These offsets depend on the number of entries, so they are known only now and are set by
        // tag on the loop's own copy.
        if (e.tag == 258)
            e.value = bitsAt;
        if (e.tag == 273 || e.tag == 324)
            e.value = dataAt;
        putLittle16(bytes, e.tag);
        putLittle16(bytes, e.type);
        putLittle32(bytes, e.count);
        // A single SHORT sits in the first two bytes of the four-byte field. The three depths need
        // 6 bytes and do not fit, so their entry holds an offset.
        if (e.type == 3 && e.count == 1) {
            putLittle16(bytes, e.value);
            putLittle16(bytes, 0);
        } else {
            putLittle32(bytes, e.value);
        }
    }
    // No further directory follows.
    putLittle32(bytes, 0);
    for (int i = 0; i < 3; ++i)
        putLittle16(bytes, 8);
    bytes.append(data);
    return bytes;
}

// Each packet is 4 bytes for 128 pixels: 0xFF marks a run of 127 + 1, followed by one black pixel.
// Packets run on across line ends, and the last may reach past the picture.
QByteArray runLengthTga(quint16 width, quint16 height)
{
    QByteArray bytes(18, '\0');
    bytes[2] = 10;
    bytes[12] = char(width & 0xFF);
    bytes[13] = char(width >> 8);
    bytes[14] = char(height & 0xFF);
    bytes[15] = char(height >> 8);
    bytes[16] = 24;
    // Rounded up: 3000 x 3000 needs 70,313 packets, a file of 281,270 bytes.
    const qint64 packets = (qint64(width) * height + 127) / 128;
    for (qint64 i = 0; i < packets; ++i)
        bytes.append("\xFF\x00\x00\x00", 4);
    return bytes;
}

// Builds all the pictures anew at each call, for some of them compressing over 500 MB of zeros, so
// keep the list rather than call again. Several pictures come twice, for a small view and at full
// size, as their expected answers can differ: 6000 x 6000 zeros has true for the view and false
// without one.
QList<Case> cases()
{
    const QSize view(100, 135);
    return {
        {QStringLiteral("PNG declaring 100000x100000"), pngHeader(100000, 100000), view, false},
        {QStringLiteral("PNG of 6000x6000 zeros"), zeroPng(6000, 6000), view, true},
        {QStringLiteral("PNG of 6000x6000 zeros, full size"), zeroPng(6000, 6000), QSize(), false},
        // Qt reads 16-bit, grey and interlaced PNG whole: read a row at a time to the view's size instead.
        {QStringLiteral("PNG RGBA 16-bit of 5000x5000 zeros"), zeroPng(5000, 5000, 16, 6, false), view, true},
        {QStringLiteral("PNG grey 16-bit of 5790x5790 zeros"), zeroPng(5790, 5790, 16, 0, false), view, true},
        {QStringLiteral("PNG interlaced of 6900x6900 zeros"), zeroPng(6900, 6900, 8, 6, true), view, true},
        {QStringLiteral("PNG RGB 16-bit of 40 megapixels"), zeroPng(7300, 5480, 16, 2, false), view, true},
        // The most a declared size allows, every line Paeth-filtered (the slowest filter to undo).
        {QStringLiteral("PNG RGBA 16-bit 8000x8000, Paeth lines"), zeroPng(8000, 8000, 16, 6, false, 4), view, true},
        {QStringLiteral("PNG interlaced 8000x8000, Paeth lines"), zeroPng(8000, 8000, 8, 6, true, 4), view, true},
        // Text chunks that inflate to 8 MB each: Qt reads them all with the header.
        {QStringLiteral("PNG with 24 zTXt chunks of 8 MB"), pngWithCompressedTexts(24), view, true},
        {QStringLiteral("PNG with 24 zTXt chunks of 8 MB, full size"), pngWithCompressedTexts(24), QSize(), true},
        // Read whole by Qt at full size: refused by the estimate, or within bounds (2 bytes a pixel).
        {QStringLiteral("PNG RGBA 16-bit of 5000x5000, full size"), zeroPng(5000, 5000, 16, 6, false), QSize(), false},
        {QStringLiteral("PNG grey 16-bit of 5790x5790, full size"), zeroPng(5790, 5790, 16, 0, false), QSize(), true},
        {QStringLiteral("PNG interlaced of 6900x6900, full size"), zeroPng(6900, 6900, 8, 6, true), QSize(), false},
        {QStringLiteral("PNG RGBA 16-bit of 2400x1600"), zeroPng(2400, 1600, 16, 6, false), view, true},
        {QStringLiteral("PNG interlaced of 3000x2000"), zeroPng(3000, 2000, 8, 6, true), view, true},
        {QStringLiteral("PNG grey of 4000x3000"), zeroPng(4000, 3000, 8, 0, false), view, true},
        {QStringLiteral("progressive JPEG of 40 megapixels"), progressiveJpeg(7300, 5480), view, true},
        // Without subsampling: 384 bytes of coefficients for every 8 x 8 pixels.
        {QStringLiteral("progressive 4:4:4 JPEG of 40 megapixels"), progressiveJpeg444(7300, 5480), view, true},
        {QStringLiteral("progressive 4:4:4 JPEG of 64 megapixels"), progressiveJpeg444(8000, 8000), view, false},
        {QStringLiteral("TIFF declaring 100000x100000"), zeroTiff(100000, 100000), view, false},
        {QStringLiteral("TIFF of 4000x3000 zeros in one strip"), zeroTiff(4000, 3000), view, true},
        {QStringLiteral("TIFF of 64x64 in a 65536x65536 tile"), zeroTiff(64, 64, 65536), view, false},
        {QStringLiteral("run-length TGA of 3000x3000"), runLengthTga(3000, 3000), view, true},
        {QStringLiteral("run-length TGA of 8192x8192"), runLengthTga(8192, 8192), view, false},
        {QStringLiteral("J2K of 61696 tiles"), jpeg2000Codestream(4096, 4096, 16, 17, 4, 1, 6), view, false},
        {QStringLiteral("J2K of 16384 components"), jpeg2000Codestream(1024, 1024, 1024, 1024, 16384, 1, 6), view,
         false},
        {QStringLiteral("J2K of 4x4 code-blocks"), jpeg2000Codestream(4096, 4096, 4096, 4096, 3, 5, 2), view, false},
        {QStringLiteral("J2K of 2x2 precincts"), jpeg2000Codestream(2048, 2048, 2048, 2048, 1, 5, 6, 1), view, false},
        {QStringLiteral("J2K of 32 levels in 4096 tiles"), jpeg2000Codestream(4096, 4096, 64, 64, 4, 32, 6), view,
         false},
        {QStringLiteral("JP2 palette of 255 channels"),
         jp2File(jpeg2000Codestream(2048, 2048, 2048, 2048, 1, 5, 6), 255), view, false},
        {QStringLiteral("J2K of 8192x8192 RGB, full size"), jpeg2000Codestream(8192, 8192, 8192, 8192, 3, 5, 6),
         QSize(), false},
        {QStringLiteral("J2K of 8192x8192 RGB for a view"), jpeg2000Codestream(8192, 8192, 8192, 8192, 3, 5, 6), view,
         true},
        {QStringLiteral("J2K of 2900x2900 RGB in one resolution"), jpeg2000Codestream(2900, 2900, 2900, 2900, 3, 0, 6),
         view, true},
        {QStringLiteral("JP2 of 8192x8192 RGB for a view"),
         jp2File(jpeg2000Codestream(8192, 8192, 8192, 8192, 3, 5, 6)), view, true},
    };
}

ChildDecode decodeInChild(const QByteArray& bytes, const QSize& view, int timeLimitMs)
{
    const ChildMeasure::Report report = ChildMeasure::run(
        [&]() -> std::array<qint64, 2> {
            // An invalid view, as QSize() is, asks for the full size. Only whether a picture came
            // out goes back to the test; the second number is not used.
            return {!(view.isValid() ? PictureCodec::decode(bytes, view) : PictureCodec::decode(bytes)).isNull(), 0};
        },
        timeLimitMs);
    ChildDecode result;
    result.finished = report.finished;
    // Also false when the child gave no numbers, since they start at zero: finished tells a
    // refused picture from a crash or a timeout.
    result.decoded = report.values[0] != 0;
    result.peakGrowthKb = report.peakGrowthKb;
    result.elapsedMs = report.elapsedMs;
    result.cpuMs = report.cpuMs;
    return result;
}

} // namespace HostilePictures
