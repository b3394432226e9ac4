#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>

namespace quillory {

class Core;
class CloudFilesProvider;
class DesktopDragOut;

// The cloud files and their mirror.
class CloudModule {
public:
    explicit CloudModule(Core &core);
    ~CloudModule();
    CloudModule(const CloudModule &) = delete;
    CloudModule &operator=(const CloudModule &) = delete;

    Core &core() { return _core; }
    // A module answers for the core and the modules it stands on.
    operator Core &() { return _core; }

    CloudFilesProvider &cloudFilesProvider();
    // The paths handed to the desktop; forgotten by the wipes.
    DesktopDragOut &desktopDragOut();

    // The cloud's step of the first full sync after sign-in: the folders,
    // every folder's files, then the mirror's pass.
    QCoro::Task<void> firstFullSync(std::function<void(const QString &)> progress);

private:
    Core &_core;
    CloudFilesProvider *_cloudFilesProvider = nullptr;
    std::unique_ptr<DesktopDragOut> _dragOut;
    int _dragOutReset = 0;
    int _providerReset = 0;
    int _mirrorWipe = 0;
};

}  // namespace quillory
