/*
 * Builds a named widget of fixed zero size, whose load step does nothing.
 */
#include "features/store/ui/update_pill.h"

namespace quillory {

AppUpdatePill::AppUpdatePill(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appUpdatePill"));
    setFixedSize(0, 0);
    load();
}

void AppUpdatePill::load() {}

}  // namespace quillory
