#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;

namespace quillory::runner {

class TextActionButton;
class TextActionsBoxPicker;
class TextActionsModel;
class TextActionsPart;
class TextActionsSettingsView;

// The whole text-actions panel: header, the body of the current state and,
// with a result to copy or save, the footer. It keeps nothing of its own:
// it follows the model and reports the heights it wants back into it.
class TextActionsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 44;
    static constexpr int kFooterHeight = 44;
    static constexpr int kMinBody = 40;
    static constexpr int kBodyCapWithFooter = 432;
    static constexpr int kBodyCap = 476;

    explicit TextActionsView(TextActionsModel &model, QWidget *parent = nullptr);

    // Follows the model and reports the heights it wants.
    void refresh();
    bool footerShown() const;
    // The body's height for the model's body height and footer.
    static int bodyHeight(double wanted, bool footer);
    QScrollArea *body() const { return _scroll; }
    // What the body shows: "settings", or the phase's name.
    const QString &content() const { return _contentKey; }

Q_SIGNALS:
    void painted();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildContent();
    void refreshFooter();
    void measure();

    TextActionsModel &_model;
    TextActionButton *_back = nullptr;
    QLabel *_mark = nullptr;
    QLabel *_title = nullptr;
    TextActionButton *_settings = nullptr;
    TextActionButton *_pin = nullptr;
    TextActionButton *_close = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_contentHost = nullptr;
    QVBoxLayout *_contentLayout = nullptr;
    QWidget *_content = nullptr;
    QString _contentKey;
    QWidget *_footerRule = nullptr;
    QWidget *_footer = nullptr;
    QPushButton *_copy = nullptr;
    TextActionsBoxPicker *_boxPicker = nullptr;
    QPushButton *_noBoxes = nullptr;
    QProgressBar *_spinner = nullptr;
    QPushButton *_save = nullptr;
    bool _measuring = false;
};

}  // namespace quillory::runner
