// MathJax in a script engine. This file forms the math module
// (libquillory_math.so): the script engine's libraries load with the first
// formula, never at the app's start.
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QJSEngine>
#include <QJSValue>
#include <QObject>

#include "features/ai/math/math_engine.h"

namespace quillory {

namespace {

// The widths of text runs the TeX fonts do not hold (an Arabic word in
// \text{}), measured in the font Qt Svg will draw them in, so that the rest
// of the formula lines up after them. In em of the font.
class TextMeasure : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE double textWidth(const QString &text, const QString &family) const {
        QFont font(family);
        font.setPixelSize(kSize);
        return QFontMetricsF(font).horizontalAdvance(text) / kSize;
    }

private:
    static constexpr int kSize = 1000;
};

// The engine sees its script alone: no console, no timers, no network or
// file access.
class MathJaxEngine : public MathEngine {
public:
    explicit MathJaxEngine(const QString &scriptPath) {
        QFile file(scriptPath);
        if (!file.open(QIODevice::ReadOnly)) {
            _error = QStringLiteral("no script at ") + scriptPath;
            return;
        }
        // This engine predates globalThis; the bundle expects it.
        _js.globalObject().setProperty(QStringLiteral("globalThis"), _js.globalObject());
        _js.globalObject().setProperty(QStringLiteral("quilloryHost"), _js.newQObject(new TextMeasure));
        const QJSValue loaded = _js.evaluate(QString::fromUtf8(file.readAll()), scriptPath);
        if (loaded.isError()) {
            _error = loaded.toString();
            return;
        }
        _typeset = _js.globalObject().property(QStringLiteral("quilloryTypeset"));
        if (!_typeset.isCallable()) _error = QStringLiteral("the script has no typesetter");
    }

    MathResult typeset(const QString &tex, bool display) override {
        if (!_error.isEmpty()) return MathResult{false, {}, _error};
        const QJSValue out = _typeset.call({QJSValue(tex), QJSValue(display)});
        if (out.isError() || _js.hasError()) {
            const QString message = out.isError() ? out.toString() : _js.catchError().toString();
            return MathResult{false, {}, message};
        }
        return MathResult{true, out.toString().toUtf8(), {}};
    }

    void interrupt() override { _js.setInterrupted(true); }

private:
    QJSEngine _js;
    QJSValue _typeset;
    QString _error;
};

}  // namespace

}  // namespace quillory

#include "mathjax_engine.moc"

extern "C" Q_DECL_EXPORT quillory::MathEngine *quilloryMathEngine(const QString &scriptPath) {
    return new quillory::MathJaxEngine(scriptPath);
}
