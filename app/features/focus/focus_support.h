/*
 * Small inline helpers for the focus code: log output, a sign-in check, new ids and a timer
 * comparison.
 */
#pragma once

#include <QDebug>
#include <QString>
#include <QUuid>

#include "features/focus/focus_timer.model.h"
#include "services/api.service.h"

namespace quillory::focus_support {

inline void log(const QString &line) {
    qDebug().noquote() << line;
}

inline bool signedIn() {
    const auto token = ApiService::token();
    return token && !token->isEmpty();
}

inline QString newUgid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// Whether two timers differ only in their change stamp.
inline bool sameIgnoringStamp(const FocusTimer &a, const FocusTimer &b) {
    // Giving the copy b's stamp lets the full comparison pass over that one field.
    FocusTimer x = a;
    x.clientUpdatedAtMs = b.clientUpdatedAtMs;
    return x == b;
}

}  // namespace quillory::focus_support
