#pragma once

#include <QString>
#include <memory>

#include "features/ai/math/math_engine.h"

namespace quillory::mathjax {

// The bundled typesetter: MathJax in a script engine, in a module of its own
// (libquillory_math.so) that loads on the math thread when the first formula
// needs it. None when the module or its script is missing.
std::unique_ptr<MathEngine> createEngine();
QString engineVersion();
// The bundled script, made from the pinned npm packages at build time.
QString scriptPath();

}  // namespace quillory::mathjax
