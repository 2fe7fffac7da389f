#pragma once

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>

// The built-in pictures 1 to 40 and fonts 0 to 11, referred to by number.
namespace Resources {

// Creates the fonts; each picture is decoded when first asked for. Safe to call more than once.
void load();

// The picture as it stands now (pictures 3 and 4 are scaled in place at start-up and by the layout).
QPixmap picture(int number);
QImage image(int number);
// Scales picture number to size, from its original, and keeps the result as the picture.
void scalePicture(int number, const QSize& size);
QFont font(int number);
// The program's icon at every size drawn, for its windows (the menu entry's icon is installed from the same files).
QIcon programIcon();

inline constexpr int pictureCount = 40;
// Shown where a book has no cover and an author no portrait.
inline constexpr int defaultCover = 3;
inline constexpr int defaultPortrait = 4;
inline constexpr int fontCount = 12;

} // namespace Resources
