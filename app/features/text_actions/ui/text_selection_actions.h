#pragma once

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "config/look_fwd.h"

class QAction;
class QMenu;

namespace quillory {

class TextActionsModule;
class SettingsTexts;

// The text actions offered on text selected inside the app: the menu items,
// the one routine that runs an action on a selection (the runner's text
// panel when it takes it, else the in-app sheet) and the way to the
// text-action settings.
class TextSelectionActions {
public:
    // In the order every menu and bar shows them.
    static const QStringList &actions();
    static QString label(const SettingsTexts &l, const QString &action);

    // The four actions, then the settings entry, as actions of `menu`. Each
    // reads the selection through `selectedText`, calls `closeMenu`, then runs.
    static QList<QAction *> menuItems(QMenu *menu, QWidget *context, TextActionsModule &app,
                                      std::function<void()> closeMenu, std::function<QString()> selectedText);
    // Completes once the action was handed over (or its sheet has closed).
    static QCoro::Task<void> run(QWidget *context, TextActionsModule &app, QString action, QString text);
    // The text-action settings page, with its reveal flag.
    static void openSettings(QWidget *context);
};

// The floating bar with the four actions and the settings button that the
// PDF viewer shows above a selection. With a copy callback it takes the
// touch layout (a copy button first, labels under the icons), without one
// the desktop layout (36 high; icons only when the labels do not fit).
class TextSelectionBar : public QWidget {
public:
    using ActionCallback = std::function<void(const QString &action)>;

    TextSelectionBar(ActionCallback onAction, std::function<void()> onSettings, std::function<void()> onCopy = {},
                     QWidget *parent = nullptr);

    // The width the bar may take; by default its parent's, less 16.
    void setAvailableWidth(int width);
    void setRoles(const ThemeRoles &roles);

    bool isTouch() const { return bool(_onCopy); }
    // Desktop layout: the action buttons show their labels.
    bool showsLabels() const { return _labels; }
    // The desktop width with every label shown.
    int fullWidth() const;
    // A touch button's width for its label (44 without one).
    int touchButtonWidth(const QString &label) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void relayout();
    int available() const;

    ActionCallback _onAction;
    std::function<void()> _onSettings;
    std::function<void()> _onCopy;
    int _availableWidth = -1;
    bool _labels = true;
    const ThemeRoles *_roles;
    QList<QAbstractButton *> _buttons;
    QList<int> _natural;  // each button's width before shrinking
    QWidget *_divider = nullptr;
    QPointer<QWidget> _watched;
};

}  // namespace quillory
