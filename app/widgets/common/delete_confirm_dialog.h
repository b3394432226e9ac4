#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace quillory {

// The confirmation before anything is deleted: the message, a
// cannot-be-undone line, Cancel and a red Delete. True only when confirmed.
class DeleteConfirmDialog {
public:
    static QCoro::Task<bool> show(QWidget *context, bool papercraft, QString languageCode, QString message,
                                  QString extraWarning = {});
    static QWidget *build(bool papercraft, const QString &languageCode, const QString &message,
                          const QString &extraWarning);
};

}  // namespace quillory
