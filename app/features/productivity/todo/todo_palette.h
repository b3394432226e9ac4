#pragma once

#include <QColor>
#include <QString>

namespace quillory {

class AppContext;

// The colours and type of the todo and planner views; the colours are the
// focus views' own.
struct TodoPalette {
    bool paper = false;
    bool rtl = false;
    QString font;

    static TodoPalette of(AppContext &context);
    static TodoPalette make(bool paper, bool rtl, const QString &languageCode);

    QColor brand() const;
    QColor text() const;
    QColor dim() const;
    QColor field() const;
    QColor tileBorder() const;
};

}  // namespace quillory
