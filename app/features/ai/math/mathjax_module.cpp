/*
 * Finds and loads the typesetter's module at run time, from the folder of the binary that holds
 * this code, and hands it the script's path.
 */
#include "features/ai/math/mathjax_module.h"

#include <dlfcn.h>

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace quillory::mathjax {

namespace {

QString libraryFolder() {
    Dl_info info{};
    // The address of this very function tells the loader which file it came from, so the lookup
    // does not depend on the working directory.
    if (dladdr(reinterpret_cast<const void *>(&libraryFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QString();
}

}  // namespace

QString engineVersion() {
    // The measured text runs changed the pictures: the old ones are made again.
    return QStringLiteral("mathjax-full 3.2.2 svg text-runs");
}

QString scriptPath() {
    const QString override = qEnvironmentVariable("QUILLORY_MATHJAX_SCRIPT");
    if (!override.isEmpty()) return override;
    return QDir(libraryFolder()).filePath(QStringLiteral("mathjax/mathjax.js"));
}

std::unique_ptr<MathEngine> createEngine() {
    QLibrary module(QDir(libraryFolder()).filePath(QStringLiteral("libquillory_math.so")));
    module.setLoadHints(QLibrary::PreventUnloadHint);
    using Entry = MathEngine *(*)(const QString &);
    const auto entry = reinterpret_cast<Entry>(module.resolve("quilloryMathEngine"));
    // Without a module the worker answers "no engine". An unreadable script does not show here:
    // the engine is made and fails each formula with its error.
    if (!entry) {
        qWarning().noquote() << "[Math] the math module could not be loaded:" << module.errorString();
        return nullptr;
    }
    return std::unique_ptr<MathEngine>(entry(scriptPath()));
}

}  // namespace quillory::mathjax
