#pragma once

#include <QList>
#include <QString>
#include <QTime>
#include <QWidget>
#include <functional>

namespace quillory::runner {

// An hours-and-minutes field in the short-time pattern of the panel's
// language, always with Latin digits and laid out left to right. A click
// or the arrow keys pick a part; typed digits and Up/Down change it.
class BrandTimeField : public QWidget {
    Q_OBJECT
public:
    struct Part {
        enum class Kind { hour, minute, period, text };
        Kind kind = Kind::text;
        QString text;  // for literal text
        bool twoDigits = false;
        char hourStyle = 'H';  // 'H' 0–23, 'h' 1–12, 'k' 1–24, 'K' 0–11
    };

    explicit BrandTimeField(QWidget *parent = nullptr);

    // The pattern's parts for `lang`, from ICU's short time with Latin digits.
    static QList<Part> partsOf(const QString &lang);
    void setLang(const QString &lang);
    void setTime(QTime time);  // does not report
    QTime time() const { return _time; }
    QString text() const;
    int focusedPart() const { return _focused; }
    std::function<void(QTime)> onEdited;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString partText(const Part &part) const;
    QList<QRectF> partBoxes() const;
    void moveFocus(int step);
    void change(int delta);
    void typeDigit(int digit);
    void edited(QTime time);
    QFont fieldFont() const;

    QString _lang = QStringLiteral("en");
    QList<Part> _parts;
    QString _am, _pm;
    QTime _time{9, 0};
    int _focused = -1;
    int _typed = -1;  // first digit waiting for a second
};

}  // namespace quillory::runner
