#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <nlohmann/json.hpp>

#include "features/decks/ui/online_main_button.h"

namespace quillory {

class DecksModule;

// Shows the deck's main button only while the app is online and the deck
// has cards; going offline drops the button, coming back builds a new one.
class MainButton : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    MainButton(DecksModule &context, Json boxStatus, Json boxData, Json boxInfo, std::function<void()> onRefresh,
               QWidget *parent = nullptr);

    void setInputs(Json boxStatus, Json boxData, Json boxInfo);
    OnlineMainButton *button() const { return _button; }

private:
    void rebuild();
    OnlineMainButton::Inputs buttonInputs() const;

    DecksModule &_context;
    Json _boxStatus;
    Json _boxData;
    Json _boxInfo;
    std::function<void()> _onRefresh;
    QPointer<OnlineMainButton> _button;
};

}  // namespace quillory
