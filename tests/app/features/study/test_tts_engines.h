/*
 * Test engines that let speech code run without a real voice. One reports itself unavailable and
 * ignores what it is told; the other records its calls in public fields and moves between Ready
 * and Speaking. Speech there has no end of its own: say() starts it, and stop() or finish() ends
 * it, with stateChanged sent on the way.
 */
#pragma once

#include "features/study/tts_utils.h"

namespace quillory::test {

// No voice: the session goes on without speech.
class NoEngine : public TtsEngine {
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

// Speaks until told it has finished.
class FakeTtsEngine : public TtsEngine {
public:
    bool available = true;
    QStringList said;
    QStringList locales;
    // -5 stays in place until a setter runs, so a test can tell an untouched value from an
    // ordinary setting.
    double volume = -5, rate = -5, pitch = -5;
    int stops = 0;

    bool isAvailable(QString *reason) const override {
        if (!available && reason) *reason = "no engine";
        return available;
    }
    void setVolume(double v) override { volume = v; }
    void setRate(double v) override { rate = v; }
    void setPitch(double v) override { pitch = v; }
    QStringList languages() const override { return {"en-US", "de-DE"}; }
    bool setLanguage(const QString &locale, QString *) override {
        locales << locale;
        return true;
    }
    void say(const QString &text) override {
        said << text;
        setState(State::Speaking);
    }
    void stop() override {
        ++stops;
        if (_state == State::Speaking) setState(State::Ready);
    }
    State state() const override { return _state; }
    QString errorString() const override { return {}; }
    void finish() { setState(State::Ready); }

private:
    // Stores the state before the signal goes out, so a slot that asks state() already gets the
    // new one.
    void setState(State s) {
        _state = s;
        Q_EMIT stateChanged(s);
    }
    State _state = State::Ready;
};

}  // namespace quillory::test
