#pragma once

#include <QWidget>
#include <array>

class QCloseEvent;
class QLabel;
class QPushButton;

// The about window: the program's version, a picture, the credits and the way to the version history.
// It has no close box: only its "Fermer" button closes it. Controls are named after their members and
// keep their base geometry.
class AboutWindow : public QWidget
{
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    QLabel* titleLine = nullptr;
    QLabel* versionLine = nullptr;
    QLabel* picture = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* historyButton = nullptr;
    QLabel* lowerPicture = nullptr;
    QLabel* webAddressLine = nullptr;
    std::array<QLabel*, 4> creditLines{};

protected:
    // The window manager's close request (the close box of a title bar that shows one) is refused.
    void closeEvent(QCloseEvent* event) override;
};
