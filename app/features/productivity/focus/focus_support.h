/*
 * Small helpers that print an unquoted debug line and tell whether the API service holds a
 * non-empty token.
 */
#pragma once

#include <QDebug>
#include <QString>

#include "services/api.service.h"

namespace quillory::focus_support {

inline void log(const QString &line) {
    qDebug().noquote() << line;
}

inline bool signedIn() {
    const auto token = ApiService::token();
    return token && !token->isEmpty();
}

}  // namespace quillory::focus_support
