#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPainter;
class QVBoxLayout;

namespace quillory {

class AppLocalizations;
struct ThemeRoles;

// The catalogue of the current language; English while none is installed.
const AppLocalizations &settingsTexts();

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
