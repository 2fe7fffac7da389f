#include "catalogue/Jpeg2000Decoder.h"

#include "catalogue/PictureCodec.h"

#include <QColorSpace>

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>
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

// Checked after the header, before any pixel is decoded.
bool headerAcceptable(const opj_image_t& image)
{
    if (image.numcomps < 1 || image.numcomps > 4 || !image.comps)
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

// One component, read at image positions with nearest-sample widening and scaled to 0..255.
class Channel
{
public:
    Channel(const opj_image_t& image, const opj_image_comp_t& comp, int width, int height)
        : m_comp(comp), m_columns(width), m_rows(height)
    {
        for (int x = 0; x < width; ++x)
            m_columns[x] = index((qint64(image.x0) + x) / comp.dx - comp.x0, comp.w);
        for (int y = 0; y < height; ++y)
            m_rows[y] = qint64(index((qint64(image.y0) + y) / comp.dy - comp.y0, comp.h)) * comp.w;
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

QImage toQImage(const opj_image_t& image)
{
    const int width = int(image.x1 - image.x0);
    const int height = int(image.y1 - image.y0);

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
        if (!comp.data || comp.w == 0 || comp.h == 0)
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

QImage decodeJpeg2000(const QByteArray& bytes)
{
    const OPJ_CODEC_FORMAT format = codecFor(bytes);
    if (format == OPJ_CODEC_UNKNOWN)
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
    if (!opj_setup_decoder(codec.get(), &parameters) || !opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE))
        return {};

    opj_image_t* header = nullptr;
    const bool headerRead = opj_read_header(stream.get(), codec.get(), &header);
    std::unique_ptr<opj_image_t, ImageDeleter> image(header);
    if (!headerRead || !image || !headerAcceptable(*image))
        return {};
    if (!opj_decode(codec.get(), stream.get(), image.get()))
        return {};
    // The decode may have changed the components (palette, channel definitions): check them again.
    if (!headerAcceptable(*image))
        return {};
    return toQImage(*image);
}

} // namespace PictureCodec
