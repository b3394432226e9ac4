/*
 * Draws three rows for the AI language, the AI mode and the card image style, and lets the user
 * change them through modal pickers. A click starts a coroutine that opens a picker, suspends
 * until it closes, then updates the row's field, redraws and saves to the preferences. The pickers
 * touch no preferences: they return the chosen code, or nullopt when they close without one.
 * Stored values arrive through load(), which runs from the event loop after the constructor, so
 * the rows are first drawn without them. Locale and theme changes lead to redraw(), which rebuilds
 * the looks from the fields.
 */
#include "features/settings/ui/ai_card_settings_rows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "config/look.h"
#include "core/core.h"
#include "features/settings/ai_card_settings.h"
#include "features/settings/ui/settings_kit.h"
#include "l10n/texts/settings_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/preferences.h"
#include "ui/motion_prefs.h"
#include "utils/async.h"
#include "widgets/common/app_direction.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace {

// One style of the sheet's grid: the preview filling a rounded tile, its
// name under it; the chosen one framed in the accent with a check badge.
class CardStyleCell : public QAbstractButton {
public:
    // The preview is loaded once here and kept; if it can't be loaded the pixmap is null and
    // paintEvent() fills the tile with a plain colour instead.
    CardStyleCell(const QString &code, QString name, bool selected, bool paper, QString family, QWidget *parent)
        : QAbstractButton(parent),
          _name(std::move(name)),
          _paper(paper),
          _family(std::move(family)),
          _picture(ai_card_settings::cardImageStylePreview(code)) {
        setCursor(Qt::PointingHandCursor);
        setCheckable(true);
        setChecked(selected);
        setAccessibleName(_name);
        // The cell chosen at opening starts fully framed, so it appears without an animation.
        _frame = selected ? 1.0 : 0.0;
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The height is 0.78 of the width plus 26 for the name. A width of 200 gives 156 + 26 = 182;
    // paintEvent() then draws a tile 150 high that ends at 153 and starts the name at 156. The 26
    // and the 32 there have to change together.
    void setCellWidth(int w) { setFixedHeight(int(w * 0.78) + 26); }
    // The frame eases in when the cell becomes the chosen one.
    void select() {
        // A click on a checkable button toggles it before clicked is emitted, so a click on the
        // chosen cell has just unchecked it; this puts the check back. It also turns the name bold
        // and accented at once, ahead of the frame.
        setChecked(true);
        if (MotionPrefs::reduceMotion()) {
            _frame = 1.0;
            update();
            return;
        }
        auto *a = new QVariantAnimation(this);
        a->setDuration(180);
        // Starts from the present strength, so a cell that is already framed stays at 1 instead of
        // fading in again.
        a->setStartValue(_frame);
        a->setEndValue(1.0);
        connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            _frame = v.toDouble();
            update();
        });
        // The animation frees itself when done, and as a child of the cell it also goes if the
        // sheet is destroyed midway.
        a->start(QAbstractAnimation::DeleteWhenStopped);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const ThemeRoles &r = settings_look::roles(_paper);
        const QRectF tile(3, 3, width() - 6, height() - 32);
        QPainterPath clip;
        clip.addRoundedRect(tile, 14, 14);
        // The rounded clip is for the picture alone. Without the matching restore() it would cut
        // off the outer half of the frame, whose strokes are centred on the tile's edge.
        p.save();
        p.setClipPath(clip);
        if (_picture.isNull()) {
            p.fillRect(tile, r.tile);
        } else {
            // Fill the tile, cropping the picture's overflow.
            const QSizeF s = QSizeF(_picture.size()).scaled(tile.size(), Qt::KeepAspectRatioByExpanding);
            // The scaled picture is centred, so it loses the same amount on both sides: a square
            // picture on a 194 by 150 tile grows to 194 by 194 and loses 22 at the top and 22 at
            // the bottom.
            p.drawPixmap(QRectF(tile.center() - QPointF(s.width() / 2, s.height() / 2), s), _picture,
                         QRectF(_picture.rect()));
        }
        p.restore();
        if (_frame > 0) {
            // A soft glow from three faint strokes, 8.5, 6.5 and 4.5 wide. They overlap near the
            // edge, so the tint is strongest there and fades outwards.
            for (int i = 3; i > 0; --i) {
                p.setPen(QPen(Theme::alpha(r.toggle, 0.10 * _frame), 2.5 + i * 2));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(tile, 14, 14);
            }
            p.setPen(QPen(Theme::alpha(r.toggle, _frame), 2.5));
            p.drawRoundedRect(tile, 14, 14);
            // Painter coordinates don't follow the layout direction, so the badge is mirrored by
            // hand. In both cases it sits 6 from the tile's edge: 28 is that gap plus its width of
            // 22.
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            const QRectF badge(rtl ? tile.left() + 6 : tile.right() - 28, tile.top() + 6, 22, 22);
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::alpha(r.toggle, _frame));
            p.drawEllipse(badge);
            paintSettingsIcon(p, SettingsIcon::check, badge.adjusted(4, 4, -4, -4), r.dark ? r.screenTop : Qt::white);
        }
        p.setFont(quillory::font(13, isChecked() ? QFont::Bold : QFont::Normal, _family));
        p.setPen(isChecked() ? r.toggle : r.ink);
        const QRectF label(0, height() - 26, width(), 24);
        p.drawText(label, Qt::AlignCenter,
                   QFontMetrics(p.font()).elidedText(_name, Qt::ElideRight, int(label.width())));
    }

private:
    QString _name;
    bool _paper;
    QString _family;
    QPixmap _picture;
    double _frame = 0;
};

// Plain text keeps a title with characters such as "<" from being read as markup.
QLabel *pickerTitle(const QString &text, const ThemeRoles &r, const QString &family, QWidget *parent) {
    auto *title = new QLabel(text, parent);
    title->setTextFormat(Qt::PlainText);
    title->setFont(quillory::font(18, QFont::DemiBold, family));
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, r.ink);
    title->setPalette(pal);
    return title;
}

// A glyph on a square tinted with the accent (the picker's header).
class TintedGlyph : public QWidget {
public:
    TintedGlyph(SettingsIcon icon, QColor color, QWidget *parent) : QWidget(parent), _icon(icon), _color(color) {
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(_color, 0.15));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        // The glyph is centred by its numbers, 9 + 22 + 9 = 40, so it has to follow any change to
        // the fixed size.
        paintSettingsIcon(p, _icon, QRectF(9, 9, 22, 22), _color);
    }

private:
    SettingsIcon _icon;
    QColor _color;
};

}  // namespace

// The title, options and current code are taken by value because the coroutine keeps its own
// copies while suspended. The context and app are not copied and must outlive the call.
QCoro::Task<std::optional<QString>> showAiCardPicker(QWidget *context, Core &app, SettingsIcon icon, QString title,
                                                     QList<AiPickerOption> options, QString current) {
    const bool paper = settings_look::isPaper(app.themeProvider().themeName());
    const QString family = settings_look::fontFamily(app.localeProvider().languageCode(), paper);
    const ThemeRoles &r = settings_look::roles(paper);
    auto *dialog = new SettingsSheetSurface(paper, false);
    dialog->setObjectName(QStringLiteral("aiCardPicker"));
    dialog->setFixedWidth(440);
    dialog->setMaximumHeight(560);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(12, 16, 12, 12);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 8, 0);
    header->setSpacing(12);
    header->addWidget(new TintedGlyph(icon, r.toggle, dialog));
    auto *heading = pickerTitle(title, r, family, dialog);
    heading->setObjectName(QStringLiteral("aiCardPickerTitle"));
    header->addWidget(heading, 1);
    column->addLayout(header);
    QVBoxLayout *rows = nullptr;
    auto *scroll = settingsScrollList(dialog, rows);
    QWidget *list = scroll->widget();
    int height = 0;
    for (const AiPickerOption &option : options) {
        auto *row =
            new SettingsPickerRow({option.label, option.description, option.code == current}, paper, family, list);
        row->setObjectName(QStringLiteral("ai-card-option-") + option.code);
        const QString code = option.code;
        // The handler holds its own copy of the code, as it runs long after this loop has ended.
        // closeModal() carries the code to the co_await below as the dialog's result.
        QObject::connect(row, &QAbstractButton::clicked, dialog, [dialog, code] { closeModal(dialog, code); });
        rows->addWidget(row);
        // Adds up the rows before any layout has run, so it counts on rows that have their height
        // once built; the 2 is an allowance per row.
        height += row->height() + 2;
    }
    // The list asks for its full height up to 464. Five rows of 60 give 310 and are shown whole;
    // ten give 620, are held to 464 and scroll. The 560 is the dialog's maximum height set above,
    // and 96 is kept for what surrounds the list.
    scroll->setMinimumHeight(std::min(height, 560 - 96));
    column->addWidget(scroll);
    AppDirection::apply(dialog, app.localeProvider());
    const QVariant result = co_await showModalDialog(context, dialog);
    // Anything but a string means that no row was clicked. The type is tested rather than the
    // text, since toString() would turn a missing result into an empty code.
    if (result.typeId() != QMetaType::QString) co_return std::nullopt;
    co_return result.toString();
}

namespace {

// The grid keeps 0.78-high cells and 3 or 4 columns as it is resized.
class CardStyleGrid : public QWidget {
public:
    explicit CardStyleGrid(QWidget *parent) : QWidget(parent) {
        _grid = new QGridLayout(this);
        _grid->setContentsMargins(0, 0, 0, 0);
        _grid->setSpacing(12);
    }
    // Just records the cell; arrange() puts it into the layout, so it has to run after the last
    // add().
    void add(CardStyleCell *cell) { _cells << cell; }
    void arrange(int screenWidth) {
        const int columns = screenWidth >= 700 ? 4 : 3;
        // Fills row by row: with 3 columns the fifth cell, i = 4, lands in row 1, column 1.
        for (int i = 0; i < _cells.size(); ++i) _grid->addWidget(_cells[i], i / columns, i % columns);
        // resizeEvent() divides by this count, so it must match the layout just made. A later
        // change of the window's width doesn't alter it.
        _columns = columns;
    }

protected:
    void resizeEvent(QResizeEvent *) override {
        // Takes the gaps off first; the 12 must equal the layout's spacing. At a width of 680 with
        // 4 columns a cell gets (680 - 36) / 4 = 161, which makes it 151 high. The result depends
        // on the width alone, so a resize that changes just the height sets the same values again.
        const int cell = (width() - 12 * (_columns - 1)) / std::max(1, _columns);
        for (CardStyleCell *c : _cells) c->setCellWidth(cell);
    }

private:
    QGridLayout *_grid;
    QList<CardStyleCell *> _cells;
    int _columns = 3;
};

}  // namespace

// Works like showAiCardPicker(), with a grid of previews in a sheet sized from the window of the
// context.
QCoro::Task<std::optional<QString>> showCardImageStyleSheet(QWidget *context, Core &app, QString current) {
    const SettingsTexts &l = settingsTexts();
    const bool paper = settings_look::isPaper(app.themeProvider().themeName());
    const QString family = settings_look::fontFamily(app.localeProvider().languageCode(), paper);
    const ThemeRoles &r = settings_look::roles(paper);
    auto *sheet = new SettingsSheetSurface(paper, true);
    sheet->setObjectName(QStringLiteral("cardImageStyleSheet"));
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 24, 20, 20);
    column->setSpacing(6);
    auto *title = pickerTitle(l.cardImageStyleTitle(), r, family, sheet);
    title->setObjectName(QStringLiteral("cardImageStyleTitle"));
    column->addWidget(title);
    auto *hint = new QLabel(l.cardImageStyleHint(), sheet);
    hint->setObjectName(QStringLiteral("cardImageStyleHint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    hint->setFont(quillory::font(13, QFont::Normal, family));
    QPalette pal = hint->palette();
    pal.setColor(QPalette::WindowText, r.inkMuted);
    hint->setPalette(pal);
    column->addWidget(hint);
    column->addSpacing(8);
    QScrollArea *scroll = settingsScrollArea(sheet);
    auto *grid = new CardStyleGrid(scroll);
    grid->setAutoFillBackground(false);
    // A code that isn't in the list of styles is treated as "default" for the marking; the
    // caller's own value stays as it is.
    const QString chosen = ai_card_settings::cardImageStyles().contains(current) ? current : QStringLiteral("default");
    for (const QString &code : ai_card_settings::cardImageStyles()) {
        auto *cell =
            new CardStyleCell(code, ai_card_settings::cardImageStyleName(l, code), code == chosen, paper, family, grid);
        cell->setObjectName(QStringLiteral("ai-card-option-") + code);
        QObject::connect(cell, &QAbstractButton::clicked, sheet, [sheet, cell, code] {
            // Selecting comes before closing so that the new frame is already under way while the
            // sheet goes.
            cell->select();
            closeModal(sheet, code);
        });
        grid->add(cell);
    }
    QWidget *window = context ? context->window() : nullptr;
    // Without a window the width counts as 1100, which gives 4 columns.
    grid->arrange(window ? window->width() : 1100);
    scroll->setWidget(grid);
    // The 0.88 is the same share as maxHeightFactor below, and 140 is left for the rest of the
    // sheet. A window 800 high gives 704 - 140 = 564; one 1000 high gives 740, held to 640.
    scroll->setMinimumHeight(window ? std::min(640, int(window->height() * 0.88) - 140) : 520);
    column->addWidget(scroll, 1);
    AppDirection::apply(sheet, app.localeProvider());
    ModalSheetOptions options;
    options.maxWidth = 720;
    options.maxHeightFactor = 0.88;
    const QVariant result = co_await showModalSheet(context, sheet, options);
    if (result.typeId() != QMetaType::QString) co_return std::nullopt;
    co_return result.toString();
}

// ---- The rows ------------------------------------------------------------------------

AiCardSettingsRows::AiCardSettingsRows(Core &context, QWidget *parent) : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("aiCardSettingsRows"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _languageRow = new SettingsValueRow(this);
    _languageRow->setObjectName(QStringLiteral("settings-ai-language"));
    _modeRow = new SettingsValueRow(this);
    _modeRow->setObjectName(QStringLiteral("settings-ai-mode"));
    _styleRow = new SettingsValueRow(this);
    _styleRow->setObjectName(QStringLiteral("settings-card-image-style"));
    const bool paper = settings_look::isPaper(context.themeProvider().themeName());
    int i = 0;
    for (SettingsValueRow *row : {_languageRow, _modeRow, _styleRow}) {
        // The counter is 0 for the first row, so separators go between the rows and none above the
        // first.
        if (i++) {
            auto *line = new QWidget(this);
            line->setFixedHeight(1);
            line->setAutoFillBackground(true);
            QPalette pal = line->palette();
            pal.setColor(QPalette::Window, settings_look::roles(paper).tileBorder);
            line->setPalette(pal);
            column->addWidget(line);
        }
        column->addWidget(row);
    }
    // A slot can't await, so detach() starts the coroutine and the click handler returns while the
    // picker is still open.
    connect(_languageRow, &QAbstractButton::clicked, this,
            [this] { detach(pickLanguage(), this, "[AI rows] language"); });
    connect(_modeRow, &QAbstractButton::clicked, this, [this] { detach(pickMode(), this, "[AI rows] mode"); });
    connect(_styleRow, &QAbstractButton::clicked, this, [this] { detach(pickStyle(), this, "[AI rows] style"); });
    AppDirection::apply(this, context.localeProvider());
    connect(&context.localeProvider(), &LocaleProvider::changed, this, [this] { redraw(); });
    connect(&context.themeProvider(), &ThemeProvider::changed, this, [this] { redraw(); });
    // This first pass shows the fields' initial values; the queued load() reads the stored ones
    // and redraws. With this widget as its context, the queued call is dropped if the widget is
    // destroyed first.
    redraw();
    QMetaObject::invokeMethod(
        this, [this] { load(); }, Qt::QueuedConnection);
}

// Copies the preferences into the fields. After this the pick methods keep both in step, and
// redraw() reads the fields without going back to the preferences.
void AiCardSettingsRows::load() {
    const Preferences &prefs = _context.preferences();
    _language = ai_card_settings::aiLanguage(prefs);
    _mode = ai_card_settings::aiMode(prefs);
    _style = ai_card_settings::readCardImageStyle(prefs);
    redraw();
}

// Builds all three looks anew from the fields and the current theme and language, so it can be
// called at any time and in any order with the signals.
void AiCardSettingsRows::redraw() {
    const SettingsTexts &l = settingsTexts();
    const bool paper = settings_look::isPaper(_context.themeProvider().themeName());
    const QString family = settings_look::fontFamily(_context.localeProvider().languageCode(), paper);
    SettingsValueLook language;
    language.icon = SettingsIcon::globe;
    language.title = l.aiLanguageTitle();
    language.value = ai_card_settings::aiLanguageName(_language);
    language.paper = paper;
    language.fontFamily = family;
    _languageRow->setLook(language);
    // The mode and style looks start as copies to share the paper flag and font family. Icon,
    // title and value must be replaced in both, or they would show those of the language row.
    SettingsValueLook mode = language;
    mode.icon = SettingsIcon::tune;
    mode.title = l.aiModeTitle();
    // A mode other than "minimal", an unknown one included, reads as normal; pickMode() marks its
    // options by the same rule.
    mode.value = _mode == QLatin1String("minimal") ? l.aiModeMinimal() : l.aiModeNormal();
    _modeRow->setLook(mode);
    SettingsValueLook style = language;
    style.icon = SettingsIcon::image;
    style.title = l.cardImageStyleTitle();
    style.value = ai_card_settings::cardImageStyleName(l, _style);
    style.thumbnail = QPixmap(ai_card_settings::cardImageStylePreview(_style));
    _styleRow->setLook(style);
}

void AiCardSettingsRows::save(const char *key, const QString &value) {
    _context.preferences().setString(QLatin1String(key), value);
}

QCoro::Task<void> AiCardSettingsRows::pickLanguage() {
    // The widget may be destroyed while the picker is open. The QPointer then turns null, which is
    // how the code after co_await learns that it must not touch the fields.
    QPointer<AiCardSettingsRows> self(this);
    QList<AiPickerOption> options;
    for (const auto &[code, name] : ai_card_settings::aiLanguages()) options.append({code, name, {}});
    const std::optional<QString> code = co_await showAiCardPicker(
        this, _context, SettingsIcon::globe, settingsTexts().appSettingsSelectAILanguage(), options, _language);
    // The order matters: self is tested before _language is read, and code before it is
    // dereferenced. A cancelled picker or the same choice again ends here without a write.
    if (!self || !code || *code == _language) co_return;
    _language = *code;
    redraw();
    save(ai_card_settings::kLanguageKey, _language);
}

QCoro::Task<void> AiCardSettingsRows::pickMode() {
    QPointer<AiCardSettingsRows> self(this);
    const SettingsTexts &l = settingsTexts();
    const QList<AiPickerOption> options = {
        {QStringLiteral("normal"), l.aiModeNormal(), l.aiModeNormalDescription()},
        {QStringLiteral("minimal"), l.aiModeMinimal(), l.aiModeMinimalDescription()},
    };
    const QString current = _mode == QLatin1String("minimal") ? _mode : QStringLiteral("normal");
    const std::optional<QString> code =
        co_await showAiCardPicker(this, _context, SettingsIcon::tune, l.aiModeTitle(), options, current);
    // Compares with the stored _mode, not with current. If the preferences held an unknown mode,
    // "normal" was marked in the picker, yet choosing it still differs from _mode and is saved.
    if (!self || !code || *code == _mode) co_return;
    _mode = *code;
    redraw();
    save(ai_card_settings::kModeKey, _mode);
}

QCoro::Task<void> AiCardSettingsRows::pickStyle() {
    QPointer<AiCardSettingsRows> self(this);
    // Passes the code unchecked, as the sheet does its own fallback for an unknown style.
    const std::optional<QString> code = co_await showCardImageStyleSheet(this, _context, _style);
    if (!self || !code || *code == _style) co_return;
    _style = *code;
    redraw();
    save(ai_card_settings::kStyleKey, _style);
}

// Takes the heading as a pointer to a member function rather than as text, so that redraw() can
// ask for it again after a language change.
AiCardRowsSection::AiCardRowsSection(Core &context, QString (SettingsTexts::*heading)() const, QWidget *parent)
    : QWidget(parent), _context(context), _heading(heading) {
    setObjectName(QStringLiteral("aiRowsSection"));
    _section = SettingsSection::filling(this);
    _rows = new AiCardSettingsRows(context);
    _section->addRow(_rows);
    // These connections serve the section's look and heading; the rows inside listen to the same
    // signals themselves.
    connect(&context.localeProvider(), &LocaleProvider::changed, this, [this] { redraw(); });
    connect(&context.themeProvider(), &ThemeProvider::changed, this, [this] { redraw(); });
    redraw();
}

void AiCardRowsSection::redraw() {
    const bool paper = settings_look::isPaper(_context.themeProvider().themeName());
    _section->setLook(paper, _context.localeProvider().languageCode());
    // Calls the stored member function on the texts as they are now; a string kept from the
    // constructor would stay in the old language.
    _section->setHeading((settingsTexts().*_heading)());
}

}  // namespace quillory
