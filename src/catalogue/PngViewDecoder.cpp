#include "catalogue/PngViewDecoder.h"

#include "catalogue/PictureCodec.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

// libpng reports errors by longjmp: the functions that call setjmp (readHeader, readRows) hold only plain values
// and pointers, and every object with a destructor lives in decodePngToView, which calls them.
namespace PictureCodec {
namespace {

struct Source {
    const png_byte* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};

void readSource(png_structp png, png_bytep out, size_t count)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (count > source->size - source->pos)
        png_error(png, "truncated");
    std::memcpy(out, source->data + source->pos, count);
    source->pos += count;
}

[[noreturn]] void failed(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void ignored(png_structp, png_const_charp) {}

struct ReadStruct {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadStruct() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool interlaced = false;
    bool alpha = false;
    size_t rowBytes = 0;
};

// Reads the chunks up to the first IDAT and sets the reading to 8-bit RGBA (an opaque picture gets 0xFF alpha).
bool readHeader(png_structp png, png_infop info, Header* header)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Nothing but the picture's size, palette and transparency is used: the other chunks are skipped unread.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // Mutated inputs reach the decoding instead of stopping at a checksum.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#endif
    png_read_info(png, info);
    int depth = 0;
    int colourType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &header->width, &header->height, &depth, &colourType, &interlace, nullptr, nullptr);
    const bool transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (depth == 16)
        png_set_scale_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (transparentColour)
        png_set_tRNS_to_alpha(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // No png_set_interlace_handling: each pass comes as rows of its own pixels alone.
    png_read_update_info(png, info);
    header->interlaced = interlace != PNG_INTERLACE_NONE;
    header->alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparentColour;
    header->rowBytes = png_get_rowbytes(png, info);
    return png_get_channels(png, info) == 4 && png_get_bit_depth(png, info) == 8 &&
           header->rowBytes == size_t(header->width) * 4;
}

// Boxes: source column x falls in box column tx when colStart[tx] <= x < colStart[tx + 1], the box its centre is in
// ((x + 0.5) * width / sourceWidth); rows likewise.
struct Boxes {
    qint64 sourceWidth = 0;
    qint64 sourceHeight = 0;
    int width = 0;
    int height = 0;
    const int* colStart = nullptr;
    const int* rowStart = nullptr;
};

int boxRowOf(const Boxes& boxes, qint64 y)
{
    return int((2 * y + 1) * boxes.height / (2 * boxes.sourceHeight));
}

// Adds the pixels of one row of a pass (pixel i at column x0 + i * dx) to its row of sums.
template <typename Sum>
void addRow(Sum* sums, const png_byte* row, qint64 rowWidth, qint64 x0, qint64 dx, const Boxes& boxes, bool alpha)
{
    for (int tx = 0; tx < boxes.width; ++tx) {
        const qint64 from = std::max<qint64>(0, (boxes.colStart[tx] - x0 + dx - 1) / dx);
        const qint64 to = std::min<qint64>(rowWidth, std::max<qint64>(0, (boxes.colStart[tx + 1] - x0 + dx - 1) / dx));
        Sum r = 0;
        Sum g = 0;
        Sum b = 0;
        Sum a = 0;
        if (alpha) {
            for (qint64 i = from; i < to; ++i) {
                const png_byte* p = row + 4 * i;
                r += Sum(p[0]) * p[3];
                g += Sum(p[1]) * p[3];
                b += Sum(p[2]) * p[3];
                a += p[3];
            }
        } else {
            for (qint64 i = from; i < to; ++i) {
                const png_byte* p = row + 4 * i;
                r += p[0];
                g += p[1];
                b += p[2];
            }
        }
        Sum* box = sums + 4 * tx;
        box[0] += r;
        box[1] += g;
        box[2] += b;
        box[3] += a;
    }
}

// Reads every row, pass after pass for an interlaced picture, into the sums (4 a box, row after row).
template <typename Sum>
bool readRows(png_structp png, const Header* header, const Boxes* boxes, Sum* sums, png_byte* row)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    static const int startX[7] = {0, 4, 0, 2, 0, 1, 0};
    static const int startY[7] = {0, 0, 4, 0, 2, 0, 1};
    static const int stepX[7] = {8, 8, 4, 4, 2, 2, 1};
    static const int stepY[7] = {8, 8, 8, 4, 4, 2, 2};
    const int passes = header->interlaced ? 7 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const qint64 x0 = header->interlaced ? startX[pass] : 0;
        const qint64 y0 = header->interlaced ? startY[pass] : 0;
        const qint64 dx = header->interlaced ? stepX[pass] : 1;
        const qint64 dy = header->interlaced ? stepY[pass] : 1;
        const qint64 passWidth = (qint64(header->width) - x0 + dx - 1) / dx;
        const qint64 passHeight = (qint64(header->height) - y0 + dy - 1) / dy;
        if (passWidth <= 0 || passHeight <= 0)
            continue; // libpng skips empty passes too
        for (qint64 r = 0; r < passHeight; ++r) {
            png_read_row(png, row, nullptr);
            const int ty = boxRowOf(*boxes, y0 + r * dy);
            addRow(sums + qint64(ty) * boxes->width * 4, row, passWidth, x0, dx, *boxes, header->alpha);
        }
    }
    return true;
}

template <typename Sum> QImage averaged(png_structp png, const Header& header, const Boxes& boxes, png_byte* row)
{
    std::vector<Sum> sums(size_t(boxes.width) * boxes.height * 4, 0);
    if (!readRows(png, &header, &boxes, sums.data(), row))
        return {};
    QImage image(boxes.width, boxes.height, header.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int ty = 0; ty < boxes.height; ++ty) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(ty));
        const Sum* box = sums.data() + qint64(ty) * boxes.width * 4;
        const Sum rows = Sum(boxes.rowStart[ty + 1] - boxes.rowStart[ty]);
        for (int tx = 0; tx < boxes.width; ++tx, box += 4) {
            const Sum n = rows * Sum(boxes.colStart[tx + 1] - boxes.colStart[tx]);
            if (header.alpha) {
                // Premultiplied sums: a colour is at most its alpha, rounded the same way.
                const Sum weight = n * 255;
                line[tx] = qRgba(int((box[0] + weight / 2) / weight), int((box[1] + weight / 2) / weight),
                                 int((box[2] + weight / 2) / weight), int((box[3] + n / 2) / n));
            } else {
                line[tx] = qRgb(int((box[0] + n / 2) / n), int((box[1] + n / 2) / n), int((box[2] + n / 2) / n));
            }
        }
    }
    return image;
}

// Starts of boxes: the first source index whose centre is in box t, ceil(t * sourceSide / boxCount - 0.5), for
// t = 0 .. boxCount. With boxCount <= sourceSide no box is empty.
std::vector<int> boxStarts(qint64 sourceSide, int boxCount)
{
    std::vector<int> starts(size_t(boxCount) + 1);
    for (int t = 0; t <= boxCount; ++t) {
        const qint64 twice = 2 * qint64(t) * sourceSide - boxCount;
        starts[size_t(t)] = twice <= 0 ? 0 : int((twice + 2 * qint64(boxCount) - 1) / (2 * qint64(boxCount)));
    }
    return starts;
}

} // namespace

qint64 pngToViewCost(qint64 width, qint64 height, const QSize& view)
{
    const qint64 boxes = std::min<qint64>(width, view.width()) * std::min<qint64>(height, view.height());
    // Sums (8 bytes a channel at most), the averaged picture, its stretched copy, libpng's two rows at the file's
    // depth and the row read.
    return boxes * 4 * 8 + boxes * 4 + qint64(view.width()) * view.height() * 4 + width * 8 * 2 + width * 4;
}

QImage decodePngToView(const QByteArray& bytes, const QSize& view)
{
    if (!view.isValid() || view.isEmpty())
        return {};
    ReadStruct read;
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failed, ignored);
    if (!read.png)
        return {};
    read.info = png_create_info_struct(read.png);
    if (!read.info)
        return {};
    Source source{reinterpret_cast<const png_byte*>(bytes.constData()), size_t(bytes.size()), 0};
    png_set_read_fn(read.png, &source, readSource);

    Header header;
    if (!readHeader(read.png, read.info, &header) || !declaredSizeAllowed(header.width, header.height) ||
        pngToViewCost(header.width, header.height, view) > kMaxDecodeBytes)
        return {};

    const int boxWidth = int(std::min<qint64>(header.width, view.width()));
    const int boxHeight = int(std::min<qint64>(header.height, view.height()));
    const std::vector<int> colStart = boxStarts(header.width, boxWidth);
    const std::vector<int> rowStart = boxStarts(header.height, boxHeight);
    const Boxes boxes{header.width, header.height, boxWidth, boxHeight, colStart.data(), rowStart.data()};
    std::vector<png_byte> row(header.rowBytes);

    // The largest sum: every pixel of the largest box at full value (times alpha when premultiplied).
    const qint64 largestBox =
        ((qint64(header.width) + boxWidth - 1) / boxWidth) * ((qint64(header.height) + boxHeight - 1) / boxHeight);
    const qint64 largestSum = largestBox * (header.alpha ? 255 * 255 : 255);
    if (largestSum <= qint64(std::numeric_limits<quint32>::max()))
        return averaged<quint32>(read.png, header, boxes, row.data());
    return averaged<quint64>(read.png, header, boxes, row.data());
}

} // namespace PictureCodec
