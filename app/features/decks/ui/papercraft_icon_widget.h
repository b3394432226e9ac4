#pragma once

#include <QString>
#include <QWidget>

namespace quillory {

// The papercraft theme's origami picture in place of a deck action button's
// icon: 24 × 24, tinted saddle brown.
class PapercraftIconWidget : public QWidget {
public:
    // `icon` is the name of the icon the button would show otherwise
    // ("add", "style", "settings", …).
    explicit PapercraftIconWidget(QString icon, QWidget *parent = nullptr);

    // The picture resource shown for an icon name.
    static QString pictureFor(const QString &icon);
    static constexpr QRgb kTint = 0xFF8B4513;

    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _icon;
};

}  // namespace quillory
