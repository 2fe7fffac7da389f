#include "catalogue/Jpeg2000Decoder.h"

#include "catalogue/PictureCodec.h"

#include <QColorSpace>

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace PictureCodec {
namespace {

constexpr char kJp2Signature[] = "\x00\x00\x00\x0C\x6A\x50\x20\x20\x0D\x0A\x87\x0A";
constexpr qsizetype kJp2SignatureSize = sizeof(kJp2Signature) - 1;
constexpr char kCodestreamStart[] = "\xFF\x4F\xFF\x51"; // SOC then SIZ
constexpr qsizetype kCodestreamStartSize = sizeof(kCodestreamStart) - 1;

OPJ_CODEC_FORMAT codecFor(const QByteArray& bytes)
{
    if (bytes.size() >= kJp2SignatureSize && std::memcmp(bytes.constData(), kJp2Signature, kJp2SignatureSize) == 0)
        return OPJ_CODEC_JP2;
    if (bytes.size() >= kCodestreamStartSize &&
        std::memcmp(bytes.constData(), kCodestreamStart, kCodestreamStartSize) == 0)
        return OPJ_CODEC_J2K;
    return OPJ_CODEC_UNKNOWN;
}

// Read-only stream over the caller's bytes.
struct MemorySource {
    const unsigned char* data = nullptr;
    OPJ_UINT64 size = 0;
    OPJ_UINT64 pos = 0;
};

OPJ_SIZE_T readSource(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* source = static_cast<MemorySource*>(user);
    if (source->pos >= source->size)
        return static_cast<OPJ_SIZE_T>(-1);
    const OPJ_UINT64 n = std::min<OPJ_UINT64>(count, source->size - source->pos);
    std::memcpy(buffer, source->data + source->pos, static_cast<size_t>(n));
    source->pos += n;
    return static_cast<OPJ_SIZE_T>(n);
}

OPJ_OFF_T skipSource(OPJ_OFF_T count, void* user)
{
    auto* source = static_cast<MemorySource*>(user);
    if (count < 0) {
        const OPJ_UINT64 back = std::min<OPJ_UINT64>(source->pos, static_cast<OPJ_UINT64>(-count));
        source->pos -= back;
        return -static_cast<OPJ_OFF_T>(back);
    }
    if (source->pos >= source->size)
        return -1;
    const OPJ_UINT64 n = std::min<OPJ_UINT64>(static_cast<OPJ_UINT64>(count), source->size - source->pos);
    source->pos += n;
    return static_cast<OPJ_OFF_T>(n);
}

OPJ_BOOL seekSource(OPJ_OFF_T position, void* user)
{
    auto* source = static_cast<MemorySource*>(user);
    if (position < 0 || static_cast<OPJ_UINT64>(position) > source->size)
        return OPJ_FALSE;
    source->pos = static_cast<OPJ_UINT64>(position);
    return OPJ_TRUE;
}

void ignoreMessage(const char*, void*) {}

struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

// A codestream with subsampled chroma and no declared colour space is YCbCr (as OpenJPEG's own tools assume).
bool isYCbCr(const opj_image_t& image)
{
    if (image.color_space == OPJ_CLRSPC_SYCC)
        return true;
    if (image.color_space != OPJ_CLRSPC_UNSPECIFIED && image.color_space != OPJ_CLRSPC_UNKNOWN)
        return false;
    return image.numcomps >= 3 && image.comps[0].dx == 1 && image.comps[0].dy == 1 &&
           (image.comps[1].dx > 1 || image.comps[1].dy > 1 || image.comps[2].dx > 1 || image.comps[2].dy > 1);
}

// Big-endian reads that never pass the end; a read past it sets ok to false and gives 0.
class ByteReader
{
public:
    ByteReader(const QByteArray& bytes, qint64 pos) : m_bytes(bytes), m_pos(pos) {}

    bool ok() const { return m_ok; }
    qint64 pos() const { return m_pos; }
    qint64 left() const { return m_ok ? qint64(m_bytes.size()) - m_pos : 0; }
    void seek(qint64 pos)
    {
        m_ok = m_ok && pos >= 0 && pos <= m_bytes.size();
        m_pos = m_ok ? pos : m_pos;
    }
    quint64 read(int count)
    {
        if (!m_ok || left() < count) {
            m_ok = false;
            return 0;
        }
        quint64 value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | static_cast<unsigned char>(m_bytes[m_pos + i]);
        m_pos += count;
        return value;
    }
    quint32 u8() { return quint32(read(1)); }
    quint32 u16() { return quint32(read(2)); }
    quint32 u32() { return quint32(read(4)); }

private:
    const QByteArray& m_bytes;
    qint64 m_pos = 0;
    bool m_ok = true;
};

constexpr quint32 kSot = 0xFF90;
constexpr quint32 kSod = 0xFF93;
constexpr quint32 kEoc = 0xFFD9;
constexpr quint32 kCod = 0xFF52;
constexpr quint32 kCoc = 0xFF53;
constexpr int kMaxComponents = 4;

// What the codestream's markers declare, read before OpenJPEG sees the bytes: OpenJPEG allocates its tile
// structures while reading the header, so a crafted tile grid must be refused before opj_read_header.
struct CodestreamLayout {
    qint64 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    qint64 tileWidth = 0, tileHeight = 0;
    qint64 tiles = 0;
    qint64 tileParts = 0;
    int components = 0;
    int paletteChannels = 0;
    int dx[kMaxComponents] = {};
    int dy[kMaxComponents] = {};
    // Over every COD and COC marker, main and tile-part headers (a component without one keeps the defaults).
    int fewestResolutions = 33;
    int mostResolutions = 1;
    int blockWidthExponent = 10; // of the smallest code-block, limited by the precinct size
    int blockHeightExponent = 10;

    qint64 width() const { return x1 - x0; }
    qint64 height() const { return y1 - y0; }
};

// The boxes between start and end: calls visit(type, contents start, contents end) for each; false when one
// does not fit.
template <typename Visit> bool readBoxes(const QByteArray& bytes, qint64 start, qint64 end, Visit visit)
{
    ByteReader in(bytes, start);
    while (in.ok() && end - in.pos() >= 8) {
        const qint64 boxStart = in.pos();
        quint64 length = in.u32();
        const quint32 type = in.u32();
        if (length == 1)
            length = in.read(8);
        else if (length == 0)
            length = quint64(end - boxStart);
        const qint64 contents = in.pos();
        if (!in.ok() || length < quint64(contents - boxStart) || length > quint64(end - boxStart))
            return false;
        if (!visit(type, contents, boxStart + qint64(length)))
            return true;
        in.seek(boxStart + qint64(length));
    }
    return in.ok();
}

// Where the codestream starts: 0 for a raw one, the contents of the first top-level "jp2c" box for JP2, whose
// palette box, if any, gives paletteChannels (OpenJPEG widens the decoded picture to that many components).
std::optional<qint64> codestreamStart(const QByteArray& bytes, OPJ_CODEC_FORMAT format, int& paletteChannels)
{
    if (format == OPJ_CODEC_J2K)
        return 0;
    std::optional<qint64> start;
    bool headerFits = true;
    const bool fits = readBoxes(bytes, 0, bytes.size(), [&](quint32 type, qint64 contents, qint64 end) {
        if (type == 0x6A703263) { // "jp2c"
            start = contents;
            return false;
        }
        if (type == 0x6A703268) // "jp2h"
            headerFits = headerFits && readBoxes(bytes, contents, end, [&](quint32 inner, qint64 at, qint64) {
                             if (inner == 0x70636C72) { // "pclr": entries (2 bytes), then channels
                                 ByteReader palette(bytes, at + 2);
                                 paletteChannels = std::max(paletteChannels, int(palette.u8()));
                             }
                             return true;
                         });
        return true;
    });
    return fits && headerFits ? start : std::nullopt;
}

// Coding style (COD, or COC for one component): decomposition levels, code-block and precinct sizes.
void readCodingStyle(ByteReader& in, quint32 marker, int components, CodestreamLayout& layout)
{
    quint32 style = 0;
    if (marker == kCod) {
        style = in.u8(); // Scod
        in.read(4);      // progression order, layers, multiple component transform
    } else {
        in.read(components < 257 ? 1 : 2); // Ccoc
        style = in.u8();                   // Scoc
    }
    const int levels = int(std::min<quint32>(in.u8(), 32));
    int blockWidth = int(in.u8() & 0x0F) + 2;
    int blockHeight = int(in.u8() & 0x0F) + 2;
    in.read(2); // code-block style, wavelet
    // Precincts smaller than a code-block cut it down to the precinct's size (half of it in the sub-bands).
    if (style & 0x01) {
        for (int r = 0; r <= levels; ++r) {
            const quint32 precinct = in.u8();
            blockWidth = std::min(blockWidth, int(precinct & 0x0F) - (r > 0));
            blockHeight = std::min(blockHeight, int(precinct >> 4) - (r > 0));
        }
    }
    if (!in.ok())
        return;
    layout.fewestResolutions = std::min(layout.fewestResolutions, levels + 1);
    layout.mostResolutions = std::max(layout.mostResolutions, levels + 1);
    layout.blockWidthExponent = std::clamp(blockWidth, 0, layout.blockWidthExponent);
    layout.blockHeightExponent = std::clamp(blockHeight, 0, layout.blockHeightExponent);
}

// The marker segments of a header up to (not including) the marker `until`; false when they do not parse.
bool readHeaderSegments(ByteReader& in, quint32 until, int components, CodestreamLayout& layout)
{
    while (in.ok()) {
        const qint64 start = in.pos();
        const quint32 marker = in.u16();
        if (!in.ok() || (marker & 0xFF00) != 0xFF00)
            return false;
        if (marker == until) {
            in.seek(start);
            return true;
        }
        const quint32 length = in.u16();
        if (length < 2 || qint64(length) - 2 > in.left())
            return false;
        const qint64 next = in.pos() + length - 2;
        if (marker == kCod || marker == kCoc)
            readCodingStyle(in, marker, components, layout);
        in.seek(next);
    }
    return false;
}

std::optional<CodestreamLayout> readLayout(const QByteArray& bytes, OPJ_CODEC_FORMAT format)
{
    CodestreamLayout layout;
    const std::optional<qint64> start = codestreamStart(bytes, format, layout.paletteChannels);
    if (!start || layout.paletteChannels > kMaxComponents)
        return std::nullopt;
    ByteReader in(bytes, *start);
    if (in.u16() != 0xFF4F || in.u16() != 0xFF51)
        return std::nullopt;
    in.u16(); // Lsiz
    in.u16(); // Rsiz
    layout.x1 = in.u32();
    layout.y1 = in.u32();
    layout.x0 = in.u32();
    layout.y0 = in.u32();
    layout.tileWidth = in.u32();
    layout.tileHeight = in.u32();
    const qint64 tileX0 = in.u32();
    const qint64 tileY0 = in.u32();
    layout.components = int(in.u16());
    if (!in.ok() || layout.components < 1 || layout.components > kMaxComponents)
        return std::nullopt;
    for (int i = 0; i < layout.components; ++i) {
        in.u8(); // precision and sign
        layout.dx[i] = int(in.u8());
        layout.dy[i] = int(in.u8());
        if (layout.dx[i] < 1 || layout.dy[i] < 1)
            return std::nullopt;
    }
    if (!in.ok() || layout.x1 <= layout.x0 || layout.y1 <= layout.y0 || layout.tileWidth < 1 || layout.tileHeight < 1 ||
        tileX0 > layout.x0 || tileY0 > layout.y0 || tileX0 + layout.tileWidth <= layout.x0 ||
        tileY0 + layout.tileHeight <= layout.y0)
        return std::nullopt;
    layout.tiles = ((layout.x1 - tileX0 + layout.tileWidth - 1) / layout.tileWidth) *
                   ((layout.y1 - tileY0 + layout.tileHeight - 1) / layout.tileHeight);
    layout.tileWidth = std::min(layout.tileWidth, layout.width());
    layout.tileHeight = std::min(layout.tileHeight, layout.height());

    // Main header, then every tile-part header (a tile part may change its coding style).
    if (!readHeaderSegments(in, kSot, layout.components, layout))
        return std::nullopt;
    while (in.ok() && in.left() >= 2) {
        const qint64 sot = in.pos();
        const quint32 marker = in.u16();
        if (marker == kEoc)
            break;
        if (marker != kSot || in.u16() != 10)
            return std::nullopt;
        in.u16(); // tile index
        const qint64 length = in.u32();
        in.read(2); // tile-part index and count
        ++layout.tileParts;
        if (!readHeaderSegments(in, kSod, layout.components, layout))
            return std::nullopt;
        if (length == 0) // the last tile part runs to the end
            break;
        if (length < 14 || length > qint64(bytes.size()) - sot)
            return std::nullopt;
        in.seek(sot + length);
    }
    return in.ok() ? std::optional(layout) : std::nullopt;
}

// OpenJPEG's own costs, measured: its tile structures are allocated with the header, every code-block of a tile
// (at every resolution, even those not decoded) when the tile is decoded, and the samples as 32-bit integers at the
// decoded resolution: once for a picture of one tile (OpenJPEG hands the tile's buffer to the picture), else the
// picture and the tile being decoded.
constexpr qint64 kMaxTiles = 4096;
constexpr qint64 kMaxTileParts = 16384;
constexpr qint64 kMaxCodeBlocks = 128 * 1024;
constexpr qint64 kTileBytes = 6 * 1024;
constexpr qint64 kTileComponentBytes = 3 * 1024;
constexpr qint64 kCodeBlockBytes = 512;
constexpr qint64 kSampleBytes = 4;

qint64 ceilShift(qint64 value, int shift)
{
    return (value + (qint64(1) << shift) - 1) >> shift;
}

qint64 ceilDiv(qint64 value, qint64 divisor)
{
    return (value + divisor - 1) / divisor;
}

// Code-blocks of one tile-component: the LL band of the lowest resolution and three detail bands per level.
qint64 codeBlocksOf(qint64 width, qint64 height, const CodestreamLayout& layout)
{
    const int levels = layout.mostResolutions - 1;
    qint64 count = 0;
    for (int r = 0; r <= levels; ++r) {
        const int shift = r == 0 ? levels : levels - r + 1;
        count += (r == 0 ? 1 : 3) * ceilShift(ceilShift(width, shift), layout.blockWidthExponent) *
                 ceilShift(ceilShift(height, shift), layout.blockHeightExponent);
    }
    return count;
}

qint64 codeBlocksOf(const CodestreamLayout& layout)
{
    qint64 perTile = 0;
    for (int i = 0; i < layout.components; ++i)
        perTile +=
            codeBlocksOf(ceilDiv(layout.tileWidth, layout.dx[i]), ceilDiv(layout.tileHeight, layout.dy[i]), layout);
    return perTile * layout.tiles;
}

// Memory a decode at reduction factor reduce may need, or -1 when the layout is refused outright.
qint64 decodeCost(const CodestreamLayout& layout, int reduce)
{
    if (!declaredSizeAllowed(layout.width(), layout.height()) || layout.tiles > kMaxTiles ||
        layout.tileParts > kMaxTileParts)
        return -1;
    const qint64 blocks = codeBlocksOf(layout);
    if (blocks > kMaxCodeBlocks)
        return -1;
    qint64 bytes = layout.tiles * (kTileBytes + layout.components * kTileComponentBytes) + blocks * kCodeBlockBytes;
    for (int i = 0; i < layout.components; ++i) {
        bytes += ceilShift(ceilDiv(layout.width(), layout.dx[i]), reduce) *
                 ceilShift(ceilDiv(layout.height(), layout.dy[i]), reduce) * kSampleBytes;
        if (layout.tiles > 1)
            bytes += ceilShift(ceilDiv(layout.tileWidth, layout.dx[i]), reduce) *
                     ceilShift(ceilDiv(layout.tileHeight, layout.dy[i]), reduce) * kSampleBytes;
    }
    // A palette adds its channels at the first component's size.
    bytes += layout.paletteChannels * ceilShift(ceilDiv(layout.width(), layout.dx[0]), reduce) *
             ceilShift(ceilDiv(layout.height(), layout.dy[0]), reduce) * kSampleBytes;
    return bytes + ceilShift(layout.width(), reduce) * ceilShift(layout.height(), reduce) * 4;
}

// The largest reduction whose picture still covers the view (none without a view).
int reductionFor(const CodestreamLayout& layout, const QSize& view)
{
    int reduce = 0;
    if (!view.isValid() || view.isEmpty())
        return reduce;
    while (reduce + 1 < layout.fewestResolutions && ceilShift(layout.width(), reduce + 1) >= view.width() &&
           ceilShift(layout.height(), reduce + 1) >= view.height())
        ++reduce;
    return reduce;
}

// Checked after OpenJPEG's header, before any pixel is decoded: what it read must be what was bounded.
bool headerAcceptable(const opj_image_t& image, const CodestreamLayout& layout)
{
    if (image.numcomps < 1 || image.numcomps > 4 || !image.comps)
        return false;
    if (image.x0 != layout.x0 || image.y0 != layout.y0 || image.x1 != layout.x1 || image.y1 != layout.y1)
        return false;
    if (image.color_space == OPJ_CLRSPC_CMYK || image.color_space == OPJ_CLRSPC_EYCC)
        return false;
    if (image.x1 <= image.x0 || image.y1 <= image.y0)
        return false;
    if (!declaredSizeAllowed(qint64(image.x1) - image.x0, qint64(image.y1) - image.y0))
        return false;
    for (OPJ_UINT32 i = 0; i < image.numcomps; ++i) {
        const opj_image_comp_t& comp = image.comps[i];
        if (comp.dx < 1 || comp.dy < 1 || comp.prec < 1 || comp.prec > 31)
            return false;
    }
    return true;
}

// One component, read at image positions with nearest-sample widening and scaled to 0..255. With a reduction
// factor, picture position x stands for x << factor at full resolution.
class Channel
{
public:
    Channel(const opj_image_t& image, const opj_image_comp_t& comp, int width, int height)
        : m_comp(comp), m_columns(width), m_rows(height)
    {
        const int factor = int(comp.factor);
        for (int x = 0; x < width; ++x)
            m_columns[x] = index(((qint64(image.x0) + (qint64(x) << factor)) / comp.dx - comp.x0) >> factor, comp.w);
        for (int y = 0; y < height; ++y)
            m_rows[y] =
                qint64(index(((qint64(image.y0) + (qint64(y) << factor)) / comp.dy - comp.y0) >> factor, comp.h)) *
                comp.w;
        m_max = (qint64(1) << comp.prec) - 1;
        m_offset = comp.sgnd ? qint64(1) << (comp.prec - 1) : 0;
    }

    int at(int x, int y) const
    {
        const qint64 v = std::clamp<qint64>(qint64(m_comp.data[m_rows[y] + m_columns[x]]) + m_offset, 0, m_max);
        return m_comp.prec >= 8 ? int(v >> (m_comp.prec - 8)) : int(v * 255 / m_max);
    }

private:
    static int index(qint64 i, OPJ_UINT32 size) { return int(std::clamp<qint64>(i, 0, qint64(size) - 1)); }

    const opj_image_comp_t& m_comp;
    std::vector<int> m_columns;
    std::vector<qint64> m_rows;
    qint64 m_max = 255;
    qint64 m_offset = 0;
};

int clampByte(double v)
{
    return std::clamp(int(v + 0.5), 0, 255);
}

QImage toQImage(const opj_image_t& image, int reduce)
{
    const int width = int(ceilShift(image.x1, reduce) - ceilShift(image.x0, reduce));
    const int height = int(ceilShift(image.y1, reduce) - ceilShift(image.y0, reduce));

    int alpha = -1;
    for (OPJ_UINT32 i = 0; i < image.numcomps && alpha < 0; ++i)
        if (image.comps[i].alpha)
            alpha = int(i);
    if (alpha < 0 && (image.numcomps == 2 || image.numcomps == 4))
        alpha = int(image.numcomps) - 1;

    std::vector<Channel> colours;
    std::vector<Channel> alphas;
    for (OPJ_UINT32 i = 0; i < image.numcomps; ++i) {
        const opj_image_comp_t& comp = image.comps[i];
        if (!comp.data || comp.w == 0 || comp.h == 0 || int(comp.factor) != reduce)
            return {};
        (int(i) == alpha ? alphas : colours).emplace_back(image, comp, width, height);
    }
    if (colours.size() != 1 && colours.size() != 3)
        return {};
    const bool yCbCr = colours.size() == 3 && isYCbCr(image);
    const bool premultiplied = alpha >= 0 && image.comps[alpha].alpha == 2;

    QImage out(width, height,
               alphas.empty()  ? QImage::Format_RGB32
               : premultiplied ? QImage::Format_ARGB32_Premultiplied
                               : QImage::Format_ARGB32);
    if (out.isNull())
        return {};
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int r = colours[0].at(x, y);
            int g = r;
            int b = r;
            if (colours.size() == 3) {
                g = colours[1].at(x, y);
                b = colours[2].at(x, y);
                if (yCbCr) {
                    const double luma = r;
                    const double cb = g - 128.0;
                    const double cr = b - 128.0;
                    r = clampByte(luma + 1.402 * cr);
                    g = clampByte(luma - 0.344136 * cb - 0.714136 * cr);
                    b = clampByte(luma + 1.772 * cb);
                }
            }
            const int a = alphas.empty() ? 255 : alphas[0].at(x, y);
            if (premultiplied)
                line[x] = qRgba(std::min(r, a), std::min(g, a), std::min(b, a), a);
            else
                line[x] = qRgba(r, g, b, a);
        }
    }

    if (image.icc_profile_buf && image.icc_profile_len > 0) {
        const QColorSpace space = QColorSpace::fromIccProfile(
            QByteArray(reinterpret_cast<const char*>(image.icc_profile_buf), qsizetype(image.icc_profile_len)));
        if (space.isValid())
            out.setColorSpace(space);
    }
    return out;
}

} // namespace

bool looksLikeJpeg2000(const QByteArray& bytes)
{
    return codecFor(bytes) != OPJ_CODEC_UNKNOWN;
}

QImage decodeJpeg2000(const QByteArray& bytes, const QSize& view)
{
    const OPJ_CODEC_FORMAT format = codecFor(bytes);
    if (format == OPJ_CODEC_UNKNOWN)
        return {};
    // Our own reading of the markers comes first: OpenJPEG allocates for the declared tiles as it reads them.
    const std::optional<CodestreamLayout> layout = readLayout(bytes, format);
    if (!layout)
        return {};
    const int reduce = reductionFor(*layout, view);
    const qint64 cost = decodeCost(*layout, reduce);
    if (cost < 0 || cost > kMaxDecodeBytes)
        return {};

    MemorySource source;
    source.data = reinterpret_cast<const unsigned char*>(bytes.constData());
    source.size = OPJ_UINT64(bytes.size());
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
    if (!stream)
        return {};
    opj_stream_set_user_data(stream.get(), &source, nullptr);
    opj_stream_set_user_data_length(stream.get(), source.size);
    opj_stream_set_read_function(stream.get(), readSource);
    opj_stream_set_skip_function(stream.get(), skipSource);
    opj_stream_set_seek_function(stream.get(), seekSource);

    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(format));
    if (!codec)
        return {};
    opj_set_info_handler(codec.get(), ignoreMessage, nullptr);
    opj_set_warning_handler(codec.get(), ignoreMessage, nullptr);
    opj_set_error_handler(codec.get(), ignoreMessage, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    parameters.cp_reduce = OPJ_UINT32(reduce);
    if (!opj_setup_decoder(codec.get(), &parameters) || !opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE))
        return {};

    opj_image_t* header = nullptr;
    const bool headerRead = opj_read_header(stream.get(), codec.get(), &header);
    std::unique_ptr<opj_image_t, ImageDeleter> image(header);
    if (!headerRead || !image || !headerAcceptable(*image, *layout))
        return {};
    if (!opj_decode(codec.get(), stream.get(), image.get()))
        return {};
    // The decode may have changed the components (palette, channel definitions): check them again.
    if (!headerAcceptable(*image, *layout))
        return {};
    return toQImage(*image, reduce);
}

} // namespace PictureCodec
