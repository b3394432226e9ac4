#pragma once

#include <QThread>
#include <atomic>

#include "features/ai/math/math_engine.h"

namespace quillory {

// Answers every formula with a small box; "\bad" with an error mark, and
// "\spin" runs until it is interrupted.
class FakeMathEngine : public MathEngine {
public:
    explicit FakeMathEngine(std::atomic<int> *made) { ++*made; }
    MathResult typeset(const QString &tex, bool) override {
        if (tex == u"\\bad") return {true, "<svg width=\"2ex\" height=\"1ex\"><g data-mml-node=\"merror\"/></svg>", {}};
        if (tex == u"\\spin") {
            while (!_stop) QThread::yieldCurrentThread();
            return {false, {}, QStringLiteral("interrupted")};
        }
        return {true,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4ex\" height=\"2ex\" "
                "style=\"vertical-align: -0.5ex\" viewBox=\"0 0 40 20\"><rect width=\"40\" height=\"20\" "
                "fill=\"currentColor\"/></svg>",
                {}};
    }
    void interrupt() override { _stop = true; }

private:
    std::atomic<bool> _stop{false};
};

}  // namespace quillory
