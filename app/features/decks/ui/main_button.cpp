/*
 * Keeps a single child button in step with the deck's Json and the connection. The constructor,
 * setInputs() and the connection provider's change signal all end in rebuild(), which removes,
 * updates or creates the button, while buttonInputs() packs the stored values for it.
 */
#include "features/decks/ui/main_button.h"

#include <QVBoxLayout>

#include "core/core.h"
#include "features/decks/decks_module.h"
#include "providers/connection.provider.h"
#include "utils/field_box_theme_utils.h"

namespace quillory {

MainButton::MainButton(DecksModule &context, Json boxStatus, Json boxData, Json boxInfo,
                       std::function<void()> onRefresh, QWidget *parent)
    : QWidget(parent),
      _context(context),
      _boxStatus(std::move(boxStatus)),
      _boxData(std::move(boxData)),
      _boxInfo(std::move(boxInfo)),
      _onRefresh(std::move(onRefresh)) {
    setObjectName(QStringLiteral("mainButton"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    connect(&context.core().connectionProvider(), &ConnectionProvider::changed, this, &MainButton::rebuild);
    rebuild();
}

void MainButton::setInputs(Json boxStatus, Json boxData, Json boxInfo) {
    _boxStatus = std::move(boxStatus);
    _boxData = std::move(boxData);
    _boxInfo = std::move(boxInfo);
    rebuild();
}

// A status that is not an object, or whose level is missing or not a string, leaves
// mainButtonLevel at its default instead of throwing.
OnlineMainButton::Inputs MainButton::buttonInputs() const {
    OnlineMainButton::Inputs inputs;
    if (_boxStatus.is_object()) {
        const auto it = _boxStatus.find("mainButtonLevel");
        if (it != _boxStatus.end() && it->is_string())
            inputs.mainButtonLevel = QString::fromStdString(it->get<std::string>());
    }
    inputs.boxData = _boxData;
    inputs.boxInfo = _boxInfo;
    inputs.onRefresh = _onRefresh;
    return inputs;
}

void MainButton::rebuild() {
    const qint64 cards = FieldBoxThemeUtils::intField(_boxData, "total_cards_count");
    const bool show = cards != 0 && _context.core().connectionProvider().isOnline();
    if (!show) {
        if (_button) {
            // Deletion waits for the event loop, so the button is hidden at once, and the pointer
            // is cleared so that a rebuild before then creates a new button.
            _button->hide();
            _button->deleteLater();
            _button = nullptr;
        }
        setFixedHeight(0);
        return;
    }
    // setFixedHeight(0) set both the minimum and the maximum, so both must be released or the new
    // button would stay squeezed to nothing.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    if (_button) {
        _button->setInputs(buttonInputs());
        return;
    }
    _button = new OnlineMainButton(_context, buttonInputs(), this);
    layout()->addWidget(_button);
    _button->show();
}

}  // namespace quillory
