/*
 * Serves the built-in pictures, fonts and icon from the program's Qt resources. One shared Store
 * holds them, and the public functions all reach load() first, so callers need no set-up call.
 * Pictures are decoded on demand into an original and a current version; scalePicture() replaces
 * only the current one, which picture() and image() then return.
 */
#include "kit/Resources.h"

#include <QDir>
#include <QFont>
#include <QHash>
#include <QString>
#include <array>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this wrapper stands outside Resources.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace Resources {
namespace {

struct FontSpec
{
    const char* family;
    int points;
    bool bold;
    bool italic;
};

const FontSpec fontSpecs[fontCount] = {
    {"Lucida Grande", 13, true, false},    {"Lucida Bright", 14, false, true},  {"Lucida Grande", 24, true, false},
    {"Times New Roman", 12, false, true},   {"Times New Roman", 13, false, false}, {"Times New Roman", 13, false, true},
    {"Lucida Grande", 12, false, false},   {"Times New Roman", 12, false, false}, {"Times New Roman", 14, true, false},
    {"Times New Roman", 18, false, true},  {"Times New Roman", 10, false, true},  {"Lucida Grande", 14, true, false},
};

struct Store
{
    bool loaded = false;
    // A picture is decoded when first asked for.
    std::array<bool, pictureCount + 1> decoded{};
    // One slot more than there are pictures, so that a picture's number is its index. The
    // originals stay at full size, so scaling twice never starts from an already scaled picture.
    std::array<QImage, pictureCount + 1> originals;
    std::array<QPixmap, pictureCount + 1> pictures;
    std::array<QFont, fontCount> fonts;
};

// Made on the first call, not before main(): a QPixmap may not be constructed before the
// application object exists.
Store& store()
{
    static Store s;
    return s;
}

QString pictureFile(int number)
{
    // The number is padded to two digits: 3 gives ":/pictures/03.png", 38 gives
    // ":/pictures/38.jpg".
    const char* ext = number >= 38 ? "jpg" : "png";
    return QStringLiteral(":/pictures/%1.%2").arg(number, 2, 10, QLatin1Char('0')).arg(QLatin1String(ext));
}

// Decodes picture number (1 to pictureCount) the first time it is asked for.
void decode(Store& s, int number)
{
    if (s.decoded[number])
        return;
    // Set before decoding, so a file that cannot be read is tried once and then stays a null
    // picture.
    s.decoded[number] = true;
    s.originals[number] = QImage(pictureFile(number));
    s.pictures[number] = QPixmap::fromImage(s.originals[number]);
}

} // namespace

void load()
{
    Store& s = store();
    if (s.loaded)
        return;
    // Must come before any ":/" path is opened.
    initResources();
    // Where the designed families are missing, their narrow look-alikes: Liberation Serif has the widths of
    // Times New Roman; DejaVu Sans Condensed and DejaVu Serif Condensed come closest to the two Lucida.
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"), {QStringLiteral("Liberation Serif")});
    QFont::insertSubstitutions(QStringLiteral("Lucida Grande"),
                               {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Lucida Bright"),
                               {QStringLiteral("DejaVu Serif Condensed"), QStringLiteral("Liberation Serif")});
    for (int f = 0; f < fontCount; ++f) {
        const FontSpec& spec = fontSpecs[f];
        QFont font(QString::fromLatin1(spec.family), spec.points);
        // Lucida and Times may be missing: fall back to a sans or a serif family of the system.
        font.setStyleHint(QString::fromLatin1(spec.family).startsWith(QLatin1String("Times")) ? QFont::Serif
                                                                                               : QFont::SansSerif);
        font.setBold(spec.bold);
        font.setItalic(spec.italic);
        s.fonts[f] = font;
    }
    s.loaded = true;
}

QPixmap picture(int number)
{
    load();
    if (number < 1 || number > pictureCount)
        return QPixmap();
    Store& s = store();
    decode(s, number);
    return s.pictures[number];
}

QImage image(int number)
{
    // Taken from the current pixmap, so a scaled picture comes back scaled.
    return picture(number).toImage();
}

void scalePicture(int number, const QSize& size)
{
    load();
    if (number < 1 || number > pictureCount || size.isEmpty())
        return;
    Store& s = store();
    if (!s.decoded[number]) {
        // Marks the picture as decoded, otherwise the next picture() would put the full-size
        // version back over the scaled one.
        s.decoded[number] = true;
        s.originals[number] = QImage(pictureFile(number));
    }
    s.pictures[number] =
        QPixmap::fromImage(s.originals[number].scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QFont font(int number)
{
    load();
    // A number out of range gives the application's default font.
    return number >= 0 && number < fontCount ? store().fonts[number] : QFont();
}

QIcon programIcon()
{
    load();
    QIcon icon;
    const QDir icons(QStringLiteral(":/icons"));
    // Each file adds its size to the one icon, and Qt picks the best match when drawing.
    for (const QString& name : icons.entryList(QDir::Files))
        icon.addFile(icons.filePath(name));
    return icon;
}

} // namespace Resources
