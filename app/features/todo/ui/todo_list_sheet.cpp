#include "features/todo/ui/todo_list_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "config/look.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_list_icon.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/texts/todo_texts.h"
#include "ui/haptics.h"
#include "utils/async.h"
#include "utils/device_helper.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace {

// One icon to choose: a 44 x 44 tile, filled and ringed in the brand colour
// while chosen.
class IconTile : public QAbstractButton {
public:
    IconTile(const QString &iconId, const QString &label, const TodoPalette &palette, bool selected, QWidget *parent)
        : QAbstractButton(parent), _palette(palette) {
        setObjectName(QStringLiteral("todoIconTile:") + iconId);
        setAccessibleName(label);
        setToolTip(label);
        setCheckable(true);
        setChecked(selected);
        setFixedSize(44, 44);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The starting state is set directly, so the tiles don't fade in when the sheet opens.
        _shown = selected ? 1 : 0;
        auto *icon = new TodoListIcon(iconId, 26, this);
        // Centres the 26 px icon in the 44 px tile: (44 - 26) / 2 = 9.
        icon->move(9, 9);
    }
    void setSelected(bool selected) {
        // Without this the fade would start again on tiles whose state stays the same, as
        // chooseIcon() calls this for the whole grid.
        if (selected == isChecked()) return;
        setChecked(selected);
        todoFadeSelection(this, _animation, _shown, selected);
    }

protected:
    // A click would normally flip a checkable button. Here the state changes through setSelected()
    // alone, so clicking the chosen tile doesn't unselect it.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor chosen = Theme::alpha(_palette.brand(), 0.16);
        // The two ends use the exact colours; the blend serves only the values in between while
        // the fade runs.
        const QColor fill = _shown >= 1 ? chosen : _shown <= 0 ? _palette.field() : mix(_palette.field(), chosen);
        p.setBrush(fill);
        QColor ring = _palette.brand();
        ring.setAlphaF(float(_shown));
        // The selection ring wins over the focus ring, which shows only on a tile that is fully
        // unselected.
        p.setPen(_shown > 0 ? QPen(ring, 2) : (hasFocus() ? QPen(_palette.dim(), 1) : Qt::NoPen));
        // The inset of 1 px keeps the outer half of the 2 px pen inside the widget, where it would
        // be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }

private:
    // Linear per channel, alpha included: from 0.2 to 0.8 at a quarter of the way gives 0.35.
    QColor mix(const QColor &a, const QColor &b) const {
        const double t = _shown;
        return QColor::fromRgbF(
            float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
    }

    TodoPalette _palette;
    // How far the selection is faded in, from 0 for unselected to 1 for chosen.
    double _shown = 0;
    QPointer<QObject> _animation;
};

QLabel *caption(const TodoPalette &palette, const QString &text, QWidget *parent) {
    QLabel *label = todoPlainLabel(text, palette.font(12, QFont::DemiBold), palette.dim(), parent);
    label->setObjectName(QStringLiteral("todoListCaption"));
    return label;
}

}  // namespace

TodoListEditor::TodoListEditor(TodoProvider &todos, const TodoPalette &palette, std::optional<TodoList> list,
                               QWidget *parent)
    : QWidget(parent), _todos(&todos), _palette(palette), _list(std::move(list)) {
    setObjectName(QStringLiteral("todoListEditor"));
    const TodoTexts &l = todoTexts();
    // A list stored without an icon starts with the default one, and saving then writes that id to
    // it.
    _icon = _list && !_list->icon.isEmpty() ? _list->icon : QString::fromLatin1(TodoListIcons::kDefault);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 18);
    column->setSpacing(12);
    column->addWidget(todoSheetHeader(palette, _list ? l.todoEditList() : l.todoNewList(), this));

    _lead = new TodoListIcon(_icon, 22);
    TodoTextField::Settings s;
    s.hint = l.todoListName();
    s.autofocus = !_list;
    s.maxLength = TodoList::kNameCap;
    s.fontSize = 15;
    s.leading = _lead;
    s.onSubmit = [this] { save(); };
    _name = new TodoTextField(palette, s, this);
    _name->setObjectName(QStringLiteral("todoListNameField"));
    if (_list) _name->setText(_list->name);
    // Connected after the text is set above, because follow() uses _save, which is still null at
    // this point.
    connect(_name, &TodoTextField::textChanged, this, [this] { follow(); });
    column->addWidget(_name);

    column->addWidget(caption(palette, l.todoListIcon(), this));
    // Matched to families() by index in the loop below, so both need the same length and order.
    const QStringList familyCaptions = {l.todoListIconSubjects(), l.categoryLanguages(), l.todoListIconGeneral()};
    for (int f = 0; f < TodoListIcons::families().size(); ++f) {
        const QString family = TodoListIcons::families()[f];
        QLabel *head = todoPlainLabel(familyCaptions[f], palette.font(13, QFont::Medium), palette.faint(), this);
        head->setObjectName(QStringLiteral("todoIconFamily:") + family);
        column->addWidget(head);
        auto *grid = new QWidget(this);
        auto *flow = new FlowLayout(grid, 8);
        for (const QString &name : TodoListIcons::namesOf(family)) {
            const QString id = family + QLatin1Char(':') + name;
            auto *tile = new IconTile(id, todoListIconLabel(l, id), palette, id == _icon, grid);
            connect(tile, &QAbstractButton::clicked, this, [this, id] { chooseIcon(id); });
            flow->addWidget(tile);
            _tiles << tile;
        }
        // The flow layout wraps, so its height depends on its width; without this flag the column
        // wouldn't ask for the height at a given width.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        grid->setSizePolicy(policy);
        column->addWidget(grid);
    }

    _bottom = new QWidget(this);
    _bottom->setObjectName(QStringLiteral("todoListBottom"));
    auto *bottom = new QHBoxLayout(_bottom);
    bottom->setContentsMargins(0, 8, 0, 0);
    if (_list) {
        auto *drop = new TodoTextButton(TodoIcon::trash, l.todoDeleteList(), TodoPalette::deleteRed(),
                                        palette.font(14, QFont::Medium), _bottom);
        drop->setObjectName(QStringLiteral("todoListDelete"));
        connect(drop, &QAbstractButton::clicked, this, [this] { detach(remove(), this, "[Todo] delete list"); });
        bottom->addWidget(drop);
    }
    bottom->addStretch(1);
    // This local hides the method of the same name, which is why the lambdas below write
    // this->save().
    auto *save = new TodoFilledButton(palette, _list ? l.commonSave() : l.todoListCreate(), _bottom);
    save->setObjectName(QStringLiteral("todoListSave"));
    connect(save, &QAbstractButton::clicked, this, [this] { this->save(); });
    _save = save;
    bottom->addWidget(save);
    column->addWidget(_bottom);
    installTodoSheetKeys(this, [this] { this->save(); });
    // Sets the button's first state, which leaves it disabled for a new list without a name. It
    // has to come after _save is assigned.
    follow();
}

// Meant to be called once, by whoever places the bar elsewhere. The margins 20, 4, 20, 18 become
// 20, 10, 20, 18 on the bar and 20, 4, 20, 4 on the editor; a second call would start from the
// reduced bottom margin.
QWidget *TodoListEditor::takeBottom() {
    layout()->removeWidget(_bottom);
    // The sheet's margins, now under the scrolling part.
    const QMargins m = layout()->contentsMargins();
    _bottom->layout()->setContentsMargins(m.left(), 10, m.right(), m.bottom());
    layout()->setContentsMargins(m.left(), m.top(), m.right(), 4);
    return _bottom;
}

void TodoListEditor::follow() {
    // Uses the same test as save(), so the button is enabled exactly when the name would be
    // accepted.
    _save->setEnabled(!TodoList::cleanName(_name->text()).isEmpty());
}

void TodoListEditor::chooseIcon(const QString &iconId) {
    _icon = iconId;
    _lead->setIcon(iconId);
    // The cast holds because the constructor puts nothing but IconTile objects in _tiles; another
    // kind of button must not be added to it.
    for (QAbstractButton *b : _tiles)
        static_cast<IconTile *>(b)->setSelected(b->objectName() == QStringLiteral("todoIconTile:") + iconId);
}

void TodoListEditor::save() {
    // Checked again here because the field's submit and the sheet's keys call this without going
    // through the button.
    if (!_todos || TodoList::cleanName(_name->text()).isEmpty()) return;
    if (!_list) {
        const auto made = _todos->createList(_name->text(), _icon);
        // If no list came back, the sheet closes with an empty answer, as if nothing was made.
        closeModal(this, made && made->listUgid ? QVariant(*made->listUgid) : QVariant());
        return;
    }
    _todos->renameList(*_list->listUgid, _name->text());
    _todos->setListIcon(*_list->listUgid, _icon);
    closeModal(this, QVariant());
}

QCoro::Task<void> TodoListEditor::remove() {
    if (!_list || !_list->listUgid) co_return;
    QPointer<TodoListEditor> self(this);
    const TodoTexts &l = todoTexts();
    // Copied before the wait, since the editor and its _list may be gone when the answer arrives.
    const QString id = *_list->listUgid;
    const bool sure =
        co_await showTodoConfirm(this, _palette, l.todoDeleteList(), l.todoDeleteListConfirm(_list->name));
    // The check of self comes first because _todos is a member of the editor and can't be read
    // once that is deleted.
    if (!self || !sure || !_todos) co_return;
    Haptics::mediumImpact();
    _todos->deleteList(id);
    closeModal(this, QVariant());
}

QCoro::Task<std::optional<QString>> showTodoListSheet(QWidget *context, TodoProvider &todos, const TodoPalette &palette,
                                                      std::optional<TodoList> list) {
    const bool wide = DeviceHelper::isTablet(context);
    auto *editor = new TodoListEditor(todos, palette, std::move(list));
    auto *frame = new TodoSheetFrame(palette, editor, wide);
    // The icons scroll; "Create" stays in view below them.
    frame->setFooter(editor->takeBottom());
    const QVariant answer = co_await showTodoModal(context, palette, frame);
    // Only a created list answers with a text. Dismissing, saving an edit and deleting all end in
    // none.
    if (answer.typeId() == QMetaType::QString && !answer.toString().isEmpty()) co_return answer.toString();
    co_return std::nullopt;
}

}  // namespace quillory
