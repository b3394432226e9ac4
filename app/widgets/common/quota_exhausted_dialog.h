#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

#include "services/api.service.h"

class QPushButton;

namespace quillory {

// The dialog shown when an AI quota is used up: a card over a dimmed window
// with an icon, a title, when the quota is back and a closing button. Modal
// over its window; a click outside the card or Escape closes it too.
class QuotaExhaustedDialog : public QWidget {
    Q_OBJECT
public:
    enum class Icon { Clock, Calendar, Hourglass };

    QuotaExhaustedDialog(QWidget *window, const QString &title, const QString &message, Icon icon);
    ~QuotaExhaustedDialog() override;

    // Shows a dialog over the context's window and gives it (null without a
    // visible window).
    static QuotaExhaustedDialog *open(QWidget *context, const QString &title, const QString &message, Icon icon);
    // The dialog for a 429's quota details; completes when it closes.
    static QCoro::Task<void> showForLimit(QWidget *context, std::optional<Json> details, bool files = false);
    static QCoro::Task<void> showDailyQuotaDialog(QWidget *context);
    static QCoro::Task<void> showMonthlyQuotaDialog(QWidget *context);
    // Which dialog showForLimit picks, without showing it.
    static void textsForLimit(const std::optional<Json> &details, bool files, QString &title, QString &message,
                              Icon &icon);

    // "Available again: …" and the usage hint, or the hint alone when the
    // reset time is absent or unreadable.
    static QString waitMessage(const std::optional<Json> &resetsAt, const QString &localeName = QStringLiteral("en"));

    QString title() const { return _title; }
    QString message() const { return _message; }
    QPushButton *button() const { return _button; }
    QWidget *card() const { return _card; }

    void dismiss();

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QString _title;
    QString _message;
    QWidget *_card = nullptr;
    QPushButton *_button = nullptr;
    bool _closedSignalled = false;
};

}  // namespace quillory
