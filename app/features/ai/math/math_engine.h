#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace quillory {

// What typesetting one formula gave: an SVG whose size is in ex, or a
// failure (a TeX error, the time limit, no engine).
struct MathResult {
    bool ok = false;
    QByteArray svg;
    QString error;
};

// A TeX typesetter. It lives on the math thread: typeset() blocks there;
// interrupt() may be called from any thread and makes a running typeset()
// end with a failure.
class MathEngine {
public:
    virtual ~MathEngine() = default;
    virtual MathResult typeset(const QString &tex, bool display) = 0;
    virtual void interrupt() = 0;
};

using MathEngineFactory = std::function<std::unique_ptr<MathEngine>()>;

}  // namespace quillory
