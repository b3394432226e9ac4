#pragma once

#include <QString>

namespace quillory {

// What config reads of the stored preferences: a text by key. The app's
// preference store (services/preferences.h) is one; whoever asks config for
// an address hands it in, so config reaches no service.
class PreferenceReader {
public:
    virtual QString getString(const QString &key, const QString &fallback = {}) const = 0;

protected:
    ~PreferenceReader() = default;
};

}  // namespace quillory
