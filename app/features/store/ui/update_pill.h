#pragma once

#include <QWidget>

namespace quillory {

// The dashboard's place for an application-update notice. This platform has
// no update source, so it stays empty and takes no space.
class AppUpdatePill : public QWidget {
public:
    explicit AppUpdatePill(QWidget *parent = nullptr);

private:
    void load();
};

}  // namespace quillory
