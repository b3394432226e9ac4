#pragma once

#include <QLabel>

#include "panel/kit/brand_font.h"

class QWidget;

namespace quillory::runner {

// The panel's text styling for a widget: `BrandFont::ui` in the language of
// the widget's locale (the panel view sets it from the pushed language).
QFont brandFont(const QWidget *widget, qreal px, BrandFont::Weight weight);
QString brandLang(const QWidget *widget);

// A plain-text label styled by the kit: pushed names are never read as
// markup. It follows its locale's language and can cut its text at the end.
class BrandLabel : public QLabel {
    Q_OBJECT
public:
    BrandLabel(qreal px, BrandFont::Weight weight, const QColor &colour, QWidget *parent = nullptr);

    void setStyle(qreal px, BrandFont::Weight weight);
    void setColour(const QColor &colour);
    // The whole text; with eliding on, `text()` is what fits.
    void setFullText(const QString &text);
    const QString &fullText() const { return _full; }
    void setEliding(bool eliding);
    // Lexend Deca whatever the language (numbers, the wordmark).
    void setLexend(bool lexend);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void restyle();
    void refit();

    qreal _px;
    BrandFont::Weight _weight;
    QString _full;
    bool _eliding = false;
    bool _lexend = false;
};

}  // namespace quillory::runner
