/*
 * Lays out the Reminders tab and keeps it in step with the model. Every remindersChanged leads to
 * RemindersTabView::refresh(), which reads the whole state again and updates the permission
 * banner, the study card, the keyed list, the new-reminder editor and the lines below it. A saved
 * reminder is edited in its place in the list, while a new one gets a separate editor above the
 * add row. User actions go to the model's reminder tab, and their outcome comes back through the
 * same refresh.
 */
#include "panel/reminders/reminders_tab_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "panel/kit/brand.h"
#include "panel/kit/brand_motion.h"
#include "panel/kit/brand_surfaces.h"
#include "panel/kit/brand_symbols.h"
#include "panel/kit/brand_time_field.h"
#include "panel/kit/keyed_column.h"
#include "panel/panel_model.h"
#include "panel/reminders/reminder_row.h"
#include "ui/layout_retire.h"
#include "utils/clock.h"

namespace quillory::runner {

using BrandFont::Weight;

namespace {

// "Open Settings": its text is the button.
class BannerLink : public QAbstractButton {
public:
    explicit BannerLink(QWidget *parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        // Reachable with the Tab key, while a click does not ask for the focus.
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // Must measure with the font that paintEvent() draws with, since the Fixed size policy makes
    // this the link's actual size. A text 80 wide and 15 high gives 82 by 17.
    QSize sizeHint() const override {
        const QFontMetrics fm(brandFont(this, 12, Weight::semibold));
        return {fm.horizontalAdvance(text()) + 2, fm.height() + 2};
    }

protected:
    // Draws the text and nothing else, so the link has no frame or background of its own.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setFont(brandFont(this, 12, Weight::semibold));
        p.setPen(Brand::amber());
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
};

}  // namespace

// ---------------------------------------------------------------- banner

PermissionBanner::PermissionBanner(PanelModel &model, QWidget *parent) : QWidget(parent), _model(model) {
    setObjectName(QStringLiteral("reminders-banner"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *tile = new BrandTile(Brand::alpha(Brand::amber(), 0.12), Brand::alpha(Brand::amber(), 0.30), 12, this);
    outer->addWidget(tile);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    row->addWidget(new BrandSymbol(QStringLiteral("bell.slash"), 13, Brand::amber(), tile));
    _text = new BrandLabel(12, Weight::regular, Brand::text(), tile);
    _text->setWordWrap(true);
    row->addWidget(_text, 1);
    row->addSpacing(4);
    _open = new BannerLink(tile);
    _open->setObjectName(QStringLiteral("reminders-open-settings"));
    connect(_open, &QAbstractButton::clicked, this, [this] { _model.reminderTab().openNotificationSettings(); });
    row->addWidget(_open);
    refresh();
}

void PermissionBanner::refresh() {
    _text->setFullText(_model.label(QStringLiteral("notificationsOff")));
    _open->setText(_model.label(QStringLiteral("openSettings")));
    // The link's width follows its text, so the layout has to ask for the size again when the
    // label changes, for example with the language.
    _open->updateGeometry();
}

// ---------------------------------------------------------------- study

StudyCard::StudyCard(PanelModel &model, QWidget *parent) : QWidget(parent), _model(model) {
    setObjectName(QStringLiteral("reminders-study"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *tile = new BrandTile(Brand::alpha(Brand::blue(), 0.08), Brand::alpha(Brand::blue(), 0.30), 12, this);
    outer->addWidget(tile);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    auto *icon = new BrandSymbol(QStringLiteral("bell.fill"), 14, Brand::blue(), tile);
    icon->setDisc(32, Brand::alpha(Brand::blue(), 0.16));
    row->addWidget(icon);
    auto *words = new QVBoxLayout;
    words->setSpacing(2);
    _title = new BrandLabel(13, Weight::semibold, Brand::text(), tile);
    _title->setWordWrap(true);
    words->addWidget(_title);
    _subtitle = new BrandLabel(11, Weight::regular, Brand::dim(), tile);
    _subtitle->setEliding(true);
    words->addWidget(_subtitle);
    row->addLayout(words, 1);
    row->addSpacing(4);
    _time = new BrandTimeField(tile);
    _time->setObjectName(QStringLiteral("reminders-study-time"));
    _time->onEdited = [this](QTime t) {
        // The field gives only a time of day, but setStudyTime() takes a full date and time, so
        // the time is placed on the current day of the model's clock: 21:15 becomes today at
        // 21:15, local time.
        _model.reminderTab().setStudyTime(PanelReminders::date(_model.clock().nowMs(), t.hour(), t.minute()));
    };
    row->addWidget(_time);
    // The getter asks the model each time, so the card keeps no copy of the study reminder that
    // could fall behind.
    _switch = new ReminderSwitch(
        QString(), [this] { return _model.reminderTab().study().enabled; },
        [this](bool on) { _model.reminderTab().setStudyEnabled(on); }, tile);
    _switch->setObjectName(QStringLiteral("reminders-study-switch"));
    row->addWidget(_switch);
    refresh();
}

// Also called at the end of the constructor, so it must rely only on widgets made before that. The
// switch comes last and takes its state from the model through sync().
void StudyCard::refresh() {
    _title->setFullText(_model.label(QStringLiteral("studyReminder")));
    _subtitle->setFullText(_model.label(QStringLiteral("daily")));
    _time->setLang(_model.lang());
    const MenuBarStudyReminder &study = _model.reminderTab().study();
    _time->setTime(QTime(study.hour, study.minute));
    _time->setAccessibleName(_model.label(QStringLiteral("reminderTime")));
    _switch->setTitle(_model.label(QStringLiteral("studyReminder")));
    _switch->sync();
}

// ---------------------------------------------------------------- tab

std::optional<QString> RemindersTabView::editorKey(const PanelModel &model) {
    // Tells three states apart: no value when nothing is edited, "new" for a draft without an id,
    // and otherwise the id of the reminder being edited. refresh() compares this key to notice
    // that another editor has opened.
    const auto &draft = model.reminderTab().reminderDraft();
    if (!draft) return std::nullopt;
    return draft->id.value_or(QStringLiteral("new"));
}

RemindersTabView::RemindersTabView(PanelModel &model, QWidget *parent) : QWidget(parent), _model(model) {
    setObjectName(QStringLiteral("reminders-tab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(8);
    _banner = new PermissionBanner(model, this);
    column->addWidget(_banner);
    _study = new StudyCard(model, this);
    column->addWidget(_study);
    _column = new KeyedColumn(8, this);
    _column->setObjectName(QStringLiteral("reminders-list"));
    column->addWidget(_column);
    _addRow = new BrandDashedAddRow(
        model.label(QStringLiteral("reminderAdd")), [this] { _model.reminderTab().newReminder(); }, this);
    _addRow->setObjectName(QStringLiteral("reminders-add"));
    column->addWidget(_addRow);
    _limit = new BrandLabel(11.5, Weight::regular, Brand::dim(), this);
    _limit->setObjectName(QStringLiteral("reminders-limit"));
    _limit->setWordWrap(true);
    column->addWidget(_limit);
    _error = new BrandLabel(11.5, Weight::regular, Brand::overdue(), this);
    _error->setObjectName(QStringLiteral("reminders-error"));
    _error->setWordWrap(true);
    column->addWidget(_error);
    column->addStretch(1);
    // Set before the first refresh(), so a draft that is already open when the view is built does
    // not count as newly opened and causes no scrolling.
    _editorKey = editorKey(model);
    connect(&model, &PanelModel::remindersChanged, this, &RemindersTabView::refresh);
    refresh();
}

// At most one editor belongs to the draft: the separate one if the draft has no id, else the one
// standing in the list. Returns null when neither exists.
ReminderEditor *RemindersTabView::editor() const {
    if (_newEditor) return _newEditor;
    for (QWidget *w : _column->entries())
        if (auto *e = qobject_cast<ReminderEditor *>(w)) return e;
    return nullptr;
}

void RemindersTabView::refresh() {
    PanelReminders &tab = _model.reminderTab();
    // Only an explicit "denied" shows the banner; the initial "notDetermined" leaves it hidden.
    _banner->setVisible(tab.permission() == QLatin1String("denied"));
    _banner->refresh();
    _study->refresh();

    const auto &draft = tab.reminderDraft();
    QList<KeyedColumn::Key> keys;
    // Holds pointers into the model's list, so it is good only within this call and while that
    // list stays unchanged.
    QHash<QString, const MenuBarReminder *> byId;
    for (const MenuBarReminder &r : tab.reminders()) {
        // A draft without an id equals no reminder's id, so a new draft never turns a row into an
        // editor. With reminders a and b and b being edited, the keys are a/row and b/editor.
        const bool editing = draft && draft->id == r.id;
        keys << KeyedColumn::Key{r.id, editing ? QStringLiteral("editor") : QStringLiteral("row")};
        byId.insert(r.id, &r);
    }
    // The first function makes a widget for a key, the second fills one. The kind is part of the
    // key because it decides which class is made; the static_cast below relies on the first
    // function making only editors and rows.
    _column->sync(
        keys,
        [this](const KeyedColumn::Key &key) -> QWidget * {
            if (key.kind == QLatin1String("editor")) return new ReminderEditor(_model);
            return new ReminderRow(_model);
        },
        [&byId](QWidget *widget, const KeyedColumn::Key &key) {
            if (auto *editor = qobject_cast<ReminderEditor *>(widget)) {
                editor->refresh();
                return;
            }
            if (const MenuBarReminder *r = byId.value(key.id)) static_cast<ReminderRow *>(widget)->show(*r);
        });
    // An empty list is hidden, so that it takes no room or spacing between the study card and the
    // add row.
    _column->setVisible(!keys.isEmpty());

    const bool makingNew = draft && !draft->id;
    // The new editor is made once and kept through later refreshes, so the text field keeps its
    // focus and cursor while the user types. It goes in at the add row's index, directly above it.
    if (makingNew && !_newEditor) {
        _newEditor = new ReminderEditor(_model, this);
        static_cast<QVBoxLayout *>(layout())->insertWidget(layout()->indexOf(_addRow), _newEditor);
        _newEditor->setVisible(true);
    } else if (!makingNew && _newEditor) {
        // Return in its own field may have led here: it goes after the event.
        retireWidget(std::exchange(_newEditor, nullptr));
    }
    // Skipped once the editor has been retired: the pointer was cleared in the same step, so
    // neither this line nor editor() can reach the outgoing widget.
    if (_newEditor) _newEditor->refresh();
    const bool belowLimit = tab.reminders().size() < tab.maxReminders();
    // The add row and the limit text exclude each other, and any open draft hides both. With a
    // limit of 20, the add row shows at 19 reminders and the limit text at 20.
    _addRow->setVisible(!draft && belowLimit);
    _addRow->setText(_model.label(QStringLiteral("reminderAdd")));
    _limit->setVisible(!draft && !belowLimit);
    _limit->setFullText(tab.limitText());
    _error->setVisible(tab.reminderError().has_value());
    _error->setFullText(tab.reminderError().value_or(QString()));

    // The editor comes into view on the next turn, once it is laid out.
    const std::optional<QString> key = editorKey(_model);
    // Typing refreshes the tab too but leaves the key alone, so the view scrolls only when an
    // editor opens or the draft moves to another reminder. Closing just records the empty key.
    if (key != _editorKey) {
        _editorKey = key;
        if (key) {
            QPointer<RemindersTabView> self = this;
            // The editor is looked up when the call runs, not captured now, because it may have
            // been closed or replaced by then, and the view itself may be gone.
            _model.clock().callLater(0, [self] {
                if (!self) return;
                if (ReminderEditor *e = self->editor()) brandScrollTo(e, self->_model.clock(), 0);
            });
        }
    }
    // Sent after every refresh, whether or not the size changed. The one sent from the constructor
    // comes before any receiver can be connected.
    Q_EMIT contentChanged();
}

}  // namespace quillory::runner
