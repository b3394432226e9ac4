#include "text_actions/text_actions_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "text_actions/text_actions_model.h"

namespace quillory::runner {

namespace {

constexpr int kPreviewChars = 140;

QString preview(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (text.size() <= kPreviewChars) return text;
    int cut = kPreviewChars;
    if (text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut) + QStringLiteral("…");
}

}  // namespace

TextActionsView::TextActionsView(TextActionsModel &model, QWidget *parent) : QWidget(parent), _model(model) {
    setObjectName(QStringLiteral("textActionsView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 14);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("textActionsTitle"));
    _title->setTextFormat(Qt::PlainText);
    QFont bold = _title->font();
    bold.setBold(true);
    _title->setFont(bold);
    header->addWidget(_title, 1);
    _close = new QToolButton(this);
    _close->setObjectName(QStringLiteral("textActionsClose"));
    _close->setText(QStringLiteral("✕"));
    _close->setAutoRaise(true);
    _close->setFocusPolicy(Qt::NoFocus);
    connect(_close, &QToolButton::clicked, this, [this] { _model.onClose(); });
    header->addWidget(_close);
    column->addLayout(header);
    // Results come from the service and the user's selection: never markup.
    _body = new QLabel(this);
    _body->setObjectName(QStringLiteral("textActionsBody"));
    _body->setTextFormat(Qt::PlainText);
    _body->setWordWrap(true);
    _body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _body->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    column->addWidget(_body, 1);
    connect(&_model, &TextActionsModel::changed, this, &TextActionsView::refresh);
    refresh();
}

QString TextActionsView::bodyText() const {
    using Phase = TextActionsModel::Phase;
    const TextActionsModel &m = _model;
    switch (m.phase()) {
        case Phase::idle:
            return {};
        case Phase::loading: {
            const QString working = m.label(QStringLiteral("taWorking"));
            return m.sourceText().isEmpty() ? working : working + QStringLiteral("\n\n") + preview(m.sourceText());
        }
        case Phase::failed:
            return m.failureTitle() ? *m.failureTitle() + QLatin1Char('\n') + m.failureMessage() : m.failureMessage();
        case Phase::text:
            return m.example().isEmpty()
                       ? m.resultText()
                       : m.resultText() + QStringLiteral("\n\n") + m.label(QStringLiteral("taExample")) +
                             QStringLiteral(": ") + m.example();
        case Phase::card:
            return m.label(QStringLiteral("taFront")) + QStringLiteral(": ") + m.front() + QLatin1Char('\n') +
                   m.label(QStringLiteral("taBack")) + QStringLiteral(": ") + m.back();
        case Phase::cards: {
            QStringList lines;
            for (const TextActionsModel::Draft &d : m.drafts()) lines << d.front + QStringLiteral(" · ") + d.back;
            return lines.join(QLatin1Char('\n'));
        }
        case Phase::saved:
            return m.savedMessage();
    }
    return {};
}

void TextActionsView::refresh() {
    setLayoutDirection(_model.rtl() ? Qt::RightToLeft : Qt::LeftToRight);
    _title->setText(_model.title());
    const QString close = _model.label(QStringLiteral("close"));
    _close->setToolTip(close);
    _close->setAccessibleName(close);
    const QString body = bodyText();
    if (_body->text() != body) _body->setText(body);
    _body->setVisible(!body.isEmpty());
    _model.setPanelHeight(layout()->totalHeightForWidth(width() > 0 ? width() : 360));
}

void TextActionsView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.setBrush(palette().color(QPalette::Window));
    p.drawRoundedRect(box, 10, 10);
    Q_EMIT painted();
}

}  // namespace quillory::runner
