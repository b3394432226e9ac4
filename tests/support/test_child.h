#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quillory::test {

class PreferenceFile;

// The part of a test that runs in a process of its own: this test binary
// started again for the running test alone, told what to do by one
// environment variable. The child's own run of the test reads the variable
// with `role` and takes its branch; the parent waits on its output, lets it
// end or kills it.
class TestChild {
public:
    struct Options {
        // Standard error joins the output (read on failures); else dropped.
        bool keepErrors = false;
        // On the virtual display when there is one (a real window), else
        // headless like the parent.
        bool realWindow = false;
        // NAME=value entries set in the child's environment (a private bus).
        QStringList environment = {};
    };

    // The value the parent gave this process, or none in the parent.
    static std::optional<QByteArray> role(const char *variable);
    // In the child: a line for the parent. A child whose test failed says
    // "the child failed" instead and ends at once.
    static void say(const QString &line);
    // In the child: runs the events until the parent kills it (at most five
    // minutes); returns at once when its test failed.
    static void waitToBeKilled();

    TestChild(const char *variable, const QByteArray &value, Options options);
    TestChild(const char *variable, const QByteArray &value) : TestChild(variable, value, Options{}) {}
    // Kills a child still running.
    ~TestChild();
    TestChild(const TestChild &) = delete;
    TestChild &operator=(const TestChild &) = delete;

    bool started() const { return _started; }
    // Reads its output until it holds `marker`, the child ends or the time
    // runs out; `meanwhile` runs between reads (the parent's own window).
    // True when the marker showed.
    bool waitForOutput(const QByteArray &marker, std::chrono::milliseconds timeout = std::chrono::minutes(2),
                       const std::function<void()> &meanwhile = {});
    // Waits for the child to end; true when it exited normally with 0.
    bool waitForExit(std::chrono::milliseconds timeout = std::chrono::minutes(2),
                     const std::function<void()> &meanwhile = {});
    // SIGKILL: no clean-up, wherever it is. Waits until it is gone.
    void kill();
    // Everything it wrote so far.
    const QByteArray &output() const { return _output; }
    std::string outputText() const { return _output.toStdString(); }

private:
    void read();

    // The child's temporary folder: what a killed child could not remove
    // goes with this one.
    QTemporaryDir _temp;
    QProcess _process;
    QByteArray _output;
    bool _started = false;
};

// The signed-in session a child takes over: its preference file, the
// service's address and the sign-in.
struct ChildSession {
    QString preferencesPath;
    QString baseUrl;
    QString token;
    QString deviceId;

    // This process's service and sign-in, on another preference file.
    static ChildSession current(const QString &preferencesPath);
    // This process's service with another sign-in.
    static ChildSession signedIn(const QString &preferencesPath, const std::string &token, const std::string &deviceId);
    QByteArray encoded() const;
    // None when `value` is not one `encoded` made.
    static std::optional<ChildSession> decode(const QByteArray &value);
    // Makes it this process's own; its preference file serves while the
    // result lives.
    [[nodiscard]] std::unique_ptr<PreferenceFile> use() const;
};

}  // namespace quillory::test
