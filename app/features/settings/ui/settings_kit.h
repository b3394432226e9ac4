#pragma once

#include <QAbstractButton>
#include <QPen>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPainter;
class QScrollArea;
class QVBoxLayout;

namespace quillory {

class SettingsTexts;
struct ThemeRoles;

// The settings screens' name for SettingsTexts::texts(): the installed catalogue, else English.
const SettingsTexts &settingsTexts();

// The glyphs of the settings rows, drawn in one stroke style.
enum class SettingsIcon {
    bell,
    ringingBell,
    clock,
    speaker,
    star,
    heart,
    translate,
    globe,
    thinkingHead,
    cards,
    puzzle,
    gear,
    person,
    landscape,
    addCard,
    voice,
    tune,
    image,
    pencil,
    chevron,
    check,
    back,
    mail,
    logout,
    removePerson,
    analytics,
    refresh,
    box,
    notes,
    help,
    openInNew,
    chat,
};
void paintSettingsIcon(QPainter &painter, SettingsIcon icon, const QRectF &box, const QColor &color);

// The look every settings page shares: the paper palette under
// "papercraft", the dark one otherwise; the language's own face if it has one.
namespace settings_look {
bool isPaper(const QString &themeName);
const ThemeRoles &roles(bool paper);
QString fontFamily(const QString &languageCode, bool paper);
QString headingFamily(const QString &languageCode, bool paper);
// The page's dark gradient, or the plain paper colour.
void paintPage(QPainter &painter, const QRect &rect, bool paper);
}  // namespace settings_look

// The forward chevron at the end of a row, pointing the other way in a right
// to left page.
void paintSettingsChevron(QPainter &painter, const QRectF &box, const QColor &color, bool rtl);

// A button of the settings pages: its label as its accessible name, the
// pointing hand and a fixed height; it paints antialiased, in the roles of
// its palette.
class SettingsButton : public QAbstractButton {
public:
    SettingsButton(const QString &label, bool paper, QString family, int height, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) final;
    virtual void paintButton(QPainter &painter, const ThemeRoles &roles) = 0;
    // A rounded tint, where the pointer is or on the chosen option.
    static void paintTint(QPainter &painter, const QRectF &box, double radius, const QColor &fill,
                          const QPen &outline = Qt::NoPen);

    bool _paper;
    QString _family;
};

// One option of a picker dialog or sheet: the label, bold in the accent when
// current, over its description when it has one. The current option has a
// check mark: a bare one on a tint, or (`badge`) one in a filled badge on an
// outlined tint.
struct SettingsPickerOption {
    QString label;
    QString description;
    bool current = false;
    bool badge = true;
    int labelSize = 15;
};
class SettingsPickerRow : public SettingsButton {
public:
    SettingsPickerRow(SettingsPickerOption option, bool paper, QString family, QWidget *parent);

protected:
    void paintButton(QPainter &painter, const ThemeRoles &roles) override;

private:
    SettingsPickerOption _option;
};

// The frame of every settings dialog and sheet: the dialog colour inside a
// thin border, rounded; a sheet's grip on top, and no lower corners on a sheet
// that rises from the bottom edge.
class SettingsSheetSurface : public QWidget {
public:
    struct Frame {
        double radius = 20;
        bool grip = false;
        double gripTop = 8;
        bool openBottom = false;
    };
    // A dialog, or (`sheet`) a bottom sheet with its grip.
    SettingsSheetSurface(bool paper, bool sheet, QWidget *parent = nullptr);
    SettingsSheetSurface(bool paper, Frame frame, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _paper;
    Frame _frame;
};

// A frameless, vertical-only scroll area whose viewport lets its page show.
QScrollArea *settingsScrollArea(QWidget *parent);
// One over a transparent list; `rows` is the list's
// column, without margins, its rows two points apart.
QScrollArea *settingsScrollList(QWidget *parent, QVBoxLayout *&rows);

// A painted glyph as a widget.
class SettingsGlyph : public QWidget {
public:
    SettingsGlyph(SettingsIcon icon, QColor color, int side, QWidget *parent = nullptr);
    void setColor(QColor color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SettingsIcon _icon;
    QColor _color;
};

// A section: its heading over a rounded card whose rows are parted by thin
// lines.
class SettingsSection : public QWidget {
public:
    explicit SettingsSection(QWidget *parent = nullptr);
    // A section that fills `owner`, its only child.
    static SettingsSection *filling(QWidget *owner);
    void setLook(bool paper, const QString &languageCode);
    void setHeading(const QString &text);
    QLabel *heading() const { return _heading; }
    QWidget *card() const { return _card; }
    // Appends a row (after a divider unless it is the first).
    void addRow(QWidget *row);
    // Removes and deletes every row.
    void clearRows();

private:
    QLabel *_heading;
    QWidget *_card;
    QVBoxLayout *_rows;
    bool _paper = false;
};

// The on/off control of a switch row, drawn in the section's accent; its
// row sets it to what the section holds.
class SettingsSwitch : public QAbstractButton {
public:
    explicit SettingsSwitch(QWidget *parent = nullptr);
    void setPaper(bool paper);
    QSize sizeHint() const override { return {46, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _paper = false;
};

// A switch row's parts, laid out in `row`: the title over its hint at the
// start (plain text, wrapping), the switch at the end.
struct SettingsSwitchParts {
    QLabel *title;
    QLabel *hint;
    SettingsSwitch *toggle;
};
SettingsSwitchParts layOutSwitchRow(QWidget *row, const QMargins &margins);

// What a switch row shows; its section makes it anew on every redraw.
struct SettingsSwitchLook {
    SettingsIcon icon = SettingsIcon::bell;
    QString title;
    QString hint;  // none when empty
    bool value = false;
    bool enabled = true;
    bool paper = false;
    QString fontFamily;
    std::function<void(bool)> onChanged;
};

// Icon, title (over its hint) and the shared switch at the end. The switch
// shows what its section holds; a click asks the section to change it.
class SettingsSwitchRow : public QWidget {
public:
    explicit SettingsSwitchRow(QWidget *parent = nullptr);
    void setLook(SettingsSwitchLook look);
    const SettingsSwitchLook &look() const { return _look; }
    SettingsSwitch *toggle() const { return _switch; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SettingsSwitchLook _look;
    QLabel *_title;
    QLabel *_hint;
    SettingsSwitch *_switch;
};

// What a value row shows.
struct SettingsValueLook {
    SettingsIcon icon = SettingsIcon::gear;
    QString title;
    QString value;
    QPixmap thumbnail;  // drawn before the value when set
    bool paper = false;
    QString fontFamily;
};

// Icon, title, the current value in the accent and a small pencil; the
// whole row is one button, dimmed when disabled.
class SettingsValueRow : public QAbstractButton {
public:
    explicit SettingsValueRow(QWidget *parent = nullptr);
    void setLook(SettingsValueLook look);
    const SettingsValueLook &look() const { return _look; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The texts as drawn at the row's width: each in full while the row has
    // room for both, else elided where it lacks room.
    QString shownTitle() const;
    QString shownValue() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Layout {
        QString title, value;
        double titleWidth = 0, valueWidth = 0;
    };
    Layout layoutTexts() const;

    SettingsValueLook _look;
};

}  // namespace quillory
