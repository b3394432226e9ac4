#pragma once

#include <QJsonObject>
#include <QString>

namespace quillory {

// One focus choice of the AI card generation: its id and its label in the
// generation's language.
class FocusOption {
public:
    FocusOption(QString id, QString label) : _id(std::move(id)), _label(std::move(label)) {}

    const QString &id() const { return _id; }
    const QString &label() const { return _label; }
    // {"id", "label"} and nothing else.
    QJsonObject toJson() const;

    bool operator==(const FocusOption &) const = default;

private:
    QString _id;
    QString _label;
};

}  // namespace quillory
