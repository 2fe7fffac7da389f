#include "kit/Widgets.h"

#include "kit/Resources.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVariant>

#include <algorithm>

namespace ui {

void placeWidget(QWidget* widget, const char* name, const QRect& geometry)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    widget->setProperty(baseGeometryProperty, geometry);
}

void setColours(QWidget* widget, std::optional<QColor> text, std::optional<QColor> back)
{
    QPalette palette = widget->palette();
    if (text) {
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, *text);
    }
    if (back) {
        palette.setColor(QPalette::Window, *back);
        palette.setColor(QPalette::Base, *back);
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
}

void setSunken(QFrame* frame)
{
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setLineWidth(1);
}

QLabel* label(QWidget* parent, const char* name, const QRect& geometry, const QString& text, Align align)
{
    auto* l = make<QLabel>(parent, name, geometry);
    l->setText(text);
    l->setTextFormat(Qt::PlainText);
    switch (align) {
    case Align::Left:
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        break;
    case Align::Centre:
        l->setAlignment(Qt::AlignCenter);
        break;
    case Align::Right:
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        break;
    }
    return l;
}

QLabel* caption(QWidget* parent, const char* name, const QRect& geometry, const QString& text, const QColor& band,
                int font)
{
    auto* l = label(parent, name, geometry, text, Align::Centre);
    setColours(l, rgb(254, 255, 255), band);
    if (font >= 0)
        l->setFont(Resources::font(font));
    return l;
}

QFrame* colourBar(QWidget* parent, const char* name, const QRect& geometry, const QColor& colour, bool sunken)
{
    auto* bar = make<QFrame>(parent, name, geometry);
    setColours(bar, std::nullopt, colour);
    if (sunken)
        setSunken(bar);
    return bar;
}

QFrame* frame(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* f = make<QFrame>(parent, name, geometry);
    f->setFrameStyle(QFrame::Box | QFrame::Sunken);
    return f;
}

QPushButton* button(QWidget* parent, const char* name, const QRect& geometry, const QString& text)
{
    auto* b = make<QPushButton>(parent, name, geometry);
    b->setText(text);
    return b;
}

QPushButton* imageButton(QWidget* parent, const char* name, const QRect& geometry, int picture)
{
    auto* button = make<QPushButton>(parent, name, geometry);
    const QPixmap pixmap = Resources::picture(picture);
    button->setIcon(QIcon(pixmap));
    const int side = std::min({pixmap.width(), pixmap.height(), geometry.height() - 6});
    button->setIconSize(QSize(side, side));
    button->setProperty("picture", picture);
    return button;
}

QLabel* pictureView(QWidget* parent, const char* name, const QRect& geometry, int picture)
{
    auto* view = make<QLabel>(parent, name, geometry);
    view->setScaledContents(true);
    showPicture(view, picture);
    return view;
}

void showPicture(QLabel* view, int picture)
{
    view->setPixmap(Resources::picture(picture));
    view->setProperty("picture", picture);
}

void showPicture(QLabel* view, const QImage& image)
{
    view->setPixmap(QPixmap::fromImage(image));
    view->setProperty("picture", 0);
}

} // namespace ui
