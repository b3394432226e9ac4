#pragma once

#include <QPushButton>
#include <QTimer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QSvgRenderer;

namespace quillory {

class AnimationController;

// A wide rounded sign-in button: icon, a gap of 10 and the label in a row
// laid out in the widget's direction; a spinner instead while busy.
class SignInButton : public QPushButton {
public:
    SignInButton(QColor background, QColor content, const QString &iconPath, int iconSize, bool tintIcon,
                 QWidget *parent);
    ~SignInButton() override;
    void setBusy(bool busy);
    bool busy() const { return _busy; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont fittedFont(int room) const;

    QColor _bg, _fg;
    QPixmap _icon;
    int _iconSize;
    bool _busy = false;
    int _angle = 0;
    QTimer _spin;
};

// The monitor with the tablet before its lower left and the phone before its
// lower right; each fades in on its own.
class DevicesPicture : public QWidget {
public:
    explicit DevicesPicture(QWidget *parent);
    ~DevicesPicture() override;
    // Height for a width, keeping the picture's proportions.
    static int heightFor(int width);
    void setOpacities(qreal monitor, qreal phone, qreal tablet);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSvgRenderer *_monitor, *_phone, *_tablet;
    qreal _monitorOpacity = 0, _phoneOpacity = 0, _tabletOpacity = 0;
};

// The closing picture: the logo, the closing message and the app name. It
// grows from 0.8 and fades in once, the first time it is shown.
class LoginFinale : public QWidget {
public:
    explicit LoginFinale(QWidget *parent);
    void setLook(const QString &fontFamily, qreal scale);
    QSize sizeHint() const override;
    qreal entrance() const;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QFont closingFont() const;
    QFont nameFont() const;

    QString _family;
    qreal _scale = 1;
    bool _entered = false;
    AnimationController *_entrance;
};

// A band of the introduction: its content keeps its full size and shows only
// as much as the band's height lets through, at the band's opacity.
class FoldBand : public QWidget {
public:
    explicit FoldBand(QWidget *parent);
    void setOpacity(qreal opacity);
    qreal opacity() const { return _opacity; }

private:
    QGraphicsOpacityEffect *_effect;
    qreal _opacity = 1;
};

// The legal links on one centred line that wraps when narrow; separators stay
// after the link they follow.
class LegalLinks : public QWidget {
public:
    explicit LegalLinks(QWidget *parent);
    QPushButton *link(int index) const { return _links[index]; }
    void setLinkFont(const QFont &font);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int arrange(int width, bool apply) const;

    QPushButton *_links[3];
    QWidget *_separators[2];
};

}  // namespace quillory
