/*
 * Writes small pictures in memory as TGA by hand, as JPEG 2000 with OpenJPEG, as PNG with libpng
 * and in other formats with Qt, then checks what PictureCodec makes of them. The data methods pair
 * those bytes with the expected picture, and the tests decode them whole, stretched to a view's
 * size or from a file, with difference() naming the first wrong pixel. Damaged bytes, some made by
 * patching real headers, must give a null picture. Decodes of hostile pictures run first, in child
 * processes started by initTestCase(), and their stored results are judged later.
 */
#include "catalogue/PictureCodec.h"
#include "support/HostilePictures.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <openjpeg.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kSide = 32;
// In the order upper left, upper right, lower left, lower right. The channels differ widely within
// each colour, so swapped red and blue show at once.
constexpr QRgb kQuadrants[4] = {qRgb(200, 30, 40), qRgb(20, 180, 60), qRgb(30, 60, 210), qRgb(240, 220, 30)};

// Four flat 16x16 quadrants; with alpha, the lower right one is half transparent.
QImage quadrants(bool withAlpha = false)
{
    // The format matters beyond the pixels: RGB32 has no alpha channel, and decodesPictures()
    // compares hasAlphaChannel() with that of the expected picture.
    QImage image(kSide, kSide, withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Pixel (20, 5) gives 0 * 2 + 1 = 1, the upper right colour.
            const int q = (y >= kSide / 2) * 2 + (x >= kSide / 2);
            const QRgb c = kQuadrants[q];
            image.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), withAlpha && q == 3 ? 0x80 : 255));
        }
    return image;
}

// The quadrants with a gradient first row: every pixel of row 0 differs from its neighbours.
QImage detailed(bool withAlpha = false)
{
    QImage image = quadrants(withAlpha);
    // Red rises by 8 a pixel, so neighbours still differ once a 16-bit TGA has dropped the low
    // three bits. In run-length files this row becomes raw packets and the flat rows become runs.
    // Alpha falls from 255 to 131 at x = 31.
    for (int x = 0; x < kSide; ++x)
        image.setPixel(x, 0, qRgba(x * 8, 255 - x * 8, (x * 37) % 256, withAlpha ? 255 - x * 4 : 255));
    return image;
}

// The expected picture for grey layouts. The writers below also use qGray, so both sides round
// alike and can be compared with no tolerance. The result is opaque, whatever the alpha of the
// source.
QImage greyOf(const QImage& source)
{
    QImage image(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const int g = qGray(source.pixel(x, y));
            image.setPixel(x, y, qRgb(g, g, g));
        }
    return image;
}

// Keeps the top `bits` of each channel, widened back to 0..255 as value * 255 / max.
QImage reducedTo(const QImage& source, int bits, bool keepAlpha)
{
    const int max = (1 << bits) - 1;
    // With 5 bits, 200 becomes 25, then 25 * 255 / 31 = 205; with 4 bits it becomes 12, then 204.
    const auto reduce = [&](int v) { return (v >> (8 - bits)) * 255 / max; };
    QImage image(source.size(), keepAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QRgb c = source.pixel(x, y);
            image.setPixel(
                x, y, qRgba(reduce(qRed(c)), reduce(qGreen(c)), reduce(qBlue(c)), keepAlpha ? reduce(qAlpha(c)) : 255));
        }
    return image;
}

// Gives empty bytes when Qt cannot write the format, for instance when its TIFF plugin is not
// installed; decodesPictures() checks for that before it decodes.
QByteArray savedWithQt(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, 100))
        return {};
    return bytes;
}

// True when every expected pixel within margin of (x, y) has the colour of (x, y).
bool flatAround(const QImage& expected, int x, int y, int margin)
{
    // The square is cut at the picture's borders, so only colour edges count, not the rim. With a
    // margin of 2 on the quadrants, (13, 5) is flat, as it reaches x = 15, and (14, 5) is not, as
    // it reaches 16.
    for (int j = qMax(0, y - margin); j <= qMin(expected.height() - 1, y + margin); ++j)
        for (int i = qMax(0, x - margin); i <= qMin(expected.width() - 1, x + margin); ++i)
            if (expected.pixel(i, j) != expected.pixel(x, y))
                return false;
    return true;
}

// First pixel differing by more than tolerance in a channel, or an empty text. With a margin, pixels that near
// an edge of the expected picture are not compared (lossy codecs blur edges). Compared in space: ARGB32, or
// ARGB32_Premultiplied for averages of translucent pixels (unpremultiplying magnifies their rounding).
QString difference(const QImage& actual, const QImage& expected, int tolerance, int margin = 0,
                   QImage::Format space = QImage::Format_ARGB32)
{
    // Tested before the size, so that a refused picture is reported as such and not as one of 0x0.
    if (actual.isNull())
        return QStringLiteral("null picture");
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2").arg(actual.width()).arg(actual.height());
    // Both go to one format, so that a difference of storage alone does not count; whether there
    // is an alpha channel has to be checked apart.
    const QImage a = actual.convertToFormat(space);
    const QImage e = expected.convertToFormat(space);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = e.pixel(x, y);
            // Flatness is judged on the expected picture, never on the decoded one, whose blur
            // would otherwise excuse itself.
            if (margin > 0 && !flatAround(e, x, y, margin))
                continue;
            // Alpha is compared like the colours, and the message gives both pixels as alpha, red,
            // green, blue in hexadecimal.
            if (qAbs(qRed(p) - qRed(q)) > tolerance || qAbs(qGreen(p) - qGreen(q)) > tolerance ||
                qAbs(qBlue(p) - qBlue(q)) > tolerance || qAbs(qAlpha(p) - qAlpha(q)) > tolerance)
                return QStringLiteral("pixel (%1,%2) is #%3, expected #%4")
                    .arg(x)
                    .arg(y)
                    .arg(p, 8, 16, QLatin1Char('0'))
                    .arg(q, 8, 16, QLatin1Char('0'));
        }
    return {};
}

// ---- TGA, written by hand -------------------------------------------------------------------------------------

enum TgaFlag {
    // These bits are the tests' own, not those of the file: tgaBytes() turns them into header
    // fields, 0x04 here becoming 0x20 in the descriptor byte.
    TgaRle = 0x01,
    TgaFooter = 0x02,
    TgaTopDown = 0x04,
    TgaRightToLeft = 0x08,
    TgaZeroAlpha = 0x10, // 32-bit pixels whose alpha byte is left at 0
};

// Low byte first, as TGA stores its numbers: 300 is written as 2C 01. Bits above the sixteenth are
// lost.
void putWord(QByteArray& bytes, int value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

// kind: 't' true colour (bits 16/24/32), 'g' grey (8), 'm' colour-mapped (8-bit indexes, 24-bit entries).
QByteArray tgaBytes(const QImage& image, char kind, int bits, int flags, const QByteArray& id = {})
{
    std::vector<QRgb> palette;
    // Entries stand in order of first appearance, reading from the top left. An index is one byte,
    // so the picture may hold at most 256 colours; detailed() has 36.
    if (kind == 'm')
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (std::find(palette.begin(), palette.end(), image.pixel(x, y)) == palette.end())
                    palette.push_back(image.pixel(x, y));

    const bool rle = flags & TgaRle;
    QByteArray bytes;
    // The header takes 18 bytes, and the ID field, whose length comes first, follows it. That
    // length is a single byte, so id can have at most 255.
    bytes.append(char(id.size()));
    bytes.append(char(kind == 'm' ? 1 : 0));
    // Types are 1 for colour-mapped, 2 for true colour and 3 for grey, plus 8 when run-length
    // encoded: grey with runs is 11.
    bytes.append(char((kind == 'm' ? 1 : kind == 'g' ? 3 : 2) + (rle ? 8 : 0)));
    putWord(bytes, 0);
    putWord(bytes, int(palette.size()));
    bytes.append(char(kind == 'm' ? 24 : 0));
    putWord(bytes, 0);
    putWord(bytes, 0);
    putWord(bytes, image.width());
    putWord(bytes, image.height());
    bytes.append(char(bits));
    // The low four bits tell how many alpha bits a pixel has; 0x20 means that the top row comes
    // first and 0x10 that rows run from right to left.
    bytes.append(char((bits == 32 ? 8 : 0) | (flags & TgaTopDown ? 0x20 : 0) | (flags & TgaRightToLeft ? 0x10 : 0)));
    bytes.append(id);
    for (QRgb c : palette)
        bytes.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));

    const auto pixel = [&](QRgb c) {
        QByteArray p;
        if (kind == 'm') {
            p.append(char(std::find(palette.begin(), palette.end(), c) - palette.begin()));
        } else if (kind == 'g') {
            p.append(char(qGray(c)));
        } else if (bits == 16) {
            // Five bits a channel with red highest and the top bit left at 0: (200, 30, 40) gives
            // 25, 3 and 5, hence 0x6465, stored as 65 64.
            putWord(p, ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3));
        } else {
            p.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
            if (bits == 32)
                p.append(char(flags & TgaZeroAlpha ? 0 : qAlpha(c)));
        }
        return p;
    };

    for (int row = 0; row < image.height(); ++row) {
        // TGA's default is bottom row first, so without TgaTopDown the first row written is the
        // last of the picture. The order must agree with the descriptor bits above.
        const int y = flags & TgaTopDown ? row : image.height() - 1 - row;
        std::vector<QByteArray> line;
        for (int i = 0; i < image.width(); ++i) {
            const int x = flags & TgaRightToLeft ? image.width() - 1 - i : i;
            line.push_back(pixel(image.pixel(x, y)));
        }
        if (!rle) {
            for (const QByteArray& p : line)
                bytes.append(p);
            continue;
        }
        // Run packets for repeats, raw packets for the rest; no packet crosses a row.
        size_t i = 0;
        while (i < line.size()) {
            size_t run = 1;
            // The count is stored less one in seven bits, hence the limit of 128. Sixteen equal
            // pixels become the byte 0x8F and a single pixel.
            while (i + run < line.size() && run < 128 && line[i + run] == line[i])
                ++run;
            if (run >= 2) {
                bytes.append(char(0x80 | (run - 1))).append(line[i]);
                i += run;
                continue;
            }
            size_t raw = 1;
            // A raw packet stops just before two equal pixels, which are left to a run. For A B C
            // C it takes A and B as 01 A B, and the next turn writes 81 C.
            while (i + raw < line.size() && raw < 128 &&
                   !(i + raw + 1 < line.size() && line[i + raw] == line[i + raw + 1]))
                ++raw;
            bytes.append(char(raw - 1));
            for (size_t k = 0; k < raw; ++k)
                bytes.append(line[i + k]);
            i += raw;
        }
    }
    // The footer is 26 bytes: two offsets of four bytes, then the 17 characters of the signature
    // and its closing zero, which the length 18 takes from the literal.
    if (flags & TgaFooter) {
        bytes.append(QByteArray(8, '\0')); // no extension area, no developer directory
        bytes.append("TRUEVISION-XFILE.", 18);
    }
    return bytes;
}

// A 2x2 TGA written pixel by pixel in storage order: stored names the colours as the file holds them ('R'ed, 'G'reen,
// 'B'lue, 'W'hite), descriptor is the header's origin byte. kind: 'f' footer (TGA 2.0), 'n' no footer,
// 'r' run-length (with footer).
QByteArray cornerTga(char kind, int descriptor, const char* stored)
{
    // All fields not set here stay 0: no ID, no colour map and no offset. Width and height need
    // only their low bytes.
    QByteArray bytes(18, '\0');
    bytes[2] = char(kind == 'r' ? 10 : 2);
    bytes[12] = 2;
    bytes[14] = 2;
    bytes[16] = 24;
    bytes[17] = char(descriptor);
    for (const char* c = stored; *c; ++c) {
        if (kind == 'r')
            bytes.append(char(0)); // a raw packet of one pixel
        // Pixels are stored blue, green, red. The lengths are given because the literals contain
        // zero bytes, where a plain C string would end.
        bytes.append(*c == 'R'   ? QByteArray("\x00\x00\xFF", 3)
                     : *c == 'G' ? QByteArray("\x00\xFF\x00", 3)
                     : *c == 'B' ? QByteArray("\xFF\x00\x00", 3)
                                 : QByteArray("\xFF\xFF\xFF", 3));
    }
    if (kind != 'n')
        bytes.append(QByteArray(8, '\0')).append("TRUEVISION-XFILE.", 18);
    return bytes;
}

// ---- JPEG 2000, encoded with OpenJPEG --------------------------------------------------------------------------

struct MemorySink {
    QByteArray bytes;
    // Where the next write goes. It can lie before the end of bytes, since the JP2 writer returns
    // to fill in box lengths once it knows them.
    qint64 pos = 0;
};

OPJ_SIZE_T writeSink(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* sink = static_cast<MemorySink*>(user);
    // Grows the buffer only when the write passes its end: a write after a seek backwards replaces
    // bytes and must not cut off what follows.
    if (sink->pos + qint64(count) > sink->bytes.size())
        sink->bytes.resize(sink->pos + qint64(count));
    std::memcpy(sink->bytes.data() + sink->pos, buffer, count);
    sink->pos += qint64(count);
    return count;
}

OPJ_OFF_T skipSink(OPJ_OFF_T count, void* user)
{
    auto* sink = static_cast<MemorySink*>(user);
    sink->pos += count;
    // Skipping past the end fills the gap with zeros, so that the buffer always reaches the
    // position.
    if (sink->pos > sink->bytes.size())
        sink->bytes.resize(sink->pos, '\0');
    return count;
}

// The position is absolute, unlike the relative count of skipSink().
OPJ_BOOL seekSink(OPJ_OFF_T position, void* user)
{
    static_cast<MemorySink*>(user)->pos = position;
    return OPJ_TRUE;
}

// Takes OpenJPEG's messages and drops them; failures reach the test as empty bytes instead.
void quiet(const char*, void*) {}

enum class J2kLayout { Grey, GreyAlpha, Rgb, Rgba, SubsampledRgb, YCbCr420 };

int j2kComponents(J2kLayout layout)
{
    switch (layout) {
    case J2kLayout::Grey:
        return 1;
    case J2kLayout::GreyAlpha:
        return 2;
    case J2kLayout::Rgba:
        return 4;
    // Rgb, SubsampledRgb and YCbCr420 all have three components and differ only in the size of the
    // last two and in the colour space.
    default:
        return 3;
    }
}

int yCbCr(QRgb c, int component)
{
    const double r = qRed(c), g = qGreen(c), b = qBlue(c);
    // Full range values, with the colour differences centred on 128. Pure blue gives 128 + 127.5 =
    // 255.5 for component 1, which rounds to 256 and needs the bound below to stay in a byte.
    const double v = component == 0   ? 0.299 * r + 0.587 * g + 0.114 * b
                     : component == 1 ? 128 - 0.168736 * r - 0.331264 * g + 0.5 * b
                                      : 128 + 0.5 * r - 0.418688 * g - 0.081312 * b;
    return qBound(0, int(v + 0.5), 255);
}

// Encodes the picture losslessly. Each 8-bit value v is stored as its top `prec` bits (prec < 8), as v with
// 0xA appended in the extra low bits (prec > 8), or as v - 128 when signed.
QByteArray jpeg2000Bytes(const QImage& image, OPJ_CODEC_FORMAT codec, J2kLayout layout, int prec = 8, bool sgnd = false)
{
    const int count = j2kComponents(layout);
    const int w = image.width();
    const int h = image.height();
    std::vector<opj_image_cmptparm_t> params(count);
    for (int i = 0; i < count; ++i) {
        opj_image_cmptparm_t& p = params[i];
        std::memset(&p, 0, sizeof p);
        // Only the second and third components are halved; the first keeps every pixel.
        const bool sub = i > 0 && (layout == J2kLayout::SubsampledRgb || layout == J2kLayout::YCbCr420);
        p.dx = p.dy = sub ? 2 : 1;
        // Rounded up, so that an odd last column keeps a sample: 32 gives 16 and 33 gives 17.
        p.w = (w + p.dx - 1) / p.dx;
        p.h = (h + p.dy - 1) / p.dy;
        p.prec = prec;
        p.sgnd = sgnd;
    }
    // A JP2 file records this space. A bare codestream has no field for it, yet the "J2K YCbCr
    // 4:2:0" row still expects RGB colours back.
    const OPJ_COLOR_SPACE space = layout == J2kLayout::YCbCr420                                 ? OPJ_CLRSPC_SYCC
                                  : layout == J2kLayout::Grey || layout == J2kLayout::GreyAlpha ? OPJ_CLRSPC_GRAY
                                                                                                : OPJ_CLRSPC_SRGB;
    opj_image_t* picture = opj_image_create(count, params.data(), space);
    if (!picture)
        return {};
    picture->x0 = picture->y0 = 0;
    picture->x1 = w;
    picture->y1 = h;
    for (int i = 0; i < count; ++i) {
        opj_image_comp_t& comp = picture->comps[i];
        // Alpha is the last component in both layouts that have one. The flag also steers the
        // choice of sample below.
        comp.alpha = (layout == J2kLayout::GreyAlpha || layout == J2kLayout::Rgba) && i == count - 1;
        for (OPJ_UINT32 cy = 0; cy < comp.h; ++cy)
            for (OPJ_UINT32 cx = 0; cx < comp.w; ++cx) {
                // A halved component takes the upper left pixel of each 2 x 2 block, with no
                // averaging: sample 5 comes from pixel 10.
                const QRgb c = image.pixel(int(cx * comp.dx), int(cy * comp.dy));
                int v = 0;
                if (comp.alpha)
                    v = qAlpha(c);
                else if (count <= 2)
                    v = qGray(c);
                else if (layout == J2kLayout::YCbCr420)
                    v = yCbCr(c, i);
                else
                    v = i == 0 ? qRed(c) : i == 1 ? qGreen(c) : qBlue(c);
                // At 12 bits, 200 becomes 3200 + 10 = 3210. Dropping the low four bits gives 200
                // back, but rounding them would give 201, so the exact comparisons tell the two
                // apart. Signed, 3210 is stored as 1162.
                if (prec < 8)
                    v >>= 8 - prec;
                else if (prec > 8)
                    v = (v << (prec - 8)) | (0xA & ((1 << (prec - 8)) - 1));
                if (sgnd)
                    v -= 1 << (prec - 1);
                comp.data[cy * comp.w + cx] = v;
            }
    }

    MemorySink sink;
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    // No function to free the sink is given, as it lives on this stack frame; the stream must be
    // destroyed before the function ends.
    opj_stream_set_user_data(stream, &sink, nullptr);
    opj_stream_set_write_function(stream, writeSink);
    opj_stream_set_skip_function(stream, skipSink);
    opj_stream_set_seek_function(stream, seekSink);
    opj_codec_t* encoder = opj_create_compress(codec);
    opj_set_info_handler(encoder, quiet, nullptr);
    opj_set_warning_handler(encoder, quiet, nullptr);
    opj_set_error_handler(encoder, quiet, nullptr);
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    // One quality layer with a rate of 0 keeps everything, which together with the reversible
    // default transform makes the encoding lossless.
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0;
    parameters.cp_disto_alloc = 1;
    // Three resolutions mean two halvings: a picture of 512 can also be read at 256 or 128, on
    // which decodesJpeg2000AtTheViewsResolution() relies.
    parameters.numresolution = 3;
    // The encoder's colour transform mixes the first three components pixel by pixel, so they must
    // have the same size; it is also left off where the values are already YCbCr.
    parameters.tcp_mct = (count >= 3 && layout != J2kLayout::SubsampledRgb && layout != J2kLayout::YCbCr420) ? 1 : 0;
    // The steps run in this order and stop at the first failure. The objects are destroyed in
    // either case, and an incomplete stream is not returned.
    const bool ok = opj_setup_encoder(encoder, &parameters, picture) && opj_start_compress(encoder, picture, stream) &&
                    opj_encode(encoder, stream) && opj_end_compress(encoder, stream);
    opj_destroy_codec(encoder);
    opj_stream_destroy(stream);
    opj_image_destroy(picture);
    return ok ? sink.bytes : QByteArray();
}

// What the picture looks like once a layout has dropped what it cannot carry.
QImage seenThrough(const QImage& image, J2kLayout layout)
{
    if (layout == J2kLayout::Grey)
        return greyOf(image);
    // Colour layouts come back unchanged, alpha included, so the caller must hand in an opaque
    // picture for those that store none.
    if (layout != J2kLayout::GreyAlpha)
        return image;
    // greyOf() gives an opaque picture, so the alpha of each pixel is put back from the source.
    QImage grey = greyOf(image).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            grey.setPixel(x, y, (grey.pixel(x, y) & 0x00FFFFFF) | (image.pixel(x, y) & 0xFF000000));
    return grey;
}

// ---- PNG, written with libpng (Qt writes neither interlaced nor grey + alpha PNG) ------------------------------

struct PngLayout {
    int bitDepth;
    int colourType; // PNG_COLOR_TYPE_*
    bool interlaced;
    bool transparentColour; // a tRNS chunk: one alpha per palette entry, or the grey value 0 transparent
};

// Runs inside libpng's write calls; the pointer is the QByteArray handed to png_set_write_fn().
void appendToBytes(png_structp png, png_bytep data, size_t count)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(count));
}

// Must be given even though it does nothing: with a null flush function libpng falls back on its
// own, which treats the pointer as a FILE.
void flushNothing(png_structp) {}

// One sample of `bits` from an 8-bit value; 16-bit samples get a low byte of their own, so that rounding shows.
unsigned sampleOf(int value, int bits, int x, int y)
{
    // At (1, 1) the low byte is 37 + 11 = 48, so 200 becomes 0xC830. With 4 bits it is just 12.
    if (bits == 16)
        return unsigned(value) << 8 | unsigned((x * 37 + y * 11) & 0xFF);
    return unsigned(value) >> (8 - bits);
}

// The picture in the layout: grey layouts keep qGray, opaque layouts drop alpha, a palette holds every colour
// (at most 256). Empty when libpng refuses. With rowsWritten >= 0, the file ends after that many lines, its
// compressed data unfinished (interlaced, each pass goes through every line of the picture).
QByteArray pngBytes(const QImage& source, const PngLayout& layout, int rowsWritten = -1)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    // A palette type also carries the colour bit, so grey is false for it; it has one channel, the
    // index, and its alpha goes to the tRNS chunk.
    const bool grey = (layout.colourType & PNG_COLOR_MASK_COLOR) == 0;
    const bool alpha = (layout.colourType & PNG_COLOR_MASK_ALPHA) != 0;
    const int channels = layout.colourType == PNG_COLOR_TYPE_PALETTE ? 1 : (grey ? 1 : 3) + (alpha ? 1 : 0);
    std::vector<QRgb> palette;
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (std::find(palette.begin(), palette.end(), image.pixel(x, y)) == palette.end())
                    palette.push_back(image.pixel(x, y));
    // An index has at most 8 bits. Colours that differ only in alpha count as separate entries.
    if (palette.size() > 256)
        return {};

    // Rows of samples, packed to the depth.
    std::vector<std::vector<png_byte>> rows(size_t(h), std::vector<png_byte>(size_t(w * channels * 2 + 1), 0));
    for (int y = 0; y < h; ++y) {
        std::vector<unsigned> samples;
        for (int x = 0; x < w; ++x) {
            const QRgb c = image.pixel(x, y);
            if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
                samples.push_back(unsigned(std::find(palette.begin(), palette.end(), c) - palette.begin()));
                continue;
            }
            if (grey)
                samples.push_back(sampleOf(qGray(c), layout.bitDepth, x, y));
            else
                for (int v : {qRed(c), qGreen(c), qBlue(c)})
                    samples.push_back(sampleOf(v, layout.bitDepth, x, y));
            if (alpha)
                samples.push_back(sampleOf(qAlpha(c), layout.bitDepth, x, y));
        }
        // Samples are packed from the high bits down: with 4 bits, 12 then 5 give the byte 0xC5.
        // The bits are added with an or, which relies on rows being filled with zeros.
        png_byte* out = rows[size_t(y)].data();
        qint64 bit = 0;
        for (unsigned v : samples) {
            if (layout.bitDepth == 16) {
                // PNG stores 16-bit samples high byte first.
                out[bit / 8] = png_byte(v >> 8);
                out[bit / 8 + 1] = png_byte(v & 0xFF);
            } else {
                out[bit / 8] |= png_byte(v << (8 - layout.bitDepth - bit % 8));
            }
            bit += layout.bitDepth;
        }
    }

    std::vector<png_color> entries;
    std::vector<png_byte> entryAlpha;
    for (QRgb c : palette) {
        entries.push_back({png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))});
        entryAlpha.push_back(png_byte(qAlpha(c)));
    }
    png_color_16 transparentGrey{};
    // Every object with a destructor exists before setjmp: libpng's longjmp comes back here.
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Returns 0 on the first pass. When a libpng call below fails, control lands here again with
    // another value, and the structures are freed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, appendToBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), layout.bitDepth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette has to be set before its transparency, and both before png_write_info(), which
    // writes the chunks placed ahead of the pixels.
    if (!palette.empty())
        png_set_PLTE(png, info, entries.data(), int(entries.size()));
    if (layout.transparentColour && !palette.empty())
        png_set_tRNS(png, info, entryAlpha.data(), int(entryAlpha.size()), nullptr);
    else if (layout.transparentColour)
        png_set_tRNS(png, info, nullptr, 0, &transparentGrey);
    png_write_info(png, info);
    // Without a flush after each line the compressor could hold lines back, and the file would not
    // end where rowsWritten says.
    if (rowsWritten >= 0) { // every line compressed at once, in small IDAT chunks
        png_set_compression_buffer_size(png, 64);
        png_set_flush(png, 1);
    }
    // Seven passes when interlaced, otherwise one. Every row is handed over in each pass and
    // libpng picks the pixels that belong to it, so written counts rows over all passes.
    const int passes = png_set_interlace_handling(png);
    int written = 0;
    for (int pass = 0; pass < passes; ++pass)
        for (auto& row : rows)
            if (rowsWritten < 0 || written++ < rowsWritten)
                png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// 4 x 4 blocks of colours from 256 (alpha 160 to 255): a box of 4 x 4 averages to its block's colour exactly, and
// a pixel put in the wrong place shows.
QImage blocks(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Integer division gives the 16 pixels of a block the same i: 0 for the first block,
            // 31 for the one to its right, 17 for the one below. With 256 values of i at most, the
            // picture always fits a palette.
            const unsigned i = unsigned((x / 4) * 31 + (y / 4) * 17) & 0xFF;
            const unsigned hash = (i * 2654435761u) >> 8;
            image.setPixel(x, y, qRgba(int(hash & 0xFF), int((hash >> 8) & 0xFF), int(i), 160 + int(i % 96)));
        }
    return image;
}

// A horizontal ramp through 256 colours: smooth, so any box average stays close to Qt's area average.
QImage ramp(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Runs from 0 at the left edge to 255 at the right one; width must be at least 2, or
            // this divides by zero.
            const int i = x * 255 / (width - 1);
            image.setPixel(x, y, qRgba(i, 255 - i, 60 + i / 2, 160 + i * 95 / 255));
        }
    return image;
}

// A PNG chunk's data starts 8 bytes after its length: the offset of the first chunk of that type, or -1.
qsizetype chunkAt(const QByteArray& png, const char* type)
{
    // The first chunk follows the 8 bytes of the PNG signature.
    qsizetype at = 8;
    while (at + 8 <= png.size()) {
        // Lengths are big-endian. The cast to quint8 keeps bytes from 0x80 up from turning
        // negative where char is signed.
        const quint32 length = quint32(quint8(png[at])) << 24 | quint32(quint8(png[at + 1])) << 16 |
                               quint32(quint8(png[at + 2])) << 8 | quint32(quint8(png[at + 3]));
        if (png.mid(at + 4, 4) == type)
            return at;
        // Length, type and checksum take 12 bytes around the data: after the 13 data bytes of
        // IHDR, the next chunk is at 8 + 25 = 33.
        at += 12 + qsizetype(length);
    }
    return -1;
}

// ---- header surgery -----------------------------------------------------------------------------------------

quint32 crc32(const QByteArray& bytes)
{
    // The checksum of PNG chunks, worked out bit by bit. It covers a chunk's type and data but not
    // its length, so callers must pass exactly that range.
    quint32 crc = 0xFFFFFFFF;
    for (char ch : bytes) {
        crc ^= quint8(ch);
        // 0 - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

void putBigEndian(QByteArray& bytes, qsizetype at, quint32 value)
{
    // High byte first: 60000 is written as 00 00 EA 60. The four bytes must already exist, as
    // nothing is inserted.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
}

// A real PNG whose IHDR (with a valid CRC) declares another size.
QByteArray pngDeclaring(quint32 width, quint32 height)
{
    QByteArray bytes = savedWithQt(detailed(), "png");
    // After the signature and the chunk length, the type IHDR is at 12, the width at 16 and the
    // height at 20. The checksum at 29 covers bytes 12 to 28, 17 in all, so it is renewed last.
    putBigEndian(bytes, 16, width);
    putBigEndian(bytes, 20, height);
    putBigEndian(bytes, 29, crc32(bytes.mid(12, 17)));
    return bytes;
}

// A real codestream whose SIZ declares another size, as one tile.
QByteArray j2kDeclaring(quint32 width, quint32 height)
{
    QByteArray bytes = jpeg2000Bytes(detailed(), OPJ_CODEC_J2K, J2kLayout::Rgb);
    // In a bare codestream the size fields of SIZ begin at 8, and the tile size is at 24. No
    // checksum protects them. A JP2 file has boxes in front, so these offsets hold for
    // OPJ_CODEC_J2K alone.
    putBigEndian(bytes, 8, width);
    putBigEndian(bytes, 12, height);
    putBigEndian(bytes, 24, width);
    putBigEndian(bytes, 28, height);
    return bytes;
}

QByteArray tgaHeaderOnly(int width, int height)
{
    QByteArray bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = char(width & 0xFF);
    bytes[13] = char(width >> 8);
    bytes[14] = char(height & 0xFF);
    bytes[15] = char(height >> 8);
    bytes[16] = 24;
    // The 300 bytes are 100 pixels of 24 bits, far fewer than the header of a large picture
    // promises.
    return bytes + QByteArray(300, '\x7F');
}

} // namespace

// QtTest calls initTestCase() before the other slots, and before each test the method of the same
// name ending in _data, which supplies its rows.
class TestPictureCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void decodesPictures_data();
    void decodesPictures();
    void showsTgaUpright_data();
    void showsTgaUpright();
    void decodesJpeg2000AtTheViewsResolution_data();
    void decodesJpeg2000AtTheViewsResolution();
    void decodesPngAtTheViewsSize_data();
    void decodesPngAtTheViewsSize();
    void refusesBadBytes_data();
    void refusesBadBytes();
    void boundsHostilePictures_data();
    void boundsHostilePictures();
    void decodesFilesByContent_data();
    void decodesFilesByContent();
    void fileDialogFilterListsEveryFormat();

private:
    struct HostileRun {
        QString name;
        // Whether the picture is expected to decode; what really happened is in run.
        bool shown = false;
        HostilePictures::ChildDecode run;
    };
    // Filled once by initTestCase() and only read afterwards, by boundsHostilePictures_data().
    QList<HostileRun> m_hostileRuns;
};

// The hostile pictures are decoded in child processes forked before this process scales or converts any large
// picture: Qt does that on a thread pool whose threads a forked child would wait for in vain.
void TestPictureCodec::initTestCase()
{
    for (const HostilePictures::Case& c : HostilePictures::cases())
        m_hostileRuns.append({c.name, c.shown, HostilePictures::decodeInChild(c.bytes, c.view)});
}

void TestPictureCodec::decodesPictures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("expected");
    QTest::addColumn<int>("tolerance");
    // Above 0 only for JPEG, whose blur near colour edges is left out of the comparison.
    QTest::addColumn<int>("edgeMargin");

    const QImage opaque = detailed();
    const QImage translucent = detailed(true);

    QTest::newRow("PNG with alpha") << savedWithQt(translucent, "png") << translucent << 0 << 0;
    // Text and colour chunks are left out of what Qt reads: the pixels stay.
    QImage described = translucent;
    described.setText(QStringLiteral("Title"), QStringLiteral("Couverture"));
    described.setColorSpace(QColorSpace::SRgb);
    const QByteArray describedPng = savedWithQt(described, "png");
    // Makes sure that Qt really wrote a text chunk; without one, the row below would pass and
    // prove nothing.
    QVERIFY(describedPng.contains("tEXt"));
    QTest::newRow("PNG with text and colour space") << describedPng << translucent << 0 << 0;
    QTest::newRow("PNG grey") << savedWithQt(greyOf(opaque).convertToFormat(QImage::Format_Grayscale8), "png")
                              << greyOf(opaque) << 0 << 0;
    // Uses the plain quadrants, because neighbours in the gradient row of detailed() all differ
    // and JPEG would not keep them.
    QTest::newRow("JPEG") << savedWithQt(quadrants(), "jpeg") << quadrants() << 6 << 2;
    QTest::newRow("TIFF") << savedWithQt(opaque, "tiff") << opaque << 0 << 0;

    QTest::newRow("TGA 24-bit, no footer") << tgaBytes(opaque, 't', 24, 0) << opaque << 0 << 0;
    // The five bytes of the ID lie between header and pixels; a decoder that did not skip them
    // would read every pixel shifted.
    QTest::newRow("TGA 24-bit, footer, ID field") << tgaBytes(opaque, 't', 24, TgaFooter, "cover") << opaque << 0 << 0;
    QTest::newRow("TGA 24-bit, top-down, right-to-left")
        << tgaBytes(opaque, 't', 24, TgaTopDown | TgaRightToLeft) << opaque << 0 << 0;
    QTest::newRow("TGA RLE 32-bit") << tgaBytes(translucent, 't', 32, TgaRle) << translucent << 0 << 0;
    // An alpha of 0 in every pixel must be read as no alpha at all, giving an opaque picture
    // instead of an invisible one.
    QTest::newRow("TGA 32-bit, unused alpha") << tgaBytes(opaque, 't', 32, TgaZeroAlpha) << opaque << 0 << 0;
    QTest::newRow("TGA 16-bit") << tgaBytes(opaque, 't', 16, 0) << reducedTo(opaque, 5, false) << 0 << 0;
    QTest::newRow("TGA grey 8-bit") << tgaBytes(opaque, 'g', 8, 0) << greyOf(opaque) << 0 << 0;
    QTest::newRow("TGA RLE grey 8-bit") << tgaBytes(opaque, 'g', 8, TgaRle | TgaFooter) << greyOf(opaque) << 0 << 0;
    QTest::newRow("TGA colour-mapped") << tgaBytes(opaque, 'm', 8, 0) << opaque << 0 << 0;
    QTest::newRow("TGA RLE colour-mapped") << tgaBytes(opaque, 'm', 8, TgaRle) << opaque << 0 << 0;

    struct Jpeg2000Case {
        const char* name;
        OPJ_CODEC_FORMAT codec;
        J2kLayout layout;
        int prec;
        bool sgnd;
        // Has to be derived from the same picture that the loop below picks as source for the
        // layout.
        QImage expected;
        int tolerance;
    };
    const Jpeg2000Case cases[] = {
        {"JP2 RGB", OPJ_CODEC_JP2, J2kLayout::Rgb, 8, false, opaque, 0},
        {"J2K RGB", OPJ_CODEC_J2K, J2kLayout::Rgb, 8, false, opaque, 0},
        {"JP2 RGBA", OPJ_CODEC_JP2, J2kLayout::Rgba, 8, false, translucent, 0},
        {"J2K RGBA", OPJ_CODEC_J2K, J2kLayout::Rgba, 8, false, translucent, 0},
        {"JP2 grey", OPJ_CODEC_JP2, J2kLayout::Grey, 8, false, seenThrough(opaque, J2kLayout::Grey), 0},
        {"J2K grey + alpha", OPJ_CODEC_J2K, J2kLayout::GreyAlpha, 8, false,
         seenThrough(translucent, J2kLayout::GreyAlpha), 0},
        {"JP2 RGB 12-bit", OPJ_CODEC_JP2, J2kLayout::Rgb, 12, false, opaque, 0},
        {"J2K RGBA 16-bit", OPJ_CODEC_J2K, J2kLayout::Rgba, 16, false, translucent, 0},
        {"J2K RGB 4-bit", OPJ_CODEC_J2K, J2kLayout::Rgb, 4, false, reducedTo(opaque, 4, false), 0},
        {"JP2 RGB signed", OPJ_CODEC_JP2, J2kLayout::Rgb, 8, true, opaque, 0},
        {"J2K grey signed 12-bit", OPJ_CODEC_J2K, J2kLayout::Grey, 12, true, seenThrough(opaque, J2kLayout::Grey), 0},
        {"JP2 RGB, subsampled G and B", OPJ_CODEC_JP2, J2kLayout::SubsampledRgb, 8, false, quadrants(), 0},
        {"JP2 YCbCr 4:2:0", OPJ_CODEC_JP2, J2kLayout::YCbCr420, 8, false, quadrants(), 2},
        {"J2K YCbCr 4:2:0", OPJ_CODEC_J2K, J2kLayout::YCbCr420, 8, false, quadrants(), 2},
    };
    // The subsampled rows start from the quadrants, the rows with alpha from the translucent
    // picture and the others from the opaque one.
    for (const Jpeg2000Case& c : cases) {
        // Subsampled layouts keep one sample in four: the flat quadrants survive that exactly.
        const QImage& source = c.layout == J2kLayout::SubsampledRgb || c.layout == J2kLayout::YCbCr420 ? quadrants()
                               : c.layout == J2kLayout::Rgba || c.layout == J2kLayout::GreyAlpha       ? translucent
                                                                                                       : opaque;
        QTest::newRow(c.name) << jpeg2000Bytes(source, c.codec, c.layout, c.prec, c.sgnd) << c.expected << c.tolerance
                              << 0;
    }
}

void TestPictureCodec::decodesPictures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, expected);
    QFETCH(int, tolerance);
    QFETCH(int, edgeMargin);
    QVERIFY(!bytes.isEmpty());
    // Copies the bytes themselves. A plain copy of the QByteArray would share its data, and a
    // decoder writing into the buffer would change both unnoticed.
    const QByteArray copy(bytes.constData(), bytes.size());

    const QImage image = PictureCodec::decode(bytes);

    const QString diff = difference(image, expected, tolerance, edgeMargin);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QCOMPARE(image.hasAlphaChannel(), expected.hasAlphaChannel());

    // Decoded for a view: stretched to exactly its size, the picture's middle still there.
    const QSize view(100, 135);
    const QImage shown = PictureCodec::decode(bytes, view);
    QCOMPARE(shown.size(), view);
    // This point lies where the four quadrants meet, about pixel (16, 16) of the source. Scalers
    // blend the colours there differently, hence the wide tolerance of 48.
    const QColor want = expected.scaled(view, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(50, 67);
    const QColor got = shown.pixelColor(50, 67);
    QVERIFY2(qAbs(got.red() - want.red()) <= 48 && qAbs(got.green() - want.green()) <= 48 &&
                 qAbs(got.blue() - want.blue()) <= 48,
             qPrintable(QStringLiteral("%1 instead of %2").arg(got.name(), want.name())));
    QCOMPARE(bytes, copy);
}

void TestPictureCodec::showsTgaUpright_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The picture is red green over blue white; each file stores it from the corner its header names.
    const struct {
        const char* name;
        char kind;
    } kinds[] = {{"TGA 2.0", 'f'}, {"TGA without footer", 'n'}, {"run-length TGA", 'r'}};
    for (const auto& k : kinds) {
        // Read from the top left the colours are R, G, B, W; from the bottom left the lower row
        // comes first, so B, W, R, G.
        QTest::addRow("%s, top-left origin", k.name) << cornerTga(k.kind, 0x20, "RGBW");
        QTest::addRow("%s, bottom-left origin", k.name) << cornerTga(k.kind, 0x00, "BWRG");
    }
    // From the right each row is reversed: G R then W B from the top, W B then G R from the
    // bottom. Bit 0x20 stands for top and 0x10 for right.
    QTest::newRow("TGA 2.0, top-right origin") << cornerTga('f', 0x30, "GRWB");
    QTest::newRow("run-length TGA, bottom-right origin") << cornerTga('r', 0x10, "WBGR");
}

void TestPictureCodec::showsTgaUpright()
{
    QFETCH(QByteArray, bytes);

    const QImage image = PictureCodec::decode(bytes);

    QCOMPARE(image.size(), QSize(2, 2));
    QCOMPARE(image.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(1, 0), qRgb(0, 255, 0));
    QCOMPARE(image.pixel(0, 1), qRgb(0, 0, 255));
    QCOMPARE(image.pixel(1, 1), qRgb(255, 255, 255));
    const QImage shown = PictureCodec::decode(bytes, QSize(100, 135));
    // Opposite corners lie far from any blending, so their colours must be exact even in the
    // stretched picture.
    QCOMPARE(shown.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(shown.pixel(99, 134), qRgb(255, 255, 255));
}

void TestPictureCodec::decodesJpeg2000AtTheViewsResolution_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("expected");

    // 512 x 512 with two decomposition levels: a 100 x 135 view is covered by the 256 x 256 level.
    const QImage big = quadrants().scaled(512, 512);
    // scaled() without a mode repeats pixels and blends nothing, so alpha stays either 0x80 or
    // 255.
    const QImage translucent = quadrants(true).scaled(512, 512);
    QTest::newRow("J2K RGB") << jpeg2000Bytes(big, OPJ_CODEC_J2K, J2kLayout::Rgb) << big;
    QTest::newRow("JP2 RGBA") << jpeg2000Bytes(translucent, OPJ_CODEC_JP2, J2kLayout::Rgba) << translucent;
    QTest::newRow("JP2 YCbCr 4:2:0") << jpeg2000Bytes(big, OPJ_CODEC_JP2, J2kLayout::YCbCr420) << big;
    QTest::newRow("J2K grey") << jpeg2000Bytes(big, OPJ_CODEC_J2K, J2kLayout::Grey) << greyOf(big);
}

void TestPictureCodec::decodesJpeg2000AtTheViewsResolution()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, expected);
    const QSize view(100, 135);

    const QImage shown = PictureCodec::decode(bytes, view);

    QCOMPARE(shown.size(), view);
    // The middle of each quadrant.
    for (const QPoint& p : {QPoint(25, 34), QPoint(75, 34), QPoint(25, 101), QPoint(75, 101)}) {
        // Maps the view's point back to the large picture: (25, 34) gives (128, 128), the middle
        // of the first quadrant.
        const QRgb want = expected.pixel(p.x() * 512 / view.width(), p.y() * 512 / view.height());
        const QRgb got = shown.pixel(p);
        // Half resolution and scaling leave the middle of a flat quadrant almost unchanged, so 3
        // is enough, alpha included.
        QVERIFY2(qAbs(qRed(got) - qRed(want)) <= 3 && qAbs(qGreen(got) - qGreen(want)) <= 3 &&
                     qAbs(qBlue(got) - qBlue(want)) <= 3 && qAbs(qAlpha(got) - qAlpha(want)) <= 3,
                 qPrintable(QStringLiteral("(%1,%2) is #%3, expected #%4")
                                .arg(p.x())
                                .arg(p.y())
                                .arg(got, 8, 16, QLatin1Char('0'))
                                .arg(want, 8, 16, QLatin1Char('0'))));
    }
}

void TestPictureCodec::decodesPngAtTheViewsSize_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("view");

    // PNG that Qt reads whole: read here a row at a time to the view's size, as Qt's whole picture scaled.
    const struct {
        const char* name;
        PngLayout layout;
    } layouts[] = {
        {"RGBA 16-bit", {16, PNG_COLOR_TYPE_RGBA, false, false}},
        {"RGB 16-bit", {16, PNG_COLOR_TYPE_RGB, false, false}},
        {"grey 16-bit", {16, PNG_COLOR_TYPE_GRAY, false, false}},
        {"grey 8-bit", {8, PNG_COLOR_TYPE_GRAY, false, false}},
        {"grey + alpha", {8, PNG_COLOR_TYPE_GRAY_ALPHA, false, false}},
        {"grey with a transparent value", {8, PNG_COLOR_TYPE_GRAY, false, true}},
        {"palette + tRNS", {8, PNG_COLOR_TYPE_PALETTE, false, true}},
        {"RGBA interlaced", {8, PNG_COLOR_TYPE_RGBA, true, false}},
        {"RGB 16-bit interlaced", {16, PNG_COLOR_TYPE_RGB, true, false}},
        {"grey + alpha 16-bit interlaced", {16, PNG_COLOR_TYPE_GRAY_ALPHA, true, false}},
        {"palette + tRNS interlaced", {8, PNG_COLOR_TYPE_PALETTE, true, true}},
        {"grey 4-bit interlaced", {4, PNG_COLOR_TYPE_GRAY, true, false}},
    };
    // Scaled to 40 x 30, each target pixel covers exactly one block. At 100 x 90 the areas cut
    // through pixels, so only the smooth ramp is used there.
    const QImage blocksPicture = blocks(160, 120);
    const QImage rampPicture = ramp(160, 120);
    const QImage smallBlocks = blocks(40, 28);
    for (const auto& l : layouts) {
        QTest::addRow("%s, boxes of 4 x 4", l.name) << pngBytes(blocksPicture, l.layout) << QSize(40, 30);
        // Below 8 bits the ramp is a staircase, where boxes and Qt's fractional areas differ.
        if (l.layout.bitDepth >= 8)
            QTest::addRow("%s, boxes of 1.6 x 1.33", l.name) << pngBytes(rampPicture, l.layout) << QSize(100, 90);
        // The view exceeds 40 x 28 in both directions, so there is nothing to average and pixels
        // have to be stretched.
        QTest::addRow("%s, stretched to a larger view", l.name) << pngBytes(smallBlocks, l.layout) << QSize(100, 135);
    }
    // Sums of 90 000 light premultiplied pixels exceed 32 bits.
    QImage light(300, 300, QImage::Format_ARGB32);
    // At 16 bits, red weighted by alpha is about 62 500 a pixel; 90 000 of them add up to some 5.6
    // thousand million, past the 4 294 967 296 that 32 bits can count.
    light.fill(qRgba(250, 240, 230, 250));
    QTest::newRow("RGBA 16-bit of 300 x 300 to one pixel")
        << pngBytes(light, {16, PNG_COLOR_TYPE_RGBA, false, false}) << QSize(1, 1);
}

void TestPictureCodec::decodesPngAtTheViewsSize()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, view);
    QVERIFY(!bytes.isEmpty());
    // Qt's own reading is the reference here, not the picture that was encoded, so conversions
    // from 16 bits and from grey are compared with Qt's.
    const QImage whole = QImage::fromData(bytes, "png");
    QVERIFY(!whole.isNull());

    const QImage shown = PictureCodec::decode(bytes, view);

    // Scaled at 8 bits, in the format the decode gives (Qt 6.4 scales 16-bit RGBA as if it were premultiplied, and
    // its smooth stretch rounds 32-bit formats differently).
    QVERIFY(!shown.isNull());
    const QImage expected =
        whole.convertToFormat(shown.format()).scaled(view, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Compared premultiplied, with 2 steps allowed for rounding in the two averages.
    const QString diff = difference(shown, expected, 2, 0, QImage::Format_ARGB32_Premultiplied);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestPictureCodec::refusesBadBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray png = savedWithQt(detailed(), "png");
    const QByteArray jp2 = jpeg2000Bytes(detailed(), OPJ_CODEC_JP2, J2kLayout::Rgb);
    const QByteArray j2k = jpeg2000Bytes(detailed(), OPJ_CODEC_J2K, J2kLayout::Rgb);
    const QByteArray rleTga = tgaBytes(detailed(true), 't', 32, TgaRle);
    const QByteArray rawTga = tgaBytes(detailed(), 't', 24, 0);

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("zero bytes") << QByteArray(256, '\0');
    QTest::newRow("text named .jpg") << QByteArray("hello, not a picture");
    QTest::newRow("truncated PNG") << png.left(png.size() / 2);
    // The signature's 8 bytes and the 25 of the IHDR chunk: a valid size with no pixel data behind
    // it.
    QTest::newRow("PNG header alone") << png.left(33);
    QTest::newRow("PNG declaring 60000x60000") << pngDeclaring(60000, 60000);
    QTest::newRow("JPEG signature, then garbage") << QByteArray("\xFF\xD8\xFF\xE0 garbage garbage garbage");
    // The length is given because the literal contains a zero. The offset is little-endian, so it
    // reads as 0x7FFFFFFF, far beyond these 8 bytes.
    QTest::newRow("TIFF header, bad directory offset") << QByteArray("II*\0\xFF\xFF\xFF\x7F", 8);
    QTest::newRow("TGA declaring 65535x65535") << tgaHeaderOnly(65535, 65535);
    // The file is stored bottom up, so it ends with the gradient row, one raw packet of 32 pixels.
    // Without its last 20 bytes only 27 of them are there.
    QTest::newRow("truncated RLE TGA") << rleTga.left(rleTga.size() - 20);
    QTest::newRow("truncated raw TGA") << rawTga.left(rawTga.size() - 1);
    // The JP2 signature box is exactly 12 bytes long.
    QTest::newRow("JP2 signature alone") << jp2.left(12);
    QTest::newRow("truncated JP2") << jp2.left(jp2.size() * 2 / 3);
    QTest::newRow("truncated J2K") << j2k.left(j2k.size() * 2 / 3);
    QTest::newRow("J2K declaring 50000x50000") << j2kDeclaring(50000, 50000);

    // PNG read to the view's size a row at a time.
    const QImage picture = blocks(160, 120);
    const QByteArray png16 = pngBytes(picture, {16, PNG_COLOR_TYPE_RGBA, false, false});
    const QByteArray interlaced = pngBytes(picture, {8, PNG_COLOR_TYPE_RGBA, true, false});
    const qsizetype idat = chunkAt(png16, "IDAT");
    QTest::newRow("truncated 16-bit PNG") << png16.left(png16.size() / 2);
    QTest::newRow("truncated interlaced PNG") << interlaced.left(interlaced.size() * 2 / 3);
    const QByteArray shortData = pngBytes(picture, {8, PNG_COLOR_TYPE_RGBA, true, false}, 4 * 120 + 60);
    QVERIFY(!shortData.isEmpty());
    QTest::newRow("interlaced PNG whose data ends in the fifth pass") << shortData;
    QByteArray badChecksum = png16;
    // The first 8 bytes from idat are length and type, so this changes the data byte at offset 100
    // and leaves the stored checksum as it was.
    badChecksum[idat + 8 + 100] = char(badChecksum[idat + 8 + 100] ^ 0x55);
    QTest::newRow("16-bit PNG with a bad IDAT checksum") << badChecksum;
    // Not a zlib stream, under a right checksum.
    QByteArray notZlib = png16;
    notZlib[idat + 8] = 0;
    notZlib[idat + 9] = 0;
    // Only the two low bytes of the four-byte length are read, which holds as long as the chunk is
    // under 64 KB.
    const qsizetype idatLength = qsizetype(quint8(png16[idat + 2])) << 8 | quint8(png16[idat + 3]); // < 64 KB
    // The checksum covers the type and the data, hence 4 + idatLength bytes, and is stored right
    // after the data. With it renewed, the refusal has to come from the zlib data.
    putBigEndian(notZlib, idat + 8 + idatLength, crc32(notZlib.mid(idat + 4, 4 + idatLength)));
    QTest::newRow("16-bit PNG whose data is not zlib") << notZlib;
    // A palette picture of 16 bits a sample does not exist.
    QByteArray palette16 = pngBytes(picture.scaled(16, 12), {8, PNG_COLOR_TYPE_PALETTE, false, true});
    // Byte 24 is the bit depth in IHDR. The checksum is renewed next, so that the depth and not a
    // damaged chunk is what gets refused.
    palette16[24] = 16;
    putBigEndian(palette16, 29, crc32(palette16.mid(12, 17)));
    QTest::newRow("PNG palette of 16 bits") << palette16;
}

void TestPictureCodec::refusesBadBytes()
{
    QFETCH(QByteArray, bytes);
    const QByteArray copy(bytes.constData(), bytes.size());

    // Both ways of decoding are tried, since decoding for a view can take another path, such as
    // reading a PNG row by row.
    QVERIFY(PictureCodec::decode(bytes).isNull());
    QVERIFY(PictureCodec::decode(bytes, QSize(100, 135)).isNull());
    QCOMPARE(bytes, copy);
}

void TestPictureCodec::boundsHostilePictures_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<HostilePictures::ChildDecode>("run");
    // Nothing is decoded here: the rows only carry the results that initTestCase() collected.
    for (const HostileRun& r : m_hostileRuns)
        QTest::newRow(qPrintable(r.name)) << r.shown << r.run;
}

// Each decode ran in a child process of its own (see initTestCase): its peak resident size is the decode's.
void TestPictureCodec::boundsHostilePictures()
{
    QFETCH(bool, shown);
    QFETCH(HostilePictures::ChildDecode, run);
    constexpr qint64 peakLimitKb = 300 * 1024;

    // Comes first because a failed check ends the test: the peak and the result are judged only
    // for a child that finished.
    QVERIFY2(run.finished, "the decode crashed or never ended");
    QVERIFY2(run.peakGrowthKb < peakLimitKb, qPrintable(QStringLiteral("peak grew by %1 KB").arg(run.peakGrowthKb)));
    QCOMPARE(run.decoded, shown);
}

void TestPictureCodec::decodesFilesByContent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("paddedTo"); // zero bytes after the content up to this file size
    QTest::addColumn<bool>("decodes");

    const QByteArray png = savedWithQt(detailed(), "png");
    QTest::newRow("PNG named .jpg") << "cover.jpg" << true << png << qint64(0) << true;
    QTest::newRow("TGA") << "cover.tga" << true << tgaBytes(detailed(), 't', 24, TgaRle | TgaFooter) << qint64(0)
                         << true;
    QTest::newRow("J2K named .jp2") << "cover.jp2" << true << jpeg2000Bytes(detailed(), OPJ_CODEC_J2K, J2kLayout::Rgb)
                                    << qint64(0) << true;
    QTest::newRow("text named .jpg") << "notes.jpg" << true << QByteArray("hello, not a picture") << qint64(0) << false;
    QTest::newRow("empty file") << "empty.png" << true << QByteArray() << qint64(0) << false;
    QTest::newRow("missing file") << "missing.png" << false << QByteArray() << qint64(0) << false;
    // The limit itself is still accepted, and the zero bytes after the end of the PNG must not
    // disturb the decode.
    QTest::newRow("PNG file of 32 MB") << "scan.png" << true << png << PictureCodec::kMaxFileBytes << true;
    QTest::newRow("PNG file one byte over 32 MB")
        << "scan.png" << true << png << PictureCodec::kMaxFileBytes + 1 << false;
}

void TestPictureCodec::decodesFilesByContent()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    QFETCH(qint64, paddedTo);
    QFETCH(bool, decodes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (exists) {
        // The file is closed at the end of this block, which writes out what is still buffered
        // before decodeFile() opens it.
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
        // Growing the file this way adds the zero bytes without building 32 MB in memory; 0 means
        // no padding.
        QVERIFY(paddedTo == 0 || file.resize(paddedTo));
    }

    const QImage image = PictureCodec::decodeFile(dir.filePath(name));

    if (decodes) {
        // No tolerance is needed: the contents meant to decode are all lossless copies of
        // detailed().
        const QString diff = difference(image, detailed(), 0);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    } else {
        QVERIFY(image.isNull());
    }
}

void TestPictureCodec::fileDialogFilterListsEveryFormat()
{
    // Labels and patterns alternate, separated by a bar. The list of extensions stands twice, once
    // in the label and once as the pattern, so a new format must be added to both.
    QCOMPARE(PictureCodec::fileDialogFilter(),
             QStringLiteral("Images (*.png *.jpg *.jpeg *.jp2 *.j2k *.jpc *.tif *.tiff *.tga)|"
                            "*.png *.jpg *.jpeg *.jp2 *.j2k *.jpc *.tif *.tiff *.tga|Tous les fichiers (*)|*"));
}

// Creates a core application without a window system, which QImage and its format plugins do not
// need.
QTEST_GUILESS_MAIN(TestPictureCodec)
#include "tst_picturecodec.moc"
