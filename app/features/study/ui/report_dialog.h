#pragma once

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

class QWidget;

namespace quillory {

class Core;
class ConfettiController;

// What the end-of-test report says.
struct ReportValues {
    int total = 0;
    int toReview = 0;
    int updateCount = 0;  // new cards added; 0 for none

    int correct() const { return total - toReview; }
    bool perfect() const { return toReview == 0; }
    double share() const { return total >= 1 ? double(correct()) / total : 0.0; }
    // The whole-number part of the share in percent.
    int percent() const { return total >= 1 ? correct() * 100 / total : 0; }
};

class ReportDialog {
public:
    // None for a report that is not a list, is empty or whose first entry is
    // not an object. Throws std::invalid_argument for a count that is not an
    // integer.
    static std::optional<ReportValues> read(const nlohmann::ordered_json &report);

    // Opens the report over the session screen `context` and animates it in.
    // Its button closes it and then calls `onClose`. A perfect test starts
    // `confetti`. Throws like read(); opens nothing for a report read()
    // gives none for. Gives the dialog's content widget, or null.
    // The theme and language are `app`'s.
    static QWidget *showReport(Core &app, QWidget *context, const nlohmann::ordered_json &report,
                               ConfettiController *confetti, std::function<void()> onClose);
};

}  // namespace quillory
