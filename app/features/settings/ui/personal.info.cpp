/*
 * Shows the account's name and e-mail address, first from the preferences and then from the
 * server, and sends a changed name back. _savedName is the reference for editing: typed text is
 * compared with it, and the field returns to it when editing ends without a save. Editing starts
 * in eventFilter() with a press on the read-only field, setEditing() shows or hides the check mark
 * as the text changes, and a save or a loss of focus leads to endEditing(). Both coroutines can
 * outlast the widget, so after waiting they test a QPointer before touching a member.
 */
#include "features/settings/ui/personal.info.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "config/look.h"
#include "core/core.h"
#include "features/settings/ui/settings_kit.h"
#include "l10n/texts/settings_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/api.service.h"
#include "services/preferences.h"
#include "utils/async.h"

namespace quillory {

namespace {

constexpr const char *kUserInfoPath = "/v1/authentication/user-info";
constexpr const char *kEmailKey = "user_email";
constexpr const char *kNameKey = "username";

// A row of the card: the glyph at the start, then the field (and the save
// button when shown).
class InfoRow : public QWidget {
public:
    InfoRow(SettingsIcon icon, QWidget *parent) : QWidget(parent), _icon(icon) {
        setMinimumHeight(52);
        auto *row = new QHBoxLayout(this);
        // The glyph's room is a spacer, not a margin: layouts mirror their
        // items in Arabic but not their margins.
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(8);
        // With the margin of 8 this keeps the first 48 pixels free; the glyph is painted in them
        // from 12 to 36, or at the mirrored place on the right.
        row->addSpacing(40);
    }
    QHBoxLayout *row() const { return static_cast<QHBoxLayout *>(layout()); }
    bool paper = false;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QColor color = Theme::alpha(settings_look::roles(paper).ink, 0.75);
        paintSettingsIcon(p, _icon, QRectF(rtl ? width() - 36 : 12, (height() - 24) / 2.0, 24, 24), color);
    }

private:
    SettingsIcon _icon;
};

// The check mark that saves. A click hands the focus to the name field
// (its focus proxy), which keeps it: a click on a button that takes no focus
// would give it to the page behind, and the field losing it discards the
// name before the click lands.
class SaveButton : public QToolButton {
public:
    explicit SaveButton(QWidget *parent) : QToolButton(parent) {
        setFocusPolicy(Qt::ClickFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(36, 36);
        setAutoRaise(true);
    }
    QColor color;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(color, underMouse() ? 0.22 : 0.14));
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        paintSettingsIcon(p, SettingsIcon::check, QRectF(rect()).adjusted(8, 8, -8, -8), color);
    }
};

// The numbers are filled by position, not by order of appearance: %1 is the ink, %2 the fainter
// ink of a disabled field, which is how the e-mail address looks, and %3 the selection colour.
QString fieldStyle(const ThemeRoles &r) {
    return QStringLiteral(
               "QLineEdit{background:transparent;border:none;color:%1;padding:0;"
               "selection-background-color:%3;}"
               "QLineEdit:disabled{color:%2;}")
        .arg(Theme::css(r.ink), Theme::css(Theme::alpha(r.ink, 0.7)), Theme::css(Theme::alpha(r.toggle, 0.35)));
}

}  // namespace

PersonalInfoWidget::PersonalInfoWidget(Core &context, QWidget *parent) : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("personalInfo"));
    _section = SettingsSection::filling(this);

    auto *nameRow = new InfoRow(SettingsIcon::person, this);
    _name = new QLineEdit(nameRow);
    _name->setObjectName(QStringLiteral("personalInfoName"));
    _name->setReadOnly(true);
    // The filter sees the press that unlocks the field and the loss of focus that ends editing.
    _name->installEventFilter(this);
    nameRow->row()->addWidget(_name, 1);
    _save = new SaveButton(nameRow);
    _save->setObjectName(QStringLiteral("personalInfoSave"));
    _save->setFocusProxy(_name);
    _save->hide();
    nameRow->row()->addWidget(_save);
    _section->addRow(nameRow);
    // restyle() casts the entries of this list to InfoRow, so no other kind of widget may go in.
    _iconRows << nameRow;

    auto *emailRow = new QWidget(this);
    auto *emailColumn = new QVBoxLayout(emailRow);
    emailColumn->setContentsMargins(0, 0, 0, 8);
    emailColumn->setSpacing(0);
    auto *emailLine = new InfoRow(SettingsIcon::mail, emailRow);
    _email = new QLineEdit(emailLine);
    _email->setObjectName(QStringLiteral("personalInfoEmail"));
    _email->setEnabled(false);
    emailLine->row()->addWidget(_email, 1);
    emailColumn->addWidget(emailLine);
    _iconRows << emailLine;
    _note = new QLabel(emailRow);
    _note->setObjectName(QStringLiteral("personalInfoNote"));
    _note->setTextFormat(Qt::PlainText);
    _note->setWordWrap(true);
    auto *noteRow = new QHBoxLayout;
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->setSpacing(0);
    noteRow->addSpacing(48);
    noteRow->addWidget(_note, 1);
    noteRow->addSpacing(12);
    emailColumn->addLayout(noteRow);
    _section->addRow(emailRow);

    // textEdited reports typing only, so the setText() calls in this class do not start editing.
    // With "Ann" saved, typing "Anna" shows the check mark, and going back to "Ann" hides it
    // again.
    connect(_name, &QLineEdit::textEdited, this,
            [this](const QString &text) { setEditing(text != _savedName.value_or(QString())); });
    connect(_name, &QLineEdit::returnPressed, this, [this] {
        // Return on an unchanged name, once the check mark has gone, sends nothing.
        if (_editing) detach(updateUsername(), this, "[Account] user name");
    });
    connect(_save, &QToolButton::clicked, this, [this] { detach(updateUsername(), this, "[Account] user name"); });
    connect(&context.localeProvider(), &LocaleProvider::changed, this, [this] { restyle(); });
    connect(&context.themeProvider(), &ThemeProvider::changed, this, [this] { restyle(); });
    restyle();

    // The stored values fill the fields at once, so they are not blank while the request runs.
    loadLocalUserInfo();
    // After the first frame.
    QTimer::singleShot(0, this, [this] { detach(loadUserInfo(), this, "[Account] user info"); });
}

// Changes the existing widgets in place instead of rebuilding them, so a half-typed name and the
// focus survive a change of theme or language. The constructor may call it only after the fields,
// the button and the note have been made.
void PersonalInfoWidget::restyle() {
    const bool paper = settings_look::isPaper(_context.themeProvider().themeName());
    const QString language = _context.localeProvider().languageCode();
    const QString family = settings_look::fontFamily(language, paper);
    const ThemeRoles &r = settings_look::roles(paper);
    const SettingsTexts &l = settingsTexts();
    _section->setLook(paper, language);
    _section->setHeading(l.settingsAccountSettings());
    for (QWidget *w : _iconRows) {
        static_cast<InfoRow *>(w)->paper = paper;
        w->update();
    }
    const bool rtl = language == QLatin1String("ar") || language == QLatin1String("fa");
    for (QLineEdit *field : {_name, _email}) {
        field->setFont(quillory::font(15, QFont::Normal, family));
        field->setStyleSheet(fieldStyle(r));
        // A Latin name or address still starts where the row's text starts.
        field->setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    }
    _name->setPlaceholderText(l.settingsUsername());
    _email->setPlaceholderText(l.settingsEmail());
    static_cast<SaveButton *>(_save)->color = r.toggle;
    _save->setToolTip(l.commonSave());
    _note->setFont(quillory::font(12, QFont::Normal, family));
    QPalette pal = _note->palette();
    pal.setColor(QPalette::WindowText, r.inkMuted);
    _note->setPalette(pal);
    _note->setText(l.settingsEmailFromProvider());
    _note->setContentsMargins(rtl ? 12 : 48, 0, rtl ? 48 : 12, 0);
}

// A key that was never stored leaves its field as it is. _savedName then stays empty, which the
// editing code treats like an empty name.
void PersonalInfoWidget::loadLocalUserInfo() {
    auto &prefs = _context.preferences();
    const QString email = QString::fromLatin1(kEmailKey), name = QString::fromLatin1(kNameKey);
    if (prefs.contains(email)) _email->setText(prefs.getString(email));
    if (prefs.contains(name)) {
        _savedName = prefs.getString(name);
        _name->setText(*_savedName);
    }
}

// Fetches the account and shows it. The reply is checked step by step, because reading a string
// from a value of another type would throw outside the try block. An address without a user name
// still updates the e-mail field, but the preferences are written only when both are present, so
// the stored pair comes from one reply.
QCoro::Task<void> PersonalInfoWidget::loadUserInfo() {
    QPointer<PersonalInfoWidget> self(this);
    Json reply;
    try {
        ApiRequestOptions options;
        options.owner = this;
        reply = co_await ApiService::get(QString::fromLatin1(kUserInfoPath), options);
    } catch (const std::exception &) {
        co_return;  // the client has shown its toast
    }
    if (!self || !reply.is_object()) co_return;
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_object()) co_return;
    const auto email = data->find("email");
    if (email == data->end() || !email->is_string()) co_return;
    const QString emailText = QString::fromStdString(email->get<std::string>());
    _email->setText(emailText);
    const auto name = data->find("username");
    if (name == data->end() || !name->is_string()) co_return;
    const QString nameText = QString::fromStdString(name->get<std::string>());
    _name->setText(nameText);
    _savedName = nameText;
    auto &prefs = _context.preferences();
    prefs.setString(QString::fromLatin1(kEmailKey), emailText);
    prefs.setString(QString::fromLatin1(kNameKey), nameText);
}

QCoro::Task<void> PersonalInfoWidget::updateUsername() {
    QPointer<PersonalInfoWidget> self(this);
    const QString text = _name->text();
    // A press on the field shows the check mark before anything is typed, so a save can arrive
    // with the name unchanged; it ends editing without a request.
    if (_savedName && text == *_savedName) {
        _name->clearFocus();
        endEditing();
        co_return;
    }
    // Carries the outcome out of the try block, so that success and failure share the check for a
    // deleted widget and the clean-up at the end.
    bool saved = false;
    try {
        ApiRequestOptions options;
        options.method = QStringLiteral("PUT");
        options.body = Json{{"username", text.toStdString()}};
        co_await ApiService::get(QString::fromLatin1(kUserInfoPath), options);
        saved = true;
    } catch (const std::exception &) {
        // The client has shown its toast.
    }
    if (!self) co_return;
    if (saved) {
        // Set before the reload below: if the field loses focus during that wait, endEditing()
        // restores _savedName, which must already be the new name.
        _savedName = text;
        // Losing focus while the request was running has put the old name back into the field, so
        // the sent text is written again.
        _name->setText(text);
        // The reload takes over the name as the server reports it, and it is also what writes the
        // name to the preferences.
        co_await loadUserInfo();
        if (!self) co_return;
    } else {
        _name->setText(_savedName.value_or(QString()));
    }
    // Clearing the focus already runs endEditing() through the event filter, but only if the field
    // had the focus. The direct call covers the other case, and running it twice does no harm.
    _name->clearFocus();
    endEditing();
}

void PersonalInfoWidget::setEditing(bool editing) {
    _editing = editing;
    // While the field has the focus it stays writable even when the text matches the saved name
    // again; otherwise typing back to the old name would lock the field under the cursor.
    _name->setReadOnly(!editing && !_name->hasFocus());
    _save->setVisible(editing);
}

// Locks the field and drops what was not saved. A caller that wants to keep a new name must
// therefore put it into _savedName first.
void PersonalInfoWidget::endEditing() {
    _editing = false;
    _name->setReadOnly(true);
    _save->hide();
    if (_name->text() != _savedName.value_or(QString())) _name->setText(_savedName.value_or(QString()));
}

bool PersonalInfoWidget::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _name) {
        // The field is unlocked before it handles the press itself. The event is passed on, so the
        // same click also sets the focus and places the cursor.
        if (event->type() == QEvent::MouseButtonPress && _name->isReadOnly()) {
            _name->setReadOnly(false);
            setEditing(true);
        } else if (event->type() == QEvent::FocusOut) {
            endEditing();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PersonalInfoWidget::mousePressEvent(QMouseEvent *event) {
    // A click beside the controls ends editing.
    _name->clearFocus();
    endEditing();
    QWidget::mousePressEvent(event);
}

}  // namespace quillory
