#pragma once

#include <QPixmap>
#include <QRect>
#include <QWidget>

class QPainter;

namespace quillory::splash_look {

// The splash's logo box and the space below it for the app's name: the box
// sits at the same place whatever the name's face, so the first frame, drawn
// before the app's faces are loaded, puts the logo where the splash does.
inline constexpr QSize kLogoBox{200, 140};
inline constexpr int kTitleGap = 20;
inline constexpr int kTitleBand = 40;

// The dark navy gradient behind the signed-out screens, top to bottom.
void paintBackdrop(QPainter &painter, const QRect &rect);
// The logo, from pixels built into the library (the same as
// :/logos/logo-small.png).
QImage logoImage();
// The logo as it is drawn: fitted into the logo box.
QPixmap logoPixmap();
// The logo box in a splash filling `area`: centred across, the box, the gap
// and the name's band centred down.
QRect logoBox(const QRect &area);
// Where the logo lands in its box.
QRect logoRect(const QRect &area);

// The splash's backdrop and logo alone: the window's first frame.
class FirstFrame : public QWidget {
    Q_OBJECT
public:
    explicit FirstFrame(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap _logo;
};

}  // namespace quillory::splash_look
