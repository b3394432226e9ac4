#pragma once

#include <nlohmann/json.hpp>

#include "core/media.h"

namespace quillory::test {

// No voice: the library stays silent.
class SilentVoice : public TtsEngine {
public:
    bool isAvailable(QString *reason) const override {
        if (reason) *reason = "none in tests";
        return false;
    }
    void setVolume(double) override {}
    void setRate(double) override {}
    void setPitch(double) override {}
    QStringList languages() const override { return {}; }
    bool setLanguage(const QString &, QString *) override { return false; }
    void say(const QString &) override {}
    void stop() override {}
    State state() const override { return State::Ready; }
    QString errorString() const override { return {}; }
};

// A small catalogue: English with categories out of alphabetical order, a
// language deck of 14 cards (a picture, a formula), and Persian.
nlohmann::json libraryLookSeed();

}  // namespace quillory::test
