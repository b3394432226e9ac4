/*
 * Provides a speech engine that reports itself unavailable and ignores what it is told to say, for
 * tests that need an engine but no sound.
 */
#pragma once

#include "widgets/home/modules/main_components/tts_utils.h"

namespace quillory::test {

// No voice: the session goes on without speech.
class NoEngine : public TtsEngine {
public:
    bool isAvailable(QString *reason) const override {
        // Callers that do not want the reason may pass null.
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
    // Nothing is ever spoken, so there is no other state to report.
    State state() const override { return State::Ready; }
    QString errorString() const override { return {}; }
};

}  // namespace quillory::test
