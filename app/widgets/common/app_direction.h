#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace quillory {

class LocaleProvider;

// Lays a screen, sheet or dialog out right to left while the interface
// language runs right to left, and follows changes of that flag only. The
// app frame itself stays left to right.
class AppDirection : public QObject {
    Q_OBJECT
public:
    static AppDirection *apply(QWidget *widget, LocaleProvider &locale);

private:
    AppDirection(QWidget *widget, LocaleProvider &locale);
    void update();

    QPointer<QWidget> _widget;
    QPointer<LocaleProvider> _locale;
    bool _rtl = false;
};

}  // namespace quillory
