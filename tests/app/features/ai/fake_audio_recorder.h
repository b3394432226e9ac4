/*
 * Stands in for a microphone by treating a non-empty path as the recording state. `start` stores
 * the path only after the file is written, so a start that throws changes neither the state nor
 * the counters. `stop` clears the path before handing it back, while `close` only counts.
 */
#pragma once

#include <QFile>
#include <stdexcept>

#include "core/media.h"

namespace quillory::test {

// A recorder without a device: a start writes a few bytes to the path, a
// stop hands it back. `startFailure` makes the start throw.
class FakeAudioRecorder : public AudioRecorder {
public:
    using AudioRecorder::AudioRecorder;

    bool hasMicrophone() const override { return microphone; }
    int deviceSampleRate() const override { return sampleRate; }
    void start(const QString &path, int rate, int bitRate) override {
        if (!startFailure.isEmpty()) throw std::runtime_error(startFailure.toStdString());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the recording");
        // The length is explicit because the data begins with zero bytes, where a C string would
        // end.
        file.write(
            "\0\0\0\x18"
            "ftypM4A ",
            12);
        _path = path;
        startedRate = rate;
        startedBitRate = bitRate;
        ++starts;
    }
    bool isRecording() const override { return !_path.isEmpty(); }
    QCoro::Task<QString> stop() override {
        ++stops;
        const QString path = _path;
        _path.clear();
        co_return path;
    }
    void close() override {
        ++closes;
        if (closedCount) ++*closedCount;
    }

    bool microphone = true;
    int sampleRate = 48000;
    QString startFailure;
    int startedRate = 0;
    int startedBitRate = 0;
    int starts = 0;
    int stops = 0;
    int closes = 0;
    // Optional; the target must outlive this recorder.
    int *closedCount = nullptr;

private:
    QString _path;
};

}  // namespace quillory::test
