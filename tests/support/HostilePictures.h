#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QSize>
#include <QString>

// Crafted picture bytes that declare more than they hold: sizes, tile grids, code-blocks, palettes, compressed
// zeros. Shared by the codec tests (peak memory) and the picture benchmark (time).
namespace HostilePictures {

struct Case {
    QString name;
    QByteArray bytes;
    QSize view;         // decoded for this view; invalid: decoded at full size
    bool shown = false; // within the bounds: decodes (to a flat picture)
};

// A JPEG 2000 codestream made of markers alone: every packet empty, so it decodes to flat grey. levels is the
// number of decomposition levels, blockExponent the code-block side as a power of 2 (2 to 6); precinctExponent,
// when above 0, gives every resolution precincts of that side. Only the first tile has a tile part.
QByteArray jpeg2000Codestream(quint32 width, quint32 height, quint32 tileWidth, quint32 tileHeight, int components,
                              int levels, int blockExponent, int precinctExponent = 0);

// The codestream in a JP2 file; paletteChannels above 0 adds a palette box with that many channels.
QByteArray jp2File(const QByteArray& codestream, int paletteChannels = 0);

// An 8-bit RGBA PNG of the given size whose pixels are all zero (a few hundred KB for millions of pixels).
QByteArray zeroPng(quint32 width, quint32 height);

// An 8 x 8 PNG of zeros after count zTXt chunks, each a text of almost 8 MB of one letter compressed (8 KB).
QByteArray pngWithCompressedTexts(int count);

// A PNG of zeros of any depth (bits per sample), colour type and interlacing; every line with the filter byte.
QByteArray zeroPng(quint32 width, quint32 height, int bitDepth, int colourType, bool interlaced, int filter = 0);

// A progressive JPEG of one flat colour (libjpeg's default sampling, 4:2:0).
QByteArray progressiveJpeg(int width, int height);

// A progressive JPEG of flat grey without subsampling (4:4:4), written by hand: a DC scan, then one AC scan a
// component made of end-of-band runs. Its decoder keeps 384 bytes of coefficients for every 8 x 8 pixels.
QByteArray progressiveJpeg444(quint16 width, quint16 height);

// A PNG whose header declares the size and whose one IDAT holds a few zero bytes.
QByteArray pngHeader(quint32 width, quint32 height);

// An 8-bit RGB TIFF in one deflate-compressed strip of zeros; with tileSide above 0, one tile of that side instead.
QByteArray zeroTiff(quint32 width, quint32 height, quint32 tileSide = 0);

// A 24-bit run-length TGA whose every packet repeats one black pixel 128 times.
QByteArray runLengthTga(quint16 width, quint16 height);

// Every hostile case, the ones refused and the ones within bounds.
QList<Case> cases();

// One decode run in a child process, so that its peak memory is its own.
struct ChildDecode {
    bool finished = false; // false: crashed, or killed after the time limit
    bool decoded = false;
    qint64 peakGrowthKb = 0; // peak resident size during the decode, above the size at its start
    qint64 elapsedMs = 0;
    qint64 cpuMs = 0; // user and system time of the decode
};
// Fork before the calling process has scaled or converted a large picture (see Qt's thread pool), or the child
// may wait for pool threads that only exist in the parent.
ChildDecode decodeInChild(const QByteArray& bytes, const QSize& view, int timeLimitMs = 60000);

} // namespace HostilePictures

Q_DECLARE_METATYPE(HostilePictures::ChildDecode)
