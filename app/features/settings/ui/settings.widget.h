#pragma once

#include <QWidget>

class QVBoxLayout;

namespace quillory {

class SettingsModule;

// The settings tab of the home screen: the common settings on one scrolling
// page. The account, AI usage and legal sections have their places here,
// filled by the features that own them.
class SettingsWidget : public QWidget {
public:
    enum Place { PersonalInfo, AccountManager, AiSettings, LegalLinks };

    explicit SettingsWidget(SettingsModule &context, QWidget *parent = nullptr);
    // The column a section of `place` goes in.
    QVBoxLayout *place(Place place) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    SettingsModule &_context;
    QVBoxLayout *_places[4] = {};
};

// Opens the settings sheet over `context` and returns at once; an entry
// closes the sheet, then opens its page by route name.
void showSettingsBottomSheet(QWidget *context, SettingsModule &app);

}  // namespace quillory
